// Hostile inputs through reading, model loading and matching: random and
// mutated X12 built from the fixture inputs, and mutated models. Every run
// must end in a result or a recorded error, never a crash, a read out of
// range or a list that grows with the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "parse_test_util.h"
#include "x12_text.h"

namespace x12 {
namespace {

const char* const kInputs[] = {"po850_basic.x12",          "po850_repeats.x12",
                               "po850_missing_se.x12",     "po850_two_interchanges.x12",
                               "po850_unexpected_segment.x12", "po850_st_without_se.x12",
                               "po850_then_claim837.x12",  "claim837_nested_hl.x12",
                               "unordered_any_order.x12",  "non_ascii_names.x12"};

std::vector<std::string> Segments(const std::string& input) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('~', start);
    if (end == std::string::npos) end = input.size();
    std::string segment = input.substr(start, end - start);
    segment.erase(0, segment.find_first_not_of("\r\n"));
    if (!segment.empty()) out.push_back(segment + "~");
    start = end + 1;
  }
  return out;
}

// The invariants of one run over valid fixture models; adds the codes
// recorded to seen.
void Check(const std::string& input, bool fixtureModels, std::shared_ptr<IModelClient> client,
           std::set<int>* seen = nullptr) {
  ParseSet set = testing::NewParseSet(std::move(client));
  testing::DriveOutcome outcome;
  try {
    outcome = testing::Drive(input, set);
  } catch (const ParserException&) {
    return;  // the ISA does not give separators: the reader is never built
  } catch (const std::runtime_error&) {
    return;
  }
  ASSERT_LE(set.Errors.size(), 10001u);
  const std::size_t mapped = set.Data ? set.Data->size() : 0;
  ASSERT_EQ(mapped, outcome.Matched.size());
  std::int32_t previous = -1;
  for (std::size_t i = 0; i < mapped; ++i) {
    const SegmentOrdinal& entry = (*set.Data)[i];
    ASSERT_GT(entry.Index, previous);
    ASSERT_LT(entry.Index, outcome.Segments);
    ASSERT_NE(set.Format->Terms.Find(entry.Ordinal), nullptr);
    previous = entry.Index;
  }
  for (const ErrorSet& e : set.Errors) {
    if (seen) seen->insert(e.Code);
    ASSERT_GE(e.Index, 0);
    ASSERT_LE(e.Index, outcome.Segments + 1);
  }
  if (!fixtureModels) return;
  // Valid models never make a lookup fail, and their lists stay short.
  static const std::set<int> kCodes = {102, 201, 202, 210, 211, 212, 430, 431};
  for (const ErrorSet& e : set.Errors) ASSERT_TRUE(kCodes.count(e.Code)) << e.Code << " " << e.Message;
  ASSERT_LE(outcome.MaxCandidates, 64u);
}

std::string Mutate(const std::vector<std::string>& segments, std::mt19937& rng) {
  std::vector<std::string> s = segments;
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const char bytes[] = {'*', '~', ':', '^', '\n', '\0', '\xff', 'S', 'T', 'E', 'G', 'A', '0', ' '};
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int e = 0; e < edits && !s.empty(); ++e) {
    const std::size_t at = 1 + pick(std::max<std::size_t>(s.size() - 1, 1));  // the ISA mostly stays
    std::string& target = s[std::min(at, s.size() - 1)];
    switch (rng() % 8) {
      case 0:  // a byte changed
        if (!target.empty()) target[pick(target.size())] = bytes[pick(sizeof bytes)];
        break;
      case 1:  // a segment dropped
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(std::min(at, s.size() - 1)));
        break;
      case 2:  // a segment repeated
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(at, s.size() - 1)), target);
        break;
      case 3:  // two segments swapped
        std::swap(target, s[pick(s.size())]);
        break;
      case 4:  // cut short
        s.resize(std::min(at, s.size()));
        break;
      case 5:  // a tag in lower case
        for (std::size_t i = 0; i < target.size() && target[i] != '*'; ++i)
          target[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(target[i])));
        break;
      case 6:  // another transaction set or envelope segment dropped in
      {
        const char* heads[] = {"ST*850*9~", "ST*837*9*005010X222A1~", "ST*840*9~", "ST*999*9~", "SE*1*9~",
                               "GS*PO*S*R*D*T*1*X*004010~", "GE*1*1~", "IEA*1*1~", "ST~", "ST**~", "HL*1**20*1~"};
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(at, s.size())), heads[pick(std::size(heads))]);
        break;
      }
      default:  // an element emptied or cut
        if (const std::size_t star = target.find('*', 1); star != std::string::npos)
          target.erase(star + 1, pick(target.size() - star));
        break;
    }
  }
  std::string out;
  for (const std::string& segment : s) out += segment;
  return out;
}

