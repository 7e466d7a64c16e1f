// A generated claim-like message model, for benchmarks that must run
// without the realistic models: 837-shaped loops nested five deep (HL
// levels told apart by HL03, name loops by NM101), a segment definition of
// its own per use with nine or more elements, composites, code lists.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Builds the text of a message model as one JSON object. A tree of nodes is laid out first; a
// depth-first walk then turns each node into a numbered term plus a definition and adds both to
// the string of their section, and at the end the section strings are joined. Terms name their
// definition by id and their parent by ordinal, while definitions list their children by ordinal.
// The section strings, the counters and the table of shared elements belong to one instance, which
// serves a single build.
class ClaimModel {
 public:
  static constexpr const char* kKey = "837_005010X222A1HIPAAX12";
  static constexpr const char* kVersion = "005010X222A1";

  // The model file's JSON.
  static std::string Json() {
    // A new instance per call restarts the counters and begins with empty sections, so repeated
    // calls return the same text.
    ClaimModel m;
    return m.Build();
  }

 private:
  // A segment use or a loop in the structure.
  struct Node {
    bool loop;
    std::string tag;   // segment tag, or loop id
    std::string name;  // JSON name
    std::string usage;
    std::string repeat;
    std::string code;  // identifying code of a segment (first element, HL03 for HL)
    std::vector<Node> children;
  };
  // An empty code means that the use has no identifying element: Add then writes FC as 0.
  static Node Seg(std::string tag, std::string name, std::string usage, std::string repeat, std::string code = "") {
    return {false, std::move(tag), std::move(name), std::move(usage), std::move(repeat), std::move(code), {}};
  }
  static Node Loop(std::string id, std::string usage, std::string repeat, std::vector<Node> children) {
    return {true, id, "Loop_" + id, std::move(usage), std::move(repeat), "", std::move(children)};
  }

  // Element shapes per segment tag: type, maximum length; "C<n>" is a
  // composite of n components.
  static const std::vector<std::pair<std::string, int>>& Shape(const std::string& tag) {
    // Built on the first call and kept, so the returned reference stays valid. The length beside a
    // composite is not read; simple types must not begin with C, since that letter marks a
    // composite.
    static const std::map<std::string, std::vector<std::pair<std::string, int>>> shapes = {
        {"ST", {{"X12_ID", 3}, {"X12_AN", 9}, {"X12_AN", 35}}},
        {"SE", {{"X12_N0", 10}, {"X12_AN", 9}}},
        {"BHT", {{"X12_ID", 4}, {"X12_ID", 2}, {"X12_AN", 50}, {"X12_DT", 8}, {"X12_TM", 8}, {"X12_ID", 2}}},
        {"NM1", {{"X12_ID", 3}, {"X12_ID", 1}, {"X12_AN", 60}, {"X12_AN", 35}, {"X12_AN", 25}, {"X12_AN", 10},
                 {"X12_AN", 10}, {"X12_ID", 2}, {"X12_AN", 80}}},
        {"N3", {{"X12_AN", 55}, {"X12_AN", 55}}},
        {"N4", {{"X12_AN", 30}, {"X12_ID", 2}, {"X12_ID", 15}, {"X12_ID", 3}}},
        {"PER", {{"X12_ID", 2}, {"X12_AN", 60}, {"X12_ID", 2}, {"X12_AN", 256}, {"X12_ID", 2}, {"X12_AN", 256}}},
        {"REF", {{"X12_ID", 3}, {"X12_AN", 50}, {"X12_AN", 80}}},
        {"DTP", {{"X12_ID", 3}, {"X12_ID", 3}, {"X12_AN", 35}}},
        {"HL", {{"X12_AN", 12}, {"X12_AN", 12}, {"X12_ID", 2}, {"X12_ID", 1}}},
        {"PRV", {{"X12_ID", 3}, {"X12_ID", 3}, {"X12_AN", 50}}},
        {"SBR", {{"X12_ID", 1}, {"X12_ID", 2}, {"X12_AN", 50}, {"X12_AN", 60}, {"X12_ID", 3}, {"X12_ID", 1},
                 {"X12_ID", 1}, {"X12_ID", 2}, {"X12_ID", 2}}},
        {"DMG", {{"X12_ID", 3}, {"X12_DT", 35}, {"X12_ID", 1}}},
        {"CLM", {{"X12_AN", 38}, {"X12_R", 18}, {"X12_AN", 1}, {"X12_AN", 1}, {"C3", 0}, {"X12_ID", 1},
                 {"X12_ID", 1}, {"X12_ID", 1}, {"X12_ID", 1}}},
        {"HI", {{"C2", 0}, {"C2", 0}, {"C2", 0}, {"C2", 0}, {"C2", 0}, {"C2", 0}}},
        {"AMT", {{"X12_ID", 3}, {"X12_R", 18}}},
        {"NTE", {{"X12_ID", 3}, {"X12_AN", 80}}},
        {"PAT", {{"X12_ID", 2}, {"X12_ID", 1}, {"X12_ID", 2}, {"X12_AN", 35}}},
        {"LX", {{"X12_N0", 6}}},
        {"SV1", {{"C7", 0}, {"X12_R", 18}, {"X12_ID", 2}, {"X12_R", 15}, {"X12_AN", 2}, {"X12_AN", 2}, {"C4", 0}}},
        {"LIN", {{"X12_AN", 20}, {"X12_ID", 2}, {"X12_AN", 48}}},
        {"CTP", {{"X12_AN", 2}, {"X12_AN", 3}, {"X12_R", 17}, {"X12_R", 15}, {"C2", 0}}},
    };
    // Throws std::out_of_range for a tag without an entry, so a segment added to Structure needs
    // its shape here first.
    return shapes.at(tag);
  }

