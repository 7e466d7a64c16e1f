/*
 * Builds the model key from the context's fields, reserving its full length first so that the
 * appends need no further allocation.
 */
#include "model/message_context.h"

namespace x12 {

std::string MessageContext::GetId() const {
  std::string id;
  if (!Model.empty()) {
    id.reserve(MessageId.size() + 1 + Model.size());
    id.append(MessageId).append("_").append(Model);
    return id;
  }
  id.reserve(MessageId.size() + 1 + Version.size() + Agency.size() + Format.size());
  id.append(MessageId).append("_").append(Version).append(Agency).append(Format);
  return id;
}

}  // namespace x12
