#include "model/model_client.h"

#include "model/fset.h"
#include "model/fset_context.h"

namespace x12 {

std::unique_ptr<FSet> IModelClient::LoadFormat(const std::string& format, const std::string& agency,
                                               const std::string& version, const std::string& message,
                                               const std::string& model) {
  const std::optional<std::string> bytes = GetFormat(format, agency, version, message, model);
  if (!bytes || bytes->empty()) return nullptr;
  return FSetContext::FSet(*bytes);
}

}  // namespace x12
