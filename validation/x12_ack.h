// Writes the 997 or 999 functional acknowledgment, with a TA1 where one is
// asked for, of a finished validation result.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/separators.h"
#include "model/unicode_text.h"
#include "translation/byte_buffer.h"
#include "translation/error_set.h"
#include "validation/ack_options.h"

namespace x12 {

class ValidationSet;
class EnvelopeErrorContext;
class GroupErrorContext;
class MessageErrorContext;

class X12Ack {
 public:
  // The local date and time the acknowledgment is stamped with.
  using Clock = std::function<std::tm()>;

  X12Ack();
  // Tests fix the time through here.
  explicit X12Ack(Clock clock);

  // The acknowledgment text; empty when no interchange is acknowledged.
  // Missing options are the defaults. Reading the errors sorts them.
  std::string Generate(ValidationSet& set, const Separators& separators, const AckOptions* options);

 private:
  // What one AK2 loop wrote: its segments, and whether IK501 rejected the set.
  struct LoopResult {
    std::int32_t Segments = 0;
    bool Rejected = false;
  };

  // The TA1 note codes that reject an interchange, the first listed winning.
  static constexpr std::array<std::string_view, 18> kTa1RejectList = {
      "004", "005", "007", "010", "011", "012", "013", "014", "015",
      "016", "017", "018", "022", "023", "024", "025", "026", "027"};

  // ISA14 asks for a TA1 and the options allow one.
  bool WantsTa1(const EnvelopeErrorContext& envelope) const noexcept;
  // The whole text of one received interchange; n numbers the
  // acknowledgment interchange.
  void GenerateInterchange(const EnvelopeErrorContext& envelope, std::size_t envelopePlace, std::int32_t n);
  // One acknowledgment group for a received group with sets.
  void GenerateGroup(const EnvelopeErrorContext& envelope, std::size_t envelopePlace, const GroupErrorContext& group,
                     std::size_t groupPlace, std::int32_t n);
  LoopResult GenerateAK2Loop(const MessageErrorContext& message, std::span<const ErrorSet> errors);

  void GenerateISA(const EnvelopeErrorContext& envelope, std::int32_t n);
  void GenerateTA1(const EnvelopeErrorContext& envelope, std::span<const ErrorSet> errors);
  void GenerateGS(const GroupErrorContext& group, std::int32_t n);
  void GenerateST();
  void GenerateAK1(const GroupErrorContext& group);
  void GenerateAK2(const MessageErrorContext& message);
  // code is the error's own, or 107 for the line ahead of element errors.
  void GenerateIK3(const ErrorSet& error, std::int32_t code, std::int32_t stPosition);
  void GenerateIK4(const ErrorSet& error);
  // Whether the text holds one of the interchange's separators.
  bool HoldsSeparator(std::string_view text) const noexcept;
  void GenerateIK5(bool segmentErrors, std::span<const std::int32_t> setErrors, std::size_t setErrorCount);
  void GenerateAK9(const GroupErrorContext& group, std::int32_t accepted);
  void GenerateSE(std::int32_t segments);
  void GenerateGE(std::int32_t n);
  void GenerateIEA(std::int32_t groups, std::int32_t n);

  // Last positions of the interchange and set ranges; both ends of a range
  // are included.
  std::int64_t GetEnvelopeEndIndex(const EnvelopeErrorContext& envelope, std::size_t envelopePlace) const;
  std::int64_t GetMessageEndIndex(const EnvelopeErrorContext& envelope, std::size_t envelopePlace,
                                  const GroupErrorContext& group, std::size_t groupPlace,
                                  const MessageErrorContext& message, std::size_t messagePlace) const;
  // The sorted errors whose position lies from first to last.
  std::span<const ErrorSet> ErrorsIn(std::int64_t first, std::int64_t last) const noexcept;

  // Segment text: the tag, each element behind a data element separator,
  // the terminator.
  void Begin(std::string_view tag);
  void Element(std::string_view text);
  void Element(std::int64_t number);
  void ElementPadded(std::int64_t number, int width);
  void ElementDate(const std::tm& now);
  void ElementTime(const std::tm& now);
  void End();
  void AppendNumber(std::int64_t number, int width = 0);
  void RequireFields() const;

  Clock clock_;
  const ValidationSet* _validationSet = nullptr;
  const Separators* _separators = nullptr;
  const AckOptions* _settings = nullptr;
  text::Utf8Char element_{};
  text::Utf8Char component_{};
  text::Utf8Char terminator_{};
  std::optional<text::Utf8Char> repetition_;
  std::span<const ErrorSet> errors_;
  ByteBuffer out_;
};

}  // namespace x12
