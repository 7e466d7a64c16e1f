// The message context of an ST segment (which model a set needs) and the
// agency of a version.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/separators.h"
#include "translation/parser_exception.h"
#include "translation/segment_helper.h"

namespace x12 {
namespace {

Separators Star() {
  // The repetition separator is left unset.
  Separators s;
  s.DataElement = U'*';
  s.Segment = U'~';
  s.ComponentDataElement = U':';
  return s;
}

constexpr const char* kGs8 = "GS*PO*S*R*20240101*1200*1*X";  // no GS08
// GS08 is the ninth piece counting the tag, here 004010VICS. kGs8 stops at the eighth, and adding
// "*" to it makes GS08 present but empty.
constexpr const char* kGsVics = "GS*PO*S*R*20240101*1200*1*X*004010VICS";

// One ST segment with the last GS read before it. For code 0 the remaining fields are the expected
// context; for any other code they stay null and are not looked at.
struct ContextCase {
  const char* name;
  const char* segment;
  std::optional<std::string> lastGs;
  int code;  // 0: built
  const char* version = nullptr;
  const char* agency = nullptr;
  const char* messageId = nullptr;
  const char* control = nullptr;
};

TEST(BuildContextTest, TakesTheVersionFromSt03ElseGs08) {
  // ST03 decides as soon as it is present: an empty one fails with 211 even when GS08 holds a
  // version. GS08 is used only if the ST has no third element. Code 210 covers an empty or missing
  // ST01 and a missing ST02, and it is raised before the version is looked at, so "ST*850" without
  // a GS gives 210 and not 211. An ST02 that is present but empty is accepted.
  const ContextCase cases[] = {
      {"st03 beats gs08", "ST*837*0001*005010X222A1", std::string(kGsVics), 0, "005010X222A1", "HIPAA", "837",
       "0001"},
      {"gs08 without st03", "ST*850*0001", std::string(kGsVics), 0, "004010VICS", "VICS", "850", "0001"},
      {"st03 without gs", "ST*850*0001*004010", std::nullopt, 0, "004010", "ASC", "850", "0001"},
      {"empty st02 accepted", "ST*850**004010", std::nullopt, 0, "004010", "ASC", "850", ""},
      {"pieces after st03 ignored", "ST*850*0001*004010*X*Y", std::nullopt, 0, "004010", "ASC", "850", "0001"},
      {"gs08 of a longer gs", "ST*850*0001", std::string(kGsVics) + "*MORE", 0, "004010VICS", "VICS", "850",
       "0001"},
      {"st01 keeps its case", "ST*abc*0001*004010", std::nullopt, 0, "004010", "ASC", "abc", "0001"},
      {"empty st03 does not fall back", "ST*850*0001*", std::string(kGsVics), 211},
      {"gs of 8 pieces", "ST*850*0001", std::string(kGs8), 211},
      {"no gs read yet", "ST*850*0001", std::nullopt, 211},
      {"empty gs08", "ST*850*0001", std::string(kGs8) + "*", 211},
      {"only st01", "ST*850", std::string(kGsVics), 210},
      {"tag alone", "ST", std::string(kGsVics), 210},
      {"empty st01", "ST**0001*004010", std::nullopt, 210},
      {"empty st01, no st02", "ST*", std::nullopt, 210},
      {"st01 missing beats version", "ST*850", std::nullopt, 210},
  };
  const Separators separators = Star();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string_view> gs;
    // The view points into the case's own string, which lives until the end of the loop.
    if (c.lastGs) gs = *c.lastGs;
    if (c.code != 0) {
      try {
        SegmentHelper::BuildContext(c.segment, gs, &separators, 7, "");
        ADD_FAILURE() << "no failure";
      } catch (const ParserException& e) {
        EXPECT_EQ(e.Code, c.code);
        // The segment index passed in, 7, has to come back unchanged in the failure.
        EXPECT_EQ(e.Index, 7);
      }
      continue;
    }
    const MessageContext context = SegmentHelper::BuildContext(c.segment, gs, &separators, 7, "");
    EXPECT_EQ(context.Format, "X12");
    EXPECT_EQ(context.Version, c.version);
    EXPECT_EQ(context.Agency, c.agency);
    EXPECT_EQ(context.MessageId, c.messageId);
    EXPECT_EQ(context.ControlNumber, c.control);
    EXPECT_EQ(context.Model, "");
  }
}

TEST(BuildContextTest, KeysTheModelByVersionAgencyAndFormatOrByModelName) {
  const Separators separators = Star();
  // Without a model the id is message, "_", version, agency and format run together: 837_ +
  // 005010X222A1 + HIPAA + X12.
  EXPECT_EQ(SegmentHelper::BuildContext("ST*837*0001*005010X222A1", std::nullopt, &separators, 0, "").GetId(),
            "837_005010X222A1HIPAAX12");
  const MessageContext named = SegmentHelper::BuildContext("ST*850*0001*004010", std::nullopt, &separators, 0, "PO");
  EXPECT_EQ(named.Model, "PO");
  // A model name replaces version, agency and format, so sets of different versions share one id
  // under the same model.
  EXPECT_EQ(named.GetId(), "850_PO");
}

TEST(BuildContextTest, CutsAtAMultiByteSeparatorAndKeepsOtherBytes) {
  Separators separators = Star();
  // This separator takes two bytes in UTF-8, so the cut has to skip both. '*' is now an ordinary
  // character, which is why the control number keeps it as "00*1".
  separators.DataElement = U'§';
  const MessageContext context =
      SegmentHelper::BuildContext("ST§850§00*1", std::string_view("GS§PO§S§R§D§T§1§X§004010VICS"), &separators, 0, "");
  EXPECT_EQ(context.MessageId, "850");
  EXPECT_EQ(context.ControlNumber, "00*1");
  EXPECT_EQ(context.Version, "004010VICS");
}

TEST(BuildContextTest, MissingSeparatorsGive212) {
  try {
    // The ST is complete and carries its version, so the null separators are the only cause of the
    // failure.
    SegmentHelper::BuildContext("ST*850*0001*004010", std::nullopt, nullptr, 3, "");
    ADD_FAILURE() << "no failure";
  } catch (const ParserException& e) {
    EXPECT_EQ(e.Code, 212);
    EXPECT_EQ(e.Index, 3);
  }
}

TEST(GetAgencyTest, ReadsTheSuffixAfterTheSixthCharacter) {
  const struct {
    const char* version;
    const char* agency;
  } cases[] = {
      {"", "ASC"},
      {"004010", "ASC"},
      {"X222A1", "ASC"},  // a guide name but no suffix
      {"005010X222A1", "HIPAA"},
      {"005010x222a1", "ASC"},  // suffixes compare with their case
      {"004010VICS", "VICS"},
      {"004010vics", "ASC"},
      {"004010VICSX", "ASC"},
      {"004010UCS", "UCS"},
      {"004010I20", "IAIABC"},
      {"0040100I20", "ASC"},  // seven characters before the suffix
      {"004010X", "ASC"},
      {"é04010VICS", "VICS"},       // a two-byte character counts one
      {"\xff" "04010VICS", "VICS"},  // so does an invalid byte
      {"𝄞0401VICS", "VICS"},        // a character outside the BMP counts two
      {"00401𝄞VICS", "ASC"},        // the sixth unit splits it
  };
  for (const auto& c : cases) EXPECT_EQ(SegmentHelper::GetAgency(c.version), c.agency) << c.version;
}

TEST(GetAgencyTest, EveryHealthCareGuideOfBothSetsIsHipaa) {
  // The version prefix is the same in each case, so only the suffix decides.
  const char* guides[] = {"X092A1", "X093A1", "X094A1", "X061A1", "X095A1", "X091A1", "X098A1",
                          "X096A1", "X097A1", "X220A1", "X221A1", "X218",   "X223A2", "X224A2",
                          "X217",   "X212",   "X279",   "X279A1", "X214",   "X222A1", "X231A1",
                          "X220",   "X221",   "X222",   "X223A1", "X224A1", "X306"};
  for (const char* guide : guides) {
    EXPECT_EQ(SegmentHelper::GetAgency(std::string("005010") + guide), "HIPAA") << guide;
    // One more letter turns a guide into an unknown suffix, so a match on the beginning is not
    // enough. The list below shows the reverse: X223 fails although X223A1 and X223A2 are known.
    EXPECT_EQ(SegmentHelper::GetAgency(std::string("005010") + guide + "Z"), "ASC") << guide;
  }
  // Near misses of the guide names.
  for (const char* other : {"X223", "X224", "X092", "X306A1", "X279A2"})
    EXPECT_EQ(SegmentHelper::GetAgency(std::string("005010") + other), "ASC") << other;
}

}  // namespace
}  // namespace x12
