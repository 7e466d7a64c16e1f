// The translation JSON that JWriter writes: the document and envelope
// shapes, the member shapes of every term kind, repeats, unordered groups,
// sets closed without SE, escaping and the failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "j_writer_po850.h"
#include "j_writer_test_util.h"
#include "model/failures.h"
#include "translation/j_writer.h"

namespace x12 {
namespace {

using namespace testing;

// The three models are loaded once and shared by the tests, so a test must not change them. A test
// that alters a term or a message loads a copy of its own with MergedModel.
class JWriterFormat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // release hands the model over to the raw pointer, so from here on it is freed only by
    // TearDownTestSuite.
    po850 = MergedModel("po850.json").release();
    claim837 = MergedModel("claim837.json").release();
    unordered = MergedModel("unordered.json").release();
  }
  static void TearDownTestSuite() {
    delete po850;
    delete claim837;
    delete unordered;
  }
  static FSet* po850;
  static FSet* claim837;
  static FSet* unordered;
};
// Null until SetUpTestSuite has run, so the models cannot be used in static initialisers.
FSet* JWriterFormat::po850 = nullptr;
FSet* JWriterFormat::claim837 = nullptr;
FSet* JWriterFormat::unordered = nullptr;

TEST_F(JWriterFormat, OneInterchangeGroupAndSetInMemberOrder) {
  // Drive keeps what Result gave after each segment as well as the final document. Without a
  // splitter those interim results must be empty.
  const Outcome run = Drive(*po850, Wrap850({{kBeg, kBegName}}));
  EXPECT_EQ(run.document, OneGroup(Set850(kBegJson)));
  for (const auto& r : run.results) EXPECT_EQ(r, "");  // nothing is handed out before End
}

TEST_F(JWriterFormat, TwoInterchangesGiveTwoObjects) {
  std::vector<Seg> segments = Wrap850({});
  // The copy is needed because inserting a vector's own range into itself is not allowed: growing
  // the storage would leave the source iterators dangling.
  const std::vector<Seg> again = segments;
  segments.insert(segments.end(), again.begin(), again.end());
  const std::string one = OneGroup(Set850(""));
  // Takes off the brackets of the outer array, so the bare interchange object can be listed twice.
  const std::string interchange = one.substr(1, one.size() - 2);
  EXPECT_EQ(Drive(*po850, segments).document, "[" + interchange + "," + interchange + "]");
}

// The outer array is opened and closed even when no segment comes between.
TEST_F(JWriterFormat, EmptyInputIsAnEmptyArray) { EXPECT_EQ(Drive(*po850, {}).document, "[]"); }

// The body is only the part between ST and SE; Wrap850 supplies the envelope on the way in and
// OneGroup with Set850 on the way out.
struct MembersCase {
  const char* name;
  std::vector<Seg> body;
  std::string members;  // the transaction members between ST and SE
};

