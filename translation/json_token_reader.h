// A strict, resumable JSON pull tokenizer over the caller's bytes: it hands
// out one token per Read, can stop after any token and go on later from a
// saved state, also over a block that ends in the middle of the document.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Windows of plain members made with AVX2 where the processor has it.
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define X12_WIDE_MEMBERS 1
#include <immintrin.h>
#else
#define X12_WIDE_MEMBERS 0
#endif

#include "translation/byte_buffer.h"

namespace x12 {

enum class JsonTokenType : std::uint8_t {
  None,
  StartObject,
  EndObject,
  StartArray,
  EndArray,
  PropertyName,
  String,
  Number,
  True,
  False,
  Null,
};

// What the tokenizer expects next; part of its saved state.
enum class JsonExpect : std::uint8_t {
  Value,       // the top-level value, a member's value, an element after ','
  ValueOrEnd,  // just after '['
  NameOrEnd,   // just after '{'
  Name,        // after ',' in an object
  CommaOrEnd,  // after a value inside a container
  Done,        // the top-level value is complete
};

// Everything a tokenizer needs to go on where another one stopped.
struct JsonReaderState {
  std::uint64_t objects = 0;   // bit k set: the container at nesting level k + 1 is an object
  std::int32_t depth = 0;      // open containers
  JsonExpect expect = JsonExpect::Value;
  std::size_t offset = 0;      // document bytes before the block (for failure texts)
};

class JsonTokenReader {
 public:
  static constexpr std::int32_t kMaxDepth = 64;

  // Reads `block`, which starts where `state` stopped. When `finalBlock` is
  // false, the document may go on beyond the block: a token cut by the block's
  // end is left unread for the next block.
  JsonTokenReader(std::string_view block, bool finalBlock, const JsonReaderState& state = {}) noexcept
      : data_(block), final_(finalBlock), state_(state) {}

  // Moves to the next token. False at the end of the document (final block)
  // or when the block holds no further complete token. Malformed JSON raises
  // JsonError; the reader is then unusable.
  bool Read();

  JsonTokenType TokenType() const noexcept { return type_; }
  // Property names and their values have the depth of the object's members;
  // a start or end token has the depth of the value it is.
  std::int32_t Depth() const noexcept { return tokenDepth_; }

  // The token's bytes as they stand: a string's content between its quotes
  // with escapes not decoded, a number's or literal's text.
  std::string_view RawValue() const noexcept { return raw_; }
  bool ValueHasEscapes() const noexcept { return escaped_; }
  // Appends the decoded text of a string or property name (UTF-8).
  void AppendString(std::string& out) const;
  void AppendString(ByteBuffer& out) const;
  std::string GetString() const;

  // Inside an object, after its '{' or after a member's value: while the
  // next member is a plain name with a plain string value, hands them to
  // onMember(name, underscore, value) and reads on (underscore: the name's
  // first "_"; when it has none, null or a place past the name's end),
  // leaving the reader as Read would have left it after that value
  // (Depth() is the members' depth); stops before anything else, which
  // Read then reads. Plain: complete in the
  // block, no escape, control or non-ASCII byte. Most members of a
  // translation document are such, and this reads them without a token at
  // a time. When onMember throws, the reader is unusable.
  // Wide: the members are read from windows of 128 bytes made with AVX2,
  // for a caller compiled for AVX2, BMI and BMI2 as a whole and only where
  // the processor has them; else of 64 bytes made with SSE2.
  template <bool Wide = false, class OnMember>
  void ReadPlainMembers(OnMember&& onMember);
  // Whether the processor has AVX2, and BMI and BMI2 for the walk over
  // the masks (told once per process).
  static bool WideMembersAvailable() noexcept {
#if X12_WIDE_MEMBERS
    static const bool available =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    return available;
#else
    return false;
#endif
  }

