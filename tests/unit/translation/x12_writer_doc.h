// A translation document for the X12 writer tests: one interchange with a
// fixed ISA and the given members after it.
#pragma once

#include <string>

namespace x12::testing {

inline std::string WriterDoc(const std::string& body) {
  static const std::string isa =
      R"("ISA":{"A_1":"00","A_2":"          ","A_3":"00","A_4":"          ","A_5":"ZZ","A_6":"S","A_7":"ZZ",)"
      R"("A_8":"R","A_9":"240101","A_10":"1200","A_11":"^","A_12":"00501","A_13":"000000001","A_14":"0",)"
      R"("A_15":"T","A_16":":"})";
  return R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*",)" + isa + "," + body + "}]";
}

// Segments of members with one-letter names, values of every length up to
// 40 bytes and up to nine skipped positions, as elements and as a
// composite's components: a value preceded by more separators than its
// short name has bytes, or that ends right before the next window.
inline std::string ShortNameRuns() {
  std::string body;
  for (int segment = 0; segment < 41; ++segment) {
    if (segment != 0) body += ',';
    body += "\"S" + std::to_string(segment) + "\":{";
    int position = 0;
    for (int member = 0; member < 6; ++member) {
      if (member != 0) body += ',';
      position += 1 + (segment + member) % 10;
      const std::string value(static_cast<std::size_t>((segment + member * 7) % 41), 'v');
      if (member == 3) {
        body += "\"C_" + std::to_string(position) + "\":{\"E_" + std::to_string(1 + segment % 10) + "\":\"" +
                value + "\",\"F_" + std::to_string(2 + segment % 10 + member) + "\":\"" + value + "w\"}";
      } else {
        body += "\"" + std::string(1, static_cast<char>('A' + member)) + "_" + std::to_string(position) + "\":\"" +
                value + '"';
      }
    }
    body += '}';
  }
  return body;
}

}  // namespace x12::testing
