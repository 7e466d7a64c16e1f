// Split mode: the pieces JWriter hands out after each segment, the document
// left behind, and that both together hold exactly the document of a run
// that does not split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "j_writer_po850.h"
#include "j_writer_test_util.h"

namespace x12 {
namespace {

using namespace testing;

// Every piece and the final document are valid JSON; cutting the arrays
// named `cut` out of the document of a plain run gives the final document
// of the split run, and the items cut are the pieces, in order, followed by
// the items still in the final document (a piece folded back at End).
void ExpectPiecesMakeTheDocument(const FSet& model, const std::vector<Seg>& segments, const Splitter& splitter,
                                 std::string_view cut, std::size_t pieceCount) {
  // The run without a splitter is the reference; the same segments then go through a second writer
  // that splits.
  const Outcome plain = Drive(model, segments);
  const Outcome split = Drive(model, segments, splitter);
  const std::vector<std::string> pieces = split.Pieces();
  // Without this count a splitter that cut nothing would pass, as both documents would then be
  // equal.
  EXPECT_EQ(pieces.size(), pieceCount);
  std::vector<std::string> expectedItems, leftItems, actualItems;
  // Canonical form is used on both sides, so a difference in how a character is escaped does not
  // count, while the order of members does.
  const std::string expected = CanonicalOf(plain.document, cut, &expectedItems);
  // What is left outside the cut arrays has to match too, including the now empty arrays
  // themselves. Items still inside them land in leftItems.
  EXPECT_EQ(CanonicalOf(split.document, cut, &leftItems), expected);
  for (const auto& piece : pieces) {
    // Pieces() drops empty results, so front() and back() have a character to read. A piece is a
    // bare object: no comma before it and no bracket of the array it came from.
    EXPECT_EQ(piece.front(), '{');
    EXPECT_EQ(piece.back(), '}');
    actualItems.push_back(CanonicalOf(piece));
  }
  // A piece folded back at End was the last one begun, so its place is after the pieces handed
  // out. With PID A handed out and PID B left open, the list is A, then B.
  actualItems.insert(actualItems.end(), leftItems.begin(), leftItems.end());
  EXPECT_EQ(actualItems, expectedItems);
}

// Pieces by the index of the segment after which they were handed out.
std::vector<std::pair<std::size_t, std::string>> PiecesByIndex(const Outcome& run) {
  // The index is kept because a piece has to appear with the segment that ends it, not merely at
  // some time in the run.
  std::vector<std::pair<std::size_t, std::string>> out;
  for (std::size_t i = 0; i < run.results.size(); ++i)
    if (!run.results[i].empty()) out.emplace_back(i, run.results[i]);
  return out;
}

using Indexed = std::vector<std::pair<std::size_t, std::string>>;

// A set is handed out by whatever closes it: its SE, the next ST or the GE. End is different, as
// no later segment can carry the piece, so the set remains in the document.
TEST(JWriterSplit, AtStEveryTransactionSetIsAPiece) {
  const auto model = MergedModel("po850.json");
  const Splitter st("ST", 0);
  // A set closed without an SE has no SE member but still gets "Model" as its last member.
  const std::string setWithoutSe = "{" + kStJson + "," + kBegJson + "," + kModelJson + "}";
  struct Case {
    const char* name;
    std::vector<Seg> segments;
    Indexed pieces;
    std::string document;
  };
  const Case cases[] = {
      {"closed by SE", {kIsaSeg, kGsSeg, kStSeg, {kBeg, kBegName}, kSeSeg, kStSeg, kSeSeg, kGeSeg, kIeaSeg},
       {{4, Set850(kBegJson)}, {6, Set850("")}}, OneGroup("")},
      {"closed by the next ST", {kIsaSeg, kGsSeg, kStSeg, {kBeg, kBegName}, kStSeg, kSeSeg, kGeSeg, kIeaSeg},
       {{4, setWithoutSe}, {5, Set850("")}}, OneGroup("")},
      {"closed by GE", {kIsaSeg, kGsSeg, kStSeg, {kBeg, kBegName}, kGeSeg, kIeaSeg}, {{4, setWithoutSe}},
       OneGroup("")},
      {"closed by End: the set stays in the document",
       {kIsaSeg, kGsSeg, kStSeg, {kBeg, kBegName}},
       {},
       "[" + kHeadJson + R"(,"Groups":[{)" + kGsJson + R"(,"Transactions":[)" + setWithoutSe + "]}]}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Drive(*model, c.segments, st);
    // Segments count from 0 with ISA, so in the first case ST is 2, BEG is 3 and the piece appears
    // at 4 with SE; the second set gives its piece at 6.
    EXPECT_EQ(PiecesByIndex(run), c.pieces);
    EXPECT_EQ(run.document, c.document);
    // Nothing may be lost or written twice: the plain document is as long as the split one plus
    // the pieces and the commas that stood between them. Two pieces add one comma.
    EXPECT_EQ(Drive(*model, c.segments).document.size(),
              run.document.size() + [&] {
                std::size_t n = 0;
                for (const auto& p : c.pieces) n += p.second.size();
                // The test for no pieces keeps the unsigned size from wrapping round at 0 - 1.
                return n + (c.pieces.empty() ? 0 : c.pieces.size() - 1);  // the commas between them
              }());
  }
}

// Handing out a piece must not disturb the comma between the items that remain around it, and a
// piece folded back needs the comma it had been written without.
TEST(JWriterSplit, ItemsLeftBesidePiecesKeepTheirCommas) {
  // A TA1 inside a group is an item of "Transactions" that stays in the document.
  const auto model = MergedModel("po850.json");
  // The empty term makes OrdinalOf look the segment up by its tag among the envelope segments.
  const Seg ta1{"TA1*000000001*210101*1200*A*000", ""};
  const std::string ta1Json =
      R"({"TA1":{"InterchangeControlNumber_1":"000000001","InterchangeDate_2":"210101","InterchangeTime_3":"1200",)"
      R"("InterchangeAcknowledgmentCode_4":"A","InterchangeNoteCode_5":"000"}})";
  // Everything up to the bracket that opens "Transactions"; each case below adds the items and the
  // closing brackets.
  const std::string open = "[" + kHeadJson + R"(,"Groups":[{)" + kGsJson + R"(,"Transactions":[)";
  struct Case {
    const char* name;
    std::vector<Seg> segments;
    std::size_t pieces;
    std::string document;
  };
  // Neither case has an IEA, so End closes what is open: the group, "Groups", the interchange and
  // the outer array, written "}]}]". In the second case the "Transactions" array is open as well,
  // and its "]" comes first.
  const Case cases[] = {
      {"a piece between two items", {kIsaSeg, kGsSeg, ta1, kStSeg, kSeSeg, ta1, kGeSeg}, 1,
       open + ta1Json + "," + ta1Json + "]," + kGeJson + "}]}]"},
      {"a piece after an item, folded back at End", {kIsaSeg, kGsSeg, ta1, kStSeg}, 0,
       open + ta1Json + ",{" + kStJson + "," + kModelJson + "}]}]}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Drive(*model, c.segments, Splitter("ST", 0));
    EXPECT_EQ(run.Pieces().size(), c.pieces);
    EXPECT_EQ(run.document, c.document);
  }
}

// Two PO1 loops hold two PID loops and one. Counting from ISA as 0, the PID segments stand at 5, 7
// and 9, and their pieces come out at 7, 8 and 10.
TEST(JWriterSplit, AtANestedLoopEachInstanceIsAPiece) {
  const auto model = MergedModel("po850.json");
  // MEA belongs to the PID before it, so the first piece has to wait past it and come out with the
  // second PID.
  const std::vector<Seg> segments = Wrap850({{kBeg, kBegName},
                                             {"PO1*1*1", "PO1_BaselineItemData"},
                                             {"PID*F*A", "PID_ProductItemDescription"},
                                             {"MEA*PD*WT*1", "MEA_Measurements"},
                                             {"PID*F*B", "PID_ProductItemDescription"},
                                             {"PO1*2*1", "PO1_BaselineItemData"},
                                             {"PID*F*C", "PID_ProductItemDescription"},
                                             {"CTT*1", "CTT_TransactionTotals"}});
  const Outcome run = Drive(*model, segments, Splitter("PID", 2));
  // Stops inside the value of Description_2; each expected piece adds the letter, the closing
  // quotation mark and the braces.
  const std::string pid = R"({"PID_ProductItemDescription":{"ItemDescriptionType_1":"F","Description_2":")";
  // Each piece comes out with the segment that ends it: the next instance's
  // trigger, or the shallower segment after the last instance.
  const Indexed expected = {
      {7, pid + R"(A"},"MEA_Measurements":[{"MeasurementReferenceIdCode_1":"PD","MeasurementQualifier_2":"WT",)"
                R"("MeasurementValue_3":"1"}]})"},
      {8, pid + R"(B"}})"},
      {10, pid + R"(C"}})"},
  };
  EXPECT_EQ(PiecesByIndex(run), expected);
  // Each PO1 keeps its own empty "Loop_PID", which shows where its pieces belong. "Loop_CTT" is an
  // object and not an array, since that loop cannot repeat.
  EXPECT_EQ(run.document,
            OneGroup(Set850(kBegJson +
                            R"(,"Loop_PO1":[{"PO1_BaselineItemData":{"AssignedIdentification_1":"1","QuantityOrdered_2":"1"},)"
                            R"("Loop_PID":[]},{"PO1_BaselineItemData":{"AssignedIdentification_1":"2",)"
                            R"("QuantityOrdered_2":"1"},"Loop_PID":[]}],"Loop_CTT":{"CTT_TransactionTotals":)"
                            R"({"NumberOfLineItems_1":"1"}})")));
  // The same segments again, now checked by putting the three pieces back in order.
  ExpectPiecesMakeTheDocument(*model, segments, Splitter("PID", 2), "Loop_PID", 3);
}