  // What ReadOpening read: nothing; only closing brackets; after them (if
  // any) a plain name with the '{' or '[' of its value, and the '{' of the
  // array's first element when it follows; or an array element's '{'.
  enum class Opening : std::uint8_t { None, Closed, Named, Element };
  struct OpenedName {
    std::string_view name;
    std::size_t tagLength;  // bytes before the first "_", all when none or at 0
    std::int32_t depth;     // the name's
    bool object;            // the last token read is a '{' (at Depth())
  };
  // The usual stretch between two runs of members, with no white space in
  // it: the '}' and ']' that close (none at a depth whose bit is set in
  // watched), then a ',' or nothing, then a plain name, its colon and '{',
  // '[' or "[{", or an array element's '{'. Reads it as Reads would,
  // leaving the reader at the last token read (the nesting limit kept: a
  // bracket it would break is left unread); reads what it can of it and
  // says how far it got. Most segments and loops of a translation document
  // begin so.
  Opening ReadOpening(std::uint64_t watched, OpenedName& got) noexcept;
  // The stretch from the '}' that ends an object's members to the '{' that
  // opens the next segment, as PeekSegmentStep found it.
  struct SegmentStep {
    JsonReaderState closed;  // after the '}'
    std::size_t closedAt;    // bytes consumed up to the end of the '}'
    std::string_view name;   // the last name read; null when none
    std::size_t tagLength;   // the segment's tag, as ReadOpening cuts it; 0 when it opens at an element
    std::int32_t depth;      // the '{''s
    std::uint64_t objects;   // the nesting after it
    std::size_t end;         // bytes consumed up to the end of the '{'
  };
  // After the last value of an object whose '}' follows: that '}', the
  // closing brackets after it (as ReadOpening reads them), a ',', then
  // openings, each a plain name with its '{' or "[{" or an array element's
  // '{', none without room in the nesting, up to the first that opens a
  // segment: a name whose tag has at most three bytes, or an element's '{'
  // at elementDepth. Tells whether the stretch has that shape without
  // reading it; TakeSegmentStep then reads it as Reads would. The usual way
  // from one segment to the next.
  bool PeekSegmentStep(std::uint64_t watched, std::int32_t elementDepth, SegmentStep& step) const noexcept;
  void TakeSegmentStep(const SegmentStep& step) noexcept {
    state_.objects = step.objects;
    state_.depth = step.depth + 1;
    state_.expect = JsonExpect::NameOrEnd;
    type_ = JsonTokenType::StartObject;
    tokenDepth_ = step.depth;
    raw_ = std::string_view(data_.data() + step.end - 1, 1);
    escaped_ = false;
    consumed_ = step.end;
  }
  // Reads the '}' or ']' that ends the open object or array just after its
  // opening or a value, as Read would: gives EndObject or EndArray, or None,
  // reading nothing.
  JsonTokenType ReadEndOfContainer() noexcept;

  // Bytes of the block consumed up to the end of the last token.
  std::size_t BytesConsumed() const noexcept { return consumed_; }
  // The byte after the last token, or 0 at the end of the block.
  char NextByte() const noexcept { return consumed_ != data_.size() ? data_[consumed_] : '\0'; }
  // The state to hand to a reader of the bytes after BytesConsumed().
  JsonReaderState CurrentState() const noexcept {
    JsonReaderState s = state_;
    s.offset += consumed_;
    return s;
  }

 private:
  enum class Scan { Done, NeedMore };

  bool ReadValue(std::size_t pos);
  bool ReadPropertyName(std::size_t pos);
  bool Close(std::size_t pos) noexcept;
  Scan ScanString(std::size_t pos, std::size_t& end);
  template <class Out>
  void AppendDecoded(Out& out) const;
  Scan ScanNumber(std::size_t pos, std::size_t& end);
  Scan ScanLiteral(std::size_t pos, std::string_view word, std::size_t& end);
  bool Push(bool object, std::size_t pos);
  void Pop() noexcept;
  void AfterValue() noexcept;
  bool EndOfBlock();
  [[noreturn]] void Fail(const std::string& what, std::size_t pos) const;
  [[noreturn]] void FailUnexpected(std::size_t pos) const;

