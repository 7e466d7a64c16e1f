// Speed of writing translation-like JSON with JsonStreamWriter, beside a plain
// memcpy of the same number of bytes in the same run; prints their ratio.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "translation/byte_buffer.h"
#include "translation/json_stream_writer.h"

namespace {

// The writer sees what the translation sees: element names from the model
// (a few distinct texts) and values that are views into the input bytes.
struct Element {
  // Points into Corpus::names, whose map nodes stay in place as more names are added.
  const std::string* name;
  // Offsets rather than pointers, because the input string may move to new memory as it grows.
  std::size_t offset, length;  // of the value in Corpus::input
};
struct Segment {
  const std::string* tag;
  std::size_t first, count;  // of its elements in Corpus::elements
};

// A large input of health-care-claim-like transaction sets: short codes,
// dates, amounts, names and addresses; now and then an apostrophe, an
// ampersand, a plus sign or a non-ASCII letter that must be escaped.
struct Corpus {
  std::string input;
  std::vector<Element> elements;
  std::vector<Segment> segments;
  std::vector<std::pair<std::size_t, std::size_t>> transactions;  // first segment, count
  std::map<std::string, std::string> names;                       // interned model names

  // The view lasts as long as the corpus. A copied corpus would still have name pointers into the
  // first one's map, so pass it by reference.
  std::string_view Value(const Element& e) const { return {input.data() + e.offset, e.length}; }

