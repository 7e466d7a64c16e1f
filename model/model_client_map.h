// The installed model source: the caller's map of local files first, the
// remote model service for what the map does not give.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/model_client.h"
#include "model/model_client_api.h"
#include "model/template_resolver.h"

namespace x12 {

class ModelClientMap final : public IModelClient {
 public:
  // With a non-empty Default the map gets a remote client at the built-in
  // address and the process-wide HTTP client is replaced.
  explicit ModelClientMap(TemplateResolver resolver);
  // The same with the remote service at serviceAddress (for tests).
  ModelClientMap(TemplateResolver resolver, std::string serviceAddress);

  std::optional<std::string> GetFormat(const std::string& format, const std::string& agency,
                                       const std::string& version, const std::string& message,
                                       const std::string& model) override;
  // What GetFormat gives, bound; a file of the map is bound where it was read.
  std::unique_ptr<FSet> LoadFormat(const std::string& format, const std::string& agency, const std::string& version,
                                   const std::string& message, const std::string& model) override;

  const TemplateResolver& Resolver() const noexcept { return resolver_; }
  const ModelClientApi* RemoteClient() const noexcept { return remote_.get(); }

 private:
  TemplateResolver resolver_;
  std::unique_ptr<ModelClientApi> remote_;
};

}  // namespace x12