  // The first byte at or after p that ends or interrupts the plain run of a
  // string (a quotation mark, a backslash, a control or non-ASCII byte), or
  // end.
  static const char* SkipPlainBytes(const char* p, const char* end) noexcept;
#if defined(__SSE2__)
  // Bit k: the k-th of the sixteen bytes stops a plain string.
  static unsigned StopMask(__m128i v) noexcept;
  // Of 64 bytes, bit k for the k-th: quotation marks, the other stops of a
  // plain string, underscores.
  struct PlainMasks {
    std::uint64_t quotes, others, underscores;
  };
  static PlainMasks MasksOf64(const char* p) noexcept;
  // The masks of a window of plain members (64 bytes, or 128 when wide),
  // bit k for its k-th byte: quotation marks, none from the first stop of a
  // plain string that is no quotation mark on, nor in the window's last
  // five bytes (a member ends before them, so that the next begins before
  // them too); underscores.
  struct WindowMasks {
    unsigned __int128 quotes, underscores;
  };
  template <bool Wide>
  static WindowMasks MasksOfWindow(const char* p, const char* end) noexcept;
  // The quotation marks of a window below its limit and its first other
  // stop (as WindowMasks holds them), of 64 bits or of 128.
  template <class Mask>
  static Mask QuotesBefore(Mask quotes, Mask others, unsigned limit) noexcept {
    if (others != 0) [[unlikely]] {
      const auto low = static_cast<std::uint64_t>(others);
      const unsigned first = low != 0 ? First(low) : 64 + First(static_cast<std::uint64_t>(others >> 32 >> 32));
      limit = Min(first, limit);
    }
    return quotes & ((Mask{1} << limit) - 1);
  }
#if X12_WIDE_MEMBERS
  [[gnu::target("avx2")]] static WindowMasks MasksOf128(const char* p) noexcept;
  // The byte masks of 128 bytes as bits.
  [[gnu::target("avx2")]] static unsigned __int128 Join128(__m256i m0, __m256i m1, __m256i m2, __m256i m3) noexcept;
#endif
  // The lowest set bit of a mask, 63 when it has none.
  static unsigned First(std::uint64_t mask) noexcept {
    return static_cast<unsigned>(__builtin_ctzll(mask | std::uint64_t{1} << 63));
  }
  static constexpr std::uint64_t kTopThree = std::uint64_t{7} << 61;
  // The smaller, with no branch (std::min takes one where the two vary).
  template <class T>
  static T Min(T a, T b) noexcept {
    return b < a ? b : a;
  }
#endif
  // SkipPlainBytes for a member name, which also finds the first "_" before
  // the stop (null when there is none) in the same pass.
  static const char* SkipPlainName(const char* p, const char* end, const char*& underscore) noexcept;
  static const char* SkipWhiteSpace(const char* p, const char* end) noexcept;
  // Past the run of closing brackets at p: each closes what the nesting
  // says (an object's '}', an array's ']'), the container around them stays
  // open and none of them is at a watched depth. Gives the depth after them.
  static std::int32_t SkipClosers(const char*& p, const char* end, std::int32_t depth, std::uint64_t objects,
                                  std::uint64_t watched) noexcept;
  // GetSegmentTag's cut of the name [q, nameEnd): the whole name when it has
  // no "_" or begins with one.
  static std::size_t TagLength(const char* q, const char* nameEnd, const char* underscore) noexcept {
    return static_cast<std::size_t>((underscore == nullptr || underscore == q ? nameEnd : underscore) - q);
  }

  std::string_view data_;
  bool final_;
  JsonReaderState state_;
  std::size_t consumed_ = 0;  // end of the last complete token
  JsonTokenType type_ = JsonTokenType::None;
  std::int32_t tokenDepth_ = 0;
  std::string_view raw_;
  bool escaped_ = false;
};

#if defined(__SSE2__)
[[gnu::always_inline]] inline unsigned JsonTokenReader::StopMask(__m128i v) noexcept {
  // Flipping bit 1 takes the quotation mark (0x22) to 0x20 and keeps the
  // controls below it; signed, the bytes of 0x80 and up stay below too. So
  // one compare finds all three, and one more the backslash.
  const __m128i low = _mm_cmplt_epi8(_mm_xor_si128(v, _mm_set1_epi8(0x02)), _mm_set1_epi8(0x21));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))));
}
#endif

#if defined(__SSE2__)
[[gnu::always_inline]] inline JsonTokenReader::PlainMasks JsonTokenReader::MasksOf64(const char* p) noexcept {
  const auto load = [p](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)); };
  const __m128i v0 = load(0), v1 = load(1), v2 = load(2), v3 = load(3);
  // The four sixteen-bit masks of each kind as one.
  const auto join = [](__m128i m0, __m128i m1, __m128i m2, __m128i m3) {
    const auto bits = [](__m128i m) { return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(m))}; };
    return (bits(m0) | bits(m1) << 16) | (bits(m2) << 32 | bits(m3) << 48);
  };
  const auto equal = [&](char c) {
    const __m128i b = _mm_set1_epi8(c);
    return join(_mm_cmpeq_epi8(v0, b), _mm_cmpeq_epi8(v1, b), _mm_cmpeq_epi8(v2, b), _mm_cmpeq_epi8(v3, b));
  };
  // The other stops: a backslash, and below the space as signed bytes the
  // controls and the bytes of 0x80 and up. Rare: their mask is made only
  // when there is one.
  const auto other = [](__m128i v) {
    return _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
  };
  const __m128i o0 = other(v0), o1 = other(v1), o2 = other(v2), o3 = other(v3);
  const bool others = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(o0, o1), _mm_or_si128(o2, o3))) != 0;
  return {equal('"'), others ? join(o0, o1, o2, o3) : 0, equal('_')};
}

