// Stateless checks of one element value (a simple element, a component, or
// one repetition of either) on its own. Each returns 0 when the value passes,
// otherwise the catalogue code of the fault. Values are UTF-8 views into the
// segment text; lengths count UTF-16 units.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/code_list_index.h"
#include "model/definitions.h"
#include "model/term_view.h"
#include "translation/result_codes.h"
#include "validation/digit_word.h"
#include "validation/validate_options.h"

namespace x12 {

struct ElementValidator {
  // The check that the element's type text asks for. codeList is the
  // element's comma-framed code list, empty when it has none. Only the
  // alphanumeric test can raise (a match past its budget).
  static std::int32_t ValidateX12Type(std::string_view value, std::string_view type,
                                      const ValidateOptions& options, std::string_view codeList);
  static std::int32_t ValidateX12N(std::string_view value, const ValidateOptions& options) noexcept;
  static std::int32_t ValidateAN(std::string_view value, const ValidateOptions& options);
  static std::int32_t ValidateR(std::string_view value, const ValidateOptions& options) noexcept;
  static std::int32_t ValidateDate(std::string_view value, const ValidateOptions& options) noexcept;
  static std::int32_t ValidateTime(std::string_view value, const ValidateOptions& options) noexcept;
  // A D8 single date or an RD8 range; other qualifiers are not examined.
  static std::int32_t ValidateDtp(std::string_view value, std::string_view qualifier,
                                  const ValidateOptions& options) noexcept;
  static std::int32_t ValidateLength(std::string_view value, std::string_view type, std::int32_t min,
                                     std::int32_t max, const ValidateOptions& options) noexcept;

  // The same checks as sorted out once per element term (TermView): the
  // type check with the term's indexed code list, the length check by its
  // rule.
  // Inline: it runs for nearly every value, and most values need no call.
  static std::int32_t ValidateX12Type(std::string_view value, ValueCheck check, const ValidateOptions& options,
                                      const CodeListIndex* codes) {
    switch (check) {
      case ValueCheck::None: return 0;
      case ValueCheck::Numeric: return ValidateX12N(value, options);
      case ValueCheck::Identifier: return codes == nullptr || codes->Contains(value) ? 0 : codes::kInvalidCode;
      case ValueCheck::Alphanumeric: return options.SyntaxSet ? ValidateAN(value, options) : 0;
      case ValueCheck::Decimal: return ValidateR(value, options);
      case ValueCheck::Date: return ValidateDate(value, options);
      case ValueCheck::Time: return ValidateTime(value, options);
    }
    return 0;
  }
  // ascii: the caller knows the value is all ASCII.
  static std::int32_t ValidateLength(std::string_view value, LengthRule rule, std::int32_t min, std::int32_t max,
                                     const ValidateOptions& options, bool ascii = false) noexcept {
    if (min == 0 && max == 0) return 0;
    if (!ascii) return CountedLength(value, rule, min, max, options);
    auto length = static_cast<std::int64_t>(value.size());
    if (rule != LengthRule::Characters) {
      // Leading signs do not count, nor, in a decimal, the first mark after them.
      std::size_t signs = 0;
      while (signs < value.size() && value[signs] == '-') ++signs;
      length -= static_cast<std::int64_t>(signs);
      if (rule == LengthRule::Decimal && options.DecimalMark < 0x80) {
        const char mark = static_cast<char>(options.DecimalMark);
        for (std::size_t i = signs; i < value.size(); ++i)
          if (value[i] == mark) {
            --length;
            break;
          }
      }
    }
    return length < min ? codes::kElementTooShort : length > max ? codes::kElementTooLong : 0;
  }

  // The same checks given the model's element definition, of which they
  // read T (the type text; empty checks nothing), Min and Max.
  static std::int32_t ValidateX12Type(std::string_view value, const Element& element,
                                      const ValidateOptions& options, std::string_view codeList) {
    return ValidateX12Type(value, element.T, options, codeList);
  }
  static std::int32_t ValidateLength(std::string_view value, const Element& element,
                                     const ValidateOptions& options) noexcept {
    return ValidateLength(value, element.T, element.Min, element.Max, options);
  }

  // Whether an ASCII value of a numeric or decimal element passes both
  // ValidateX12Type and ValidateLength (by the rule of its type). A value of
  // up to eight bytes is read as one word, without a branch per byte: a
  // leading '-' and (in a decimal) the marks are turned into '0', then every
  // byte must be a digit and one mark at most was met; the sign and mark
  // are what the length rule leaves out.
  static bool PassesAsciiNumber(std::string_view value, ValueCheck check, LengthRule rule, std::int32_t min,
                                std::int32_t max, const ValidateOptions& options) noexcept {
    const bool decimal = check == ValueCheck::Decimal;
    const char32_t mark = options.DecimalMark;
    const bool plain = !digit_word::kUsable ? false
                       : decimal ? rule == LengthRule::Decimal && mark < 0x80 && mark != U'-' &&
                                     (mark < U'0' || mark > U'9')
                               : check == ValueCheck::Numeric && rule == LengthRule::Numeric;
    const std::size_t n = value.size();
    if (!plain || n == 0 || n > 8) [[unlikely]]
      return ValidateX12Type(value, check, options, nullptr) == 0 &&
             ValidateLength(value, rule, min, max, options, true) == 0;
    constexpr std::uint64_t kOnes = digit_word::kOnes, kLows = 0x7F * kOnes;
    std::uint64_t word = digit_word::Of(value.data(), n);
    const std::uint64_t signs = (word & 0xFF) == '-';
    word ^= signs * ('-' ^ '0');
    std::uint64_t marked = 0;  // 0x80 in each byte that is the mark
    if (decimal) {
      const std::uint64_t t = word ^ (kOnes * static_cast<unsigned char>(mark));
      marked = ~(((t & kLows) + kLows) | t | kLows);
      word ^= (marked >> 7) * (static_cast<unsigned char>(mark) ^ '0');
    }
    if (!digit_word::AllDigits(word) || (marked & (marked - 1)) != 0) return false;
    if (min == 0 && max == 0) return true;
    const auto length = static_cast<std::int64_t>(n - signs - (marked != 0 ? 1 : 0));
    return length >= min && length <= max;
  }

 private:
  // The length check of a value whose signs or decimal mark may not count,
  // or that may hold characters of more than one byte.
  static std::int32_t CountedLength(std::string_view value, LengthRule rule, std::int32_t min, std::int32_t max,
                                    const ValidateOptions& options) noexcept;
};

}  // namespace x12
