/*
 * Checks the two keyed tables of a model, OrderedMap and TermTable, which find entries by key yet
 * list them in the order they were first added. Put replaces a value, TryAdd keeps the one already
 * there, and AddMissing merges a whole table by the TryAdd rule. Larger runs are compared with
 * std::map or with a table built entry by entry, using fixed seeds so that a failure repeats. For
 * TermTable the tests also limit DirectCapacity to twice the entry count plus 256, whatever the
 * keys are.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "model/ordered_map.h"
#include "model/term_table.h"

namespace x12 {
namespace {

// The keys are neither sorted nor all positive, so sorting by key would show up in the result.
TEST(OrderedMapTest, KeepsFirstListedOrder) {
  OrderedMap<std::int32_t, std::string> map;
  for (std::int32_t k : {5, -3, 99, 0, 7}) map.Put(k, std::to_string(k));
  std::string order;
  for (const auto& e : map) order += e.Value + ",";
  EXPECT_EQ(order, "5,-3,99,0,7,");
}

TEST(OrderedMapTest, TryAddKeepsAndPutReplacesInPlace) {
  OrderedMap<std::string, std::int32_t> map;
  EXPECT_TRUE(map.TryAdd("a", 1).second);
  EXPECT_TRUE(map.TryAdd("b", 2).second);
  // On a duplicate key the returned pointer leads to the value already stored, not to the one
  // offered.
  const auto [kept, added] = map.TryAdd("a", 3);
  EXPECT_FALSE(added);
  EXPECT_EQ(*kept, 1);
  map.Put("a", 4);
  // The replaced entry keeps its first position and adds no second one.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.Entries()[0].Key, "a");
  EXPECT_EQ(map.Entries()[0].Value, 4);
  EXPECT_EQ(*map.Find(std::string_view("b")), 2);
  EXPECT_EQ(map.Find(std::string_view("c")), nullptr);
  EXPECT_EQ(map.Find(std::string_view("A")), nullptr);  // keys compare exactly
}

TEST(OrderedMapTest, AgreesWithStdMapUnderGrowth) {
  std::mt19937 rng(7);
  OrderedMap<std::int32_t, std::int32_t> map;
  std::map<std::int32_t, std::int32_t> oracle;
  for (int i = 0; i < 20000; ++i) {
    // The cast spreads keys over the whole 32-bit range, negatives included. A key drawn twice
    // ends with the later value on both sides.
    const auto key = static_cast<std::int32_t>(rng());
    map.Put(key, i);
    oracle[key] = i;
  }
  ASSERT_EQ(map.size(), oracle.size());
  for (const auto& [k, v] : oracle) ASSERT_EQ(*map.Find(k), v);
  // Searches upwards for a key the oracle lacks, so the miss tested below is a real one.
  std::int32_t absent = 0;
  while (oracle.count(absent)) ++absent;
  EXPECT_EQ(map.Find(absent), nullptr);
}

TEST(TermTableTest, DenseOrdinalsAreIndexedDirectly) {
  TermTable terms;
  for (std::int32_t o = 43; o < 5000; ++o) {
    Term t;
    t.O = o;
    terms.Put(o, t);
  }
  for (std::int32_t o = 43; o < 5000; ++o) ASSERT_EQ(terms.Find(o)->O, o);
  // The misses lie just below the first ordinal, just past the last, and below zero.
  EXPECT_EQ(terms.Find(42), nullptr);
  EXPECT_EQ(terms.Find(5000), nullptr);
  EXPECT_EQ(terms.Find(-1), nullptr);
  // With 4957 entries the limit is 10170, while the next line asks for at least 5000 slots, enough
  // to index ordinal 4999 directly.
  EXPECT_LE(terms.DirectCapacity(), 2 * terms.size() + 256);
  EXPECT_GE(terms.DirectCapacity(), 5000u);
}

TEST(TermTableTest, HostileKeysDoNotAllocateByTheLargestKey) {
  TermTable terms;
  // Eight keys allow at most 272 direct slots, though the largest key is 2147483647, so far-off
  // and negative keys must be found by other means.
  const std::int32_t keys[] = {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                               -1, 1000000000, 0, 7, 2000000000, -2147483647};
  for (std::int32_t k : keys) {
    Term t;
    t.O = k;
    terms.Put(k, t);
  }
  for (std::int32_t k : keys) {
    ASSERT_NE(terms.Find(k), nullptr) << k;
    EXPECT_EQ(terms.Find(k)->O, k);
  }
  // 8 and 999999999 each sit right beside a stored key.
  EXPECT_EQ(terms.Find(8), nullptr);
  EXPECT_EQ(terms.Find(999999999), nullptr);
  EXPECT_LE(terms.DirectCapacity(), 2 * terms.size() + 256);

  // Keys spread a thousand apart: the direct index stays bounded by the count.
  TermTable sparse;
  // The keys reach 3000000, but 3000 entries allow no more than 6256 direct slots.
  for (std::int32_t i = 1; i <= 3000; ++i) sparse.Put(i * 1000, Term{});
  EXPECT_LE(sparse.DirectCapacity(), 2 * sparse.size() + 256);
  for (std::int32_t i = 1; i <= 3000; ++i) ASSERT_TRUE(sparse.Contains(i * 1000));
  EXPECT_FALSE(sparse.Contains(1500));
}

TEST(TermTableTest, AgreesWithStdMapForMixedKeys) {
  std::mt19937 rng(11);
  TermTable terms;
  std::map<std::int32_t, std::int32_t> oracle;
  for (int i = 0; i < 30000; ++i) {
    // Dense keys, sparse keys and negative keys in random order.
    std::int32_t key;
    switch (rng() % 3) {
      case 0: key = static_cast<std::int32_t>(rng() % 4000); break;
      case 1: key = static_cast<std::int32_t>(rng()); break;
      default: key = -static_cast<std::int32_t>(rng() % 100); break;
    }
    Term t;
    // P records the round that stored the term, which tells a replaced entry from a kept one.
    t.P = i;
    if (rng() % 2) {
      terms.Put(key, t);
      // The oracle follows the same rule: Put overwrites, while a TryAdd counts only when it
      // reports an addition.
      oracle[key] = i;
    } else if (terms.TryAdd(key, t).second) {
      oracle.emplace(key, i);
    }
  }
  ASSERT_EQ(terms.size(), oracle.size());
  for (const auto& [k, v] : oracle) ASSERT_EQ(terms.Find(k)->P, v) << k;
  for (const auto& e : terms) ASSERT_EQ(oracle.at(e.Key), e.Value.P);
  EXPECT_LE(terms.DirectCapacity(), 2 * terms.size() + 256);
}

// Adding the missing entries of another table, either way round in size:
// the same entries, order and lookups as a TryAdd of each, the table's own
// entries winning; hostile keys included, and the source left empty.
TEST(ModelTablesTest, AddMissingIsATryAddOfEachEntry) {
  std::mt19937 rng(11);
  // Dense keys are the loop counter itself, and both tables count from 0, so they are bound to
  // share keys when both are large.
  const auto keyOf = [&](int n) {
    switch (rng() % 4) {
      case 0: return static_cast<std::int32_t>(rng());  // anywhere, negative too
      case 1: return static_cast<std::int32_t>(n);      // dense, colliding across tables
      default: return static_cast<std::int32_t>(rng() % 5000);
    }
  };
  // Covers a small table taking in a large one, the reverse, an empty side each way, and nearly
  // equal sizes. These are numbers of attempts; repeated keys make the tables smaller.
  for (const auto& [intoSize, fromSize] : {std::pair{40, 3500}, std::pair{3500, 40}, std::pair{0, 50}, std::pair{50, 0},
                                           std::pair{300, 301}, std::pair{301, 300}}) {
    TermTable into, from, expected;
    OrderedMap<std::int32_t, std::string> intoMap, fromMap, expectedMap;
    for (int n = 0; n < intoSize; ++n) {
      const std::int32_t key = keyOf(n);
      Term t;
      t.Id = n;
      into.TryAdd(key, t);
      expected.TryAdd(key, t);
      intoMap.TryAdd(key, "into" + std::to_string(n));
      expectedMap.TryAdd(key, "into" + std::to_string(n));
    }
    for (int n = 0; n < fromSize; ++n) {
      const std::int32_t key = keyOf(n);
      Term t;
      // Ids from the source run -1, -2 and so on, while those of the target start at 0, so the
      // sign shows which table an entry came from.
      t.Id = -1 - n;
      from.TryAdd(key, t);
      fromMap.TryAdd(key, "from" + std::to_string(n));
    }
    // The expected tables have to be filled before the merge, which empties both sources.
    for (const auto& e : from) expected.TryAdd(e.Key, e.Value);
    // The "!" stands for the callback's work: values taken over must carry it, and the target's
    // own values must not.
    for (const auto& e : fromMap) expectedMap.TryAdd(e.Key, e.Value + "!");
    into.AddMissing(std::move(from));
    intoMap.AddMissing(std::move(fromMap), [](std::string& value) { value += "!"; });

    SCOPED_TRACE(std::to_string(intoSize) + " + " + std::to_string(fromSize));
    // Reading the sources after the move is intended, since being left empty is part of what
    // AddMissing has to deliver.
    EXPECT_TRUE(from.empty());
    EXPECT_TRUE(fromMap.empty());
    ASSERT_EQ(into.size(), expected.size());
    ASSERT_EQ(intoMap.size(), expectedMap.size());
    // The term table and the map were given the same keys in the same order, so one index and one
    // key serve to check both.
    for (std::size_t n = 0; n < expected.size(); ++n) {
      const auto& e = expected.Entries()[n];
      ASSERT_EQ(into.Entries()[n].Key, e.Key) << n;
      ASSERT_EQ(into.Entries()[n].Value.Id, e.Value.Id) << n;
      ASSERT_NE(into.Find(e.Key), nullptr);
      EXPECT_EQ(into.Find(e.Key)->Id, e.Value.Id);
      EXPECT_EQ(intoMap.Entries()[n].Key, expectedMap.Entries()[n].Key) << n;
      EXPECT_EQ(*intoMap.Find(e.Key), *expectedMap.Find(e.Key)) << n;
    }
    EXPECT_LE(into.DirectCapacity(), 2 * into.size() + 256);
    // The random keys may or may not include these, so the answer is compared with the expected
    // table instead of a fixed value.
    for (std::int32_t probe : {-5, 0, 1, 4999, 5000, std::numeric_limits<std::int32_t>::max()})
      EXPECT_EQ(into.Contains(probe), expected.Contains(probe)) << probe;
  }
}

}  // namespace
}  // namespace x12