  static Node Structure() {
    const auto address = [](const std::string& who) {
      return std::vector<Node>{Seg("N3", "N3_" + who + "Address", "O", "1"),
                               Seg("N4", "N4_" + who + "CityStateZip", "O", "1")};
    };
    // NM1 leads and carries the code in its first element, which tells sibling loops apart: under
    // a claim, DN, 82 and 77 mark 2310A, 2310B and 2310C. The other segments are optional.
    const auto nameLoop = [&](const std::string& id, const std::string& code, const std::string& who,
                              const std::string& usage) {
      std::vector<Node> children{Seg("NM1", "NM1_" + who + "Name", "M", "1", code)};
      for (Node& n : address(who)) children.push_back(std::move(n));
      children.push_back(Seg("REF", "REF_" + who + "SecondaryIdentification", "O", "3", "EI"));
      children.push_back(Seg("PER", "PER_" + who + "ContactInformation", "O", "2", "IC"));
      return Loop(id, usage, "1", std::move(children));
    };
    std::vector<Node> line{Seg("LX", "LX_ServiceLineNumber", "M", "1"),
                           Seg("SV1", "SV1_ProfessionalService", "M", "1"),
                           Seg("DTP", "DTP_DateServiceDate", "M", "1", "472"),
                           Seg("REF", "REF_LineItemControlNumber", "O", "1", "6R"),
                           Seg("AMT", "AMT_SalesTaxAmount", "O", "1", "T"),
                           Seg("NTE", "NTE_LineNote", "O", "1", "ADD"),
                           Loop("2410", "O", "1", {Seg("LIN", "LIN_DrugIdentification", "M", "1"),
                                                   Seg("CTP", "CTP_DrugQuantity", "M", "1")}),
                           nameLoop("2420A", "82", "RenderingProvider", "O")};
    // Uses of the same tag side by side need different codes: the three DTP uses have 431, 454 and
    // 439, the two REF uses G1 and F8.
    std::vector<Node> claim{Seg("CLM", "CLM_ClaimInformation", "M", "1"),
                            Seg("DTP", "DTP_DateOnsetOfCurrentIllness", "O", "1", "431"),
                            Seg("DTP", "DTP_DateInitialTreatment", "O", "1", "454"),
                            Seg("DTP", "DTP_DateAccident", "O", "1", "439"),
                            Seg("AMT", "AMT_PatientAmountPaid", "O", "1", "F5"),
                            Seg("REF", "REF_PriorAuthorization", "O", "1", "G1"),
                            Seg("REF", "REF_PayerClaimControlNumber", "O", "1", "F8"),
                            Seg("NTE", "NTE_ClaimNote", "O", "1", "ADD"),
                            Seg("HI", "HI_HealthCareDiagnosisCode", "M", "1"),
                            nameLoop("2310A", "DN", "ReferringProvider", "O"),
                            nameLoop("2310B", "82", "RenderingProvider", "O"),
                            nameLoop("2310C", "77", "ServiceFacility", "O"),
                            Loop("2400", "M", "50", std::move(line))};
    // The HL codes 20, 22 and 23 separate the billing provider, subscriber and patient levels.
    // Claims hang on the subscriber, after the patient loop, which makes the deepest path 2000A,
    // 2000B, 2300, 2400, 2420A.
    std::vector<Node> subscriber{Seg("HL", "HL_SubscriberHierarchicalLevel", "M", "1", "22"),
                                 Seg("SBR", "SBR_SubscriberInformation", "M", "1", "P"),
                                 nameLoop("2010BA", "IL", "Subscriber", "M"),
                                 nameLoop("2010BB", "PR", "Payer", "M"),
                                 Loop("2000C", "O", ">1",
                                      {Seg("HL", "HL_PatientHierarchicalLevel", "M", "1", "23"),
                                       Seg("PAT", "PAT_PatientInformation", "M", "1"),
                                       nameLoop("2010CA", "QC", "Patient", "M")}),
                                 Loop("2300", "O", "100", std::move(claim))};
    // A mere container: Build adds its children and not the loop itself, so its empty id, usage
    // and repeat reach no output. ST must stay first and SE last, because ModelWalker::Set skips a
    // message's first and last entries and writes its own.
    return Loop("", "M", "1",
                {Seg("ST", "ST_TransactionSetHeader", "M", "1"),
                 Seg("BHT", "BHT_BeginningOfHierarchicalTransaction", "M", "1"),
                 nameLoop("1000A", "41", "Submitter", "M"),
                 nameLoop("1000B", "40", "Receiver", "M"),
                 Loop("2000A", "M", ">1",
                      {Seg("HL", "HL_BillingProviderHierarchicalLevel", "M", "1", "20"),
                       Seg("PRV", "PRV_BillingProviderSpecialty", "O", "1", "BI"),
                       nameLoop("2010AA", "85", "BillingProvider", "M"),
                       nameLoop("2010AB", "87", "PayToAddress", "O"),
                       Loop("2000B", "M", ">1", std::move(subscriber))}),
                 Seg("SE", "SE_TransactionSetTrailer", "M", "1")});
  }