TEST(ParseFuzzTest, MutatedFixtureInputs) {
  auto client = testing::FixtureClient();
  std::mt19937 rng(20240115);
  std::set<int> seen;
  for (const char* name : kInputs) {
    SCOPED_TRACE(name);
    const std::vector<std::string> segments = Segments(testing::ReadX12Fixture(name));
    for (int i = 0; i < 250; ++i) {
      const std::string input = Mutate(segments, rng);
      Check(input, true, client, &seen);
      if (HasFatalFailure()) {
        ADD_FAILURE() << input;
        return;
      }
    }
  }
  // The mutations reach every kind of parse error.
  EXPECT_EQ(seen, (std::set<int>{102, 201, 202, 210, 211, 430, 431}));
}

// Segments of every fixture in random order after an ISA: envelope segments
// inside sets, sets without headers, models switching mid-set.
TEST(ParseFuzzTest, SegmentSoup) {
  std::vector<std::string> vocabulary;
  std::string isa;
  for (const char* name : kInputs) {
    const std::vector<std::string> segments = Segments(testing::ReadX12Fixture(name));
    isa = segments.front();
    vocabulary.insert(vocabulary.end(), segments.begin() + 1, segments.end());
  }
  auto client = testing::FixtureClient();
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    std::string input = isa;
    const int count = static_cast<int>(rng() % 400);
    for (int k = 0; k < count; ++k) input += vocabulary[rng() % vocabulary.size()];
    Check(input, true, client);
    if (HasFatalFailure()) return;
  }
}

TEST(ParseFuzzTest, RandomBytesAfterAnIsa) {
  const std::string isa = testing::Isa();
  auto client = testing::FixtureClient();
  std::mt19937 rng(99);
  const char alphabet[] = "STEGNP1HL0*~:^\n\xc3\xa9";
  for (int i = 0; i < 300; ++i) {
    std::string input = isa;
    const int length = static_cast<int>(rng() % 600);
    for (int k = 0; k < length; ++k) input += alphabet[rng() % (sizeof alphabet - 1)];
    Check(input, true, client);
    if (HasFatalFailure()) return;
  }
}

// Long inputs stay linear: the candidate list does not grow with the
// input, and past the error limit nothing more is recorded.
TEST(ParseFuzzTest, LongInputsKeepTheListShort) {
  std::string input = testing::Isa() + "GS*PO*S*R*20240101*1200*1*X*004010~ST*850*1~BEG*00*SA*1**20240101~";
  // Each block repeats a loop with one unexpected segment inside.
  for (int i = 0; i < 30000; ++i) input += "N1*ST~N3*A~PER*IC~ZZZ*1~";
  for (int i = 0; i < 30000; ++i) input += "PO1*1*1~PID*F~MEA*PD~ZZZ*1~MEA*PD~PID*S~";
  input += "SE*1*1~GE*1*1~IEA*1*1~";
  ParseSet set = testing::NewParseSet(testing::FixtureClient());
  const auto outcome = testing::Drive(input, set);
  EXPECT_FALSE(outcome.Failure);
  EXPECT_LE(outcome.MaxCandidates, 8u);
  EXPECT_EQ(set.Errors.size(), 10001u);
  EXPECT_EQ(outcome.Matched.size(), static_cast<std::size_t>(outcome.Segments) - 60000);
}

// Models whose numbers were replaced by hostile ones: ids and ordinals that
// name nothing, negative and extreme values, broken lists.
TEST(ParseFuzzTest, MutatedModels) {
  const std::string model = testing::ReadFixture("po850.json");
  // Where the numbers are: a member value or a map key.
  std::vector<std::pair<std::size_t, std::size_t>> numbers;
  for (std::size_t i = 0; i < model.size();) {
    if ((model[i] == '-' || std::isdigit(static_cast<unsigned char>(model[i]))) && i > 0 &&
        (model[i - 1] == ':' || model[i - 1] == '[' || model[i - 1] == ',' || model[i - 1] == '"')) {
      std::size_t end = i + 1;
      while (end < model.size() && std::isdigit(static_cast<unsigned char>(model[end]))) ++end;
      numbers.emplace_back(i, end - i);
      i = end;
    } else {
      ++i;
    }
  }
  ASSERT_GT(numbers.size(), 100u);
  const std::string hostile[] = {"0", "-1", "1", "2147483647", "-2147483648", "36", "100", "113", "99999"};
  const std::string inputs[] = {testing::ReadX12Fixture("po850_repeats.x12"),
                                testing::ReadX12Fixture("po850_two_interchanges.x12")};
  std::mt19937 rng(5);
  for (int i = 0; i < 400; ++i) {
    std::string mutated = model;
    // Replace from the back so that earlier positions stay valid.
    std::vector<std::size_t> picks;
    for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) picks.push_back(rng() % numbers.size());
    std::sort(picks.rbegin(), picks.rend());
    picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
    for (const std::size_t p : picks)
      mutated.replace(numbers[p].first, numbers[p].second, hostile[rng() % std::size(hostile)]);
    if (rng() % 10 == 0) mutated.resize(rng() % mutated.size());
    auto client = std::make_shared<testing::FakeModelClient>();
    client->Answers["850"] = mutated;
    for (const std::string& input : inputs) {
      Check(input, false, client);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace x12
