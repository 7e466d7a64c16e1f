/*
 * Pulls JSON tokens, one for each Read, out of a block of bytes that may end in the middle of a
 * token. What may come next, the nesting depth and the kind of the open containers live in state_,
 * while consumed_ moves on only past complete pieces, so a token cut by the block's end is read
 * again from its start. Plain names and strings take a short path; the Scan functions handle the
 * rest and check it in full. Malformed input throws JsonError. A token's text stays a raw view
 * into the block until AppendString or GetString decodes it.
 */
#include "translation/json_token_reader.h"

#include <cstdio>

#include "model/failures.h"
#include "model/unicode_text.h"

namespace x12 {
namespace {

// One compare for the usual byte above the space.
inline bool IsJsonWhiteSpace(unsigned char c) noexcept {
  // One bit for each white space code. The test c <= ' ' comes first and keeps the shift below 64.
  constexpr std::uint64_t kSpaces = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r');
  return c <= ' ' && ((kSpaces >> c) & 1) != 0;
}
inline bool IsDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

int HexValue(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at text[at]; -1 when one is not a hex digit.
long Hex4(std::string_view text, std::size_t at) noexcept {
  long value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    // There is no bounds check here: the caller makes sure that four bytes follow at.
    const int digit = HexValue(static_cast<unsigned char>(text[at + k]));
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

inline bool IsHighSurrogate(long cp) noexcept { return cp >= 0xD800 && cp <= 0xDBFF; }
inline bool IsLowSurrogate(long cp) noexcept { return cp >= 0xDC00 && cp <= 0xDFFF; }

// Length of the well-formed UTF-8 sequence at text[i] (a non-ASCII lead), 0
// when it is ill-formed, -1 when the text ends inside it.
int Utf8SequenceLength(std::string_view text, std::size_t i) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char lead = s[i];
  int need;
  // Bounds of the second byte only; the later ones take the full range 0x80 to 0xBF.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    // A lower second byte would be an overlong form of a character that fits two bytes.
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // UTF-8 of a surrogate is ill-formed
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    // Below 0x90 the form is overlong; after F4, anything above 0x8F would pass U+10FFFF.
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k <= need; ++k) {
    // Bytes are checked in order, so -1 means that those present are well-formed so far; a bad
    // byte before the cut gives 0 at once.
    if (i + k >= n) return -1;
    const unsigned char c = s[i + k];
    const bool ok = k == 1 ? (c >= lo && c <= hi) : (c & 0xC0) == 0x80;
    if (!ok) return 0;
  }
  return need + 1;
}

}  // namespace

void JsonTokenReader::Fail(const std::string& what, std::size_t pos) const {
  // pos counts within the current block; state_.offset is added to report a place in the whole
  // input.
  throw JsonError(what + " at offset " + std::to_string(state_.offset + pos));
}

void JsonTokenReader::FailUnexpected(std::size_t pos) const {
  if (state_.expect == JsonExpect::Done) Fail("Unexpected content after the JSON value", pos);
  const auto c = static_cast<unsigned char>(data_[pos]);
  char text[32];
  // Space, controls, DEL and non-ASCII bytes are shown in hex, since printed raw they would be
  // invisible or broken in the message.
  if (c > 0x20 && c < 0x7F)
    std::snprintf(text, sizeof text, "Unexpected character '%c'", c);
  else
    std::snprintf(text, sizeof text, "Unexpected byte 0x%02X", c);
  Fail(text, pos);
}

// False has two meanings: in a block that is not the last, more bytes are needed; in the last one,
// the document is complete. An end at any other point throws.
bool JsonTokenReader::EndOfBlock() {
  if (!final_) return false;
  if (state_.expect == JsonExpect::Done) {
    type_ = JsonTokenType::None;
    return false;
  }
  throw JsonError("Unexpected end of JSON input");
}

[[gnu::always_inline]] inline bool JsonTokenReader::Push(bool object, std::size_t pos) {
  if (state_.depth >= kMaxDepth) Fail("JSON nesting deeper than 64 levels", pos);
  // Level d of the nesting owns bit d, set for an object and clear for an array. The bit is
  // written for arrays too, so that nothing left from an earlier container at this level counts.
  // For an array inside an object, objects ends in binary 01 and depth is 2.
  const std::uint64_t bit = std::uint64_t{1} << state_.depth;
  state_.objects = object ? (state_.objects | bit) : (state_.objects & ~bit);
  ++state_.depth;
  return true;
}


bool JsonTokenReader::Read() {
  // Cleared first, so a Read that returns false leaves no text or type of the previous token
  // behind.
  type_ = JsonTokenType::None;
  escaped_ = false;
  raw_ = {};
  const char* const s = data_.data();
  const char* const e = s + data_.size();
  const char* p = s + consumed_;
  // Only a comma brings the loop round again; every other case returns or throws.
  for (;;) {
    while (p < e && IsJsonWhiteSpace(static_cast<unsigned char>(*p))) ++p;
    if (p == e) {
      consumed_ = data_.size();  // white space is never cut: nothing of it is left to read again
      return EndOfBlock();
    }
    const char c = *p;
    switch (state_.expect) {
      case JsonExpect::CommaOrEnd: {
        // Depth counts the open containers, so the innermost one has bit depth - 1.
        const bool inObject = state_.depth > 0 && ((state_.objects >> (state_.depth - 1)) & 1) != 0;
        if (c == ',') {
          ++p;
          // The comma is consumed together with the change of expectation, so a block ending right
          // after it resumes correctly. Name and Value, unlike NameOrEnd and ValueOrEnd, accept no
          // closing bracket, which rejects a trailing comma as in [1,].
          consumed_ = static_cast<std::size_t>(p - s);
          state_.expect = inObject ? JsonExpect::Name : JsonExpect::Value;
          continue;
        }
        if (c == (inObject ? '}' : ']')) return Close(static_cast<std::size_t>(p - s));
        Fail(inObject ? "Expected ',' or '}' after object member" : "Expected ',' or ']' after array element",
             static_cast<std::size_t>(p - s));
      }
      case JsonExpect::Name:
        if (c != '"') Fail("Expected property name after ','", static_cast<std::size_t>(p - s));
        break;
      case JsonExpect::NameOrEnd:
        if (c == '}') return Close(static_cast<std::size_t>(p - s));
        if (c != '"') Fail("Expected property name or '}'", static_cast<std::size_t>(p - s));
        break;
      case JsonExpect::ValueOrEnd:
        if (c == ']') return Close(static_cast<std::size_t>(p - s));
        [[fallthrough]];
      case JsonExpect::Value:
        return ReadValue(static_cast<std::size_t>(p - s));
      case JsonExpect::Done:
        FailUnexpected(static_cast<std::size_t>(p - s));
    }
    // A property name. The usual one is plain and its colon follows at once.
    const char* const q = SkipPlainBytes(p + 1, e);
    // Both the quote and the colon must lie in this block. For "ab": at offset 0, q is at 3, raw_
    // gets two bytes and consumed_ becomes 5.
    if (e - q >= 2 && q[0] == '"' && q[1] == ':') {
      type_ = JsonTokenType::PropertyName;
      raw_ = std::string_view(p + 1, static_cast<std::size_t>(q - p - 1));
      tokenDepth_ = state_.depth;
      consumed_ = static_cast<std::size_t>(q + 2 - s);
      state_.expect = JsonExpect::Value;
      return true;
    }
    // Escapes, non-ASCII text, space before the colon or a cut: the name is scanned again from its
    // opening quote.
    return ReadPropertyName(static_cast<std::size_t>(p - s));
  }
}

bool JsonTokenReader::ReadValue(std::size_t pos) {
  const char c = data_[pos];
  std::size_t end = pos;
  Scan scan = Scan::Done;
  switch (c) {
    case '{':
    case '[':
      // Taken before Push, so a start token carries the depth of the container around it, and its
      // direct members one more.
      tokenDepth_ = state_.depth;
      Push(c == '{', pos);
      type_ = c == '{' ? JsonTokenType::StartObject : JsonTokenType::StartArray;
      raw_ = data_.substr(pos, 1);
      consumed_ = pos + 1;
      state_.expect = c == '{' ? JsonExpect::NameOrEnd : JsonExpect::ValueOrEnd;
      return true;
    case '"': {
      // The usual string is plain: one scan finds its closing quote.
      const char* const s = data_.data();
      const char* const stop = SkipPlainBytes(s + pos + 1, s + data_.size());
      if (stop != s + data_.size() && *stop == '"') {
        end = static_cast<std::size_t>(stop + 1 - s);
      } else if (ScanString(pos, end) == Scan::NeedMore) {
        // Neither type_ nor consumed_ has been touched, so the string is read again from its
        // opening quote.
        return false;
      }
      type_ = JsonTokenType::String;
      // The view leaves out both quotes: for "abc" at pos 4, end is 9 and raw_ covers the three
      // bytes from 5.
      raw_ = std::string_view(s + pos + 1, end - pos - 2);
      break;
    }
    case 't':
      scan = ScanLiteral(pos, "true", end);
      type_ = JsonTokenType::True;
      break;
    case 'f':
      scan = ScanLiteral(pos, "false", end);
      type_ = JsonTokenType::False;
      break;
    case 'n':
      scan = ScanLiteral(pos, "null", end);
      type_ = JsonTokenType::Null;
      break;
    default:
      if (c != '-' && !IsDigit(static_cast<unsigned char>(c))) FailUnexpected(pos);
      scan = ScanNumber(pos, end);
      type_ = JsonTokenType::Number;
      break;
  }
  if (scan == Scan::NeedMore) {
    // The type was set before the scan's outcome was known; an unfinished token must not show it.
    type_ = JsonTokenType::None;
    return false;
  }
  // A string already has its view without the quotes; the other scalars keep their whole text.
  if (type_ != JsonTokenType::String) raw_ = data_.substr(pos, end - pos);
  tokenDepth_ = state_.depth;
  consumed_ = end;
  AfterValue();
  return true;
}

// The general path for a name. Name and colon form one token: if the colon is not in the block
// yet, nothing is consumed and the whole name is scanned again later.
bool JsonTokenReader::ReadPropertyName(std::size_t pos) {
  std::size_t end = pos;
  if (ScanString(pos, end) == Scan::NeedMore) return false;
  std::size_t colon = end;
  while (colon < data_.size() && IsJsonWhiteSpace(static_cast<unsigned char>(data_[colon]))) ++colon;
  if (colon == data_.size()) {
    if (!final_) return false;
    throw JsonError("Unexpected end of JSON input");
  }
  if (data_[colon] != ':') Fail("Expected ':' after property name", colon);
  type_ = JsonTokenType::PropertyName;
  raw_ = data_.substr(pos + 1, end - pos - 2);
  tokenDepth_ = state_.depth;
  consumed_ = colon + 1;
  state_.expect = JsonExpect::Value;
  return true;
}

// Checks a string from its opening quote at pos and sets end just past the closing one. It decodes
// nothing, but AppendDecoded relies on every check made here.
JsonTokenReader::Scan JsonTokenReader::ScanString(std::size_t pos, std::size_t& end) {
  const std::size_t n = data_.size();
  const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(data_[i]); };
  // Bytes needed beyond the block: wait for them, or fail in the last block.
  const auto ended = [this]() {
    if (final_) throw JsonError("Unexpected end of JSON input");
    return Scan::NeedMore;
  };
  bool escaped = false;
  std::size_t i = pos + 1;
  for (;;) {
    i = static_cast<std::size_t>(SkipPlainBytes(data_.data() + i, data_.data() + data_.size()) - data_.data());
    if (i >= n) return ended();
    const unsigned char c = byte(i);
    if (c == '"') {
      end = i + 1;
      // Set only when the string is complete; it tells AppendDecoded whether raw_ can be copied as
      // it is.
      escaped_ = escaped;
      return Scan::Done;
    }
    if (c == '\\') {
      escaped = true;
      if (i + 1 >= n) return ended();
      const char e = data_[i + 1];
      if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
        i += 2;
        continue;
      }
      if (e != 'u') Fail("Invalid escape sequence in string", i);
      // The whole escape is six bytes, and Hex4 reads the last four without checking bounds.
      if (i + 6 > n) return ended();
      const long cp = Hex4(data_, i + 2);
      if (cp < 0) Fail("Invalid escape sequence in string", i);
      // A low surrogate is valid only as the second half of a pair, and those are stepped over
      // below.
      if (IsLowSurrogate(cp)) Fail("Unpaired surrogate escape in string", i);
      if (!IsHighSurrogate(cp)) {
        i += 6;
        continue;
      }
      // A high surrogate must be followed by the escape of a low one.
      const std::size_t j = i + 6;
      if (j >= n) return ended();
      if (data_[j] != '\\') Fail("Unpaired surrogate escape in string", i);
      if (j + 1 >= n) return ended();
      if (data_[j + 1] != 'u') Fail("Unpaired surrogate escape in string", i);
      if (j + 6 > n) return ended();
      const long low = Hex4(data_, j + 2);
      if (low < 0) Fail("Invalid escape sequence in string", j);
      if (!IsLowSurrogate(low)) Fail("Unpaired surrogate escape in string", i);
      i = j + 6;
      continue;
    }
    if (c < 0x20) Fail("Unescaped control character in string", i);
    const int length = Utf8SequenceLength(data_, i);
    // A character cut by the end of the last block can never be completed, so there it is an
    // error.
    if (length < 0) {
      if (final_) Fail("Invalid UTF-8 in string", i);
      return Scan::NeedMore;
    }
    if (length == 0) Fail("Invalid UTF-8 in string", i);
    i += static_cast<std::size_t>(length);
  }
}

