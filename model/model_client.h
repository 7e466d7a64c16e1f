// The source of message model files: the caller's map of local files, with
// the remote model service behind it.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace x12 {

class FSet;

class IModelClient {
 public:
  virtual ~IModelClient() = default;

  // The bytes of the model file for a transaction set, or nothing when the
  // source has none. Blocks the calling thread until the answer is there;
  // the source's failures propagate as they are.
  virtual std::optional<std::string> GetFormat(const std::string& format, const std::string& agency,
                                               const std::string& version, const std::string& message,
                                               const std::string& model) = 0;

  // The model file for a transaction set, bound; null when the source has
  // none, its file is empty, or it holds the JSON null. The binding's
  // failures propagate too. A source may bind the bytes where it read them.
  virtual std::unique_ptr<FSet> LoadFormat(const std::string& format, const std::string& agency,
                                           const std::string& version, const std::string& message,
                                           const std::string& model);
};

}  // namespace x12