#if X12_WIDE_MEMBERS
[[gnu::target("avx2")]] inline unsigned __int128 JsonTokenReader::Join128(__m256i m0, __m256i m1, __m256i m2,
                                                                         __m256i m3) noexcept {
  const auto bits = [](int b) { return std::uint64_t{static_cast<std::uint32_t>(b)}; };
  const std::uint64_t low = bits(_mm256_movemask_epi8(m0)) | bits(_mm256_movemask_epi8(m1)) << 32;
  const std::uint64_t high = bits(_mm256_movemask_epi8(m2)) | bits(_mm256_movemask_epi8(m3)) << 32;
  return static_cast<unsigned __int128>(high) << 64 | low;
}

[[gnu::target("avx2")]] inline JsonTokenReader::WindowMasks JsonTokenReader::MasksOf128(const char* p) noexcept {
  // No lambdas here: they would not be compiled for AVX2.
  const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
  const __m256i v3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 96));
  const __m256i quote = _mm256_set1_epi8('"'), low = _mm256_set1_epi8('_');
  const unsigned __int128 quotes = Join128(_mm256_cmpeq_epi8(v0, quote), _mm256_cmpeq_epi8(v1, quote),
                                           _mm256_cmpeq_epi8(v2, quote), _mm256_cmpeq_epi8(v3, quote));
  const unsigned __int128 underscores = Join128(_mm256_cmpeq_epi8(v0, low), _mm256_cmpeq_epi8(v1, low),
                                                _mm256_cmpeq_epi8(v2, low), _mm256_cmpeq_epi8(v3, low));
  // As in MasksOf64: rare, their mask is made only when there is one.
  const __m256i space = _mm256_set1_epi8(0x20), backslash = _mm256_set1_epi8('\\');
  const __m256i o0 = _mm256_or_si256(_mm256_cmpgt_epi8(space, v0), _mm256_cmpeq_epi8(v0, backslash));
  const __m256i o1 = _mm256_or_si256(_mm256_cmpgt_epi8(space, v1), _mm256_cmpeq_epi8(v1, backslash));
  const __m256i o2 = _mm256_or_si256(_mm256_cmpgt_epi8(space, v2), _mm256_cmpeq_epi8(v2, backslash));
  const __m256i o3 = _mm256_or_si256(_mm256_cmpgt_epi8(space, v3), _mm256_cmpeq_epi8(v3, backslash));
  const __m256i any = _mm256_or_si256(_mm256_or_si256(o0, o1), _mm256_or_si256(o2, o3));
  const unsigned __int128 others = _mm256_testz_si256(any, any) == 0 ? Join128(o0, o1, o2, o3) : 0;
  return {QuotesBefore(quotes, others, 128 - 5), underscores};
}
#endif

template <bool Wide>
[[gnu::always_inline]] inline JsonTokenReader::WindowMasks JsonTokenReader::MasksOfWindow(const char* p,
                                                                                        const char* end) noexcept {
#if X12_WIDE_MEMBERS
  if constexpr (Wide) {
    if (end - p >= 128) return MasksOf128(p);
  }
#else
  static_assert(!Wide);
#endif
  (void)end;
  const PlainMasks m = MasksOf64(p);
  return {QuotesBefore(m.quotes, m.others, 64 - 5), m.underscores};
}
#endif