  std::string Build() {
    const Node top = Structure();
    std::string messageS;
    // Must run before the join below, since Add is what fills the sections. Top-level terms get
    // level, parent and position 0.
    for (const Node& child : top.children) Append(messageS, std::to_string(Add(child, 0, 0, 0)));
    // ordinal_ is already the next free number here, so OrdinalIndex lies two past the last one
    // used.
    std::string out = "{\"Codes\":{" + codes_ + "},\"Elements\":{" + elements_ + "},\"Composites\":{" +
                      composites_ + "},\"Segments\":{" + segments_ + "},\"Groups\":{" + groups_ +
                      "},\"Messages\":{\"" + kKey + "\":{\"Format\":\"X12\",\"Version\":\"" + kVersion +
                      "\",\"Model\":\"GeneratedClaim\",\"Type\":\"837\",\"S\":[" + messageS + "]}},\"Terms\":{" +
                      terms_ + "},\"Rules\":null,\"OrdinalIndex\":" + std::to_string(ordinal_ + 1) + "}";
    return out;
  }

  static void Append(std::string& list, const std::string& item) {
    if (!list.empty()) list += ',';
    list += item;
  }

  // The kind is 6 for a loop, 5 for a segment, 4 for a composite and 2 for an element or
  // component. Strings go in unescaped, so names must hold no quotes or backslashes.
  void Term(std::int32_t o, std::int32_t id, std::int32_t level, int kind, int position, const std::string& usage,
            const std::string& repeat, const std::string& name, std::int32_t parent) {
    Append(terms_, "\"" + std::to_string(o) + "\":{\"Id\":" + std::to_string(id) + ",\"L\":" +
                       std::to_string(level) + ",\"T\":" + std::to_string(kind) + ",\"O\":" + std::to_string(o) +
                       ",\"P\":" + std::to_string(position) + ",\"U\":\"" + usage + "\",\"R\":\"" + repeat +
                       "\",\"D\":\"" + name + "\",\"PId\":" + std::to_string(parent) + "}");
  }

