// Opening a transaction set: which model is asked for, how often, and what
// a missing or broken model gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/failures.h"
#include "parse_test_util.h"
#include "translation/errors_list.h"
#include "x12_text.h"

namespace x12 {
namespace {

using testing::FakeModelClient;
using testing::FixtureClient;
using testing::NewParseSet;

// Builds the message context these tests open sets with; the format is fixed to X12. The argument
// order is id, version, agency, which differs from the order of FakeModelClient::Request (format,
// agency, version, message, model). An empty model selects the key made from version, agency and
// format.
MessageContext Context(std::string id, std::string version, std::string agency, std::string model = "") {
  MessageContext c;
  c.Format = "X12";
  c.MessageId = std::move(id);
  c.Version = std::move(version);
  c.Agency = std::move(agency);
  c.Model = std::move(model);
  return c;
}

// One client serves two parse states here, so its request list adds up the calls of both. Each
// count below is the running total, not the calls of the last step.
TEST(StartParsingTest, AsksOncePerKeyAndRestartsFromTheMessageTerms) {
  auto client = FixtureClient();
  ParseSet set = NewParseSet(client);
  const MessageContext po = Context("850", "004010", "ASC");
  set.StartParsing(po);
  ASSERT_EQ(client->Requests.size(), 1u);
  EXPECT_EQ(client->Requests[0], (FakeModelClient::Request{"X12", "ASC", "004010", "850", ""}));
  // The merged message is looked up by a key built from the context: id, underscore, version,
  // agency, format. The terms are copied, so later comparisons do not depend on what happens to
  // the set's model.
  const std::vector<std::int32_t> top = set.Format->GetMessage("850_004010ASCX12").S.value();
  EXPECT_EQ(set.Candidates(), top);

  // Narrow the list as a set in progress does, then open the same key again.
  set.SetCandidates(std::vector<std::int32_t>(top.begin() + 3, top.end()));
  // The list now lacks its first three terms. Reopening must refill it from the merged message,
  // not keep what matching left over, and must do so without a second request.
  set.StartParsing(po);
  EXPECT_EQ(client->Requests.size(), 1u);
  EXPECT_EQ(set.Candidates(), top);

  // Another key is another model; the first stays merged.
  set.StartParsing(Context("837", "005010X222A1", "HIPAA"));
  EXPECT_EQ(client->Requests.size(), 2u);
  // Going back to 850 after 837 was merged shows that a later merge neither drops the earlier
  // message nor changes its terms.
  set.StartParsing(po);
  EXPECT_EQ(client->Requests.size(), 2u);
  EXPECT_EQ(set.Candidates(), top);

  // A new parse state asks again: nothing is shared between readers.
  ParseSet other = NewParseSet(client);
  other.StartParsing(po);
  EXPECT_EQ(client->Requests.size(), 3u);
}

// With a model name the key becomes id, underscore, model name. The version and agency key must
// stay absent, or a later set without a model name would find this model under it.
TEST(StartParsingTest, AModelNameIsAskedForAndKeysTheMessage) {
  auto client = FixtureClient();
  ParseSet set = NewParseSet(client);
  set.StartParsing(Context("850", "004010", "ASC", "PurchaseOrder"));
  ASSERT_EQ(client->Requests.size(), 1u);
  EXPECT_EQ(client->Requests[0].Model, "PurchaseOrder");
  EXPECT_TRUE(set.Format->Messages.Contains(std::string_view("850_PurchaseOrder")));
  EXPECT_FALSE(set.Format->Messages.Contains(std::string_view("850_004010ASCX12")));
}

// Seven answers, each tried with and without a model name, must give the same failure type. Only
// the text differs: it quotes the model name when there is one, else format, agency and version.
TEST(StartParsingTest, NoUsableModelRaisesTheNotFoundText) {
  const std::string byFormat = "Format not found in Sardune for format=X12 agency=ASC version=004010 message=850.";
  const std::string byModel = "Format not found in Sardune for model=M1 message=850.";
  const struct {
    const char* name;
    // Optional, so that no answer at all stays distinct from an answer of zero bytes.
    std::optional<std::string> answer;
  } cases[] = {
      {"no answer", std::nullopt},
      {"zero bytes", std::string()},
      {"json null", std::string("null")},
      {"json null and white space", std::string(" null \r\n\t")},
      {"no messages member", std::string("{}")},
      {"empty messages", std::string(R"({"Messages":{}})")},
      {"null messages", std::string(R"({"Messages":null,"OrdinalIndex":5})")},
  };
  for (const auto& c : cases) {
    for (const bool named : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (named ? " with a model name" : ""));
      auto client = std::make_shared<FakeModelClient>();
      client->Answers["850"] = c.answer;
      ParseSet set = NewParseSet(client);
      // Arbitrary candidates that no model defines. Nothing is parsed here; they only show whether
      // a failed start touches the list.
      set.SetCandidates({1, 2});
      try {
        set.StartParsing(Context("850", "004010", "ASC", named ? "M1" : ""));
        ADD_FAILURE() << "no failure";
      } catch (const InvalidDataError& e) {
        EXPECT_EQ(e.what(), named ? byModel : byFormat);
      }
      EXPECT_TRUE(set.Format->Messages.empty());
      // The last case carries an OrdinalIndex of 5 beside its null messages. The set's own value
      // must survive, so the answer has to be rejected before any of it is merged.
      EXPECT_EQ(set.Format->OrdinalIndex, 44);
      EXPECT_EQ(set.Candidates(), (std::vector<std::int32_t>{1, 2}));
    }
  }
}

TEST(StartParsingTest, BytesThatAreNotOneJsonValueFailAsJson) {
  const std::string po = testing::ReadFixture("po850.json");
  // A model that loads by itself, so what is added around it is the only cause of failure in the
  // first three cases.
  const std::string cases[] = {
      "\xEF\xBB\xBF" + po,  // a byte-order mark
      po + " x",            // trailing content
      po + "{}",            // a second value
      R"({"Messages":)",    // cut short
      "[]",                 // not an object
  };
  for (const std::string& answer : cases) {
    auto client = std::make_shared<FakeModelClient>();
    client->Answers["850"] = answer;
    ParseSet set = NewParseSet(client);
    // A JSON failure is a different type from the not-found failure above, which also covers zero
    // bytes. Only the start of the answer is printed, since some cases hold a whole model.
    EXPECT_THROW(set.StartParsing(Context("850", "004010", "ASC")), JsonError) << answer.substr(0, 20);
    EXPECT_TRUE(set.Format->Messages.empty());
  }
  // White space after the value is fine.
  auto client = std::make_shared<FakeModelClient>();
  client->Answers["850"] = po + " \n";
  ParseSet set = NewParseSet(client);
  EXPECT_NO_THROW(set.StartParsing(Context("850", "004010", "ASC")));
}

TEST(StartParsingTest, TheClientsFailuresPassUnchangedAndNothingIsRemembered) {
  struct Failing : FakeModelClient {
    int failures = 1;
    std::optional<std::string> GetFormat(const std::string& format, const std::string& agency,
                                         const std::string& version, const std::string& message,
                                         const std::string& model) override {
      // The first call sees 1 and throws; the second sees 0 and goes on to the base class. The
      // throw comes before the base records the request, so a failed call never shows in Requests.
      if (failures-- > 0) throw HttpRequestError("No connection to Sardune API");
      return FakeModelClient::GetFormat(format, agency, version, message, model);
    }
  };
  auto client = std::make_shared<Failing>();
  client->Answers["850"] = testing::ReadFixture("po850.json");
  ParseSet set = NewParseSet(client);
  EXPECT_THROW(set.StartParsing(Context("850", "004010", "ASC")), HttpRequestError);
  // The next ST of the same key asks again and succeeds.
  set.StartParsing(Context("850", "004010", "ASC"));
  // Two calls reached the client but only the second was recorded. A remembered failure would have
  // left this at 0.
  EXPECT_EQ(client->Requests.size(), 1u);
  EXPECT_FALSE(set.Candidates().empty());
}

TEST(StartParsingTest, WithoutModelOrClientItFails) {
  ParseSet noClient = NewParseSet(nullptr);
  EXPECT_THROW(noClient.StartParsing(Context("850", "004010", "ASC")), ArgumentError);
  // The client is present here, so the missing model is the only possible cause of the failure.
  ParseSet noModel = NewParseSet(FixtureClient());
  noModel.Format.reset();
  EXPECT_THROW(noModel.StartParsing(Context("850", "004010", "ASC")), ArgumentError);
}

// Through the reading loop: a failure at an ST is recorded at the ST's own
// position and ends the reading; the second set of a key restarts matching.
TEST(StartParsingTest, AnUnknownMessageIsRecordedAt201OnItsSt) {
  // The fixture client has no answer for 855. ISA and GS are counted first, so Drive passes 2 to
  // AddError at the ST, and the expected Index of 3 is the ST's position counted from one.
  const std::string input = testing::Isa() +
                            "GS*PO*S*R*20240101*1200*1*X*004010~ST*855*0001~BAK*00~SE*3*0001~GE*1*1~IEA*1*1~";
  ParseSet set = NewParseSet(FixtureClient());
  const auto outcome = testing::Drive(input, set);
  ASSERT_EQ(set.Errors.size(), 1u);
  EXPECT_EQ(set.Errors[0].Index, 3);
  EXPECT_EQ(set.Errors[0].Code, 201);
  EXPECT_EQ(set.Errors[0].Message,
            "Format not found in Sardune for format=X12 agency=ASC version=004010 message=855.");
  EXPECT_EQ(outcome.Matched.size(), 2u);  // ISA and GS
}

TEST(StartParsingTest, ASecondSetOfTheSameKeyLoadsNothing) {
  auto client = FixtureClient();
  ParseSet set = NewParseSet(client);
  // Drive records error 430 when an ST arrives while candidates remain, and clears them after a
  // matched SE. The empty error list therefore also shows that the first set was closed before the
  // second opened.
  const auto outcome = testing::Drive(testing::ReadX12Fixture("po850_two_interchanges.x12"), set);
  EXPECT_TRUE(set.Errors.empty());
  EXPECT_EQ(client->Requests.size(), 1u);
  // Segments without a match are left out of this list. N1 appears only in the second set, so the
  // two sets take different paths through the same terms.
  EXPECT_EQ(testing::MatchedNames(*set.Format, outcome),
            (std::vector<std::string>{"ISA", "GS", "ST_TransactionSetHeader",
                                      "BEG_BeginningSegmentForPurchaseOrder", "PO1_BaselineItemData",
                                      "SE_TransactionSetTrailer", "GE", "IEA", "ISA", "GS",
                                      "ST_TransactionSetHeader", "BEG_BeginningSegmentForPurchaseOrder",
                                      "N1_Name", "PO1_BaselineItemData", "SE_TransactionSetTrailer", "GE",
                                      "IEA"}));
}

}  // namespace
}  // namespace x12

