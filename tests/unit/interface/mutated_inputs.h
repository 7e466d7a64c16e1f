// Fixture inputs of "parse" and the mutations that the tests run them
// through: bytes changed, inserted, deleted, repeated, moved, and inputs cut
// short.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace x12::testing {

inline const char* const kSeeds[] = {"po850_basic.x12",        "po850_repeats.x12",      "po850_missing_se.x12",
                              "po850_two_interchanges.x12", "po850_st_without_se.x12", "po850_then_claim837.x12",
                              "claim837_nested_hl.x12", "unordered_any_order.x12", "po850_escaped_text.x12"};

// Bytes that matter to a reader: the separators, line breaks, NUL, the
// first byte of a multi-byte character, and letters of envelope tags.
inline const char kInteresting[] = {'*', '~', ':', '^', '\r', '\n', ' ', '\0', '\xc3', '\xf0', '\xff', 'S', 'T', 'E',
                             'G', 'I', 'A', 's', 't'};

inline std::string Mutate(std::string input, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits && !input.empty(); ++e) {
    const std::size_t at = random() % input.size();
    switch (random() % 7) {
      case 0:  // one byte changed
        input[at] = kInteresting[random() % sizeof kInteresting];
        break;
      case 1:  // one byte inserted
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), kInteresting[random() % sizeof kInteresting]);
        break;
      case 2:  // a range deleted
        input.erase(at, 1 + random() % 40);
        break;
      case 3:  // a range repeated, as a segment or loop occurs again
        input.insert(at, input.substr(at, 1 + random() % 80));
        break;
      case 4:  // cut short
        input.resize(at);
        break;
      case 5:  // a random byte
        input[at] = static_cast<char>(random());
        break;
      default: {  // a piece moved elsewhere
        const std::string piece = input.substr(at, 1 + random() % 60);
        input.erase(at, piece.size());
        input.insert(random() % (input.size() + 1), piece);
      }
    }
  }
  return input;
}

}  // namespace x12::testing