JsonTokenReader::Scan JsonTokenReader::ScanNumber(std::size_t pos, std::size_t& end) {
  const std::size_t n = data_.size();
  const auto digit = [this](std::size_t i) { return IsDigit(static_cast<unsigned char>(data_[i])); };
  // A number cut by the block's end may go on in the next block.
  const auto needDigit = [&](std::size_t i) {
    if (i >= n) {
      if (final_) Fail("Invalid number", pos);
      return false;
    }
    if (!digit(i)) Fail("Invalid number", pos);
    return true;
  };
  std::size_t i = pos;
  if (data_[i] == '-') ++i;
  // needDigit returns false only at the end of a block that is not the last; a wrong byte throws.
  if (!needDigit(i)) return Scan::NeedMore;
  if (data_[i] == '0') {
    ++i;
    if (i < n && digit(i)) Fail("Invalid number", pos);  // no leading zeros
  } else {
    while (i < n && digit(i)) ++i;
  }
  if (i < n && data_[i] == '.') {
    ++i;
    if (!needDigit(i)) return Scan::NeedMore;
    while (i < n && digit(i)) ++i;
  }
  if (i < n && (data_[i] == 'e' || data_[i] == 'E')) {
    ++i;
    if (i < n && (data_[i] == '+' || data_[i] == '-')) ++i;
    if (!needDigit(i)) return Scan::NeedMore;
    while (i < n && digit(i)) ++i;
  }
  // A number has no closing mark: 12 at the block's end may go on as 123, so it counts as complete
  // only when another byte follows or the block is the last.
  if (i >= n && !final_) return Scan::NeedMore;
  // The byte after the number is not judged here. In [1x] the token 1 is returned, and the next
  // Read rejects the x.
  end = i;
  return Scan::Done;
}

