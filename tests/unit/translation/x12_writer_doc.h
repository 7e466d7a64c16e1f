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

}  // namespace x12::testing
