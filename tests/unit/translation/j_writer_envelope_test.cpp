// Envelope segments out of their usual place: a TA1, and trailers or headers
// whose container is not open. Each document must be valid JSON and read
// back by the X12 writer into the very segments that went in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "j_writer_po850.h"
#include "j_writer_test_util.h"

namespace x12 {
namespace {

using namespace testing;

// One list of segments and the exact document it must give. The list is also what the document
// must turn back into, so it serves as input and as expected output.
struct EnvelopeCase {
  const char* name;
  std::vector<Seg> segments;
  std::string document;
};

const std::string kTa1 = "TA1*000000001*210101*1200*A*000";
const std::string kTa1Json =
    R"({"TA1":{"InterchangeControlNumber_1":"000000001","InterchangeDate_2":"210101","InterchangeTime_3":"1200",)"
    R"("InterchangeAcknowledgmentCode_4":"A","InterchangeNoteCode_5":"000"}})";
// An interchange object opened for a segment that needs one, without ISA.
const std::string kHeadless = R"({"SegmentDelimiter":"~","DataElementDelimiter":"*")";
const std::string kN1 = "N1*ST*NAME";
const std::string kN1Json = R"("Loop_N1":[{"N1_Name":{"EntityIdentifierCode_1":"ST","Name_2":"NAME"}}])";

// The exact text comes first, then validity, then the way back. The last check guards against an
// expected document that is valid JSON but has lost a segment or changed the order.
void ExpectCase(const FSet& model, const EnvelopeCase& c) {
  SCOPED_TRACE(c.name);
  const std::string doc = Drive(model, c.segments).document;
  EXPECT_EQ(doc, c.document);
  EXPECT_TRUE(IsValidJson(doc)) << doc;
  EXPECT_EQ(ReadBack(doc), X12Of(c.segments));
}

// The place of a TA1 depends on what is open when it arrives: with a group open it goes into
// Transactions, with only an interchange open into Groups, and with neither into the outer array.
// It does not open a container of its own. A set still open is closed first, so its Model member
// comes before the TA1.
TEST(JWriterEnvelope, Ta1IsAnItemOfTheInnermostOpenEnvelopeArray) {
  const auto model = MergedModel("po850.json");
  const Seg ta1{kTa1, ""};
  // A group without sets still has its Transactions array, so the trailer member follows an empty
  // array.
  const std::string emptyGroup = "{" + kGsJson + R"(,"Transactions":[],)" + kGeJson + "}";
  const EnvelopeCase cases[] = {
      {"right after ISA: an item of Groups",
       {kIsaSeg, ta1, kGsSeg, kStSeg, kSeSeg, kGeSeg, kIeaSeg},
       "[" + kHeadJson + R"(,"Groups":[)" + kTa1Json + ",{" + kGsJson + R"(,"Transactions":[)" + Set850("") + "]," +
           kGeJson + "}]," + kIeaJson + "}]"},
      {"between groups", {kIsaSeg, kGsSeg, kGeSeg, ta1, kIeaSeg},
       "[" + kHeadJson + R"(,"Groups":[)" + emptyGroup + "," + kTa1Json + "]," + kIeaJson + "}]"},
      {"inside a group, after closing the set left open: an item of Transactions",
       {kIsaSeg, kGsSeg, kStSeg, {kBeg, kBegName}, ta1, kGeSeg, kIeaSeg},
       "[" + kHeadJson + R"(,"Groups":[{)" + kGsJson + R"(,"Transactions":[{)" + kStJson + "," + kBegJson + "," +
           kModelJson + "}," + kTa1Json + "]," + kGeJson + "}]," + kIeaJson + "}]"},
      {"outside any interchange: an item of the document", {kIsaSeg, kIeaSeg, ta1},
       "[" + kHeadJson + R"(,"Groups":[],)" + kIeaJson + "}," + kTa1Json + "]"},
  };
  for (const auto& c : cases) ExpectCase(*model, c);
}

// A container that has been closed is not opened again. A segment that needs one gets a new
// object, which lacks the header member because no header was read; an interchange opened in this
// way still states the two delimiters.
TEST(JWriterEnvelope, MissingContainersAreOpenedWithoutTheirHeaders) {
  const auto model = MergedModel("po850.json");
  // Begins with the bracket that ends Groups, so it can follow an empty array as well as a
  // finished group.
  const std::string interchangeEnd = "]," + kIeaJson + "}";
  const std::string emptyGroup = "{" + kGsJson + R"(,"Transactions":[],)" + kGeJson + "}";
  // In the last case GE has closed the set, so the N1 that follows opens a new group and in it a
  // new set without an ST member. The new set still ends with the model name that the earlier ST
  // brought in, since no other ST has replaced it. The SE then belongs to this second set.
  const EnvelopeCase cases[] = {
      {"GS after IEA opens an interchange", {kIsaSeg, kGsSeg, kGeSeg, kIeaSeg, kGsSeg, kGeSeg},
       "[" + kHeadJson + R"(,"Groups":[)" + emptyGroup + interchangeEnd + "," + kHeadless + R"(,"Groups":[)" +
           emptyGroup + "]}]"},
      {"GE without a group opens one", {kIsaSeg, kGeSeg, kIeaSeg},
       "[" + kHeadJson + R"(,"Groups":[{"Transactions":[],)" + kGeJson + "}" + interchangeEnd + "]"},
      {"a second GE opens another group", {kIsaSeg, kGsSeg, kGeSeg, kGeSeg, kIeaSeg},
       "[" + kHeadJson + R"(,"Groups":[)" + emptyGroup + R"(,{"Transactions":[],)" + kGeJson + "}" + interchangeEnd +
           "]"},
      {"GE without an interchange opens both", {kIsaSeg, kIeaSeg, kGeSeg},
       "[" + kHeadJson + R"(,"Groups":[)" + interchangeEnd + "," + kHeadless + R"(,"Groups":[{"Transactions":[],)" +
           kGeJson + "}]}]"},
      {"IEA without an interchange opens one", {kIsaSeg, kIeaSeg, kIeaSeg},
       "[" + kHeadJson + R"(,"Groups":[)" + interchangeEnd + "," + kHeadless + R"(,"Groups":[)" + interchangeEnd + "]"},
      {"ST without a group opens one", {kIsaSeg, kStSeg, {kBeg, kBegName}, kSeSeg, kIeaSeg},
       "[" + kHeadJson + R"(,"Groups":[{"Transactions":[{)" + kStJson + "," + kBegJson + "," + kSeJson + "," +
           kModelJson + "}]}" + interchangeEnd + "]"},
      {"ST without an interchange opens both", {kIsaSeg, kIeaSeg, kStSeg, kSeSeg},
       "[" + kHeadJson + R"(,"Groups":[)" + interchangeEnd + "," + kHeadless + R"(,"Groups":[{"Transactions":[)" +
           Set850("") + "]}]}]"},
      {"a segment of a set that GE closed gets a set of its own",
       {kIsaSeg, kGsSeg, kStSeg, {kBeg, kBegName}, kGeSeg, {kN1, "N1_Name"}, kSeSeg, kIeaSeg},
       "[" + kHeadJson + R"(,"Groups":[{)" + kGsJson + R"(,"Transactions":[{)" + kStJson + "," + kBegJson + "," +
           kModelJson + "}]," + kGeJson + R"(},{"Transactions":[{)" + kN1Json + "," + kSeJson + "," + kModelJson +
           "}]}" + interchangeEnd + "]"},
  };
  for (const auto& c : cases) ExpectCase(*model, c);
}

// Checks only the way back, not the text. The body is chosen to need each separator: a repeated
// element in PER, a composite in MEA, and loops nested two deep that start again with the second
// PO1.
TEST(JWriterEnvelope, OrdinaryDocumentsReadBackIntoTheSameSegments) {
  const auto model = MergedModel("po850.json");
  const std::vector<Seg> segments = Wrap850({{kBeg, kBegName},
                                             {"PER*IC*JOHN*TE*555^666", "PER_AdministrativeCommunicationsContact"},
                                             {kN1, "N1_Name"},
                                             {"N3*A*B", "N3_AddressInformation"},
                                             {"N3*C", "N3_AddressInformation"},
                                             {"PO1*1*2*EA*3*BP*X", "PO1_BaselineItemData"},
                                             {"PID*F*DESC", "PID_ProductItemDescription"},
                                             {"MEA*PD*WT*5*EA:1:2", "MEA_Measurements"},
                                             {"PO1*2*1", "PO1_BaselineItemData"},
                                             {"CTT*2*3", "CTT_TransactionTotals"}});
  const std::string doc = Drive(*model, segments).document;
  // Compared with the same list that was written, envelope segments included, so a segment dropped
  // or moved on either way shows up.
  EXPECT_EQ(ReadBack(doc), X12Of(segments));
}

}  // namespace
}  // namespace x12