  // An element definition, shared by all uses of the same shape.
  std::int32_t Element(const std::string& type, int max, const std::string& codes) {
    // The code list is part of the key: REF02 and PRV03, both X12_AN of 50 without codes, share an
    // id, while REF01 with EI and REF01 with G1 get one each.
    const std::string key = type + "/" + std::to_string(max) + "/" + codes;
    const auto found = elementIds_.find(key);
    if (found != elementIds_.end()) return found->second;
    const std::int32_t id = nextId_++;
    elementIds_[key] = id;
    // The id modulo 2000 gives the tag and, for an X12_ID, the type's suffix: ST01 gets id 10001,
    // hence tag 1 and type X12_ID_1.
    Append(elements_, "\"" + std::to_string(id) + "\":{\"Tag\":\"" + std::to_string(id % 2000) +
                          "\",\"Min\":1,\"Max\":" + std::to_string(max) + ",\"T\":\"" +
                          (type == "X12_ID" ? "X12_ID_" + std::to_string(id % 2000) : type) + "\"}");
    // Commas enclose the list on both sides, so EI is stored as ,EI, which is the form that
    // ModelWalker::FirstCode cuts.
    if (!codes.empty()) Append(codes_, "\"" + std::to_string(id) + "\":{\"C\":\"," + codes + ",\",\"P\":null}");
    return id;
  }

  // Numbers the node before its descendants and returns its ordinal for the parent's S list. ST,
  // added first, takes ordinal 100 and id 10000; its three elements follow with 101 to 103 and
  // 10001 to 10003, so BHT starts at 104 and 10004.
  std::int32_t Add(const Node& node, std::int32_t level, std::int32_t parent, int position) {
    const std::int32_t o = ordinal_++;
    const std::int32_t id = nextId_++;
    if (node.loop) {
      Term(o, id, level, 6, position, node.usage, node.repeat, node.name, parent);
      std::string children;
      int p = 1;
      for (const Node& child : node.children) Append(children, std::to_string(Add(child, level + 1, o, p++)));
      // Written after the recursion because S needs the children's ordinals; an inner loop
      // therefore stands before its outer one in Groups.
      Append(groups_, "\"" + std::to_string(id) + "\":{\"Tag\":\"" + node.tag + "\",\"S\":[" + children + "]}");
      return o;
    }
    Term(o, id, level, 5, position, node.usage, node.repeat, node.name, parent);
    const auto& shape = Shape(node.tag);
    const std::size_t identifying = node.tag == "HL" ? 2 : 0;
    // Id of the element definition with the identifying code; 0 can stand for none because ids
    // start at 10000.
    std::int32_t fc = 0;
    std::string elements;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const std::int32_t eo = ordinal_++;
      const std::string name = node.tag + "Element_" + std::to_string(i + 1);
      const std::string usage = i < 2 ? "M" : "O";
      if (shape[i].first[0] == 'C') {
        // One digit is read, so C7 has seven components and nine is the limit.
        const int components = shape[i].first[1] - '0';
        const std::int32_t cid = nextId_++;
        Term(eo, cid, level + 1, 4, static_cast<int>(i + 1), usage, "1", "Composite_" + std::to_string(i + 1),
             o);
        std::string s;
        for (int c = 0; c < components; ++c) {
          const std::int32_t co = ordinal_++;
          // The first component has the list of four codes, the others are text of up to 30;
          // through Element, the same two definitions serve all composites.
          Term(co, Element(c == 0 ? "X12_ID" : "X12_AN", c == 0 ? 3 : 30, c == 0 ? "HC,ABK,ABF,BK" : ""),
               level + 2, 2, c + 1, c < 2 ? "M" : "O", "1", "Component_" + std::to_string(c + 1), eo);
          Append(s, std::to_string(co));
        }
        Append(composites_, "\"" + std::to_string(cid) + "\":{\"Tag\":\"C" + std::to_string(cid % 1000) +
                                "\",\"Rules\":null,\"S\":[" + s + "]}");
      } else {
        // Tested for simple elements alone, so a segment that begins with a composite, such as HI,
        // must be given no code: FC would stay 0.
        const bool identifies = i == identifying && !node.code.empty();
        const std::int32_t eid = Element(shape[i].first, shape[i].second, identifies ? node.code : "");
        if (identifies) fc = eid;
        Term(eo, eid, level + 1, 2, static_cast<int>(i + 1), usage, "1", name, o);
      }
      Append(elements, std::to_string(eo));
    }
    Append(segments_, "\"" + std::to_string(id) + "\":{\"Tag\":\"" + node.tag + "\",\"FC\":" + std::to_string(fc) +
                          ",\"SC\":0,\"Rules\":null,\"SeqC\":null,\"S\":[" + elements + "]}");
    return o;
  }

  std::string codes_, elements_, composites_, segments_, groups_, terms_;
  std::map<std::string, std::int32_t> elementIds_;
  // Starting above 0 leaves 0 free to mean that a term has no parent.
  std::int32_t ordinal_ = 100;
  std::int32_t nextId_ = 10000;
};

}  // namespace bench
