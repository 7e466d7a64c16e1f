/*
 * Serves message texts and acknowledgment codes by result code from two hash maps, filled together
 * from codes::kCatalogue the first time a lookup or a count is asked for. The maps do not change
 * after that, so the pointers and references handed out stay valid until static objects are
 * destroyed at exit.
 */
#include "translation/errors_list.h"

#include "translation/result_codes.h"

#include <stdexcept>
#include <unordered_map>

namespace x12 {
namespace {

struct Catalogue {
  std::unordered_map<std::int32_t, ErrorContext> messages;
  std::unordered_map<std::int32_t, std::string> ackCodes;

  Catalogue() {
    for (const codes::CatalogueEntry& entry : codes::kCatalogue) {
      messages.emplace(entry.Code, ErrorContext{std::string(entry.Message)});
      // An entry without an acknowledgment code gets no slot, so FindAckCode answers nullptr for
      // it rather than an empty string.
      if (!entry.AckCode.empty()) ackCodes.emplace(entry.Code, std::string(entry.AckCode));
    }
  }
};

const Catalogue& TheCatalogue() {
  static const Catalogue catalogue;  // built once, on first use
  return catalogue;
}

}  // namespace

const char* SupportContact() noexcept { return X12_SUPPORT_CONTACT; }

const ErrorContext* ErrorsList::FindMessage(std::int32_t code) noexcept {
  const auto& messages = TheCatalogue().messages;
  const auto it = messages.find(code);
  return it == messages.end() ? nullptr : &it->second;
}

const std::string& ErrorsList::GetMessage(std::int32_t code) {
  const ErrorContext* context = FindMessage(code);
  if (!context) throw std::logic_error("No catalogue entry for code " + std::to_string(code));
  return context->Message;
}

const std::string* ErrorsList::FindAckCode(std::int32_t code) noexcept {
  const auto& ackCodes = TheCatalogue().ackCodes;
  const auto it = ackCodes.find(code);
  return it == ackCodes.end() ? nullptr : &it->second;
}

std::size_t ErrorsList::MessageCount() noexcept { return TheCatalogue().messages.size(); }
std::size_t ErrorsList::AckCodeCount() noexcept { return TheCatalogue().ackCodes.size(); }

}  // namespace x12
