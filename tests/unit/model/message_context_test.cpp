/*
 * Checks that GetId joins the message, an underscore and the model name if there is one, or else
 * version, agency and format, as in 850_004010ASCX12; empty parts add nothing, and the last field
 * plays no part.
 */
#include "model/message_context.h"

#include <gtest/gtest.h>

namespace x12 {
namespace {

struct KeyCase {
  MessageContext context;
  const char* key;
};

TEST(MessageContextTest, GetIdNamesTheModel) {
  const KeyCase cases[] = {
      {{"X12", "004010", "ASC", "850", "", "0001"}, "850_004010ASCX12"},
      {{"X12", "005010X222A1", "HIPAA", "837", "", ""}, "837_005010X222A1HIPAAX12"},
      {{"X12", "004010", "ASC", "850", "M", "0001"}, "850_M"},
      {{"X12", "004010VICS", "VICS", "850", "PurchaseOrder", "1"}, "850_PurchaseOrder"},
      {{"", "", "", "850", "", ""}, "850_"},
      {{"X12", "", "", "", "", ""}, "_X12"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.context.GetId(), c.key);
}

}  // namespace
}  // namespace x12