  // Each of the 4000 transactions gets 33 segments (ST, BHT, six claims of five, SE) and 119
  // elements, which makes 132,000 segments and 476,000 elements. The fixed seed keeps the text the
  // same from run to run, so that timings can be compared.
  Corpus() {
    std::mt19937 rng(12345);
    auto pick = [&](const std::vector<std::string>& from) {
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    auto digits = [&](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += char('0' + rng() % 10);
      return s;
    };
    const std::vector<std::string> people = {"SMITH", "JOHNSON", "O'BRIEN", "GARCIA", "MÜLLER",
                                             "NGUYEN", "JOSÉ", "LEE", "BROWN", "D'ANGELO"};
    const std::vector<std::string> orgs = {"ACME HEALTH PLAN", "A&B MEDICAL GROUP",
                                           "GENERAL HOSPITAL", "SMITH + JONES CLINIC",
                                           "NORTHWEST PHYSICIANS ASSOCIATES"};
    const std::vector<std::string> streets = {"123 MAIN ST", "45 OAK AVENUE SUITE 200",
                                              "PO BOX 1234", "9 RUE DE L'ÉGLISE"};
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    auto add = [&](const std::string& tag, const Pairs& pairs) {
      // Must come before the loop, while elements.size() is still the index of this segment's
      // first element.
      segments.push_back({&names.try_emplace(tag, tag).first->second, elements.size(), pairs.size()});
      input += tag;
      for (const auto& [name, value] : pairs) {
        input += '*';
        // Taken between the separator and the value, so input.size() is where the value begins: in
        // the first segment ST* is three bytes long, and 837 gets offset 3 and length 3. Positions
        // left out, such as those between NameFirst_04 and IdentificationCodeQualifier_08, put no
        // empty elements into the input; the names carry the numbers.
        elements.push_back({&names.try_emplace(name, name).first->second, input.size(), value.size()});
        input += value;
      }
      input += "~\n";
    };
    for (int t = 0; t < 4000; ++t) {
      const std::size_t first = segments.size();
      add("ST", {{"TransactionSetIdentifierCode_01", "837"},
                 {"TransactionSetControlNumber_02", digits(4)},
                 {"ImplementationConventionReference_03", "005010X222A1"}});
      add("BHT", {{"HierarchicalStructureCode_01", "0019"},
                  {"TransactionSetPurposeCode_02", "00"},
                  {"ReferenceIdentification_03", digits(9)},
                  {"Date_04", "2024" + digits(4)},
                  {"Time_05", digits(4)},
                  {"TransactionTypeCode_06", "CH"}});
      for (int claim = 0; claim < 6; ++claim) {
        // Claims 0 and 3 of the six take an organization as the name, the other four a person.
        add("NM1", {{"EntityIdentifierCode_01", "IL"},
                    {"EntityTypeQualifier_02", "1"},
                    {"NameLastOrOrganizationName_03", claim % 3 ? pick(people) : pick(orgs)},
                    {"NameFirst_04", pick(people)},
                    {"IdentificationCodeQualifier_08", "MI"},
                    {"IdentificationCode_09", digits(11)}});
        add("N3", {{"AddressInformation_01", pick(streets)}});
        add("N4", {{"CityName_01", "SPRINGFIELD"},
                   {"StateOrProvinceCode_02", "IL"},
                   {"PostalCode_03", digits(9)}});
        add("CLM", {{"ClaimSubmitterIdentifier_01", digits(12)},
                    {"MonetaryAmount_02", digits(3) + "." + digits(2)},
                    {"HealthCareServiceLocationInformation_05", "11:B:1"},
                    {"YesNoConditionOrResponseCode_06", "Y"},
                    {"ProviderAcceptAssignmentCode_07", "A"}});
        add("DTP", {{"DateTimeQualifier_01", "472"},
                    {"DateTimePeriodFormatQualifier_02", "D8"},
                    {"DateTimePeriod_03", "2024" + digits(4)}});
      }
      // The count is worked out before add appends SE, so the 1 stands for SE itself: 32 segments
      // so far give 33.
      add("SE", {{"NumberOfIncludedSegments_01", std::to_string(segments.size() - first + 1)},
                 {"TransactionSetControlNumber_02", digits(4)}});
      // Comes after SE so that the range includes it.
      transactions.emplace_back(first, segments.size() - first);
    }
  }
};

// Built on the first call and then shared; both benchmarks cause that call ahead of their timed
// loops.
const Corpus& TheCorpus() {
  static const Corpus corpus;
  return corpus;
}

// Writes one interchange with one group that holds all transactions. Starts and ends must pair up,
// and names are given inside objects but not for array items.
void WriteDocument(x12::JsonStreamWriter& w, const Corpus& corpus) {
  w.WriteStartArray();
  w.WriteStartObject();
  w.WriteString("SegmentDelimiter", "~");
  w.WriteString("DataElementDelimiter", "*");
  w.WriteStartObject("ISA");
  w.WriteString("AuthorizationInformationQualifier_1", "00");
  w.WriteString("ComponentElementSeparator_16", ":");
  w.WriteEndObject();
  w.WriteStartArray("Groups");
  w.WriteStartObject();
  w.WriteStartObject("GS");
  w.WriteString("FunctionalIdentifierCode_1", "HC");
  w.WriteEndObject();
  w.WriteStartArray("Transactions");
  for (const auto& [first, count] : corpus.transactions) {
    w.WriteStartObject();
    for (std::size_t k = first; k < first + count; ++k) {
      const Segment& segment = corpus.segments[k];
      // Repeated segments are not gathered into arrays: a transaction asks for the property NM1
      // six times.
      w.WriteStartObject(*segment.tag);
      for (std::size_t e = segment.first; e < segment.first + segment.count; ++e)
        w.WriteString(*corpus.elements[e].name, corpus.Value(corpus.elements[e]));
      w.WriteEndObject();
    }
    w.WriteNull("Model");
    w.WriteEndObject();
  }
  // The five calls close, in this order, the transactions, the group, the groups, the interchange
  // and the outer array.
  w.WriteEndArray();
  w.WriteEndObject();
  w.WriteEndArray();
  w.WriteEndObject();
  w.WriteEndArray();
}

// Writes the document once, outside the timed loops, and remembers its length, so that memcpy
// moves exactly as many bytes as the writer produces.
std::size_t DocumentSize() {
  static const std::size_t size = [] {
    x12::ByteBuffer buffer;
    x12::JsonStreamWriter w(buffer);
    WriteDocument(w, TheCorpus());
    return buffer.size();
  }();
  return size;
}

void BM_JsonWriting(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  x12::ByteBuffer buffer;
  for (auto _ : state) {
    buffer.Clear();  // keeps the memory, as a long session would after the first document
    x12::JsonStreamWriter w(buffer);
    WriteDocument(w, corpus);
    // These two calls keep the compiler from dropping writes whose result is not read.
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  // The buffer still holds the last document, and the documents are all alike, so its size times
  // the iterations is the total.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_JsonWriting)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
  const std::size_t size = DocumentSize();
  // Filling both vectors touches their memory before the timing starts.
  std::vector<char> from(size, 'x'), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Empty when a filter left one of the two out. A ratio of 4 would print as 25.0% of memcpy
  // throughput.
  if (const auto ratio = reporter.Ratio("BM_JsonWriting", "BM_MemcpySameBytes"))
    std::printf("document: %zu bytes; JSON writing takes %.1f times as long as memcpy "
                "of the same bytes (%.1f%% of memcpy throughput)\n",
                DocumentSize(), *ratio, 100.0 / *ratio);
  benchmark::Shutdown();
  return 0;
}
