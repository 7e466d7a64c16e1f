// The end of a parse or split session: the translation JSON, and behind it in
// modes 2 and 3 the validation-result JSON written from the reader's result.
#include "interface/finish_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "envelope_tree.h"
#include "stand_in_validator.h"
#include "translation/parse_test_util.h"
#include "validation/validate_options.h"

namespace x12 {
namespace {

struct Case {
  const char* name;
  OperationMode flags;
  bool factory;
  std::int32_t code;
  std::string validation;  // behind the translation JSON
};

TEST(FinishDocument, WritesTheValidationResultBehindTheTranslation) {
  const std::string input = testing::ReadX12Fixture("po850_basic.x12");
  // The cases below leave out this Flush, so matching this text also shows that FinishDocument
  // loses nothing still pending. The copy into a string outlives the local reader.
  const std::string plain = [&] {
    X12Reader reader(input, testing::FixtureClient(), OperationMode::Json);
    while (reader.Read()) {
    }
    reader.Flush();
    return std::string(reader.GetJson());
  }();
  const OperationMode validate = OperationMode::Json | OperationMode::Validate;
  const Case cases[] = {
      {"translation only", OperationMode::Json, true, 0, ""},
      {"validation", validate, true, 0, R"({"errors":[],"errors_count":0,"data_count":16})"},
      {"no validator", validate, false, 618, ""},
      {"acknowledgment of an empty result", validate | OperationMode::Ack, true, 0,
       R"({"errors":[],"errors_count":0,"data_count":16,"ack":""})"},
      {"acknowledgment without validator", validate | OperationMode::Ack, false, 618, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    if (c.factory) options.ValidatorFactory = &testing::MakeStandInValidator;
    X12Reader reader(input, testing::FixtureClient(), c.flags, &options);
    while (reader.Read()) {
    }
    const FinishedDocument done = FinishDocument(reader, AckOptions{});
    EXPECT_EQ(done.Code, c.code);
    // Checked for the 618 cases too: a missing validator leaves the validation text empty but must
    // not cost the caller the translation.
    EXPECT_EQ(done.Json, plain);
    EXPECT_EQ(done.Validation.View(), c.validation);
  }
}

// The stand-in's result holds the contexts a validator would have built
// from the segments it was handed.
class FinishDocumentAck : public ::testing::Test {
 protected:
  // The callback reads log_ when it is called, not here, so it sees the segments logged by then.
  // All of them go into the tree before Check, and the error is added last.
  void SetUp() override {
    log_.prepare = [this](ValidationSet& set) {
      tree_ = std::make_unique<testing::EnvelopeTree>(set);
      for (const auto& segment : log_.segments) tree_->Add(segment.text);
      tree_->Check();
      if (error_) set.AddError(*error_);
    };
    testing::standInLog = &log_;
  }
  void TearDown() override { testing::standInLog = nullptr; }

  // The validation JSON with the acknowledgment's dates and times, each
  // checked for its form, replaced by D and T.
  static std::string Unstamped(std::string_view json, int& stamps) {
    // Six digits and four digits between stars, as in *240131*0915*. The match takes both outer
    // stars, so the replacement has to put them back.
    static const std::regex stamp(R"(\*(\d\d)(\d\d)(\d\d)\*(\d\d)(\d\d)\*)");
    const std::string text(json);
    std::string out;
    std::string::const_iterator from = text.begin();
    for (std::sregex_iterator it(text.begin(), text.end(), stamp), end; it != end; ++it) {
      const std::smatch& m = *it;
      // Group 1, the first two digits, is left unchecked because any value from 00 to 99 fits
      // there.
      const int month = std::stoi(m[2]), day = std::stoi(m[3]), hour = std::stoi(m[4]), minute = std::stoi(m[5]);
      EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << m.str();
      EXPECT_TRUE(hour <= 23 && minute <= 59) << m.str();
      // Copies the text between the previous match and this one; the tail after the last match is
      // added on return.
      out.append(from, m[0].first).append("*D*T*");
      from = m[0].second;
      ++stamps;
    }
    return out.append(from, text.cend());
  }

  testing::StandInLog log_;
  std::unique_ptr<testing::EnvelopeTree> tree_;  // outlives the reader, whose result points into it
  std::optional<ErrorSet> error_;
};

TEST_F(FinishDocumentAck, StoresTheAcknowledgmentBeforeTheJsonIsWritten) {
  const std::string input = testing::ReadX12Fixture("po850_basic.x12");
  const std::string isa = "ISA*00*          *00*          *ZZ*RECEIVER       *ZZ*SENDER         *D*T*^*00501*000000001*0*T*:~";
  struct Case {
    const char* name;
    bool gen997;
    bool faulty;
    std::string validation;
  };
  const Case cases[] = {
      {"999 of a clean input", false, false,
       R"({"errors":[],"errors_count":0,"data_count":16,"ack":")" + isa +
           "GS*FA*RECEIVER*SENDER*D*T*1*X*005010X231A1~ST*999*0001*005010X231A1~AK1*PO*1*004010~AK9*A*1*1*1~"
           R"(SE*4*0001~GE*1*1~IEA*1*000000001~"})"},
      {"997 of a faulty input", true, true,
       R"({"errors":[{"index":5,"element_index":2,"composite_index":0,"repetition_index":0,"code":15,)"
       R"("message":"The length of data element is longer than the maximum"}],"errors_count":1,"data_count":16,)"
       R"("ack":")" + isa +
           "GS*FA*RECEIVER*SENDER*D*T*1*X*004010~ST*997*0001~AK1*PO*1~AK2*850*0001~AK3*PER*3**8~"
           R"(AK4*2*93*5*JANE DOE~AK5*A~AK9*A*1*1*1~SE*8*0001~GE*1*1~IEA*1*000000001~"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and the error belong to the fixture and outlast one case. Without the reset, the
    // second tree would also receive the segments of the first run.
    log_.segments.clear();
    error_.reset();
    // These values return in both expected texts: element 2 and code 15 in the errors array, and
    // AK4*2*93*5*JANE DOE in the 997, where code 15 has become 5.
    if (c.faulty) error_ = ErrorSet::ForElement(5, "PER", std::nullopt, 15, 2, "93", 0, 0, "JANE DOE");
    ReadOptions options;
    options.ValidatorFactory = &testing::MakeStandInValidator;
    X12Reader reader(input, testing::FixtureClient(), OperationMode::Json | OperationMode::Validate | OperationMode::Ack,
                     &options);
    while (reader.Read()) {
    }
    AckOptions ack;
    ack.Gen997 = c.gen997;
    const FinishedDocument done = FinishDocument(reader, ack);
    EXPECT_EQ(done.Code, 0);
    int stamps = 0;
    EXPECT_EQ(Unstamped(done.Validation.View(), stamps), c.validation);
    // A stamp of another form would not match, would stay in the text and would lower this count.
    EXPECT_EQ(stamps, 2);  // ISA09 and ISA10, GS04 and GS05
  }
}

TEST(FinishDocument, NoTranslationJsonIs617) {
  const std::string input = testing::ReadX12Fixture("po850_basic.x12");
  ReadOptions options;
  // With a validator present, 618 is ruled out, so the code can only come from the dropped
  // document.
  options.ValidatorFactory = &testing::MakeStandInValidator;
  X12Reader reader(input, testing::FixtureClient(), OperationMode::Json | OperationMode::Validate, &options);
  while (reader.Read()) {
  }
  reader.Flush();
  reader.Dispose();  // drops the document
  EXPECT_EQ(FinishDocument(reader, AckOptions{}).Code, 617);
}

}  // namespace
}  // namespace x12
