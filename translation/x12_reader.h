// Reads one X12 input: finds the separators in its ISA and hands out its
// segments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "translation/base_reader.h"
#include "translation/read_options.h"

namespace x12 {

class X12Reader : public BaseReader {
 public:
  // options may be null (defaults). Without preset separators they are read
  // from the ISA here, so the ISA failures leave the constructor; the first
  // ReadSegment then returns the ISA itself.
  explicit X12Reader(std::optional<std::string_view> ediStream, const ReadOptions* options = nullptr);
  // Segments are views into the input: a temporary string would leave them dangling.
  template <class T>
    requires std::is_same_v<T, std::string>
  X12Reader(T&& ediStream, const ReadOptions* options = nullptr) = delete;

  void Dispose() override;
  Separators ReadSeparators() override;
};

}  // namespace x12
