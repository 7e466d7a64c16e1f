// The source of message model files: the caller's map of local files, with
// the remote model service behind it.
#pragma once

#include <optional>
#include <string>

namespace x12 {

class IModelClient {
 public:
  virtual ~IModelClient() = default;

  // The bytes of the model file for a transaction set, or nothing when the
  // source has none. Blocks the calling thread until the answer is there;
  // the source's failures propagate as they are.
  virtual std::optional<std::string> GetFormat(const std::string& format, const std::string& agency,
                                               const std::string& version, const std::string& message,
                                               const std::string& model) = 0;
};

}  // namespace x12
