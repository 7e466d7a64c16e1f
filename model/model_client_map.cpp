#include "model/model_client_map.h"

#include "model/fset.h"
#include "model/fset_context.h"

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

std::unique_ptr<FSet> ModelClientMap::LoadFormat(const std::string& format, const std::string& agency,
                                                 const std::string& version, const std::string& message,
                                                 const std::string& model) {
  if (const TemplateMap* entry = resolver_.Find(version, message, model)) {
    const FileBytes bytes = entry->ReadFormat();
    if (!bytes.View().empty()) return FSetContext::FSet(bytes.View());
  }
  if (!remote_) return nullptr;
  const std::optional<std::string> bytes = remote_->GetFormat(format, agency, version, message, model);
  if (!bytes || bytes->empty()) return nullptr;
  return FSetContext::FSet(*bytes);
}

}  // namespace x12