inline const char* JsonTokenReader::SkipPlainBytes(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  // Sixteen bytes at a time: strings are names and values.
  for (; end - p >= 16; p += 16) {
    const unsigned mask = StopMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  for (; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
  }
  return p;
}

[[gnu::always_inline]] inline const char* JsonTokenReader::SkipPlainName(const char* p, const char* end,
                                                                     const char*& underscore) noexcept {
  underscore = nullptr;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi8('_');
  const auto underscores = [low](const char* at) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), low)));
  };
  // The first "_" of the blocks from at on, which hold one: looked for
  // again only for a name of more than 48 bytes with a "_" before its last
  // block, which is rare.
  const auto first = [&underscores](const char* at) {
    for (;; at += 16)
      if (const unsigned found = underscores(at); found != 0) return at + __builtin_ctz(found);
  };
  const char* const start = p;
  unsigned earlier = 0;  // the underscores of the blocks before, merged
  // Most names end within 48 bytes: the first sixteen alone (every name of
  // some documents ends there), then the next 32 at once, with no branch on
  // which of those two blocks a name ends in (its length varies).
  if (end - p >= 48) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned mask0 = StopMask(v0);
    const auto found0 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, low)));
    if (mask0 != 0) {
      const unsigned before = found0 & ((mask0 & -mask0) - 1u);
      if (before != 0) underscore = p + __builtin_ctz(before);
      return p + __builtin_ctz(mask0);
    }
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const unsigned mask = StopMask(v1) | StopMask(v2) << 16;
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, low))) |
                           static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v2, low))) << 16;
    if (mask != 0) [[likely]] {
      const unsigned before = found & ((mask & -mask) - 1u);
      if (found0 != 0)
        underscore = p + __builtin_ctz(found0);
      else if (before != 0)
        underscore = p + 16 + __builtin_ctz(before);
      return p + 16 + __builtin_ctz(mask);
    }
    earlier = found0 | found;
    p += 48;
  }
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned mask = StopMask(v);
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, low)));
    if (mask != 0) {
      // The underscores before the stop.
      const unsigned before = found & ((mask & -mask) - 1u);
      if (earlier != 0)
        underscore = first(start);
      else if (before != 0)
        underscore = p + __builtin_ctz(before);
      return p + __builtin_ctz(mask);
    }
    earlier |= found;
  }
  if (earlier != 0) underscore = first(start);
#endif
  for (; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
    if (c == '_' && underscore == nullptr) underscore = p;
  }
  return p;
}

inline const char* JsonTokenReader::SkipWhiteSpace(const char* p, const char* end) noexcept {
  // One compare for the usual byte above the space.
  constexpr std::uint64_t kSpaces = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r');
  while (p != end && static_cast<unsigned char>(*p) <= ' ' && ((kSpaces >> static_cast<unsigned char>(*p)) & 1) != 0)
    ++p;
  return p;
}

[[gnu::always_inline]] inline std::int32_t JsonTokenReader::SkipClosers(const char*& p, const char* end,
                                                                      std::int32_t depth, std::uint64_t objects,
                                                                      std::uint64_t watched) noexcept {
  while (p != end && depth > 1) {
    const bool object = ((objects >> (depth - 1)) & 1) != 0;
    if (*p != (object ? '}' : ']') || ((watched >> (depth - 1)) & 1) != 0) break;
    --depth;
    ++p;
  }
  return depth;
}