JsonTokenReader::Scan JsonTokenReader::ScanLiteral(std::size_t pos, std::string_view word, std::size_t& end) {
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (pos + k >= data_.size()) {
      if (final_) Fail("Invalid literal", pos);
      return Scan::NeedMore;
    }
    // Compared byte by byte, so trx fails at once while a cut tru waits for the next block.
    if (data_[pos + k] != word[k]) Fail("Invalid literal", pos);
  }
  end = pos + word.size();
  return Scan::Done;
}

namespace {

// One spelling for both outputs, so that AppendDecoded can be written once for std::string and
// ByteBuffer.
void Put(std::string& out, std::string_view bytes) { out.append(bytes); }
void Put(std::string& out, char c) { out.push_back(c); }
void Put(ByteBuffer& out, std::string_view bytes) { out.Append(bytes); }
void Put(ByteBuffer& out, char c) { out.Append(c); }

}  // namespace

// Copies the runs between backslashes unchanged and replaces each escape by its character. It
// checks no bounds, as raw_ has passed ScanString.
template <class Out>
void JsonTokenReader::AppendDecoded(Out& out) const {
  if (!escaped_) {
    Put(out, raw_);
    return;
  }
  std::size_t i = 0;
  while (i < raw_.size()) {
    const std::size_t slash = raw_.find('\\', i);
    if (slash == std::string_view::npos) {
      Put(out, raw_.substr(i));
      return;
    }
    Put(out, raw_.substr(i, slash - i));
    const char e = raw_[slash + 1];
    i = slash + 2;
    switch (e) {
      case 'b': Put(out, '\b'); break;
      case 'f': Put(out, '\f'); break;
      case 'n': Put(out, '\n'); break;
      case 'r': Put(out, '\r'); break;
      case 't': Put(out, '\t'); break;
      case 'u': {
        // Scanning has checked the escape, and that a high surrogate is paired.
        long cp = Hex4(raw_, slash + 2);
        i = slash + 6;
        if (IsHighSurrogate(cp)) {
          const long low = Hex4(raw_, slash + 8);
          // For D83D and DE00: 0x3D shifted by ten is 0xF400, plus 0x200 and 0x10000 gives
          // U+1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          // Both escapes, twelve bytes from the first backslash, are used up; otherwise the low
          // half would be decoded again on its own.
          i = slash + 12;
        }
        Put(out, text::EncodeUtf8(static_cast<char32_t>(cp)).View());
        break;
      }
      default: Put(out, e); break;  // '"', '\\', '/'
    }
  }
}

// Both overloads read raw_, so they must be called while the block is still there and before the
// next Read clears the view.
void JsonTokenReader::AppendString(std::string& out) const { AppendDecoded(out); }
void JsonTokenReader::AppendString(ByteBuffer& out) const { AppendDecoded(out); }

// The result owns its bytes and outlives the block.
std::string JsonTokenReader::GetString() const {
  std::string out;
  AppendString(out);
  return out;
}

}  // namespace x12
