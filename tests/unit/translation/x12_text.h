// Builders of X12 texts for the reading tests.
#pragma once

#include <string>
#include <string_view>

namespace x12::testing {

// An ISA segment of the usual fixed layout: sep between the elements,
// ISA11 rep, ISA12 version, ISA16 component, then the terminator.
inline std::string Isa(std::string_view sep = "*", std::string_view rep = "^",
                       std::string_view version = "00501", std::string_view component = ":",
                       std::string_view terminator = "~") {
  const std::string_view elements[] = {"00", "          ", "00", "          ", "ZZ",
                                       "SENDER         ", "ZZ", "RECEIVER       ", "210101", "1200",
                                       rep, version, "000000001", "0", "T"};
  std::string out = "ISA";
  for (std::string_view element : elements) {
    out += sep;
    out += element;
  }
  out += sep;
  out += component;
  out += terminator;
  return out;
}

// A short interchange after a default ISA, terminated by "~".
inline std::string Interchange(std::string_view between = "") {
  std::string out = Isa();
  const char* segments[] = {"GS*HC*S*R*20210101*1200*1*X*005010X222A1~",
                            "ST*837*0001*005010X222A1~", "SE*2*0001~", "GE*1*1~",
                            "IEA*1*000000001~"};
  for (const char* s : segments) {
    out += between;
    out += s;
  }
  return out;
}

}  // namespace x12::testing