// The last N1 has no following N1 to end it. A PO1 loop beside it or the SE of the set must do so,
// and in both cases at the same index.
TEST(JWriterSplit, TheLastInstanceEndsAtASiblingOfItsLoop) {
  const auto model = MergedModel("po850.json");
  // N3 lies inside the N1 loop as an array, so it travels within the piece and does not end it.
  const std::string n1a = R"({"N1_Name":{"EntityIdentifierCode_1":"ST","Name_2":"A"},"N3_AddressInformation":)"
                          R"([{"AddressInformation_1":"X"}]})";
  const std::string n1b = R"({"N1_Name":{"EntityIdentifierCode_1":"BT","Name_2":"B"}})";
  const std::vector<Seg> loops = {{"N1*ST*A", "N1_Name"}, {"N3*X", "N3_AddressInformation"}, {"N1*BT*B", "N1_Name"}};
  struct Case {
    const char* name;
    std::vector<Seg> after;
    Indexed pieces;  // indexes count from ST
    std::string members;
  };
  const Case cases[] = {
      {"another loop of the same parent", {{"PO1*1*1", "PO1_BaselineItemData"}}, {{3, n1a}, {4, n1b}},
       R"("Loop_N1":[],"Loop_PO1":[{"PO1_BaselineItemData":{"AssignedIdentification_1":"1","QuantityOrdered_2":"1"}}])"},
      {"SE of the set", {}, {{3, n1a}, {4, n1b}}, R"("Loop_N1":[])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Seg> body = loops;
    body.insert(body.end(), c.after.begin(), c.after.end());
    // Wrap850 puts ISA and GS before ST, which is why the indexes of the cases are moved up by 2
    // below: 3 and 4 become 5 and 6.
    const std::vector<Seg> segments = Wrap850(body);
    const Outcome run = Drive(*model, segments, Splitter("N1", 1));
    Indexed shifted;
    for (const auto& [i, piece] : c.pieces) shifted.emplace_back(i + 2, piece);
    EXPECT_EQ(PiecesByIndex(run), shifted);
    EXPECT_EQ(run.document, OneGroup(Set850(c.members)));
    ExpectPiecesMakeTheDocument(*model, segments, Splitter("N1", 1), "Loop_N1", 2);
  }
}

// One billing provider with two subscribers. The first has two claims, with two service lines and
// one; the second has none. HL and NM1 serve several loops, so the terms are given by JSON name,
// and the tag alone would not tell them apart.
std::vector<Seg> Claim() {
  return {{IsaText(), ""},
          {"GS*HC*S*R*20210101*1200*1*X*005010X222A1", ""},
          {"ST*837*0001*005010X222A1", "ST_TransactionSetHeader"},
          {"BHT*0019*00*1*20210101", "BHT_BeginningOfHierarchicalTransaction"},
          {"NM1*41*2*SUB", "NM1_SubmitterName"},
          {"PER*IC*X", "PER_SubmitterEDIContactInformation"},
          {"NM1*40*2*REC", "NM1_ReceiverName"},
          {"HL*1**20*1", "HL_BillingProviderHierarchicalLevel"},
          {"NM1*85*2*BILL", "NM1_BillingProviderName"},
          {"N3*ADDR", "N3_BillingProviderAddress"},
          {"N4*CITY*ST*12345", "N4_BillingProviderCityStateZipCode"},
          {"HL*2*1*22*0", "HL_SubscriberHierarchicalLevel"},
          {"SBR*P", "SBR_SubscriberInformation"},
          {"NM1*IL*1*DOE", "NM1_SubscriberName"},
          {"CLM*A1*100***11:B:1", "CLM_ClaimInformation"},
          {"HI*ABK:J20", "HI_HealthCareDiagnosisCode"},
          {"LX*1", "LX_ServiceLineNumber"},
          {"SV1*HC:99213*60*UN*1", "SV1_ProfessionalService"},
          {"LX*2", "LX_ServiceLineNumber"},
          {"SV1*HC:99214*40*UN*1", "SV1_ProfessionalService"},
          {"DTP*472*D8*20210101", "DTP_DateServiceDate"},
          {"CLM*A2*50***11:B:1", "CLM_ClaimInformation"},
          {"HI*ABK:J21", "HI_HealthCareDiagnosisCode"},
          {"LX*1", "LX_ServiceLineNumber"},
          {"SV1*HC:1*50*UN*1", "SV1_ProfessionalService"},
          {"HL*3*1*22*0", "HL_SubscriberHierarchicalLevel"},
          {"SBR*S", "SBR_SubscriberInformation"},
          {"NM1*IL*1*ROE", "NM1_SubscriberName"},
          {"SE*28*0001", "SE_TransactionSetTrailer"},
          {"GE*1*1", ""},
          {"IEA*1*000000001", ""}};
}

// One claim document is cut at five depths. The deeper the loop, the more often its array occurs:
// "Loop_2400" stands in both claims, and its items are gathered across them in document order.
TEST(JWriterSplit, PiecesPutBackGiveThePlainDocument) {
  const auto model = MergedModel("claim837.json");
  struct Case {
    const char* name;
    Splitter splitter;
    std::string cut;
    std::size_t pieces;
  };
  // The counts follow from Claim(): three LX, two CLM, two subscriber HL, one billing provider HL
  // and one ST. The loop id separates the two kinds of HL.
  const Case cases[] = {
      {"service lines, four loops deep", Splitter("LX", 4), "Loop_2400", 3},
      {"claims, with loops inside each piece", Splitter("CLM", 3), "Loop_2300", 2},
      {"subscribers of one loop id", Splitter("HL", 2, "2000B"), "Loop_2000B", 2},
      {"billing providers, ended by SE", Splitter("HL", 1, "2000A"), "Loop_2000A", 1},
      {"transaction sets", Splitter("ST", 0), "Transactions", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Items are collected whole, so a claim piece must contain its "Loop_2400" in full and not an
    // empty array.
    ExpectPiecesMakeTheDocument(*model, Claim(), c.splitter, c.cut, c.pieces);
  }
}

// A splitter that does not match the trigger of a repeating loop in tag, level and loop id has no
// effect at all.
TEST(JWriterSplit, NoPieceWhereNoRepeatingLoopBegins) {
  const auto claim = MergedModel("claim837.json");
  const auto po = MergedModel("po850.json");
  const std::vector<Seg> order = Wrap850({{"N1*ST*A", "N1_Name"},
                                          {"N3*X", "N3_AddressInformation"},
                                          {"N3*Y", "N3_AddressInformation"},
                                          {"CTT*1", "CTT_TransactionTotals"}});
  struct Case {
    const char* name;
    // Refers to a model owned by `claim` or `po` above, which have to outlive the cases.
    const FSet& model;
    std::vector<Seg> segments;
    Splitter splitter;
  };
  // In this data HL begins loops at levels 1 and 2, so level 3 finds nothing, and at level 2 it
  // begins "2000B", so asking for "2000A" there finds nothing either. N3 stands inside the N1 loop
  // without beginning it.
  const Case cases[] = {
      {"not the trigger of its loop", *po, order, Splitter("N3", 1)},
      {"the trigger of a loop that cannot repeat", *po, order, Splitter("CTT", 1)},
      {"a nested loop that cannot repeat", *claim, Claim(), Splitter("NM1", 2)},
      {"a loop of another id", *claim, Claim(), Splitter("HL", 2, "2000A")},
      {"an unknown loop id", *claim, Claim(), Splitter("HL", 1, "NOPE")},
      {"another level", *claim, Claim(), Splitter("HL", 3)},
      {"a tag compared exactly", *claim, Claim(), Splitter("lx", 4)},
      {"no segment id", *claim, Claim(), Splitter()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Drive(c.model, c.segments, c.splitter);
    EXPECT_TRUE(run.Pieces().empty());
    // Compared byte for byte with a run that has no splitter; canonical form would hide a change
    // in the text.
    EXPECT_EQ(run.document, Drive(c.model, c.segments).document);
  }
}

// PID A is ended by PID B and handed out. PID B and its MEA are still open at End, so they go back
// into "Loop_PID" of the document.
TEST(JWriterSplit, APieceLeftOpenAtEndStaysInTheDocument) {
  const auto model = MergedModel("po850.json");
  const std::vector<Seg> segments = {kIsaSeg, kGsSeg, kStSeg,
                                     {"PO1*1*1", "PO1_BaselineItemData"},
                                     {"PID*F*A", "PID_ProductItemDescription"},
                                     {"PID*F*B", "PID_ProductItemDescription"},
                                     {"MEA*PD*WT*1", "MEA_Measurements"}};
  const Outcome run = Drive(*model, segments, Splitter("PID", 2));
  EXPECT_EQ(run.Pieces().size(), 1u);
  EXPECT_TRUE(IsValidJson(run.document)) << run.document;
  // One piece handed out and one item left behind must together give both PID loops, in that
  // order.
  ExpectPiecesMakeTheDocument(*model, segments, Splitter("PID", 2), "Loop_PID", 1);
}

// Calls the writer directly, since Drive reads the result once after each segment and cannot clear
// it or write on after looking.
TEST(JWriterSplit, AnEmptySegmentLeavesThePieceInTheResult) {
  const auto model = MergedModel("po850.json");
  JWriter writer(StarSeparators(), Splitter("ST", 0));
  // The caller opens the outer array before the first segment, as Drive does; End closes it.
  writer.WriteStartArray();
  // KeyFor returns a view into this string, so it has to live as long as segments are written.
  const std::string key = OnlyMessageKey(*model);
  const auto write = [&](const Seg& seg) {
    const std::int32_t ordinal = OrdinalOf(*model, seg);
    writer.WriteX12(seg.text, ordinal, *model, model->GetParentLoopId(ordinal), KeyFor(seg, key));
  };
  for (const Seg& s : {kIsaSeg, kGsSeg, kStSeg, kSeSeg}) write(s);
  EXPECT_EQ(writer.Result(), Set850(""));
  // A segment of line breaks alone writes nothing and leaves the earlier result standing, so a
  // caller that reads Result after it sees the same piece a second time.
  write({"\r\n", "SE_TransactionSetTrailer"});
  EXPECT_EQ(writer.Result(), Set850(""));
  // Dropping the result is the caller's way to avoid that. It leaves the splitting itself
  // untouched: the next set gives its piece as before.
  writer.ClearResult();
  EXPECT_EQ(writer.Result(), "");
  write(kStSeg);
  write(kSeSeg);
  EXPECT_EQ(writer.Result(), Set850(""));
  // SE has already closed the set, so GE ends no piece, and the piece of the previous call must be
  // gone.
  write(kGeSeg);
  EXPECT_EQ(writer.Result(), "");
  // There is no IEA, so End has to close the interchange before the document becomes the result.
  writer.End();
  EXPECT_FALSE(writer.Result().empty());
  writer.Dispose();
  // The document cannot be read after Dispose, so a caller has to copy it first.
  EXPECT_EQ(writer.Result(), "");
}

}  // namespace
}  // namespace x12
