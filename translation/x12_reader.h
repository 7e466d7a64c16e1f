// Drives one parse of one X12 input: reads each segment, opens the message
// model at every ST, matches the segment to a model term, hands it to the
// JSON writer and the validator, and records every failure as a parse error
// instead of letting it escape.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/message_context.h"
#include "model/model_client.h"
#include "model/term_view.h"
#include "translation/base_reader.h"
#include "translation/error_set.h"
#include "translation/operation_mode.h"
#include "translation/parse_set.h"
#include "translation/read_options.h"
#include "translation/segment_cut.h"
#include "translation/segment_validator.h"

namespace x12 {

class JWriter;

class X12Reader : public BaseReader {
 public:
  // The reader records at most this many parse errors, and one more.
  static constexpr std::int32_t kMaxErrors = 10000;

  // ediStream: the caller's bytes, read in place, which must outlive the
  // reader. options may be null (defaults). Without preset separators they
  // are read from the ISA here, so the ISA failures leave the constructor;
  // the first Read then handles the ISA itself. With the Json flag the
  // document's opening bracket is written at once; with the Validate flag
  // the reader gets a validator from the options' factory, when they have one.
  X12Reader(std::optional<std::string_view> ediStream, std::shared_ptr<IModelClient> modelClient,
            OperationMode flags, const ReadOptions* options = nullptr);
  ~X12Reader() override;
  // A reader that only cuts segments (ReadSegment): no model client, no output.
  explicit X12Reader(std::optional<std::string_view> ediStream, const ReadOptions* options = nullptr);
  // Segments are views into the input: a temporary string would leave them dangling.
  template <class T, class... Rest>
    requires std::is_same_v<T, std::string>
  X12Reader(T&& ediStream, Rest&&... rest) = delete;

  // Handles the next segment. False at the end of the input, and after a
  // failure, which is recorded in Errors(); a later Read goes on with the
  // next segment. Only a reader without separators raises.
  bool Read();
  // Closes the JSON document and runs the end-of-input validation; only the
  // first call acts. A failure of the validation leaves it.
  void Flush();

  // Before the first Read, and not in split mode: the translation JSON is
  // only counted while the input is read (GetJson stays empty, JsonLength
  // counts), and the term each segment matched is kept, so that once the
  // input has read cleanly WriteJsonInto can write the document where the
  // caller wants it, without matching again. keepTerms false: the terms are
  // not kept either (a size query, which never writes), and WriteJsonInto
  // is not called.
  void CountJsonOnly(bool keepTerms = true);
  bool CountsJsonOnly() const noexcept { return countingJson_; }
  // After a counting read that was flushed and recorded no error: writes
  // the translation JSON into memory[0, capacity) in one pass over the
  // input, with the terms matched before and the model they were matched
  // in. Gives its length; a document longer than capacity fails without
  // writing past it. Afterwards GetJson is the document in that memory.
  std::size_t WriteJsonInto(char* memory, std::size_t capacity);

  // The JSON writer's current output: in split mode the piece completed by
  // the last Read, after Flush the document. Valid until the next Read,
  // Flush or Dispose. Raises "Enable JSON mode." without the Json flag.
  std::string_view GetJson() const;
  // The byte count of GetJson(), or of the counted document once flushed.
  // Raises "Enable JSON mode." without the Json flag.
  std::size_t JsonLength() const;
  // The validation result once flushed, none before (and none without a
  // validator). Raises "Enable Validate mode." without the Validate flag.
  ValidationSet* GetErrors();

  // The recorded parse errors, in the order recorded.
  const std::vector<ErrorSet>& Errors() const noexcept { return _payload.Errors; }
  const ParseSet& Payload() const noexcept { return _payload; }
  ParseSet& Payload() noexcept { return _payload; }
  OperationMode Flags() const noexcept { return flags_; }
  // None without the Validate flag or without a validator factory.
  ISegmentValidator* Validator() const noexcept { return validator_.get(); }

  // Releases the JSON writer's buffers and the input.
  void Dispose() override;
  Separators ReadSeparators() override;

 private:
  // Steps of one non-empty segment; `counted` tells the failure handlers
  // whether the segment count already includes this segment.
  bool ReadOne(std::string_view segment, bool& counted, bool cutMade);
  // The next segment, cut into cut_ (cutMade) where the reader could do it
  // while reading; scan: for the validator too.
  [[gnu::always_inline]] std::optional<std::string_view> NextSegment(bool scan, bool& cutMade) {
    if (elementByte_ < 0) {
      cutMade = false;
      return ReadSegment();
    }
    const char element = static_cast<char>(elementByte_), repetition = static_cast<char>(repetitionByte_);
    return scan ? ReadSegment<true>(element, repetition, cut_, cutMade)
                      : ReadSegment<false>(element, repetition, cut_, cutMade);
  }
  // The steps of an ST that the written JSON depends on: the message
  // context, whose key the reader keeps.
  MessageContext StartSet(std::string_view segment);
  // A matched segment goes to the writer and, when validate, the validator.
  [[gnu::always_inline]] inline void HandMatched(std::string_view segment, std::string_view tag, bool isSt, std::int32_t ordinal,
                   JWriter* writer, bool validate, const SegmentCut* cut);
  // The segment cut at the data element separator, once for the matching
  // and the writer; none for a separator of more than one byte.
  const SegmentCut* Cut(std::string_view segment) noexcept {
    if (elementByte_ < 0) return nullptr;
    CutSegment(segment, static_cast<char>(elementByte_), SegmentCut::kMaxCuts, cut_);
    return &cut_;
  }
  void RecordFailure(std::string message, std::int32_t code, bool counted);
  // Forgets what belongs to the segment being read and the last GS.
  void Clear() noexcept;
  ParseSet _payload;
  // What is known of the merged model's segment terms, shared with the JSON
  // writer and the validator.
  TermView terms_;
  std::unique_ptr<JWriter> jsonWriter_;
  std::unique_ptr<ISegmentValidator> validator_;
  // Whether segments go to the validator: its check level is above 1. Read
  // once; the level does not change while the input is read.
  bool checksSegments_ = false;
  OperationMode flags_ = OperationMode::Default;
  std::int32_t segmentCount_ = 0;  // the 0-based index of the next segment
  std::optional<std::string_view> lastGs_;  // a view into the input
  std::optional<std::string> modelName_;
  std::optional<std::string> givenModelName_;  // of the options; Clear drops modelName_
  bool countingJson_ = false;
  bool keepTerms_ = false;  // matched_ is kept while counting
  std::vector<std::int32_t> matched_;  // the term of each matched segment, while counting
  std::string messageKey_;  // of the latest ST
  bool jsonEnded_ = false;
  bool flushed_ = false;
  int elementByte_ = -1;
  int repetitionByte_ = -1;  // the element byte where there is no one-byte repetition separator
  SegmentCut cut_;  // of the segment being read
};

}  // namespace x12
