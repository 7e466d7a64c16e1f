// The catalogue of result codes: the text of every code, and the code an
// X12 acknowledgment uses for each data element, segment, transaction set,
// group and interchange error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace x12 {

struct ErrorContext {
  std::string Message;
};

class ErrorsList {
 public:
  // The entry of a code, or nullptr when the catalogue does not hold it.
  static const ErrorContext* FindMessage(std::int32_t code) noexcept;
  // The text of a catalogue code; a code outside the catalogue is a
  // programming fault of the caller and raises std::logic_error.
  static const std::string& GetMessage(std::int32_t code);
  // The acknowledgment code of codes 11 to 431, or nullptr.
  static const std::string* FindAckCode(std::int32_t code) noexcept;

  static std::size_t MessageCount() noexcept;
  static std::size_t AckCodeCount() noexcept;
};

// The support contact that several texts name, a build setting.
const char* SupportContact() noexcept;

}  // namespace x12
