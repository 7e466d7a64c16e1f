// The HL checks of one transaction set holding many HLs: building the list
// segment by segment and validating it at SE. The time per HL must not grow
// with the number of HLs, so 100,000 HLs are timed beside 10,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "claim_model.h"
#include "model/fset.h"
#include "model/fset_context.h"
#include "ratio_reporter.h"
#include "validation/hl_context.h"
#include "validation/validation_set.h"

namespace {

const x12::FSet& Model() {
  static const std::unique_ptr<x12::FSet> model = x12::FSetContext::FSet(bench::ClaimModel::Json());
  return *model;
}

const x12::Term& TermNamed(const char* name) {
  for (const auto& e : Model().Terms)
    if (e.Value.D && *e.Value.D == name) return e.Value;
  std::fprintf(stderr, "no term %s\n", name);
  std::abort();
}

struct Hl {
  std::string text;
  const x12::Term* term;
};

// Nested: a billing provider every 1,000 HLs, then subscribers each with one
// patient; every HL finds its parent through the model.
std::vector<Hl> Nested(int count) {
  const x12::Term& provider = TermNamed("HL_BillingProviderHierarchicalLevel");
  const x12::Term& subscriber = TermNamed("HL_SubscriberHierarchicalLevel");
  const x12::Term& patient = TermNamed("HL_PatientHierarchicalLevel");
  std::vector<Hl> hls;
  int providerId = 0, subscriberId = 0;
  for (int id = 1; id <= count; ++id) {
    const std::string n = std::to_string(id);
    if ((id - 1) % 1000 == 0) {
      providerId = id;
      hls.push_back({"HL*" + n + "**20*1", &provider});
    } else if ((id - providerId) % 2 == 1 && id % 1000 != 0) {
      subscriberId = id;
      hls.push_back({"HL*" + n + "*" + std::to_string(providerId) + "*22*1", &subscriber});
    } else {
      hls.push_back({"HL*" + n + "*" + std::to_string(subscriberId) + "*23*0",
                     &patient});
    }
  }
  return hls;
}

// Flat: one level whose model names no parent, each HL the parent of the
// next by ID, so every check looks its parent up by ID.
std::vector<Hl> Flat(int count) {
  const x12::Term& provider = TermNamed("HL_BillingProviderHierarchicalLevel");
  std::vector<Hl> hls;
  for (int id = 1; id <= count; ++id)
    hls.push_back({"HL*" + std::to_string(id) + "*" + (id == 1 ? "" : std::to_string(id - 1)) + "*20*" +
                       (id == count ? "0" : "1"),
                   &provider});
  return hls;
}

void Check(benchmark::State& state, const std::vector<Hl>& hls) {
  const x12::FSet& model = Model();
  x12::HlContextList list;
  std::int32_t errors = 0;
  for (auto _ : state) {
    list.Clear();
    std::int32_t position = 0;
    for (const Hl& hl : hls)
      list.Add(hl.text, model.GetSegment(hl.term->Id), *hl.term, position++, U'*', model.GetHLParent(*hl.term));
    x12::ValidationSet set;
    list.Validate(false, set, model);
    errors = set.ErrorsCount();
  }
  if (errors != 0) state.SkipWithError("the generated hierarchy has errors");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hls.size()));
}

template <std::vector<Hl> (*Shape)(int), int Count>
void BM_Hl(benchmark::State& state) {
  static const auto hls = Shape(Count);
  Check(state, hls);
}

BENCHMARK(BM_Hl<Nested, 10000>)->Name("Nested10k")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hl<Nested, 100000>)->Name("Nested100k")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hl<Flat, 10000>)->Name("Flat10k")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hl<Flat, 100000>)->Name("Flat100k")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* shape : {"Nested", "Flat"}) {
    const std::string small = std::string(shape) + "10k", large = std::string(shape) + "100k";
    const auto seconds = reporter.Seconds(large);
    const auto ratio = reporter.Ratio(large, small);
    if (!seconds || !ratio) continue;  // filtered run
    std::printf("%s: 100,000 HLs in one set take %.1f ms, %.1f times 10,000 HLs (linear: 10)\n", shape,
                *seconds * 1e3, *ratio);
  }
  return 0;
}