[[gnu::always_inline]] inline JsonTokenReader::Opening JsonTokenReader::ReadOpening(std::uint64_t watched,
                                                                                  OpenedName& got) noexcept {
  const char* const s = data_.data();
  const char* const e = s + data_.size();
  const char* p = s + consumed_;
  std::int32_t depth = state_.depth;
  const JsonExpect expect = state_.expect;
  Opening read = Opening::None;
  // The run of closing brackets: each closes what the nesting says (an
  // object's '}', an array's ']'), the container around them stays open and
  // none of them is watched.
  if (expect == JsonExpect::CommaOrEnd) {
    const char* c = p;
    depth = SkipClosers(c, e, depth, state_.objects, watched);
    if (c != p) {
      p = c;
      // As Read leaves it after the last of them.
      state_.depth = depth;
      tokenDepth_ = depth;
      type_ = p[-1] == '}' ? JsonTokenType::EndObject : JsonTokenType::EndArray;
      raw_ = std::string_view(p - 1, 1);
      escaped_ = false;
      consumed_ = static_cast<std::size_t>(p - s);
      read = Opening::Closed;
    }
  }
  if (depth == 0 || depth >= kMaxDepth) return read;
  // What opens next: a name in an object, an element's '{' in an array,
  // after a ',' unless the container has just opened.
  const bool inObject = ((state_.objects >> (depth - 1)) & 1) != 0;
  const char want = inObject ? '"' : '{';
  if (expect == JsonExpect::CommaOrEnd) {
    if (e - p < 2 || p[0] != ',' || p[1] != want) return read;
    ++p;
  } else if (expect != (inObject ? JsonExpect::NameOrEnd : JsonExpect::ValueOrEnd) || p == e || *p != want) {
    return read;
  }
  if (!inObject) {
    // As Read leaves it after the '{'.
    tokenDepth_ = depth;
    state_.objects |= std::uint64_t{1} << depth;
    state_.depth = depth + 1;
    type_ = JsonTokenType::StartObject;
    raw_ = std::string_view(p, 1);
    escaped_ = false;
    consumed_ = static_cast<std::size_t>(p + 1 - s);
    state_.expect = JsonExpect::NameOrEnd;
    return Opening::Element;
  }
  const char* const q = p + 1;  // the name's first byte
  const char* underscore;
  const char* const nameEnd = SkipPlainName(q, e, underscore);
  const std::size_t tag = TagLength(q, nameEnd, underscore);
  if (e - nameEnd < 3 || nameEnd[0] != '"' || nameEnd[1] != ':') return read;
  // '{' and '[' differ in bit 5 alone: one compare for both.
  if ((nameEnd[2] | 0x20) != '{') return read;
  // A '[' and the '{' of its first element are read as one step when the
  // nesting has room for both.
  const bool array = nameEnd[2] == '[';
  const bool element = array && e - nameEnd >= 4 && nameEnd[3] == '{' && depth + 1 < kMaxDepth;
  const bool object = !array || element;
  const std::uint64_t bit = std::uint64_t{1} << depth;
  state_.objects = (array ? state_.objects & ~bit : state_.objects | bit) | (std::uint64_t{element} << depth << 1);
  const std::int32_t opened = depth + std::int32_t{element};  // the last bracket's token depth
  tokenDepth_ = opened;
  state_.depth = opened + 1;
  type_ = object ? JsonTokenType::StartObject : JsonTokenType::StartArray;
  raw_ = std::string_view(nameEnd + 2 + element, 1);
  escaped_ = false;
  consumed_ = static_cast<std::size_t>(nameEnd + 3 + element - s);
  state_.expect = object ? JsonExpect::NameOrEnd : JsonExpect::ValueOrEnd;
  got = {std::string_view(q, static_cast<std::size_t>(nameEnd - q)), tag, depth, object};
  return Opening::Named;
}

[[gnu::always_inline]] inline bool JsonTokenReader::PeekSegmentStep(std::uint64_t watched, std::int32_t elementDepth,
                                                                  SegmentStep& step) const noexcept {
  const char* const s = data_.data();
  const char* const e = s + data_.size();
  const char* p = s + consumed_;
  std::int32_t depth = state_.depth;
  std::uint64_t objects = state_.objects;
  const auto isObject = [&objects](std::int32_t d) { return ((objects >> (d - 1)) & 1) != 0; };
  if (state_.expect != JsonExpect::CommaOrEnd || depth < 2 || p == e || *p != '}' || !isObject(depth)) return false;
  ++p;
  --depth;
  step.closedAt = static_cast<std::size_t>(p - s);
  step.closed = {objects, depth, JsonExpect::CommaOrEnd, state_.offset + step.closedAt};
  // The closing brackets after it, as ReadOpening reads them.
  depth = SkipClosers(p, e, depth, objects, watched);
  if (p == e || *p != ',') return false;
  ++p;
  step.name = {};
  for (;;) {
    if (depth >= kMaxDepth) return false;
    const std::uint64_t bit = std::uint64_t{1} << depth;
    if (!isObject(depth)) {
      if (p == e || *p != '{') return false;
      objects |= bit;
      ++p;
      if (depth == elementDepth) {
        step.tagLength = 0;
        break;
      }
      ++depth;
      continue;
    }
    if (p == e || *p != '"') return false;
    const char* const q = p + 1;  // the name's first byte
    const char* underscore;
    const char* const nameEnd = SkipPlainName(q, e, underscore);
    if (e - nameEnd < 4 || nameEnd[0] != '"' || nameEnd[1] != ':') return false;
    const std::size_t tag = TagLength(q, nameEnd, underscore);
    step.name = std::string_view(q, static_cast<std::size_t>(nameEnd - q));
    if (nameEnd[2] == '{') {
      objects |= bit;
      p = nameEnd + 3;
    } else if (nameEnd[2] == '[' && nameEnd[3] == '{' && depth + 1 < kMaxDepth) {
      objects = (objects & ~bit) | bit << 1;
      ++depth;
      p = nameEnd + 4;
    } else {
      return false;
    }
    if (tag <= 3) {
      step.tagLength = tag;
      break;
    }
    // A loop or another container of no segment: the next opens within it.
    elementDepth = -1;
    ++depth;
  }
  step.depth = depth;
  step.objects = objects;
  step.end = static_cast<std::size_t>(p - s);
  return true;
}

