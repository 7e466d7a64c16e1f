// Failure kinds raised inside the library. The reader and the exported
// functions tell them apart to pick a result code; each carries its text.
#pragma once

#include <stdexcept>
#include <string>

namespace x12 {

// A broken entry of the caller's model map.
class ModelException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No usable model for a transaction set.
class InvalidDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The remote model service refused the request or could not be reached.
class HttpRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Malformed JSON, or JSON that a reader or writer refuses.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A required argument or setting is missing or unusable; names it.
class ArgumentError : public std::invalid_argument {
 public:
  explicit ArgumentError(const std::string& name)
      : std::invalid_argument("Value cannot be null or invalid. (Parameter '" + name + "')"),
        name_(name) {}
  const std::string& Name() const noexcept { return name_; }

 private:
  std::string name_;
};

}  // namespace x12
