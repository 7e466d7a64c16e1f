// Speed of JWriter writing the translation JSON of a large input, beside a
// plain memcpy of the same number of bytes in the same run; prints their
// ratio. Segments are matched to their terms before timing, so only the
// writer is timed.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "model/fset.h"
#include "translation/j_writer.h"

namespace {

using x12::FSet;
using x12::Term;
using x12::TermType;

// A purchase-order-like message model merged into the envelope model:
// loops nested two deep, repeating segments, a repeating element and a
// composite, the shapes the writer meets in real sets.
class ModelBuilder {
 public:
  // Terms are keyed by ordinal, while segment, composite and loop definitions are keyed by id;
  // each of Segment, Loop and Add therefore works with both numbers, and a child is linked to its
  // parent by ordinal.
  ModelBuilder() : model_(FSet::CreateInstance("X12")) {}

  // A segment term with its definition and one element term per name;
  // names ending in '+' repeat, a name starting with "C:" is a composite
  // of three components.
  std::int32_t Segment(const std::string& tag, const std::string& name, std::int32_t level, std::int32_t parent,
                       const std::string& repeat, const std::vector<std::string>& elements) {
    const std::int32_t o = ordinal_++;
    const std::int32_t id = id_++;
    Add(o, TermType::Segment, id, level, parent, repeat, name);
    x12::Segment definition{tag, 0, 0, {}, {}, {}};
    int position = 1;
    for (std::string e : elements) {
      // Names must not be empty, since back() is read unconditionally. The '+' is removed before
      // the position is appended, so "Number+" in fourth place becomes "Number_4" with a repeat of
      // "3". The position also keeps equal names apart: the two AddressInformation elements of N3
      // end in _1 and _2.
      const bool repeats = e.back() == '+';
      if (repeats) e.pop_back();
      const std::string member = e + "_" + std::to_string(position++);
      const std::int32_t eo = ordinal_++;
      if (e.rfind("C:", 0) == 0) {
        const std::int32_t cid = id_++;
        // substr(2) drops the "C:" mark, so "C:CompositeUnitOfMeasure" in fourth place is named
        // "CompositeUnitOfMeasure_4". Its components sit one level deeper and have the composite's
        // ordinal, not the segment's, as their parent.
        Add(eo, TermType::Composite, cid, level + 1, o, "1", member.substr(2));
        x12::Composite composite{"C" + std::to_string(cid), {}, {}};
        for (int c = 1; c <= 3; ++c) {
          const std::int32_t co = ordinal_++;
          Add(co, TermType::Element, id_++, level + 2, eo, "1", "Component_" + std::to_string(c));
          composite.S.push_back(co);
        }
        model_->Composites.Put(cid, composite);
      } else {
        Add(eo, TermType::Element, id_++, level + 1, o, repeats ? "3" : "1", member);
      }
      // Only direct children go in here, in the order of their positions; the components of a
      // composite are listed in the composite's own S.
      definition.S.push_back(eo);
    }
    model_->Segments.Put(id, definition);
    // A parent of 0 means top level, and such a term is linked only by the list given to Take. Any
    // other parent must be an ordinal returned by Loop, because its id is looked up in Groups and
    // the result is dereferenced. Children are appended, so the order of the calls is the order
    // within the loop.
    if (parent != 0) model_->Groups.Find(model_->GetTerm(parent).Id)->S.push_back(o);
    return o;
  }

  std::int32_t Loop(const std::string& loopId, std::int32_t level, std::int32_t parent, const std::string& repeat) {
    const std::int32_t o = ordinal_++;
    const std::int32_t id = id_++;
    Add(o, TermType::Loop, id, level, parent, repeat, "Loop_" + loopId);
    model_->Groups.Put(id, x12::Group{loopId, {}});
    if (parent != 0) model_->Groups.Find(model_->GetTerm(parent).Id)->S.push_back(o);
    return o;
  }

  // Moves the model out, so the builder must not be used afterwards. The list has to name every
  // top-level segment and loop in message order.
  std::unique_ptr<FSet> Take(std::vector<std::int32_t> top) {
    model_->Messages.Put("850", x12::Message{"X12", "004010", "PurchaseOrder", "850", std::move(top)});
    return std::move(model_);
  }

 private:
  void Add(std::int32_t o, TermType kind, std::int32_t id, std::int32_t level, std::int32_t parent,
           const std::string& repeat, const std::string& name) {
    Term t;
    t.O = o;
    t.T = kind;
    t.Id = id;
    t.L = level;
    t.PId = parent;
    // Callers often pass temporaries for the repeat and the name, so the term is given what the
    // model's text store returns, not the parameters themselves.
    t.R = model_->Texts.Keep(repeat);
    t.D = model_->Texts.Keep(name);
    model_->Terms.Put(o, t);
  }

