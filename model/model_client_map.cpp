/*
 * Asks the resolver first and goes to the remote client only when that yields no bytes. Whether a
 * remote client exists is settled at construction, so a null remote_ means local files only.
 */
#include "model/model_client_map.h"

namespace x12 {

ModelClientMap::ModelClientMap(TemplateResolver resolver) : resolver_(std::move(resolver)) {
  // Tests the member, because the parameter has already been moved from.
  if (resolver_.Default && !resolver_.Default->empty()) {
    remote_ = std::make_unique<ModelClientApi>(*resolver_.Default);
    ModelClientApi::Init();
  }
}

ModelClientMap::ModelClientMap(TemplateResolver resolver, std::string serviceAddress)
    : resolver_(std::move(resolver)) {
  if (resolver_.Default && !resolver_.Default->empty()) {
    remote_ = std::make_unique<ModelClientApi>(*resolver_.Default, std::move(serviceAddress));
    ModelClientApi::Init();
  }
}

std::optional<std::string> ModelClientMap::GetFormat(const std::string& format, const std::string& agency,
                                                     const std::string& version, const std::string& message,
                                                     const std::string& model) {
  // A broken entry fails here and is never retried remotely.
  std::optional<std::string> bytes = resolver_.GetFormat(format, version, message, model);
  // An empty local result counts as missing. Without a remote client it is returned as it is; with
  // one, the remote answer replaces it, even when that is nullopt.
  if ((!bytes || bytes->empty()) && remote_) bytes = remote_->GetFormat(format, agency, version, message, model);
  return bytes;
}

}  // namespace x12