inline void JsonTokenReader::Pop() noexcept { --state_.depth; }

inline void JsonTokenReader::AfterValue() noexcept {
  state_.expect = state_.depth == 0 ? JsonExpect::Done : JsonExpect::CommaOrEnd;
}

// The end of the open container, whose closing byte is at pos.
[[gnu::always_inline]] inline bool JsonTokenReader::Close(std::size_t pos) noexcept {
  Pop();
  type_ = data_[pos] == '}' ? JsonTokenType::EndObject : JsonTokenType::EndArray;
  tokenDepth_ = state_.depth;
  raw_ = data_.substr(pos, 1);
  consumed_ = pos + 1;
  AfterValue();
  return true;
}

[[gnu::always_inline]] inline JsonTokenType JsonTokenReader::ReadEndOfContainer() noexcept {
  const JsonExpect expect = state_.expect;
  if (state_.depth == 0 || consumed_ == data_.size()) return JsonTokenType::None;
  const bool object = ((state_.objects >> (state_.depth - 1)) & 1) != 0;
  if (expect != JsonExpect::CommaOrEnd && expect != (object ? JsonExpect::NameOrEnd : JsonExpect::ValueOrEnd))
    return JsonTokenType::None;
  if (data_[consumed_] != (object ? '}' : ']')) return JsonTokenType::None;
  Close(consumed_);
  return type_;
}