namespace x12 {
namespace {

// A null term list and an empty one are told apart: null fails the load, while an empty list opens
// the set with no candidates.
TEST(StartParsingTest, AMessageWithoutTermsFailsTheLoadButAnEmptyListIsKept) {
  const std::string withoutTerms = R"({"Messages":{"m":{"Format":"X12","S":null}},"OrdinalIndex":100})";
  auto client = std::make_shared<testing::FakeModelClient>();
  client->Answers["850"] = withoutTerms;
  ParseSet set = testing::NewParseSet(client);
  try {
    set.StartParsing(Context("850", "004010", "ASC"));
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    // The answer calls its message m, yet the failure names the key built from the context.
    EXPECT_STREQ(e.what(), "Message 850_004010ASCX12 lists no terms.");
  }

  client->Answers["850"] = R"({"Messages":{"m":{"S":[]}},"OrdinalIndex":100})";
  // A fresh parse state, so nothing of the failed load above can affect the second answer.
  ParseSet empty = testing::NewParseSet(client);
  empty.StartParsing(Context("850", "004010", "ASC"));
  EXPECT_TRUE(empty.Candidates().empty());
}

// The failure text of StartParsing, or "" when it succeeds.
std::string StartFailure(ParseSet& set, const MessageContext& context) {
  return testing::FailureOf([&] { set.StartParsing(context); });
}

TEST(StartParsingTest, AModelWhoseLoopListsItselfIsRefusedEveryTime) {
  auto client = std::make_shared<testing::FakeModelClient>();
  client->Answers["830"] = testing::ReadFixture("self_listing.json");
  ParseSet set = testing::NewParseSet(client);
  const std::string refused =
      "Malformed model for message 830_004010ASCX12: loop LX lists itself as a member, directly or through a "
      "nested loop.";
  EXPECT_EQ(StartFailure(set, Context("830", "004010", "ASC")), refused);
  EXPECT_TRUE(set.Candidates().empty());
  // The next set of the same key loads nothing and is refused again.
  EXPECT_EQ(StartFailure(set, Context("830", "004010", "ASC")), refused);
  // The model is kept after the refusal, so the self-listing check has to run at every start and
  // not only when a model is loaded.
  EXPECT_EQ(client->Requests.size(), 1u);
}

TEST(StartParsingTest, ALoopClosedByALaterModelIsRefusedForBothMessages) {
  // The first model's loop 101 names group 5001, which only the second model
  // defines; the second model's loop 111 names group 5002 of the first,
  // which lists loop 101 again. Each model alone is sound.
  auto client = std::make_shared<testing::FakeModelClient>();
  // Term 101 points to group 5001, which nothing defines yet. Opening this message must still
  // succeed, so an undefined group is no failure at this point.
  client->Answers["850"] = R"({
    "Segments":{"1001":{"Tag":"ST","S":[]},"1002":{"Tag":"LX","S":[]}},
    "Groups":{"5002":{"Tag":"INNER","S":[102,101]}},
    "Messages":{"a":{"S":[100,101]}},
    "Terms":{"100":{"Id":1001,"T":5,"O":100},"101":{"Id":5001,"T":6,"O":101},"102":{"Id":1002,"T":5,"O":102}},
    "OrdinalIndex":200})";
  // Once both are merged, the walk from term 112 goes to OUTER, by term 111 to INNER, by term 101
  // to OUTER again, and back to term 111. The first term met twice is 111, which is why the
  // failure names INNER.
  client->Answers["860"] = R"({
    "Segments":{"1003":{"Tag":"N1","S":[]}},
    "Groups":{"5001":{"Tag":"OUTER","S":[110,111]}},
    "Messages":{"b":{"S":[112]}},
    "Terms":{"110":{"Id":1003,"T":5,"O":110},"111":{"Id":5002,"T":6,"O":111},"112":{"Id":5001,"T":6,"O":112}},
    "OrdinalIndex":200})";
  ParseSet set = testing::NewParseSet(client);
  const MessageContext first = Context("850", "004010", "ASC");
  EXPECT_EQ(StartFailure(set, first), "");
  EXPECT_EQ(StartFailure(set, Context("860", "004010", "ASC")),
            "Malformed model for message 860_004010ASCX12: loop INNER lists itself as a member, directly or "
            "through a nested loop.");
  // The message that opened without failure above is now refused, because the merge completed its
  // loop. From its own terms the walk is 101, 111, 101, so the name reported is OUTER.
  EXPECT_EQ(StartFailure(set, first),
            "Malformed model for message 850_004010ASCX12: loop OUTER lists itself as a member, directly or "
            "through a nested loop.");
}

}  // namespace
}  // namespace x12