  std::unique_ptr<FSet> model_;
  // Each term takes the next ordinal, a segment before its elements: ST gets 100, its two elements
  // 101 and 102, and BEG 103. Starting above 0 matters because 0 stands for "no parent".
  std::int32_t ordinal_ = 100;
  std::int32_t id_ = 100000;
};

struct Prepared {
  // An offset rather than a pointer or view, because the input string still grows and may move its
  // storage while segments are being added.
  std::size_t offset, length;  // of the segment text in Corpus::input
  std::int32_t ordinal;
  std::optional<std::string_view> loopId;
  bool st;
};

struct Corpus {
  std::unique_ptr<FSet> model;
  std::string input;
  std::vector<Prepared> segments;

  Corpus() {
    ModelBuilder b;
    const auto st = b.Segment("ST", "ST_TransactionSetHeader", 0, 0, "1", {"TransactionSetIdentifierCode", "ControlNumber"});
    const auto beg = b.Segment("BEG", "BEG_BeginningSegment", 0, 0, "1",
                               {"PurposeCode", "TypeCode", "PurchaseOrderNumber", "Date"});
    const auto per = b.Segment("PER", "PER_Contact", 0, 0, "3", {"FunctionCode", "Name", "Qualifier", "Number+"});
    const auto n1Loop = b.Loop("N1", 0, 0, "200");
    const auto n1 = b.Segment("N1", "N1_Name", 1, n1Loop, "1", {"EntityCode", "Name", "IdQualifier", "IdCode"});
    const auto n3 = b.Segment("N3", "N3_Address", 1, n1Loop, "2", {"AddressInformation", "AddressInformation"});
    const auto po1Loop = b.Loop("PO1", 0, 0, "100000");
    const auto po1 = b.Segment("PO1", "PO1_BaselineItemData", 1, po1Loop, "1",
                               {"AssignedId", "Quantity", "Unit", "UnitPrice", "IdQualifier", "ProductId"});
    const auto pidLoop = b.Loop("PID", 1, po1Loop, "1000");
    const auto pid = b.Segment("PID", "PID_Description", 2, pidLoop, "1", {"DescriptionType", "Description"});
    const auto mea = b.Segment("MEA", "MEA_Measurements", 2, pidLoop, "10",
                               {"ReferenceCode", "Qualifier", "Value", "C:CompositeUnitOfMeasure"});
    const auto cttLoop = b.Loop("CTT", 0, 0, "1");
    const auto ctt = b.Segment("CTT", "CTT_Totals", 1, cttLoop, "1", {"LineItems", "HashTotal"});
    const auto se = b.Segment("SE", "SE_TransactionSetTrailer", 0, 0, "1", {"SegmentCount", "ControlNumber"});
    model = b.Take({st, beg, per, n1Loop, po1Loop, cttLoop, se});

    // The fixed seed gives every run of one build the same corpus, so figures from different runs
    // are comparable.
    std::mt19937 rng(4711);
    const auto digits = [&](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
      return s;
    };
    const std::vector<std::string> names = {"ACME SUPPLY", "O'BRIEN & SONS", "MÜLLER GMBH", "SMITH + JONES",
                                            "NORTHWEST DISTRIBUTION CENTER"};
    // The quote in one description has to be escaped in JSON, so the writer cannot simply copy
    // every value through.
    const std::vector<std::string> descriptions = {"WIDGET, LARGE", "BOLT 3/8\" ZINC", "PAPER A4 80G",
                                                   "CABLE <10M>", "SCREWDRIVER SET"};
    const auto add = [&](std::int32_t ordinal, const std::string& text) {
      // The offset must be taken before the text is appended. The length leaves out the "~\n" that
      // follows, so the writer is handed the bare segment. The parent loop is also resolved here,
      // outside the timed code.
      segments.push_back({input.size(), text.size(), ordinal, model->GetParentLoopId(ordinal), ordinal == st});
      input += text;
      input += "~\n";
    };
    // One set has 3 heading segments, 2 x 2 for the N1 loops, 20 x 4 for the lines and 2 at the
    // end: 89 segments, or 267,000 over all 3000 sets.
    for (int t = 0; t < 3000; ++t) {
      add(st, "ST*850*" + digits(4));
      add(beg, "BEG*00*SA*" + digits(10) + "*2024" + digits(4));
      add(per, "PER*BD*" + names[rng() % names.size()] + "*TE*" + digits(10) + "^" + digits(10));
      for (int n = 0; n < 2; ++n) {
        add(n1, "N1*ST*" + names[rng() % names.size()] + "*92*" + digits(6));
        add(n3, "N3*" + digits(3) + " MAIN STREET*SUITE " + digits(3));
      }
      for (int line = 0; line < 20; ++line) {
        add(po1, "PO1*" + std::to_string(line + 1) + "*" + digits(2) + "*EA*" + digits(2) + "." + digits(2) + "*BP*" +
                     digits(8));
        add(pid, "PID*F*" + descriptions[rng() % descriptions.size()]);
        // "LB:1:" and a digit fill all three components of the composite; the next MEA stops after
        // its third element, so the composite is also met absent.
        add(mea, "MEA*PD*WT*" + digits(2) + "*LB:1:" + digits(1));
        add(mea, "MEA*PD*HT*" + digits(2));
      }
      add(ctt, "CTT*20*" + digits(4));
      add(se, "SE*" + digits(2) + "*" + digits(4));
    }
  }

