/*
 * Compares the built-in envelope model with hand-written tables and then tries the lookups of the
 * model object built from it. The tables list codes, elements, segments and terms in the order of
 * the bound entries, and the binding test walks both sides by index, so a new row must go in at
 * the matching place. Segments refer to terms by ordinal, and terms refer to segments or elements
 * by id. FSetContext::FSet gives the plain bound model, while FSet::CreateInstance also sets the
 * format and fills the control tables.
 */
#include "model/envelope_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

#include "model/fset.h"
#include "model/fset_context.h"
#include "model_test_util.h"

namespace x12 {
namespace {

using testing::FailureOf;

TEST(EnvelopeModelTest, TextIsTheCompactForm) {
  // The exact length makes an edit that adds or removes characters show up here, so this number
  // has to change together with the model text.
  EXPECT_EQ(kEnvelopeModel.size(), 7510u);
  // The search covers the whole text, so a blank inside a string value would fail too.
  EXPECT_EQ(kEnvelopeModel.find_first_of(" \t\r\n"), std::string_view::npos);
  EXPECT_EQ(kEnvelopeModel.substr(0, 10), "{\"Codes\":{");
  EXPECT_TRUE(kEnvelopeModel.ends_with("}},\"Rules\":null,\"OrdinalIndex\":44}"));
}

// One expected code list. Each code stands between commas, so a search for ",A," cannot hit part
// of a longer code. An empty list means an entry that exists but names no codes.
struct CodeRow {
  std::int32_t id;
  const char* list;
};
struct ElementRow {
  std::int32_t id;
  const char* tag;
  std::int32_t min, max;
  const char* type;
};
// s holds term ordinals, not element ids: TA1 lists 20 to 24, which are the rows of kTerms whose
// parent is 19.
struct SegmentRow {
  std::int32_t id;
  const char* tag;
  std::vector<std::int32_t> s;
};
// Expected values of one term. With kind 5 the id is a key of the segment table, with kind 2 a key
// of the element table. position counts from 1 inside a segment and is -1 for the segment itself.
// parent is the ordinal of the enclosing segment term, or 0 at the top.
struct TermRow {
  std::int32_t ordinal, id, level, kind, position;
  char usage;
  const char* name;  // nullptr: none
  std::int32_t parent;
};

// Adjacent literals join into one string, so exactly one comma is needed where two lines meet:
// without it CB and CC would merge into CBCC.
const char* const k479 =
    ",AA,AB,AC,AD,AE,AF,AG,AH,AI,AK,AL,AM,AN,AO,AP,AQ,AR,AS,AT,AU,AV,AW,AX,AY,AZ,BA,BB,BC,BD,BE,BF,BG,BL,BS,CA,CB,"
    "CC,CD,CE,CF,CH,CI,CJ,CK,CL,CM,CN,CO,CP,CQ,CR,CS,CT,CU,CV,CW,D3,D4,D5,DA,DD,DF,DI,DM,DS,DX,EC,ED,EI,EN,EO,EP,ER,"
    "ES,EV,EX,FA,FB,FC,FG,FR,FT,GC,GE,GF,GL,GP,GR,GT,HB,HC,HI,HN,HP,HR,HS,HU,HV,IA,IB,IC,ID,IE,IF,IG,IH,IJ,IM,IN,IO,"
    "IR,IS,JB,KM,LA,LB,LI,LN,LR,LS,LT,MA,MC,MD,ME,MF,MG,MH,MI,MJ,MK,MM,MN,MO,MP,MQ,MR,MS,MT,MV,MW,MX,MY,MZ,NC,NL,NP,"
    "NR,NT,OC,OG,OR,OW,PA,PB,PC,PD,PE,PF,PG,PH,PI,PJ,PK,PL,PN,PO,PQ,PR,PS,PT,PU,PV,PW,PY,QG,QM,QO,RA,RB,RC,RD,RE,RF,"
    "RG,RH,RI,RJ,RK,RL,RM,RN,RO,RP,RQ,RR,RS,RT,RU,RV,RW,RX,RY,RZ,SA,SB,SC,SD,SE,SF,SH,SI,SJ,SL,SM,SN,SO,SP,SQ,SR,SS,"
    "ST,SU,SV,SW,TA,TB,TD,TE,TF,TI,TJ,TM,TN,TO,TP,TR,TT,TU,TX,UA,UB,UC,UD,UI,UP,UW,VA,VB,VC,VD,VE,VH,VI,VS,WA,WB,WG,"
    "WI,WL,WR,WT,";

// The keys are element ids. In this model just the elements whose type begins with X12_ID_ have an
// entry; the date, time and number types have none.
const CodeRow kCodes[] = {
    {-1093379074, ",00,01,02,03,04,05,06,"},
    {-1110156693, ""},
    {-1126934312, ",00,01,"},
    {-1009490979, ""},
    {-1026268598, ",01,02,03,04,07,08,09,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,"
                  "35,36,37,38,AM,NR,SA,SN,ZZ,"},
    {-1043046217, ""},
    {-1059823836, ""},
    {-1092393336, ""},
    {-1160636645, ""},
    {-1110303788, ",I,P,T,"},
    {-1093526169, ""},
    {-1059970931, ",A,E,R,"},
    {-1311635216, ",000,001,002,003,004,005,006,007,008,009,010,011,012,013,014,015,016,017,018,019,020,021,022,023,"
                  "024,025,026,027,028,029,030,031,"},
    {993089498, k479},
    {1993852517, ""},
    {1977074898, ""},
    {1909964422, ""},
    {2094518231, ""},
};

// Ids are plain signed keys, so negative ones are valid. One element can serve several terms:
// -499957424 is used by the terms 14, 20 and 42, and its lengths are stated once here.
const ElementRow kElements[] = {
    {-1093379074, "I01", 0, 0, "X12_ID_I01"}, {-1110156693, "I02", 10, 10, "X12_ID_I02"},
    {-1126934312, "I03", 0, 0, "X12_ID_I03"}, {-1009490979, "I04", 10, 10, "X12_ID_I04"},
    {-1026268598, "I05", 0, 0, "X12_ID_I05"}, {-1043046217, "I06", 15, 15, "X12_ID_I06"},
    {-1059823836, "I07", 15, 15, "X12_ID_I07"}, {1753407739, "I08", 6, 6, "X12_DT"},
    {522849631, "I09", 4, 4, "X12_TM"},         {-1092393336, "I65", 1, 1, "X12_ID_I65"},
    {-1160636645, "I11", 5, 5, "X12_ID_I11"},   {-499957424, "I12", 9, 9, "X12_N0"},
    {-1996226593, "I13", 1, 1, "X12_N0"},       {-1110303788, "I14", 0, 0, "X12_ID_I14"},
    {-1093526169, "I15", 0, 0, "X12_ID_I15"},   {-1059970931, "I17", 0, 0, "X12_ID_I17"},
    {-1311635216, "I18", 0, 0, "X12_ID_I18"},   {993089498, "479", 2, 2, "X12_ID_479"},
    {1993852517, "142", 2, 15, "X12_ID_G02"},   {1977074898, "124", 2, 15, "X12_ID_G03"},
    {203532949, "373", 6, 8, "X12_DT"},         {537267956, "337", 4, 8, "X12_TM"},
    {1175659098, "28", 1, 9, "X12_N0"},         {1909964422, "455", 1, 2, "X12_ID_G07"},
    {2094518231, "480", 1, 12, "X12_ID_G08"},   {1372454373, "97", 1, 6, "X12_N0"},
    {1112857904, "I16", 1, 5, "X12_N0"},
};

const SegmentRow kSegments[] = {
    {1, "ISA", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    {2, "TA1", {20, 21, 22, 23, 24}},
    {3, "GS", {27, 28, 29, 30, 31, 32, 33, 34}},
    {4, "GE", {37, 38}},
    {5, "IEA", {41, 42}},
};

// The ordinals 18, 25, 35 and 39 are absent, one after the last element of each of the first four
// segments, and LookupsNameWhatTheyMiss relies on these gaps. To follow the links, take ordinal 6:
// its id leads to element I05, its position is 5, and its parent 1 is the term of segment 1, ISA.
const TermRow kTerms[] = {
    {1, 1, 0, 5, -1, 'M', nullptr, 0},
    {2, -1093379074, 1, 2, 1, 'M', "AuthorizationInformationQualifier_1", 1},
    {3, -1110156693, 1, 2, 2, 'M', "AuthorizationInformation_2", 1},
    {4, -1126934312, 1, 2, 3, 'M', "SecurityInformationQualifier_3", 1},
    {5, -1009490979, 1, 2, 4, 'M', "SecurityInformation_4", 1},
    {6, -1026268598, 1, 2, 5, 'M', "SenderIDQualifier_5", 1},
    {7, -1043046217, 1, 2, 6, 'M', "InterchangeSenderID_6", 1},
    {8, -1026268598, 1, 2, 7, 'M', "ReceiverIDQualifier_7", 1},
    {9, -1059823836, 1, 2, 8, 'M', "InterchangeReceiverID_8", 1},
    {10, 1753407739, 1, 2, 9, 'M', "InterchangeDate_9", 1},
    {11, 522849631, 1, 2, 10, 'M', "InterchangeTime_10", 1},
    {12, -1092393336, 1, 2, 11, 'M', "InterchangeControlStandardsIdentifier_11", 1},
    {13, -1160636645, 1, 2, 12, 'M', "InterchangeControlVersionNumber_12", 1},
    {14, -499957424, 1, 2, 13, 'M', "InterchangeControlNumber_13", 1},
    {15, -1996226593, 1, 2, 14, 'M', "AcknowledgementRequested_14", 1},
    {16, -1110303788, 1, 2, 15, 'M', "UsageIndicator_15", 1},
    {17, -1093526169, 1, 2, 16, 'M', "ComponentElementSeparator_16", 1},
    {19, 2, 0, 5, -1, 'O', nullptr, 0},
    {20, -499957424, 1, 2, 1, 'M', "InterchangeControlNumber_1", 19},
    {21, 1753407739, 1, 2, 2, 'M', "InterchangeDate_2", 19},
    {22, 522849631, 1, 2, 3, 'M', "InterchangeTime_3", 19},
    {23, -1059970931, 1, 2, 4, 'M', "InterchangeAcknowledgmentCode_4", 19},
    {24, -1311635216, 1, 2, 5, 'M', "InterchangeNoteCode_5", 19},
    {26, 3, 0, 5, -1, 'O', nullptr, 0},
    {27, 993089498, 1, 2, 1, 'M', "CodeIdentifyingInformationType_1", 26},
    {28, 1993852517, 1, 2, 2, 'M', "SenderIDCode_2", 26},
    {29, 1977074898, 1, 2, 3, 'M', "ReceiverIDCode_3", 26},
    {30, 203532949, 1, 2, 4, 'M', "Date_4", 26},
    {31, 537267956, 1, 2, 5, 'M', "Time_5", 26},
    {32, 1175659098, 1, 2, 6, 'M', "GroupControlNumber_6", 26},
    {33, 1909964422, 1, 2, 7, 'M', "TransactionTypeCode_7", 26},
    {34, 2094518231, 1, 2, 8, 'M', "VersionAndRelease_8", 26},
    {36, 4, 0, 5, -1, 'O', nullptr, 0},
    {37, 1372454373, 1, 2, 1, 'M', "NumberOfIncludedSets_1", 36},
    {38, 1175659098, 1, 2, 2, 'M', "GroupControlNumber_2", 36},
    {40, 5, 0, 5, -1, 'M', nullptr, 0},
    {41, 1112857904, 1, 2, 1, 'M', "NumberOfIncludedGroups_1", 40},
    {42, -499957424, 1, 2, 2, 'M', "InterchangeControlNumber_2", 40},
};

TEST(EnvelopeModelTest, BindsToTheEnvelopeTables) {
  const auto model = FSetContext::FSet(kEnvelopeModel);
  // Binding can return a null pointer, so stop before the model is read.
  ASSERT_NE(model, nullptr);

  // The sizes have to match before the loop, since Entries() is indexed up to the length of the
  // expected table. Comparing by index also checks the order of the entries.
  ASSERT_EQ(model->Codes.size(), std::size(kCodes));
  for (std::size_t i = 0; i < std::size(kCodes); ++i) {
    const auto& e = model->Codes.Entries()[i];
    EXPECT_EQ(e.Key, kCodes[i].id);
    EXPECT_EQ(e.Value.C, kCodes[i].list) << e.Key;
    EXPECT_FALSE(e.Value.P.has_value());
  }
  // 263 commas enclose 262 codes. The count does not depend on k479, so it also catches a code
  // that is missing from both the table and the model.
  EXPECT_EQ(std::count(model->Codes.Find(993089498)->C.begin(), model->Codes.Find(993089498)->C.end(), ','), 263);

  ASSERT_EQ(model->Elements.size(), std::size(kElements));
  for (std::size_t i = 0; i < std::size(kElements); ++i) {
    const auto& e = model->Elements.Entries()[i];
    EXPECT_EQ(e.Key, kElements[i].id);
    EXPECT_EQ(e.Value.Tag, kElements[i].tag);
    EXPECT_EQ(e.Value.Min, kElements[i].min);
    EXPECT_EQ(e.Value.Max, kElements[i].max);
    EXPECT_EQ(e.Value.T, kElements[i].type);
  }

  ASSERT_EQ(model->Segments.size(), std::size(kSegments));
  for (std::size_t i = 0; i < std::size(kSegments); ++i) {
    const auto& e = model->Segments.Entries()[i];
    EXPECT_EQ(e.Key, kSegments[i].id);
    EXPECT_EQ(e.Value.Tag, kSegments[i].tag);
    EXPECT_EQ(e.Value.FC, 0);
    EXPECT_EQ(e.Value.SC, 0);
    EXPECT_TRUE(e.Value.Rules.empty());
    EXPECT_FALSE(e.Value.SeqC.has_value());
    EXPECT_EQ(e.Value.S, kSegments[i].s);
  }

  ASSERT_EQ(model->Terms.size(), std::size(kTerms));
  for (std::size_t i = 0; i < std::size(kTerms); ++i) {
    const auto& row = kTerms[i];
    const auto& e = model->Terms.Entries()[i];
    EXPECT_EQ(e.Key, row.ordinal);
    const Term& t = e.Value;
    EXPECT_EQ(t.Id, row.id) << row.ordinal;
    EXPECT_EQ(t.L, row.level) << row.ordinal;
    // Compared as a number, which ties the enum values to the numbers used in the JSON text.
    EXPECT_EQ(static_cast<int>(t.T), row.kind) << row.ordinal;
    // The ordinal is held twice, as the key and in O, and in this model the two must agree.
    EXPECT_EQ(t.O, row.ordinal);
    EXPECT_EQ(t.P, row.position) << row.ordinal;
    // U is a UTF-16 unit. The usage letters are ASCII, so widening the char keeps the value.
    EXPECT_EQ(t.U, static_cast<char16_t>(row.usage)) << row.ordinal;
    EXPECT_EQ(t.R, "1");
    // Segment terms have no name, and then D must be absent, not just empty.
    if (row.name)
      EXPECT_EQ(t.D, row.name);
    else
      EXPECT_FALSE(t.D.has_value()) << row.ordinal;
    EXPECT_EQ(t.PId, row.parent) << row.ordinal;
  }

  EXPECT_TRUE(model->Composites.empty());
  EXPECT_TRUE(model->Groups.empty());
  EXPECT_TRUE(model->Messages.empty());
  EXPECT_TRUE(model->Rules.empty());
  // Lies above 42, the highest ordinal in use; no term has the ordinal 43 or 44.
  EXPECT_EQ(model->OrdinalIndex, 44);
  EXPECT_TRUE(model->ControlHeaders.empty());  // only CreateInstance fills them
}

TEST(EnvelopeModelTest, CreateInstanceIsForX12Only) {
  const auto model = FSet::CreateInstance("X12");
  EXPECT_EQ(model->Format, "X12");
  EXPECT_TRUE(model->Messages.empty());
  // Three headers and two trailers match the five tags that ControlTablesFindEnvelopeSegments
  // finds.
  EXPECT_EQ(model->ControlHeaders.size(), 3u);
  EXPECT_EQ(model->ControlTrailers.size(), 2u);
  // The name has to match exactly, so lower case or a trailing space is refused. The message
  // repeats the name unchanged, and the empty name therefore gives "for format .".
  for (const char* name : {"x12", "", "EDIFACT", "X12 "})
    EXPECT_EQ(FailureOf([&] { FSet::CreateInstance(name); }),
              std::string("Can't load controls for format ") + name + ".");
}

TEST(EnvelopeModelTest, EveryInstanceIsItsOwn) {
  const auto first = FSet::CreateInstance("X12");
  const auto second = FSet::CreateInstance("X12");
  // A caller may add messages and terms to its own instance, so a table shared between instances
  // would leak these two entries into second.
  first->Messages.Put("850_x", Message{});
  first->Terms.Put(100, Term{});
  EXPECT_TRUE(second->Messages.empty());
  EXPECT_FALSE(second->Terms.Contains(100));
  // 38 is the row count of kTerms, without the term that was put into first.
  EXPECT_EQ(second->Terms.size(), 38u);
}

// ordinal is the value expected in the output argument, which is -1 when the tag is not found.
struct ControlCase {
  const char* tag;
  bool found;
  std::int32_t ordinal;
};

TEST(EnvelopeModelTest, ControlTablesFindEnvelopeSegments) {
  const auto model = FSet::CreateInstance("X12");
  const ControlCase cases[] = {
      {"ISA", true, 1}, {"TA1", true, 19}, {"GS", true, 26}, {"GE", true, 36}, {"IEA", true, 40},
      {"ST", false, -1}, {"SE", false, -1}, {"isa", false, -1}, {"IS", false, -1}, {"", false, -1},
  };
  for (const auto& c : cases) {
    // A start value that no case expects shows that the call writes its output on a miss too.
    std::int32_t ordinal = 12345;
    EXPECT_EQ(model->TryGetFromControls(c.tag, ordinal), c.found) << c.tag;
    EXPECT_EQ(ordinal, c.ordinal) << c.tag;
  }
  // A model bound from a file has empty control tables.
  std::int32_t ordinal = 0;
  EXPECT_FALSE(FSetContext::FSet(kEnvelopeModel)->TryGetFromControls("ISA", ordinal));
  // The miss replaces the starting 0, so the output is written even when the tables are empty.
  EXPECT_EQ(ordinal, -1);
}

// call receives the model as const, so one model can serve all the cases.
struct FailureCase {
  std::function<void(const FSet&)> call;
  const char* message;
};

TEST(EnvelopeModelTest, LookupsNameWhatTheyMiss) {
  const auto model = FSet::CreateInstance("X12");
  // 18, 25, 35 and 39 are the gaps between segments, and 43 and 44 lie past the last term. For {1,
  // 2} the search accepts term 1, a segment, but not term 2, an element. GetParentLoopId(43) fails
  // because a positive ordinal is looked up, whereas GetSeqOrdinal looks up even 0.
  const FailureCase cases[] = {
      {[](const FSet& m) { m.GetTerm(18); }, "No term defined for id = 18"},
      {[](const FSet& m) { m.GetTerm(25); }, "No term defined for id = 25"},
      {[](const FSet& m) { m.GetTerm(35); }, "No term defined for id = 35"},
      {[](const FSet& m) { m.GetTerm(39); }, "No term defined for id = 39"},
      {[](const FSet& m) { m.GetTerm(43); }, "No term defined for id = 43"},
      {[](const FSet& m) { m.GetTerm(44); }, "No term defined for id = 44"},
      {[](const FSet& m) { m.GetTerm(-1); }, "No term defined for id = -1"},
      {[](const FSet& m) { m.GetTerm(-2147483647 - 1); }, "No term defined for id = -2147483648"},
      {[](const FSet& m) { m.GetSegment(6); }, "No segment defined for id = 6"},
      {[](const FSet& m) { m.GetSegment(0); }, "No segment defined for id = 0"},
      {[](const FSet& m) { m.GetElement(7); }, "No element defined for id = 7"},
      {[](const FSet& m) { m.GetComposite(1); }, "No composite defined for id = 1"},
      {[](const FSet& m) { m.GetLoop(1); }, "No group defined for id = 1"},
      {[](const FSet& m) { m.GetMessage("850_004010ASCX12"); }, "No message defined for id = 850_004010ASCX12"},
      {[](const FSet& m) { m.GetMessage(""); }, "No message defined for id = "},
      {[](const FSet& m) { m.GetSearchOrdinals(std::vector<std::int32_t>{1, 2}); }, "Invalid term in All with id = 2"},
      {[](const FSet& m) { m.GetSearchOrdinals(std::vector<std::int32_t>{18}); }, "No term defined for id = 18"},
      {[](const FSet& m) { m.GetParentLoopId(43); }, "No term defined for id = 43"},
      {[](const FSet& m) { m.GetSeqOrdinal(0); }, "No term defined for id = 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf([&] { c.call(*model); }), c.message);
  EXPECT_EQ(model->GetElement(-499957424).Tag, "I12");
  EXPECT_EQ(model->GetSegment(3).Tag, "GS");
}

// A missing entry and an empty list give the same empty text, so a caller of GetCodeSet cannot
// tell them apart.
TEST(EnvelopeModelTest, CodeSetsNeverFail) {
  const auto model = FSet::CreateInstance("X12");
  EXPECT_EQ(model->GetCodeSet(-1110303788), ",I,P,T,");
  EXPECT_EQ(model->GetCodeSet(-1110156693), "");  // entry with an empty list
  EXPECT_EQ(model->GetCodeSet(1753407739), "");   // no entry at all
  EXPECT_EQ(model->GetCodeSet(0), "");
}

TEST(EnvelopeModelTest, EnvelopeTermsBelongToNoLoop) {
  const auto model = FSet::CreateInstance("X12");
  // Runs over segment and element terms alike. Their parents lead to 0 without meeting a loop, for
  // example 2 to 1 to 0, so there is no loop id and both ordinal results are -1.
  for (const auto& e : model->Terms) {
    EXPECT_FALSE(model->GetParentLoopId(e.Key).has_value()) << e.Key;
    EXPECT_FALSE(model->IsTrigger(e.Value)) << e.Key;
    EXPECT_EQ(model->GetSeqOrdinal(e.Key), -1) << e.Key;
    EXPECT_EQ(model->GetHLParent(e.Value), -1) << e.Key;
  }
  EXPECT_FALSE(model->GetParentLoopId(0).has_value());
  EXPECT_FALSE(model->GetParentLoopId(-7).has_value());  // no lookup below 1
  // Segment terms stand for themselves, in the order asked for and with repeats kept. The extra
  // parentheses keep the macro from splitting the expected list at its commas.
  EXPECT_EQ(model->GetSearchOrdinals(std::vector<std::int32_t>{1, 19, 26}), (std::vector<std::int32_t>{1, 19, 26}));
  EXPECT_EQ(model->GetSearchOrdinals(std::vector<std::int32_t>{40, 40}), (std::vector<std::int32_t>{40, 40}));
  EXPECT_TRUE(model->GetSearchOrdinals(std::vector<std::int32_t>{}).empty());
}

}  // namespace
}  // namespace x12
