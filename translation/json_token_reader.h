// A strict, resumable JSON pull tokenizer over the caller's bytes: it hands
// out one token per Read, can stop after any token and go on later from a
// saved state, also over a block that ends in the middle of the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

  // Bytes of the block consumed up to the end of the last token.
  std::size_t BytesConsumed() const noexcept { return consumed_; }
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

  std::string_view data_;
  bool final_;
  JsonReaderState state_;
  std::size_t consumed_ = 0;  // end of the last complete token
  JsonTokenType type_ = JsonTokenType::None;
  std::int32_t tokenDepth_ = 0;
  std::string_view raw_;
  bool escaped_ = false;
};

}  // namespace x12