  std::string_view Text(const Prepared& p) const { return {input.data() + p.offset, p.length}; }
};

const Corpus& TheCorpus() {
  // Built once, on the first call. The benchmarks call this before their timing loops, so
  // generating the input is not measured.
  static const Corpus corpus;
  return corpus;
}

const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:";

// These must agree with the characters used in the corpus text and with those the ISA above
// declares: '^' in its eleventh element and ':' in its last.
x12::Separators StarSeparators() {
  x12::Separators s;
  s.DataElement = U'*';
  s.Segment = U'~';
  s.ComponentDataElement = U':';
  s.RepetitionDataElement = U'^';
  return s;
}

// Writes the whole document; gives its size and the bytes of the pieces.
std::size_t WriteDocument(const Corpus& corpus, std::optional<x12::Splitter> splitter) {
  const FSet& model = *corpus.model;
  // The envelope terms come from CreateInstance, not from ModelBuilder, so their ordinals are
  // looked up by tag.
  std::int32_t isa = 0, gs = 0, ge = 0, iea = 0;
  model.TryGetFromControls("ISA", isa);
  model.TryGetFromControls("GS", gs);
  model.TryGetFromControls("GE", ge);
  model.TryGetFromControls("IEA", iea);
  x12::JWriter writer(StarSeparators(), std::move(splitter));
  writer.WriteStartArray();
  writer.WriteX12(kIsa, isa, model, std::nullopt, std::nullopt);
  writer.WriteX12("GS*PO*S*R*20240101*1200*1*X*004010", gs, model, std::nullopt, std::nullopt);
  std::size_t pieces = 0;
  for (const Prepared& p : corpus.segments) {
    // Only ST carries the message id, the same "850" under which Take stored the message. Segments
    // must be written in document order.
    writer.WriteX12(corpus.Text(p), p.ordinal, model, p.loopId, p.st ? std::optional<std::string_view>("850") : std::nullopt);
    // The sum relies on Result holding just the piece that has ended, if any; text still held from
    // an earlier call would be counted twice. What remains after End is added once at the return.
    pieces += writer.Result().size();
  }
  writer.WriteX12("GE*3000*1", ge, model, std::nullopt, std::nullopt);
  writer.WriteX12("IEA*1*000000001", iea, model, std::nullopt, std::nullopt);
  writer.End();
  benchmark::DoNotOptimize(writer.Result().data());
  return pieces + writer.Result().size();
}

// Size of the unsplit document, written once and kept. It sets the length of the memcpy baseline,
// against which the split benchmark is compared too.
std::size_t DocumentSize() {
  static const std::size_t size = WriteDocument(TheCorpus(), std::nullopt);
  return size;
}

void BM_JWriter(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Each pass writes the same document, so the last size times the iterations gives the total
    // bytes processed.
    bytes = WriteDocument(corpus, std::nullopt);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["segments"] = static_cast<double>(corpus.segments.size());
}
BENCHMARK(BM_JWriter)->Unit(benchmark::kMillisecond);

// Split at every PO1 loop instance: each piece is handed over as it ends.
void BM_JWriterSplitAtLoop(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new splitter is needed for each pass, as the writer takes it over. With 20 lines in each
    // of 3000 sets there are 60,000 PO1 instances.
    bytes = WriteDocument(corpus, x12::Splitter("PO1", 1));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JWriterSplitAtLoop)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
  const std::size_t size = DocumentSize();
  // Both buffers are allocated and filled before timing, so the loop does not pay for first
  // touching their memory.
  std::vector<char> from(size, 'x'), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    // Nothing reads the copy, so without this and the clobber the compiler could drop the memcpy.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows; whatever is left over ends the program before any
  // benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("document: %zu bytes of JSON from %zu segments\n", DocumentSize(), TheCorpus().segments.size());
  // The names must match the registered functions exactly. A benchmark without a ratio is skipped.
  // A ratio of 4 prints as 4.0 times as long and 25.0% of memcpy throughput.
  for (const char* name : {"BM_JWriter", "BM_JWriterSplitAtLoop"})
    if (const auto ratio = reporter.Ratio(name, "BM_MemcpySameBytes"))
      std::printf("%s takes %.1f times as long as memcpy of the same bytes (%.1f%% of memcpy throughput)\n", name,
                  *ratio, 100.0 / *ratio);
  benchmark::Shutdown();
  return 0;
}
