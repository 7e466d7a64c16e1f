#include "translation/x12_reader.h"

#include "translation/isa_separators.h"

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

}  // namespace

X12Reader::X12Reader(std::optional<std::string_view> ediStream, const ReadOptions* options)
    : BaseReader(ediStream, EncodingOf(options), BufferSizeOf(options), PresetOf(options)) {
  EnsureSeparators();
}

void X12Reader::Dispose() { BaseReader::Dispose(); }

Separators X12Reader::ReadSeparators() {
  return ReadIsaSeparators(UnreadText(), static_cast<std::size_t>(BufferLength()));
}

}  // namespace x12
