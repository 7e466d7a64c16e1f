// A translation JSON document of one interchange holding a purchase order of
// any number of line items, for the writer and merge benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace x12::bench {

// Writes the document to `out` (anything with append(std::string_view)), so
// that a first pass can count the bytes and a second write them.
template <class Out>
void WritePurchaseOrder(Out& out, long lines) {
  out.append(
      R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*","ISA":{"AuthorizationInformationQualifier_1":"00",)"
      R"("AuthorizationInformation_2":"          ","SecurityInformationQualifier_3":"00",)"
      R"("SecurityInformation_4":"          ","SenderIDQualifier_5":"ZZ","InterchangeSenderID_6":"ACME           ",)"
      R"("ReceiverIDQualifier_7":"ZZ","InterchangeReceiverID_8":"MART           ","InterchangeDate_9":"240115",)"
      R"("InterchangeTime_10":"1030","InterchangeControlStandardsIdentifier_11":"^",)"
      R"("InterchangeControlVersionNumber_12":"00501","InterchangeControlNumber_13":"000000101",)"
      R"("AcknowledgementRequested_14":"0","UsageIndicator_15":"P","ComponentElementSeparator_16":">"},)"
      R"("Groups":[{"GS":{"CodeIdentifyingInformationType_1":"PO","SenderIDCode_2":"ACME","ReceiverIDCode_3":"MART",)"
      R"("Date_4":"20240115","Time_5":"1030","GroupControlNumber_6":"101","TransactionTypeCode_7":"X",)"
      R"("VersionAndRelease_8":"005010"},"Transactions":[{"ST":{"E143_1":"850","E329_2":"0001"},)"
      R"("BEG":{"E353_1":"00","E92_2":"SA","E324_3":"PO-45821","E373_5":"20240115"},"Loop_PO1":[)");
  for (long k = 0; k < lines; ++k) {
    if (k) out.append(",");
    const std::string n = std::to_string(k + 1);
    out.append(R"({"PO1":{"E350_1":")");
    out.append(n);
    out.append(R"(","E330_2":"120","E355_3":"EA","E212_4":"4.25","E235_6":"VP","E234_7":"WID-)");
    out.append(n);
    out.append(R"("},"Loop_PID":[{"PID":{"E349_1":"F","E352_5":"Blue widget \u00e9, 40 mm"}}],)"
               R"("REF":[{"E128_1":"ZZ","C040_4":{"E128_1":"AB","E127_2":"X)");
    out.append(n);
    out.append(R"("}}]})");
  }
  out.append(R"(],"SE":{"E96_1":"9","E329_2":"0001"},"Model":"850"}],"GE":{"NumberOfIncludedSets_1":"1",)"
             R"("GroupControlNumber_2":"101"}}],"IEA":{"NumberOfIncludedGroups_1":"1","InterchangeControlNumber_2":"1"}}])");
}

struct ByteCounter {
  std::size_t size = 0;
  void append(std::string_view text) { size += text.size(); }
};

// The document in a string allocated once at its exact size.
inline std::string PurchaseOrderJson(long lines) {
  ByteCounter counter;
  WritePurchaseOrder(counter, lines);
  std::string doc;
  doc.reserve(counter.size);
  WritePurchaseOrder(doc, lines);
  return doc;
}

}  // namespace x12::bench