// Whether a member is an array depends on the model and not on how often it occurs: a single PER
// still gives an array of one. Empty elements are left out, but the names keep their positions, so
// BEG*00**PO1 gives the members ending in _1 and _3. With nothing but separators a repeating
// element becomes an empty array and a composite an empty object.
TEST_F(JWriterFormat, MemberShapesByKindAndRepeat) {
  const std::string per = "PER_AdministrativeCommunicationsContact";
  // A repeat of a non-repeating segment is dropped only when it follows directly. After another
  // segment it opens a second member of the same name, so one object can hold a name twice and a
  // reader must not merge them. A loop's first segment starts a new instance; if the loop cannot
  // repeat, that segment is dropped.
  const MembersCase cases[] = {
      {"empty elements are omitted", {{"BEG*00**PO1", kBegName}},
       R"("BEG_BeginningSegmentForPurchaseOrder":{"TransactionSetPurposeCode_1":"00","PurchaseOrderNumber_3":"PO1"})"},
      {"all elements empty", {{"BEG****", kBegName}}, R"("BEG_BeginningSegmentForPurchaseOrder":{})"},
      {"tag alone", {{"BEG", kBegName}}, R"("BEG_BeginningSegmentForPurchaseOrder":{})"},
      {"elements beyond the definition are dropped", {{kBeg + "*EXTRA*MORE", kBegName}}, kBegJson},
      {"a non-repeating element keeps repetition separators", {{"BEG*00^01", kBegName}},
       R"("BEG_BeginningSegmentForPurchaseOrder":{"TransactionSetPurposeCode_1":"00^01"})"},
      {"a repeating element and segment give arrays", {{"PER*IC*JOHN*TE*555^666", per}},
       R"("PER_AdministrativeCommunicationsContact":[{"ContactFunctionCode_1":"IC","Name_2":"JOHN",)"
       R"("CommunicationNumberQualifier_3":"TE","CommunicationNumber_4":["555","666"]}])"},
      {"a repeating element with one value", {{"PER*IC***555", per}},
       R"("PER_AdministrativeCommunicationsContact":[{"ContactFunctionCode_1":"IC","CommunicationNumber_4":["555"]}])"},
      {"a repeating element with only empty repetitions", {{"PER*IC***^^", per}},
       R"("PER_AdministrativeCommunicationsContact":[{"ContactFunctionCode_1":"IC","CommunicationNumber_4":[]}])"},
      {"empty repetitions between values are dropped", {{"PER*IC***^555^^6^", per}},
       R"("PER_AdministrativeCommunicationsContact":[{"ContactFunctionCode_1":"IC","CommunicationNumber_4":["555","6"]}])"},
      {"a repeating segment twice gives an array of two", {{"PER*IC", per}, {"PER*BD", per}},
       R"("PER_AdministrativeCommunicationsContact":[{"ContactFunctionCode_1":"IC"},{"ContactFunctionCode_1":"BD"}])"},
      {"the repeat of a non-repeating segment is dropped", {{kBeg, kBegName}, {"BEG*01*XX", kBegName}}, kBegJson},
      {"a segment recurring after another opens a second member",
       {{"BEG*00", kBegName}, {"PER*IC", per}, {"BEG*01", kBegName}},
       R"("BEG_BeginningSegmentForPurchaseOrder":{"TransactionSetPurposeCode_1":"00"},)"
       R"("PER_AdministrativeCommunicationsContact":[{"ContactFunctionCode_1":"IC"}],)"
       R"("BEG_BeginningSegmentForPurchaseOrder":{"TransactionSetPurposeCode_1":"01"})"},
      {"loops nest; a composite is an object of its components",
       {{"PO1**1", "PO1_BaselineItemData"},
        {"PID*F", "PID_ProductItemDescription"},
        {"MEA***5*EA::3", "MEA_Measurements"},
        {"MEA***6*::", "MEA_Measurements"}},
       R"("Loop_PO1":[{"PO1_BaselineItemData":{"QuantityOrdered_2":"1"},"Loop_PID":[{"PID_ProductItemDescription":)"
       R"({"ItemDescriptionType_1":"F"},"MEA_Measurements":[{"MeasurementValue_3":"5","CompositeUnitOfMeasure_4":)"
       R"({"UnitOrBasisForMeasurementCode_1":"EA","Multiplier_3":"3"}},{"MeasurementValue_3":"6",)"
       R"("CompositeUnitOfMeasure_4":{}}]}]}])"},
      {"a repeating loop: one object per instance, a non-repeating one an object",
       {{"N1*ST*A", "N1_Name"},
        {"N3*X", "N3_AddressInformation"},
        {"N3*Y", "N3_AddressInformation"},
        {"N1*BT*B", "N1_Name"},
        {"CTT*1", "CTT_TransactionTotals"}},
       R"("Loop_N1":[{"N1_Name":{"EntityIdentifierCode_1":"ST","Name_2":"A"},"N3_AddressInformation":)"
       R"([{"AddressInformation_1":"X"},{"AddressInformation_1":"Y"}]},{"N1_Name":{"EntityIdentifierCode_1":"BT",)"
       R"("Name_2":"B"}}],"Loop_CTT":{"CTT_TransactionTotals":{"NumberOfLineItems_1":"1"}})"},
      {"the repeat of a non-repeating loop drops its trigger only",
       {{"CTT*1", "CTT_TransactionTotals"}, {"CTT*2", "CTT_TransactionTotals"}},
       R"("Loop_CTT":{"CTT_TransactionTotals":{"NumberOfLineItems_1":"1"}})"},
      {"carriage returns and line feeds around a segment are ignored", {{"\r\n" + kBeg + "\n\r", kBegName}}, kBegJson},
      {"line breaks inside a value stay", {{"BEG*0\r\n0", kBegName}},
       R"("BEG_BeginningSegmentForPurchaseOrder":{"TransactionSetPurposeCode_1":"0\r\n0"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Drive(*po850, Wrap850(c.body)).document, OneGroup(Set850(c.members)));
  }
}

TEST_F(JWriterFormat, RepeatingComponentsAndCompositesGiveArrays) {
  // SV1's first composite holds a component that repeats (R 4).
  const std::vector<Seg> segments = {
      {IsaText(), ""},
      {"GS*HC*S*R*20210101*1200*1*X*005010X222A1", ""},
      {"ST*837*0001", "ST_TransactionSetHeader"},
      {"LX*1", "LX_ServiceLineNumber"},
      {"SV1*HC:99213:25^59*100*UN*1", "SV1_ProfessionalService"},
      {"SV1*HC:1:^", "SV1_ProfessionalService"},
  };
  // The input has no trailers, so it is End that closes the loop, the set, the group and the
  // interchange.
  const std::string doc = Drive(*claim837, segments).document;
  // The composite itself does not repeat, so the caret in 25^59 belongs to its third component and
  // gives an array of two there.
  EXPECT_NE(doc.find(R"("SV1_ProfessionalService":{"CompositeMedicalProcedureIdentifier_1":)"
                     R"({"ProductServiceIdQualifier_1":"HC","ProductServiceId_2":"99213","ProcedureModifier_3":)"
                     R"(["25","59"]},"MonetaryAmount_2":"100","UnitOrBasisForMeasurementCode_3":"UN","Quantity_4":"1"})"),
            std::string::npos)
      << doc;
  // A model without Model gives null.
  EXPECT_NE(doc.find(R"(},"Model":null}])"), std::string::npos) << doc;

  // Made to repeat, MEA04 gives one object per non-empty repetition.
  const auto model = MergedModel("po850.json");
  // Changes this test's own model. Once the composite repeats, its text is cut at the repetition
  // separator first and at the component separator second.
  model->Terms.Find(OrdinalByPath(*model, "CompositeUnitOfMeasure_4"))->R = "2";
  const Outcome run = Drive(*model, Wrap850({{"PO1**1", "PO1_BaselineItemData"},
                                         {"PID*F", "PID_ProductItemDescription"},
                                         {"MEA***5*EA:1^^LB::2^", "MEA_Measurements"},
                                         {"MEA***6*^", "MEA_Measurements"}}));
  // EA:1^^LB::2^ falls into four pieces, of which the second and fourth are empty and dropped,
  // leaving two objects. The lone caret of the second MEA has only empty pieces and gives an empty
  // array, not an object.
  EXPECT_NE(run.document.find(R"("MEA_Measurements":[{"MeasurementValue_3":"5","CompositeUnitOfMeasure_4":)"
                              R"([{"UnitOrBasisForMeasurementCode_1":"EA","Exponent_2":"1"},)"
                              R"({"UnitOrBasisForMeasurementCode_1":"LB","Multiplier_3":"2"}]},)"
                              R"({"MeasurementValue_3":"6","CompositeUnitOfMeasure_4":[]}])"),
            std::string::npos)
      << run.document;
}

// The body follows an ST of type 840 without trailers, and members is what must stand between the
// ST member and Model.
struct UnorderedCase {
  const char* name;
  std::vector<Seg> body;
  std::string members;
};

// A group instance ends when one of its non-repeating members comes back after another member:
// REF, DTM, REF gives two instances. Straight after itself the member is dropped instead, as DTM,
// DTM shows. A member that may repeat stays inside the instance, and a different sibling ends the
// group, so its name can occur twice in the set.
TEST_F(JWriterFormat, UnorderedGroupInstances) {
  // The two REF and the two DTM segments differ in their values, so the result shows which one was
  // kept.
  const Seg ref1{"REF*IA*1", "REF_Reference"}, ref2{"REF*PO*2", "REF_Reference"};
  const Seg dtm1{"DTM*002*20210101", "DTM_DateTimeReference"}, dtm2{"DTM*010*20210202", "DTM_DateTimeReference"};
  const std::string ref1Json = R"("REF_Reference":{"ReferenceIdentificationQualifier_1":"IA","ReferenceIdentification_2":"1"})";
  const std::string ref2Json = R"("REF_Reference":{"ReferenceIdentificationQualifier_1":"PO","ReferenceIdentification_2":"2"})";
  const std::string dtm1Json = R"("DTM_DateTimeReference":{"DateTimeQualifier_1":"002","Date_2":"20210101"})";
  const UnorderedCase cases[] = {
      {"A, B, A gives two instances", {ref1, dtm1, ref2},
       R"("Unordered_Details":[{)" + ref1Json + "," + dtm1Json + "},{" + ref2Json + "}]"},
      {"A, B, B gives one instance, the repeat dropped", {ref1, dtm1, dtm2},
       R"("Unordered_Details":[{)" + ref1Json + "," + dtm1Json + "}]"},
      {"a repeating loop member repeats inside one instance",
       {ref1, {"N1*BY*A", "N1_Name"}, {"N3*X", "N3_Address"}, {"N1*SE*B", "N1_Name"}, dtm1},
       R"("Unordered_Details":[{)" + ref1Json +
           R"(,"Loop_N1":[{"N1_Name":{"EntityIdentifierCode_1":"BY","Name_2":"A"},"N3_Address":{"AddressInformation_1":"X"}},)"
           R"({"N1_Name":{"EntityIdentifierCode_1":"SE","Name_2":"B"}}],)" +
           dtm1Json + "}]"},
      {"a group that cannot repeat drops the member that would start a second instance",
       {{"NTE**A", "NTE_Note"}, {"MSG*B", "MSG_MessageText"}, {"NTE**C", "NTE_Note"}, {"CTT*1", "CTT_TransactionTotals"}},
       R"("Unordered_Notes":{"NTE_Note":{"Description_2":"A"},"MSG_MessageText":{"FreeFormMessageText_1":"B"}},)"
       R"("CTT_TransactionTotals":{"NumberOfLineItems_1":"1"})"},
      {"a sibling between two instances starts the group afresh", {ref1, {"NTE**A", "NTE_Note"}, ref2},
       R"("Unordered_Details":[{)" + ref1Json + R"(}],"Unordered_Notes":{"NTE_Note":{"Description_2":"A"}},"Unordered_Details":[{)" +
           ref2Json + "}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Seg> segments = {kIsaSeg, kGsSeg, {"ST*840*0001", "ST_TransactionSetHeader"}};
    segments.insert(segments.end(), c.body.begin(), c.body.end());
    const std::string doc = Drive(*unordered, segments).document;
    // Ends in a comma, so the members of a case must not be empty.
    const std::string st =
        R"({"ST_TransactionSetHeader":{"TransactionSetIdentifierCode_1":"840","TransactionSetControlNumber_2":"0001"},)";
    // The tail closes, from the inside out, the set, Transactions, the group, Groups, the
    // interchange and the document.
    EXPECT_EQ(doc, "[" + kHeadJson + R"(,"Groups":[{)" + kGsJson + R"(,"Transactions":[)" + st + c.members +
                       R"(,"Model":null}]}]}])");
  }
}

// Each case puts a different segment, or none, after the same unfinished set.
struct CloserCase {
  const char* name;
  std::vector<Seg> after;  // after ISA, GS, ST, BEG of a set without SE
  std::string rest;        // the document after that set's object
};

TEST_F(JWriterFormat, SetWithoutSeIsClosedWithItsModel) {
  // Ends with the finished set object. Whatever comes next, the set must already have its Model
  // member and its closing brace, because nothing can be added to it later.
  const std::string open = "[" + kHeadJson + R"(,"Groups":[{)" + kGsJson + R"(,"Transactions":[{)" + kStJson + "," +
                           kBegJson + "," + kModelJson + "}";
  const std::string group = "{" + kGsJson + R"(,"Transactions":[)";
  const std::string emptySet = "{" + kStJson + "," + kModelJson + "}";
  // The segment that follows decides how much is closed. ST closes the set only, GS the group too,
  // and ISA the interchange as well. GE and IEA close down to their own container and then add
  // their trailer member to it.
  const CloserCase cases[] = {
      {"End", {}, "]}]}]"},
      {"next ST", {kStSeg}, "," + emptySet + "]}]}]"},
      {"GS", {kGsSeg}, "]}," + group + "]}]}]"},
      {"GE", {kGeSeg}, "]," + kGeJson + "}]}]"},
      {"ISA", {kIsaSeg}, "]}]}," + kHeadJson + R"(,"Groups":[]}])"},
      {"IEA", {kIeaSeg}, "]}]," + kIeaJson + "}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Seg> segments = {kIsaSeg, kGsSeg, kStSeg, {kBeg, kBegName}};
    segments.insert(segments.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(Drive(*po850, segments).document, open + c.rest);
  }
}

TEST_F(JWriterFormat, SetLeftOpenKeepsItsOwnModel) {
  // A second message without Model; the first set has no SE and is closed by the next ST.
  const auto model = MergedModel("po850.json");
  const std::string key = OnlyMessageKey(*model);
  // GetMessage's result is copied before it is changed, so the original message keeps its Model
  // and the two keys differ in that alone.
  Message other = model->GetMessage(key);
  other.Model.reset();
  model->Messages.Put("OTHER", other);
  JWriter writer(StarSeparators());
  writer.WriteStartArray();
  // Unlike the other tests this one calls the writer directly, because it has to choose the
  // message key for each ST.
  const auto write = [&](const Seg& seg, std::optional<std::string_view> messageKey) {
    const std::int32_t ordinal = OrdinalOf(*model, seg);
    writer.WriteX12(seg.text, ordinal, *model, model->GetParentLoopId(ordinal), messageKey);
  };
  write(kIsaSeg, {});
  write(kGsSeg, {});
  write(kStSeg, key);
  // This call brings in the new key and closes the first set at once. The first set must still get
  // its own model name, so it has to be finished before the new message takes over.
  write(kStSeg, "OTHER");
  write(kStSeg, {});  // no key: the model name stays
  writer.End();
  const std::string doc(writer.Result());
  // The three sets are matched as one run: the first with its model name, the second with null
  // from OTHER, and the third with null again because it kept the setting of the second.
  EXPECT_NE(doc.find("[{" + kStJson + "," + kModelJson + "},{" + kStJson + R"(,"Model":null},{)" + kStJson +
                     R"(,"Model":null}])"),
            std::string::npos)
      << doc;
}

TEST_F(JWriterFormat, EscapesEveryCharacterClassInValuesAndNames) {
  struct Case {
    std::string value, json;
  };
  // The value must not hold an asterisk, which would begin the next element. The tilde, colon and
  // caret may stand, since segments arrive already cut and this element is neither a composite nor
  // repeating. U+1F600 becomes a surrogate pair: less 0x10000 it is 0xF600, which gives D83D and
  // DE00.
  const Case cases[] = {
      {"plain ASCII ~!#$%(),-./:;=?@[]^_{|} az AZ 09", "plain ASCII ~!#$%(),-./:;=?@[]^_{|} az AZ 09"},
      {"\"&'+<>`", R"(\u0022\u0026\u0027\u002B\u003C\u003E\u0060)"},
      {"a\\b", R"(a\\b)"},
      {"\b\t\f\x01\x1F\x7F", R"(\b\t\f\u0001\u001F\u007F)"},
      {"\xC3\x89t\xC3\xA9 \xE2\x82\xAC", R"(\u00C9t\u00E9 \u20AC)"},
      {"\xF0\x9F\x98\x80", R"(\uD83D\uDE00)"},
      {"bad \xFF byte", R"(bad \uFFFD byte)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string doc = Drive(*po850, Wrap850({{"BEG*" + c.value, kBegName}})).document;
    // The search text runs from the member name to the closing brace, so nothing may precede or
    // follow the escaped value.
    EXPECT_NE(doc.find(R"("BEG_BeginningSegmentForPurchaseOrder":{"TransactionSetPurposeCode_1":")" + c.json + "\"}"),
              std::string::npos)
        << doc;
    EXPECT_TRUE(IsValidJson(doc));
  }
  // Names go through the same escaping.
  const auto model = MergedModel("po850.json");
  // The name is changed in the model, so the segment below has to be looked up under the new name
  // as well.
  model->Terms.Find(OrdinalByPath(*model, kBegName))->D = "B&G<1>";
  const std::string doc = Drive(*model, Wrap850({{"BEG", "B&G<1>"}})).document;
  EXPECT_NE(doc.find(R"("B\u0026G\u003C1\u003E":{})"), std::string::npos) << doc;
}

TEST_F(JWriterFormat, EnvelopeElementNamesAndEmptyTerminator) {
  Separators s = StarSeparators();
  // Without a terminator the SegmentDelimiter member stays and holds an empty string. The other
  // separators are untouched, so the elements are still split.
  s.Segment.reset();
  // Nothing follows the TA1, so End has to close both Groups and the interchange it stands in.
  const Outcome run = Drive(*po850, {kIsaSeg, {"TA1*000000001*210101*1200*A*000", ""}}, std::nullopt, s);
  EXPECT_EQ(run.document, R"([{"SegmentDelimiter":"","DataElementDelimiter":"*",)" + kIsaJson +
                              R"(,"Groups":[{"TA1":{"InterchangeControlNumber_1":"000000001","InterchangeDate_2":"210101",)"
                              R"("InterchangeTime_3":"1200","InterchangeAcknowledgmentCode_4":"A","InterchangeNoteCode_5":"000"}}]}])");
}

TEST_F(JWriterFormat, MultiByteSeparators) {
  // In UTF-8 the separators take two, two, three and four bytes, so a writer that compared single
  // bytes would cut the elements in the wrong places.
  Separators s;
  s.DataElement = U'\u00A7';            // §
  s.Segment = U'\u00B6';                // ¶
  s.ComponentDataElement = U'\u2021';   // ‡
  s.RepetitionDataElement = U'\U0001F600';
  const std::string sep = "\xC2\xA7", component = "\xE2\x80\xA1", repetition = "\xF0\x9F\x98\x80";
  // There is no ISA or GS, so the ST opens the interchange and the group itself. This is why
  // Groups follows the delimiters directly in the first check.
  const Outcome run = Drive(*po850,
                        {{"ST" + sep + "850" + sep + "1", "ST_TransactionSetHeader"},
                         {"PER" + sep + "IC" + sep + sep + sep + "1" + repetition + "2", "PER_AdministrativeCommunicationsContact"},
                         {"PO1" + sep + sep + "1", "PO1_BaselineItemData"},
                         {"PID" + sep + "F", "PID_ProductItemDescription"},
                         {"MEA" + sep + sep + sep + sep + "EA" + component + component + "3", "MEA_Measurements"}},
                        std::nullopt, s);
  EXPECT_NE(run.document.find(R"("SegmentDelimiter":"\u00B6","DataElementDelimiter":"\u00A7","Groups")"),
            std::string::npos)
      << run.document;
  EXPECT_NE(run.document.find(R"("CommunicationNumber_4":["1","2"])"), std::string::npos) << run.document;
  EXPECT_NE(run.document.find(R"("CompositeUnitOfMeasure_4":{"UnitOrBasisForMeasurementCode_1":"EA","Multiplier_3":"3"})"),
            std::string::npos)
      << run.document;
}

// The message of the failure f raises, and the argument it names when it is an ArgumentError.
template <class F>
std::pair<std::string, std::string> FailureAndArgument(F&& f) {
  // Two empty strings mean that f raised nothing. An empty name beside a message means another
  // kind of exception.
  try {
    f();
  } catch (const ArgumentError& e) {
    return {e.what(), e.Name()};
  } catch (const std::exception& e) {
    return {e.what(), ""};
  }
  return {"", ""};
}

TEST_F(JWriterFormat, Failures) {
  Separators noRepetition = StarSeparators();
  noRepetition.RepetitionDataElement.reset();
  Separators noComponent = StarSeparators();
  noComponent.ComponentDataElement.reset();
  // A loop path down to a segment with a composite: MEA needs the PO1 and PID before it. The
  // composite holds one component only, and no component separator occurs in the text.
  const std::vector<Seg> mea = {
      {"PO1**1", "PO1_BaselineItemData"}, {"PID*F", "PID_ProductItemDescription"}, {"MEA***5*EA", "MEA_Measurements"}};
  // Returns a reference into the model, so an assignment through it changes the model. The path
  // must exist, because the pointer from Find is not checked.
  const auto termOf = [](FSet& m, const char* path) -> Term& { return *m.Terms.Find(OrdinalByPath(m, path)); };

  // An empty message means that the text is not compared. The argument always is, so an empty one
  // states that the failure is not an ArgumentError with a name.
  struct Case {
    const char* name;
    std::vector<Seg> body;
    Separators separators;
    // Applied to a fresh model before it is driven, so one case cannot affect the next.
    std::function<void(FSet&)> change;
    std::string message, argument;
  };
  const auto none = [](FSet&) {};
  // A separator is required as soon as a repeating element or a composite has a value, even if the
  // value has only one part: the single 555 fails without a repetition separator. The two term
  // type cases put an ordinal of the wrong kind in the first place of a definition, and the last
  // case removes a name that the written element needs.
  const std::vector<Case> cases = {
      {"repeating element without a repetition separator",
       {{"PER*IC***555", "PER_AdministrativeCommunicationsContact"}}, noRepetition, none, "", "RepetitionDataElement"},
      {"repeating composite without a repetition separator", mea, noRepetition,
       [&](FSet& m) { termOf(m, "CompositeUnitOfMeasure_4").R = "2"; }, "", "RepetitionDataElement"},
      {"composite without a component separator", mea, noComponent, none, "", "ComponentDataElement"},
      {"segment listing a segment", {{"BEG*00", kBegName}}, StarSeparators(),
       [&](FSet& m) { m.Segments.Find(termOf(m, kBegName.c_str()).Id)->S[0] = termOf(m, "ST_TransactionSetHeader").O; },
       "Unexpected term type 5 in segment BEG", ""},
      {"composite listing a composite", mea, StarSeparators(),
       [&](FSet& m) {
         // The composite is made to list itself, so the writer has to refuse the entry by its kind
         // instead of descending into it.
         const Term& c = termOf(m, "CompositeUnitOfMeasure_4");
         m.Composites.Find(c.Id)->S[0] = c.O;
       },
       "Unexpected term type 4 in composite C001", ""},
      {"element without a name", {{"BEG*00*SA", kBegName}}, StarSeparators(),
       [&](FSet& m) { termOf(m, "BEG_BeginningSegmentForPurchaseOrder/PurchaseOrderTypeCode_2").D.reset(); }, "", "D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = MergedModel("po850.json");
    c.change(*model);
    const auto [message, argument] =
        FailureAndArgument([&] { Drive(*model, Wrap850(c.body), std::nullopt, c.separators); });
    if (!c.message.empty()) {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(argument, c.argument);
    // An empty message would mean that nothing was raised, so this line makes sure that the cases
    // without an expected text failed as well.
    EXPECT_FALSE(message.empty());
  }

  // An empty piece is not looked at, so its entry's kind does not matter.
  const auto model = MergedModel("po850.json");
  // The same wrong entry as in the failing case above, but BEG**SA leaves the first element empty.
  // It is passed over, and the second element is written as usual.
  model->Segments.Find(termOf(*model, kBegName.c_str()).Id)->S[0] = termOf(*model, "ST_TransactionSetHeader").O;
  EXPECT_EQ(Drive(*model, Wrap850({{"BEG**SA", kBegName}})).document,
            OneGroup(Set850(R"("BEG_BeginningSegmentForPurchaseOrder":{"PurchaseOrderTypeCode_2":"SA"})")));

  // Lookups fail with their own messages.
  JWriter writer(StarSeparators());
  // Compared with the failure of the model's own lookup instead of a fixed text, so the writer
  // must pass that failure on unchanged.
  EXPECT_EQ(FailureAndArgument([&] { writer.WriteX12("BEG*00", 99999, *po850, std::nullopt, std::nullopt); }).first,
            FailureAndArgument([&] { po850->GetTerm(99999); }).first);
  EXPECT_EQ(FailureAndArgument([&] {
              // The ordinal is valid here, so the failure can come only from looking up the
              // message key that accompanies the ST.
              writer.WriteX12(kSt, OrdinalByPath(*po850, "ST_TransactionSetHeader"), *po850, std::nullopt,
                              "NO SUCH KEY");
            }).first,
            "No message defined for id = NO SUCH KEY");
}

}  // namespace
}  // namespace x12
