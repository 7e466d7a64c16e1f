// The remote model service: one HTTP GET per model the map does not give,
// through the process-wide HTTP client.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "model/model_client.h"

namespace x12 {

class ModelClientApi final : public IModelClient {
 public:
  static constexpr std::chrono::milliseconds kTimeout{60000};

  // The service at the built-in base address.
  explicit ModelClientApi(std::string subscriptionKey);
  // The service at address (requests go to address + "/format?…"). A short
  // timeout is for tests.
  ModelClientApi(std::string subscriptionKey, std::string address, std::chrono::milliseconds timeout = kTimeout);

  // Replaces the process-wide HTTP client; requests under way keep theirs.
  static void Init();

  std::optional<std::string> GetFormat(const std::string& format, const std::string& agency,
                                       const std::string& version, const std::string& message,
                                       const std::string& model) override;

  const std::string& Address() const noexcept { return address_; }

 private:
  std::string RequestAddress(const std::string& format, const std::string& agency, const std::string& version,
                             const std::string& message, const std::string& model) const;

  std::string subscription_key_;
  std::string address_;
  std::chrono::milliseconds timeout_;
};

}  // namespace x12
