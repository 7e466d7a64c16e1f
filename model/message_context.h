// The description of the current ST segment; its key names the message
// model that the transaction set needs.
#pragma once

#include <string>

namespace x12 {

class MessageContext {
 public:
  std::string Format;         // always "X12"
  std::string Version;        // ST03, else GS08, e.g. "005010X222A1"
  std::string Agency;         // "HIPAA", "ASC", ...
  std::string MessageId;      // ST01
  std::string Model;          // model name; empty unless the reader was given one
  std::string ControlNumber;  // ST02

  // MessageId + "_" + Model when a model name is given, else
  // MessageId + "_" + Version + Agency + Format ("837_005010X222A1HIPAAX12").
  std::string GetId() const;
};

}  // namespace x12
