/*
 * Reads an X12 interchange segment by segment, matches each against the model and hands the
 * matches to a JSON writer, a validator or both. Read fetches a segment, ReadOne has the payload
 * match it, and HandMatched passes it on; an ST first starts a new set using the last GS. Flush
 * then ends the document and runs the checks on the whole parse. For JSON written into the
 * caller's memory the order is CountJsonOnly, the reads, Flush, WriteJsonInto: the second pass
 * takes the term ordinals kept by the first instead of matching again.
 */
#include "translation/x12_reader.h"

#include <stdexcept>
#include <utility>

#include "model/failures.h"
#include "model/fset.h"
#include "model/message_context.h"
#include "translation/isa_separators.h"
#include "translation/j_writer.h"
#include "translation/parser_exception.h"
#include "translation/segment_helper.h"
#include "translation/result_codes.h"

namespace x12 {
namespace {

std::optional<TextEncoding> EncodingOf(const ReadOptions* options) {
  return options ? std::optional<TextEncoding>(options->Encoding) : std::nullopt;
}
std::optional<std::int32_t> BufferSizeOf(const ReadOptions* options) {
  return options ? std::optional<std::int32_t>(options->BufferSize) : std::nullopt;
}
std::optional<Separators> PresetOf(const ReadOptions* options) {
  return options ? options->PresetSeparators : std::nullopt;
}

// Envelope tags are told apart ignoring ASCII case: "st" opens a set too.
bool IsTag(std::string_view tag, char upper, char second) noexcept {
  // Clearing bit 0x20 turns 's' (0x73) into 'S' (0x53), so the two letters passed in must be upper
  // case.
  return tag.size() == 2 && (tag[0] & ~0x20) == upper && (tag[1] & ~0x20) == second;
}

}  // namespace

X12Reader::X12Reader(std::optional<std::string_view> ediStream, std::shared_ptr<IModelClient> modelClient,
                     OperationMode flags, const ReadOptions* options)
    : BaseReader(ediStream, EncodingOf(options), BufferSizeOf(options), PresetOf(options)) {
  EnsureSeparators();
  _payload.MaxErrors = kMaxErrors;
  _payload.Format = FSet::CreateInstance("X12");
  _payload._modelClient = std::move(modelClient);
  if (options) modelName_ = givenModelName_ = options->ModelName;
  flags_ = flags;
  if (!GetSeparators()) throw ArgumentError("Separators");
  const Separators& separators = *GetSeparators();
  if (separators.DataElement < 0x80) elementByte_ = static_cast<int>(separators.DataElement);
  // Without a repetition separator below 0x80 the element byte stands in, so both members then
  // hold the same value.
  repetitionByte_ = separators.RepetitionDataElement && *separators.RepetitionDataElement < 0x80
                        ? static_cast<int>(*separators.RepetitionDataElement)
                        : elementByte_;
  if (HasFlag(flags, OperationMode::Json)) {
    jsonWriter_ = std::make_unique<JWriter>(separators, options ? options->Split : std::nullopt, &terms_);
    jsonWriter_->WriteStartArray();
  }
  // Validate mode without a factory leaves validator_ null: nothing is checked, and GetErrors
  // returns null.
  if (HasFlag(flags, OperationMode::Validate) && options && options->ValidatorFactory)
    validator_ = options->ValidatorFactory(separators, options->ValidatorOptions);
  // Nothing else reads the segment map, nor the facts of the elements.
  _payload.KeepData = validator_ != nullptr;
  // At level 1 or below the validator sees no single segments, but Flush still runs its checks on
  // the whole parse.
  checksSegments_ = validator_ && validator_->SnipLevel() > 1;
  if (checksSegments_) terms_.KeepElements();
}

X12Reader::~X12Reader() = default;

X12Reader::X12Reader(std::optional<std::string_view> ediStream, const ReadOptions* options)
    : X12Reader(ediStream, nullptr, OperationMode::Default, options) {}

Separators X12Reader::ReadSeparators() {
  return ReadIsaSeparators(UnreadText(), static_cast<std::size_t>(BufferLength()));
}

// False means the end of the input or a failure, which is recorded in the payload's errors; an
// empty or unmatched segment gives true, so that the caller reads on. Missing separators are
// thrown to the caller, since that test stands outside the try.
bool X12Reader::Read() {
  if (!GetSeparators()) throw ArgumentError("Separators");
  bool counted = false;
  try {
    bool cutMade = false;
    // Two calls with constant arguments, so that each inlines its own read
    // and a read without validation runs only the plain one's instructions.
    const std::optional<std::string_view> segment =
        checksSegments_ ? NextSegment(true, cutMade) : NextSegment(false, cutMade);
    if (!segment) {
      Clear();
      return false;
    }
    if (segment->empty()) {
      // Not a segment: nothing is counted, and a piece handed out after the
      // segment before it is not handed out again.
      if (jsonWriter_) jsonWriter_->ClearResult();
      return true;
    }
    return ReadOne(*segment, counted, cutMade);
  } catch (const ParserException& e) {
    // This exception brings its own index, so counted plays no part.
    _payload.AddError(e.Index, e.Code);
  } catch (const ModelException& e) {
    RecordFailure(e.what(), codes::kInvalidModelMap, counted);
  } catch (const InvalidDataError& e) {
    RecordFailure(e.what(), codes::kSetNotSupported, counted);
  } catch (const HttpRequestError& e) {
    RecordFailure(e.what(), codes::kNoModelService, counted);
  } catch (const std::exception& e) {
    RecordFailure(e.what(), codes::kUnexpected, counted);
  } catch (...) {
    RecordFailure("Unknown failure", codes::kUnexpected, counted);
  }
  Clear();
  return false;
}

bool X12Reader::ReadOne(std::string_view segment, bool& counted, bool cutMade) {
  const Separators& separators = *GetSeparators();
  const std::string_view tag = SegmentHelper::GetTag(segment, separators, segmentCount_);
  const bool isSt = IsTag(tag, 'S', 'T');
  if (isSt) {
    // Candidates left at an ST mean that no SE has cleared them. The error is recorded and the new
    // set is started all the same.
    if (_payload.HasCandidates()) _payload.AddError(segmentCount_, codes::kMisplacedSt);
    _payload.StartParsing(StartSet(segment));
  }

  // Counted before the match, with counted set to tell RecordFailure so. For the third segment a
  // failure in StartSet reports the count, 2, and a later one 3 - 1, the same index.
  const std::int32_t index = segmentCount_++;
  counted = true;
  // One cut serves the match, the writer and the validator; it is made here only when NextSegment
  // has not made it.
  const SegmentCut* cut = cutMade ? &cut_ : Cut(segment);
  const ParseResult result = _payload.Parse(index, segment, tag, separators, cut);
  if (!result.Matched) return true;  // Parse recorded why
  if (IsTag(tag, 'S', 'E')) _payload.ClearCandidates();
  if (keepTerms_) matched_.push_back(result.Ordinal);
  HandMatched(segment, tag, isSt, result.Ordinal, jsonWriter_.get(), true, cut);
  return true;
}

MessageContext X12Reader::StartSet(std::string_view segment) {
  MessageContext context = SegmentHelper::BuildContext(segment, lastGs_, &*GetSeparators(), segmentCount_,
                                                       modelName_ ? std::string_view(*modelName_) : "");
  // Kept in a member because HandMatched passes a view of it to the writer and the validator.
  messageKey_ = context.GetId();
  return context;
}

void X12Reader::HandMatched(std::string_view segment, std::string_view tag, bool isSt, std::int32_t ordinal,
                            JWriter* writer, bool validate, const SegmentCut* cut) {
  if (IsTag(tag, 'G', 'S')) lastGs_ = segment;
  if (!_payload.Format) throw ArgumentError("_payload.Format");
  const FSet& model = *_payload.Format;
  const SegmentTermFacts* facts = terms_.Of(model, ordinal);
  std::optional<std::string_view> parentLoopId;
  if (facts != nullptr) {
    parentLoopId = facts->LoopId;
    if (validate && checksSegments_) {
      // The validator starts from the term and its definition (both its
      // lines), which lie apart in the model: they come in while the writer
      // works.
      __builtin_prefetch(facts->Term);
      __builtin_prefetch(facts->Definition);
      __builtin_prefetch(reinterpret_cast<const char*>(facts->Definition) + 64);
    }
  } else {
    model.GetTerm(ordinal);  // fails for an ordinal the model lacks
    parentLoopId = model.GetParentLoopId(ordinal);
  }
  const std::optional<std::string_view> key = isSt ? std::optional<std::string_view>(messageKey_) : std::nullopt;
  // The writer comes first: if it throws, the validator does not get the segment.
  if (writer) writer->WriteX12(segment, ordinal, model, parentLoopId, key, cut, facts);
  if (validate && checksSegments_)
    validator_->SetStop(validator_->ValidateSegments(segment, ordinal, model, key, facts, cut));
}

// Must come before the first segment is read. With keepTerms the matched ordinals are kept as
// well, which WriteJsonInto requires.
void X12Reader::CountJsonOnly(bool keepTerms) {
  if (!jsonWriter_ || segmentCount_ != 0) throw std::logic_error("Only a reader that writes JSON and has read nothing counts it");
  jsonWriter_->CountOnly();
  countingJson_ = true;
  keepTerms_ = keepTerms;
}

std::size_t X12Reader::WriteJsonInto(char* memory, std::size_t capacity) {
  // A read without errors has matched each segment that is not empty, so matched_ holds one
  // ordinal for each of them, in order.
  if (!countingJson_ || !keepTerms_ || !flushed_ || !_payload.Errors.empty())
    throw std::logic_error("The JSON is written only after a counting read without errors");
  auto writer = std::make_unique<JWriter>(*GetSeparators(), std::nullopt, &terms_);
  writer->TakePlans(*jsonWriter_);
  writer->WriteInto(memory, capacity);
  writer->WriteStartArray();

  // The input is read again as the first time; the model is the one the
  // terms were matched in, which merges only ever added to.
  Rewind();
  // Back to the state before the first Read: Clear dropped the model name at the end of the input,
  // so it is restored from the name first given.
  segmentCount_ = 0;
  lastGs_.reset();
  modelName_ = givenModelName_;
  const Separators& separators = *GetSeparators();
  std::size_t next = 0;
  bool cutMade = false;
  while (const std::optional<std::string_view> segment = NextSegment(false, cutMade)) {
    if (segment->empty()) continue;
    const std::string_view tag = SegmentHelper::GetTag(*segment, separators, segmentCount_);
    const bool isSt = IsTag(tag, 'S', 'T');
    // Called for messageKey_ and, as in ReadOne, before the segment is counted; the context it
    // returns is not needed, as nothing is matched.
    if (isSt) StartSet(*segment);
    ++segmentCount_;
    if (next == matched_.size()) throw std::logic_error("More segments than the counting read matched");
    // Passes false for validate, so that the validator does not get a segment twice.
    HandMatched(*segment, tag, isSt, matched_[next++], writer.get(), false, cutMade ? &cut_ : Cut(*segment));
  }
  if (next != matched_.size()) throw std::logic_error("Fewer segments than the counting read matched");
  Clear();
  writer->End();
  // From here JsonLength and GetJson answer from the new writer. An exception before this leaves
  // the counting writer in place, and the flags reset below make a second call throw.
  jsonWriter_ = std::move(writer);
  countingJson_ = false;
  keepTerms_ = false;
  return jsonWriter_->ResultSize();
}

// At the ST handling the segment is not counted yet: its 1-based position is
// the count plus 1; from the match on it is the count itself.
void X12Reader::RecordFailure(std::string message, std::int32_t code, bool counted) {
  _payload.AddError(counted ? segmentCount_ - 1 : segmentCount_, std::move(message), code);
}

void X12Reader::Clear() noexcept {
  lastGs_.reset();
  modelName_.reset();
}

void X12Reader::Flush() {
  if (flushed_) return;
  // The document is closed once, even when the validation below fails and
  // the caller flushes again.
  if (jsonWriter_ && !jsonEnded_) {
    jsonEnded_ = true;
    jsonWriter_->End();
  }
  if (validator_) validator_->Validate(_payload);
  // Set only once Validate has returned, so a Flush after a failed one validates again. GetErrors
  // and WriteJsonInto depend on it.
  flushed_ = true;
}

std::size_t X12Reader::JsonLength() const {
  if (!HasFlag(flags_, OperationMode::Json)) throw std::runtime_error("Enable JSON mode.");
  return jsonWriter_ ? jsonWriter_->ResultSize() : 0;
}

std::string_view X12Reader::GetJson() const {
  if (!HasFlag(flags_, OperationMode::Json)) throw std::runtime_error("Enable JSON mode.");
  return jsonWriter_ ? jsonWriter_->Result() : std::string_view();
}

// Null until Flush has succeeded. The result stays with the validator, so the caller must not
// delete it.
ValidationSet* X12Reader::GetErrors() {
  if (!HasFlag(flags_, OperationMode::Validate)) throw std::runtime_error("Enable Validate mode.");
  if (!flushed_ || !validator_) return nullptr;
  return &validator_->Result();
}

// The validator is left alone, so GetErrors still answers afterwards.
void X12Reader::Dispose() {
  if (jsonWriter_) jsonWriter_->Dispose();
  lastGs_.reset();
  BaseReader::Dispose();
}

}  // namespace x12
