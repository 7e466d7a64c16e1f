// The structure pass at the end of validation over an input and over one ten
// times as long, in two shapes: many purchase orders (some holding a parse
// error, so skipped), and one purchase order with many line items. Prints
// the time of the long input as a multiple of the short one's; a pass
// linear in the segments stays near 10. Each is timed five times and the
// fastest time counts, so that other work on the machine weighs less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/fset.h"
#include "model/fset_context.h"
#include "ratio_reporter.h"
#include "translation/parse_set.h"
#include "validation/structure_validator.h"
#include "validation/validate_options.h"
#include "validation/validation_set.h"

namespace {

// An 850-like message: N1 loop, PO1 loop holding a PID loop, CTT loop.
constexpr const char* kModel =
    R"({"Segments":{"1001":{"Tag":"ST","S":[101,102]},"1002":{"Tag":"BEG"},"1003":{"Tag":"PER"},)"
    R"("1004":{"Tag":"N1"},"1005":{"Tag":"N3"},"1006":{"Tag":"PO1"},"1007":{"Tag":"PID"},"1008":{"Tag":"MEA"},)"
    R"("1009":{"Tag":"CTT"},"1010":{"Tag":"SE","S":[152,153]}},)"
    R"("Groups":{"2001":{"Tag":"N1","S":[114,119,122]},"2002":{"Tag":"PO1","S":[128,135]},)"
    R"("2003":{"Tag":"PID","S":[136,139]},"2004":{"Tag":"CTT","S":[148]}},)"
    R"("Messages":{"850":{"S":[100,103,108,113,127,147,151]}},)"
    R"("Terms":{"100":{"Id":1001,"T":5,"O":100,"U":"M","R":"1"},"103":{"Id":1002,"T":5,"O":103,"U":"M","R":"1"},)"
    R"("108":{"Id":1003,"T":5,"O":108,"U":"O","R":"3"},"113":{"Id":2001,"T":6,"O":113,"U":"O","R":">1"},)"
    R"("114":{"Id":1004,"T":5,"O":114,"U":"M","R":"1","PId":113},"119":{"Id":1005,"T":5,"O":119,"U":"O","R":"2","PId":113},)"
    R"("122":{"Id":1003,"T":5,"O":122,"U":"O","R":">1","PId":113},"127":{"Id":2002,"T":6,"O":127,"U":"M","R":">1"},)"
    R"("128":{"Id":1006,"T":5,"O":128,"U":"M","R":"1","PId":127},"135":{"Id":2003,"T":6,"O":135,"U":"O","R":">1","PId":127},)"
    R"("136":{"Id":1007,"T":5,"O":136,"U":"M","R":"1","PId":135},"139":{"Id":1008,"T":5,"O":139,"U":"O","R":">1","PId":135},)"
    R"("147":{"Id":2004,"T":6,"O":147,"U":"O","R":"1"},"148":{"Id":1009,"T":5,"O":148,"U":"M","R":"1","PId":147},)"
    R"("151":{"Id":1010,"T":5,"O":151,"U":"M","R":"1"}},"OrdinalIndex":154})";

constexpr std::int32_t kIsa = 1, kGs = 26, kGe = 36, kIea = 40;
constexpr std::int32_t kSt = 100, kBeg = 103, kPer = 108, kN1 = 114, kN3 = 119, kPo1 = 128, kPid = 136,
                       kMea = 139, kCtt = 148, kSe = 151;

// What the validator holds at the end of an input: the parse's segment map
// and the context tree, with the segment texts the contexts point into.
class PassInput {
 public:
  PassInput() {
    parse_.Format = x12::FSet::CreateInstance("X12");
    parse_.MergeFormat(x12::FSetContext::FSet(std::string(kModel)), "850");
    parse_.Data.emplace();
    separators_.DataElement = U'*';
  }

  void Interchange(const std::string& control) {
    Envelope("ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*" +
                 control + "*0*P*:",
             kIsa);
    groups_ = 0;
    interchange_ = control;
  }
  void Group(const std::string& control) {
    Envelope("GS*PO*SENDER*RECEIVER*20210101*1200*" + control + "*X*004010", kGs);
    ++groups_;
    sets_ = 0;
    group_ = control;
  }
  void Set(const std::string& control, int lineItems, bool parseError) {
    const std::int32_t st = position_;
    Envelope("ST*850*" + control, kSt);
    ++sets_;
    for (const std::int32_t ordinal : {kBeg, kPer, kN1, kN3, kN1, kN3}) Add(ordinal);
    if (parseError) parse_.Errors.push_back(x12::ErrorSet::Envelope(position_, 501));
    for (int i = 0; i < lineItems; ++i)
      for (const std::int32_t ordinal : {kPo1, kPid, kMea, kMea}) Add(ordinal);
    Add(kCtt);
    Envelope("SE*" + std::to_string(position_ - st + 1) + "*" + control, kSe);
  }
  void EndGroup() { Envelope("GE*" + std::to_string(sets_) + "*" + group_, kGe); }
  void EndInterchange() { Envelope("IEA*" + std::to_string(groups_) + "*" + interchange_, kIea); }