template <bool Wide, class OnMember>
[[gnu::always_inline]] inline void JsonTokenReader::ReadPlainMembers(OnMember&& onMember) {
  const JsonExpect expect = state_.expect;
  if (expect != JsonExpect::NameOrEnd && expect != JsonExpect::CommaOrEnd) return;
  if (state_.depth == 0 || ((state_.objects >> (state_.depth - 1)) & 1) == 0) return;
  const char* const s = data_.data();
  const char* const e = s + data_.size();
  const char* p = s + consumed_;
  // White space is rare in a translation document: one compare passes a
  // byte that is none.
  const auto skip = [e](const char* at) {
    return at != e && static_cast<unsigned char>(*at) <= ' ' ? SkipWhiteSpace(at, e) : at;
  };
  const char* q = skip(p);
  if (expect == JsonExpect::CommaOrEnd) {
    if (q == e || *q != ',') return;
    q = skip(q + 1);
  }
  std::string_view value;
  if (q == e || *q != '"') return;
  // Two bytes as one compare: the usual `":"` and `,"` between members.
  const auto pair = [](const char* at, char first, char second) {
    std::uint16_t bytes;
    std::memcpy(&bytes, at, 2);
    return bytes == static_cast<std::uint16_t>(static_cast<unsigned char>(first) |
                                                static_cast<unsigned char>(second) << 8);
  };
  // After a member's value (p just past its closing quote): true with q at
  // the next member's quotation mark, false at the end of the run.
  const auto next = [&] {
    // The usual next member follows at once.
    if (e - p >= 2 && pair(p, ',', '"')) {
      q = p + 1;
      return true;
    }
    q = skip(p);
    if (q == e || *q != ',') return false;
    q = skip(q + 1);
    return q != e && *q == '"';
  };
  for (;;) {
    // q is at a quotation mark.
#if defined(__SSE2__)
    // The members that lie whole within the 64 bytes from q (128 when
    // wide) are read from masks of those bytes (quotation marks, other
    // stops, underscores):
    // no scan per string, so no branch on how long each string is, and
    // the loads of a window wait for no member before it in the window. A
    // member the window cannot tell is plain (one that goes on past it,
    // holds a stop or has another shape) goes the way below, which decides
    // it as it always has.
    if (e - q >= 64) {
      const WindowMasks m = MasksOfWindow<Wide>(q, e);
      // The walk takes the members one after another, each from a view of
      // the masks from its name's first byte on (bit k of the view for the
      // name's k-th byte), made afresh for each member from the masks' two
      // words, and the highest moved one place up (so that no shift is by
      // 64): nothing is carried from member to member but where it begins.
      struct Words {
        std::uint64_t low, high, above;
      };
      const auto words = [](unsigned __int128 mask) {
        const auto high = static_cast<std::uint64_t>(mask >> 64);
        return Words{static_cast<std::uint64_t>(mask), high, high << 1};
      };
      const Words quotes = words(m.quotes), underscores = words(m.underscores);
      unsigned from = 1;  // the member's name's first byte, from q
      // How the members the window took end: at one that a window from it
      // may take, at one to read the way below, or at the end of the run.
      enum class After { Window, Scan, End } after;
      for (;;) {
        const char* const v = q + from - 1;  // at the member's opening quote
        // The 64 bits of a mask from bit from on (from < 128; of 64 bits
        // when not wide). ~from % 64 is 63 less from % 64. Which word the
        // view begins in is a branch the processor mostly foresees; a
        // choice with no branch lengthens the chain from member to member.
        const auto view = [from](const Words& mask) {
          if constexpr (!Wide) return mask.low >> from;
          return from >= 64 ? mask.high >> from % 64 : mask.low >> from % 64 | mask.above << (~from % 64);
        };
        // The lowest set bit: when wide, 64 when there is none (BMI's count,
        // which a compiler would test for first); else of a mask whose top
        // bit is set.
        const auto lowest = [](std::uint64_t bits) {
#if defined(__x86_64__)
          if constexpr (Wide) {
            std::uint64_t n;
            __asm__("tzcnt %1, %0" : "=r"(n) : "r"(bits) : "cc");
            return static_cast<unsigned>(n);
          }
#endif
          return static_cast<unsigned>(__builtin_ctzll(bits));
        };
        // A member must end within the lowest 58 bits. Without a third
        // quotation mark in the view, the lowest is taken as 64 (and when
        // not wide, the top three bits stand for quotation marks).
        const std::uint64_t rest = view(quotes) | (Wide ? 0 : kTopThree);
        const unsigned nameLength = lowest(rest);  // at the name's closing quote
        const std::uint64_t afterName = rest & (rest - 1);
        const unsigned valueEnd = lowest(afterName & (afterName - 1)) + 1;  // from v
        if (valueEnd >= 59) {
          after = from != 1 ? After::Window : After::Scan;
          break;
        }
        // `":"` between the name and its value: the ':' and the value's
        // quote, the next quotation mark.
        if (!pair(v + nameLength + 2, ':', '"')) {
          after = After::Scan;
          break;
        }
        // The name's first "_": past its end when it has none.
        const unsigned underscore = lowest(view(underscores) | (Wide ? 0 : std::uint64_t{1} << 63));
        value = std::string_view(v + nameLength + 4, valueEnd - nameLength - 4);
        onMember(std::string_view(v + 1, nameLength), v + 1 + underscore, value);
        p = v + valueEnd + 1;
        if (!pair(p, ',', '"')) {
          after = next() ? After::Window : After::End;  // q is where next left it
          from = 1;
          break;
        }
        from += valueEnd + 2;
      }
      if (after == After::End) break;
      q += from - 1;
      if (after == After::Window) continue;
    }
#endif
    const char* underscore;
    const char* const nameEnd = SkipPlainName(q + 1, e, underscore);
    const char* v;
    if (e - nameEnd >= 3 && pair(nameEnd, '"', ':') && nameEnd[2] == '"') {
      v = nameEnd + 2;
    } else {
      if (nameEnd == e || *nameEnd != '"') break;
      v = skip(nameEnd + 1);
      if (v == e || *v != ':') break;
      v = skip(v + 1);
      if (v == e || *v != '"') break;
    }
    const char* const valueEnd = SkipPlainBytes(v + 1, e);
    if (valueEnd == e || *valueEnd != '"') break;
    value = std::string_view(v + 1, static_cast<std::size_t>(valueEnd - v - 1));
    onMember(std::string_view(q + 1, static_cast<std::size_t>(nameEnd - q - 1)), underscore, value);
    p = valueEnd + 1;
    if (!next()) break;
  }
  if (value.data() == nullptr) return;
  // As Read leaves it after the last value.
  type_ = JsonTokenType::String;
  tokenDepth_ = state_.depth;
  raw_ = value;
  escaped_ = false;
  consumed_ = static_cast<std::size_t>(value.data() + value.size() + 1 - s);
  state_.expect = JsonExpect::CommaOrEnd;
}

}  // namespace x12
