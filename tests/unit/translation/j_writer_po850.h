// Segments and expected JSON of the purchase-order fixture, shared by the
// JSON writer tests.
#pragma once

#include <string>
#include <vector>

#include "j_writer_test_util.h"

namespace x12::testing {

// GroupControlNumber is 1 here and in kGe below; the two are compared as plain text, so change
// them together.
inline const std::string kGs = "GS*PO*S*R*20210101*1200*1*X*004010";
// A bare member, name and value without outer braces, so that OneGroup can join it to its
// neighbours with commas.
inline const std::string kGsJson =
    R"("GS":{"CodeIdentifyingInformationType_1":"PO","SenderIDCode_2":"S","ReceiverIDCode_3":"R",)"
    R"("Date_4":"20210101","Time_5":"1200","GroupControlNumber_6":"1","TransactionTypeCode_7":"X",)"
    R"("VersionAndRelease_8":"004010"})";
inline const std::string kGe = "GE*1*1";
inline const std::string kGeJson = R"("GE":{"NumberOfIncludedSets_1":"1","GroupControlNumber_2":"1"})";
inline const std::string kIea = "IEA*1*000000001";
inline const std::string kIeaJson =
    R"("IEA":{"NumberOfIncludedGroups_1":"1","InterchangeControlNumber_2":"000000001"})";
// Opens the interchange object and leaves it open; whoever uses it adds the next comma and the
// closing brace.
inline const std::string kHeadJson = R"({"SegmentDelimiter":"~","DataElementDelimiter":"*",)" + kIsaJson;
inline const std::string kSt = "ST*850*0001";
inline const std::string kStJson =
    R"("ST_TransactionSetHeader":{"TransactionSetIdentifierCode_1":"850","TransactionSetControlNumber_2":"0001"})";
// Wrap850 ends its list with this same text whatever the body holds, which keeps kSeJson constant.
inline const std::string kSe = "SE*2*0001";
inline const std::string kSeJson =
    R"("SE_TransactionSetTrailer":{"NumberOfIncludedSegments_1":"2","TransactionSetControlNumber_2":"0001"})";
inline const std::string kModelJson = R"("Model":"PurchaseOrder")";

// These copy the strings above when they are initialised, so they have to stay below them.
inline const Seg kIsaSeg{IsaText(), ""};
inline const Seg kGsSeg{kGs, ""};
inline const Seg kGeSeg{kGe, ""};
inline const Seg kIeaSeg{kIea, ""};
inline const Seg kStSeg{kSt, "ST_TransactionSetHeader"};
inline const Seg kSeSeg{kSe, "SE_TransactionSetTrailer"};

// ISA, GS, ST, the body, SE, GE, IEA.
inline std::vector<Seg> Wrap850(const std::vector<Seg>& body) {
  std::vector<Seg> all{kIsaSeg, kGsSeg, kStSeg};
  all.insert(all.end(), body.begin(), body.end());
  for (const Seg& s : {kSeSeg, kGeSeg, kIeaSeg}) all.push_back(s);
  return all;
}

// A document of one interchange with one group holding the transactions.
inline std::string OneGroup(const std::string& transactions) {
  // The text goes between the brackets unchanged: an empty string gives "Transactions":[], which
  // is what a split run leaves once its sets have been handed out.
  return "[" + kHeadJson + R"(,"Groups":[{)" + kGsJson + R"(,"Transactions":[)" + transactions + "]," + kGeJson +
         "}]," + kIeaJson + "}]";
}

// A transaction object of the purchase order: ST, the members, SE, "Model".
inline std::string Set850(const std::string& members) {
  // The comma before the members is dropped when there are none, so Set850("") is {ST,SE,Model}
  // without a double comma. "Model" follows SE because the writer adds it when the set is closed.
  return "{" + kStJson + (members.empty() ? "" : "," + members) + "," + kSeJson + "," + kModelJson + "}";
}

inline const std::string kBegName = "BEG_BeginningSegmentForPurchaseOrder";
inline const std::string kBeg = "BEG*00*SA*PO1*20210101";
inline const std::string kBegJson =
    R"("BEG_BeginningSegmentForPurchaseOrder":{"TransactionSetPurposeCode_1":"00","PurchaseOrderTypeCode_2":"SA",)"
    R"("PurchaseOrderNumber_3":"PO1","Date_4":"20210101"})";

}  // namespace x12::testing