  std::size_t Segments() const { return parse_.Data->size(); }

  // The pass changes nothing on a clean input but the marks it sets, so it
  // can run again and again.
  bool Run() {
    x12::StructureValidator(set_, options_).ValidateStructure(parse_);
    return set_.ErrorsCount() == 0;
  }

 private:
  void Add(std::int32_t ordinal) { parse_.Data->push_back({position_++, ordinal}); }
  void Envelope(std::string text, std::int32_t ordinal) {
    const std::string& kept = texts_.emplace_back(std::move(text));
    const x12::FSet& model = *parse_.Format;
    const x12::Segment& definition = model.GetSegment(model.GetTerm(ordinal).Id);
    switch (ordinal) {
      case kIsa:
        set_.OpenEnvelope(position_, kept, definition, separators_);
        break;
      case kGs:
        set_.AddGroup(position_, kept, definition, separators_);
        break;
      case kSt:
        set_.AddMessage(position_, kept, definition, separators_, "850");
        break;
      case kSe:
        set_.CurrentMessage->AddTrailer(position_, kept, definition, separators_);
        set_.CurrentMessage = nullptr;
        break;
      case kGe:
        set_.CurrentGroup->AddTrailer(position_, kept, definition, separators_);
        set_.CurrentGroup = nullptr;
        break;
      default:
        set_.CurrentEnvelope->AddTrailer(position_, kept, definition, separators_);
        set_.CurrentEnvelope = nullptr;
    }
    Add(ordinal);
  }

  x12::ParseSet parse_;
  x12::ValidationSet set_;
  x12::ValidateOptions options_ = [] {
    x12::ValidateOptions options;
    options.MaxErrors = 2147483647;  // never cut the pass short
    return options;
  }();
  x12::Separators separators_;
  std::deque<std::string> texts_;
  std::int32_t position_ = 0;
  std::int32_t groups_ = 0, sets_ = 0;
  std::string interchange_, group_;
};

std::string Number(std::size_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%09zu", n);
  return text;
}

// Sets of 10 to 30 line items in groups of 500; every 50th holds a parse error.
std::unique_ptr<PassInput> ManySets(std::size_t segments) {
  auto input = std::make_unique<PassInput>();
  input->Interchange("000000001");
  for (std::size_t set = 0; input->Segments() < segments; ++set) {
    if (set % 500 == 0) {
      if (set > 0) input->EndGroup();
      input->Group(std::to_string(set / 500 + 1));
    }
    input->Set(Number(set), 10 + static_cast<int>(set % 21), set % 50 == 49);
  }
  input->EndGroup();
  input->EndInterchange();
  return input;
}

// One set whose PO1 loop repeats until the input has the segments.
std::unique_ptr<PassInput> LongSet(std::size_t segments) {
  auto input = std::make_unique<PassInput>();
  input->Interchange("000000001");
  input->Group("1");
  input->Set("0001", static_cast<int>(segments / 4), false);
  input->EndGroup();
  input->EndInterchange();
  return input;
}

constexpr std::size_t kShort = 500000;

std::map<std::string, std::unique_ptr<PassInput>>& Inputs() {
  static std::map<std::string, std::unique_ptr<PassInput>> inputs;
  return inputs;
}

void RunPass(benchmark::State& state, const std::string& name) {
  PassInput& input = *Inputs().at(name);
  for (auto _ : state)
    if (!input.Run()) {
      state.SkipWithError("the input is not clean");
      break;
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.Segments()));
}

}  // namespace

int main(int argc, char** argv) {
  InitializeInterleaved(argc, argv);
  Inputs()["BM_ManySets_1x"] = ManySets(kShort);
  Inputs()["BM_ManySets_10x"] = ManySets(10 * kShort);
  Inputs()["BM_LongSet_1x"] = LongSet(kShort);
  Inputs()["BM_LongSet_10x"] = LongSet(10 * kShort);
  for (const auto& [name, input] : Inputs())
    benchmark::RegisterBenchmark(name.c_str(), [name = name](benchmark::State& state) { RunPass(state, name); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3)
        ->Repetitions(5)
        ->ReportAggregatesOnly(false);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* shape : {"BM_ManySets", "BM_LongSet"}) {
    const std::string base = std::string(shape) + "_1x", large = std::string(shape) + "_10x";
    if (const auto ratio = reporter.Ratio(large, base))
      std::printf("%s: %zu and %zu segments, 10x the input takes %.2fx the time\n", shape,
                  Inputs()[base]->Segments(), Inputs()[large]->Segments(), *ratio);
  }
  return 0;
}
