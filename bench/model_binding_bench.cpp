// Model binding speed against simdjson's own DOM parse of the same bytes,
// measured in the same run. Every reader binds its message models anew, so
// binding must stay close to the bare parse (within 3x).
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <simdjson.h>

#include <cstdio>
#include <map>
#include <string>

#include "model/fset_context.h"

namespace {

// A model shaped like real ones, but large: loops of segments, each with
// its own element terms, element definitions with code lists.
std::string MakeLargeModel() {
  // 400 loops of 8 segments with 7 elements each give 400 * (1 + 8 * 8) = 26,000 terms. They draw
  // on 600 element definitions, of which every third has a code list.
  constexpr int kElements = 600, kLoops = 400, kSegmentsPerLoop = 8, kElementsPerSegment = 7;
  std::string codes, elements, segments, groups, terms, messageS;
  for (int e = 0; e < kElements; ++e) {
    // The ids run from -1000000000 down to -1004743481, which still fits in 32 bits.
    const std::string id = std::to_string(-1000000000 - e * 7919);
    if (e % 3 == 0) {
      std::string list = ",";
      // Adds 40 different three-digit codes, as 37 and 900 share no factor; for element 0 the list
      // begins with 100, 137, 174.
      for (int c = 0; c < 40; ++c) list += std::to_string(100 + (c * 37 + e) % 900) + ",";
      codes += (codes.empty() ? "" : ",") + ("\"" + id + "\":{\"C\":\"" + list + "\",\"P\":null}");
    }
    elements += (elements.empty() ? "" : ",") +
                ("\"" + id + "\":{\"Tag\":\"" + std::to_string(e) + "\",\"Min\":1,\"Max\":35,\"T\":\"X12_ID_" +
                 std::to_string(e) + "\"}");
  }
  // Segment ids end at 4199, group ids at 500399, and element ids are negative, so the ranges do
  // not meet.
  int ordinal = 100, segmentId = 1000, groupId = 500000;
  auto term = [&](int o, long id, int level, int kind, int pos, const char* usage, const std::string& repeat,
                  const std::string& name, int parent) {
    terms += (terms.empty() ? "" : ",") +
             ("\"" + std::to_string(o) + "\":{\"Id\":" + std::to_string(id) + ",\"L\":" + std::to_string(level) +
              ",\"T\":" + std::to_string(kind) + ",\"O\":" + std::to_string(o) + ",\"P\":" + std::to_string(pos) +
              ",\"U\":\"" + usage + "\",\"R\":\"" + repeat + "\",\"D\":\"" + name + "\",\"PId\":" +
              std::to_string(parent) + "}");
  };
  for (int l = 0; l < kLoops; ++l) {
    const int loopOrdinal = ordinal++;
    const int gid = groupId++;
    // Kind 6 is a loop, 5 a segment and 2 an element; parent 0 marks the top level.
    term(loopOrdinal, gid, 0, 6, l + 1, "O", ">1", "Loop_" + std::to_string(l), 0);
    messageS += (messageS.empty() ? "" : ",") + std::to_string(loopOrdinal);
    std::string groupS;
    for (int s = 0; s < kSegmentsPerLoop; ++s) {
      const int segOrdinal = ordinal++;
      const int sid = segmentId++;
      term(segOrdinal, sid, 1, 5, s + 1, s == 0 ? "M" : "O", "1", "SEG" + std::to_string(s) + "_SegmentName", loopOrdinal);
      groupS += (groupS.empty() ? "" : ",") + std::to_string(segOrdinal);
      std::string segS;
      for (int e = 0; e < kElementsPerSegment; ++e) {
        const int elOrdinal = ordinal++;
        // Must repeat the formula that gave the definitions their ids. Loop 1, segment 2, element
        // 3 picks 31 + 14 + 3 = 48, hence -1000380112. The 56 picks within a loop differ, and the
        // next loop starts 31 further on, so neighboring loops share definitions.
        const long eid = -1000000000L - ((l * 31 + s * 7 + e) % kElements) * 7919L;
        term(elOrdinal, eid, 2, 2, e + 1, e < 2 ? "M" : "O", "1",
             "DataElementDescriptiveName_" + std::to_string(e + 1), segOrdinal);
        segS += (segS.empty() ? "" : ",") + std::to_string(elOrdinal);
      }
      // FC of a loop's first segment is the id of element 0, which has a code list because 0 is
      // divisible by 3. Segments 0, 3 and 6 carry rules.
      segments += (segments.empty() ? "" : ",") +
                  ("\"" + std::to_string(sid) + "\":{\"Tag\":\"S" + std::to_string(s) + "\",\"FC\":" +
                   (s == 0 ? std::to_string(-1000000000) : "0") + ",\"SC\":0,\"Rules\":" +
                   (s % 3 == 0 ? "[\"P0102\",\"R0304\"]" : "null") + ",\"SeqC\":null,\"S\":[" + segS + "]}");
    }
    groups += (groups.empty() ? "" : ",") +
              ("\"" + std::to_string(gid) + "\":{\"Tag\":\"L" + std::to_string(l) + "\",\"S\":[" + groupS + "]}");
  }
  return "{\"Codes\":{" + codes + "},\"Elements\":{" + elements + "},\"Composites\":{},\"Segments\":{" + segments +
         "},\"Groups\":{" + groups + "},\"Messages\":{\"999_BENCH\":{\"Format\":\"X12\",\"Version\":\"005010\","
         "\"Model\":null,\"Type\":\"999\",\"S\":[" + messageS + "]}},\"Terms\":{" + terms +
         "},\"Rules\":null,\"OrdinalIndex\":" + std::to_string(ordinal + 1) + "}";
}

// Both benchmarks read this one string, so their times refer to the same bytes.
const std::string& LargeModel() {
  static const std::string model = MakeLargeModel();
  return model;
}

void BM_SimdjsonDomParse(benchmark::State& state) {
  const std::string& json = LargeModel();
  simdjson::dom::parser parser;
  // Reserves the parser's memory ahead of the loop, so that its growth is not timed; after
  // SkipWithError the loop does not run.
  if (parser.allocate(json.size(), 64) != simdjson::SUCCESS) state.SkipWithError("allocate");
  for (auto _ : state) {
    simdjson::dom::element root;
    // The last argument lets simdjson copy the input if it lacks the padding the parser needs;
    // such a copy counts in the time.
    if (parser.parse(json.data(), json.size(), true).get(root)) state.SkipWithError("parse");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_SimdjsonDomParse)->Unit(benchmark::kMillisecond);

void BM_ModelBinding(benchmark::State& state) {
  const std::string& json = LargeModel();
  for (auto _ : state) {
    // The model is also destroyed within the iteration, so the time covers building and releasing
    // it, while the DOM parser above keeps its memory between iterations.
    auto model = x12::FSetContext::FSet(json);
    benchmark::DoNotOptimize(model.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_ModelBinding)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("model JSON: %.2f MB\n", static_cast<double>(LargeModel().size()) / 1e6);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto measured = reporter.Ratio("BM_ModelBinding", "BM_SimdjsonDomParse");
  if (!measured) return 0;  // filtered run
  const double ratio = *measured;
  std::printf("binding / bare simdjson DOM parse: %.2fx (limit 3x)\n", ratio);
  // The exit code lets a script use this as a check: a ratio of exactly 3.0 still passes.
  return ratio <= 3.0 ? 0 : 1;
}
