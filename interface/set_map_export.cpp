// "set_map": installs the caller's map of model files as the model client
// that every later parse and split session uses.
#include <memory>
#include <mutex>
#include <string_view>

#include "interface/export_frame.h"
#include "interface/process_state.h"
#include "model/model_client_map.h"
#include "model/process_lock.h"
#include "model/template_resolver_context.h"
#include "x12.h"

extern "C" int32_t set_map(const uint8_t* map_json, int32_t map_length) {
  using namespace x12;
  return RunExport([&]() -> int32_t {
    if (!map_json || map_length <= 0) return codes::kMissingInput;
    const std::string_view json(reinterpret_cast<const char*>(map_json), static_cast<std::size_t>(map_length));
    std::optional<TemplateResolver> resolver = TemplateResolverContext::Deserialize(json);
    if (!resolver) return codes::kNullMap;
    std::shared_ptr<IModelClient> previous;
    {
      // Built under the lock too: a map with a subscription key replaces the
      // process-wide HTTP client.
      std::lock_guard lock(ProcessLock());
      auto client = std::make_shared<ModelClientMap>(std::move(*resolver));
      previous = TheProcessState().modelClient.exchange(std::move(client));
    }
    // A parse that loaded the old client keeps it until it is done.
    return codes::kSuccess;
  });
}
