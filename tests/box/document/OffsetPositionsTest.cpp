// Offset positions: entries kept as 16-bit offsets in chunks, checked against a plain vector
// through edits, at the span's limit, near 2^31 and across copies that share chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "OffsetPositions.h"

namespace {

// An entry with a tag beside its start, stored as the format runs store theirs.
struct Tagged {
  std::uint32_t start;
  std::uint8_t tag;
  struct [[gnu::packed]] Stored {
    std::uint16_t offset;
    std::uint8_t tag;
  };
  static Stored Store(const Tagged& entry, std::uint16_t offset) { return {offset, entry.tag}; }
  static Tagged Load(const Stored& stored, std::uint32_t base) { return {base + stored.offset, stored.tag}; }
  friend bool operator==(const Tagged&, const Tagged&) = default;
};

using Positions = box::OffsetPositions<Tagged>;
// Chunks of eight entries within 256 positions: their limits reached with few entries.
using SmallPositions = box::OffsetPositions<Tagged, 8, 256>;
using Model = std::vector<Tagged>;
constexpr std::uint32_t kSpan = Positions::kSpan;

template <class Positions>
Model Entries(const Positions& positions) {
  Model entries;
  for (std::size_t i = 0; i < positions.Size(); ++i) entries.push_back(positions.At(i));
  return entries;
}

template <class Positions = ::Positions>
Positions Appended(const Model& model) {
  Positions positions;
  for (const Tagged& entry : model) positions.Append(entry);
  return positions;
}

std::size_t LowerBound(const Model& model, std::uint32_t position) {
  return static_cast<std::size_t>(
      std::partition_point(model.begin(), model.end(), [&](const Tagged& e) { return e.start < position; }) - model.begin());
}
std::size_t UpperBound(const Model& model, std::uint32_t position) {
  return static_cast<std::size_t>(
      std::partition_point(model.begin(), model.end(), [&](const Tagged& e) { return e.start <= position; }) - model.begin());
}

// Every entry, and the searches at, just before and just after entries spread over them (each
// entry where there are few).
template <class Positions>
void ExpectHolds(const Positions& positions, const Model& model, const char* where) {
  ASSERT_EQ(Entries(positions), model) << where;
  const std::size_t stride = model.size() / 512 + 1;
  for (std::size_t i = 0; i < model.size(); i += stride) {
    const Tagged& entry = model[i];
    for (std::uint32_t probe : {entry.start - 1, entry.start, entry.start + 1}) {
      if (entry.start == 0 && probe > entry.start) continue;  // 0 - 1 wrapped
      ASSERT_EQ(positions.FirstFrom(probe), LowerBound(model, probe)) << where << ", from " << probe;
      ASSERT_EQ(positions.FirstAfter(probe), UpperBound(model, probe)) << where << ", after " << probe;
    }
  }
}

TEST(OffsetPositions, StartsEmpty) {
  Positions positions;
  EXPECT_TRUE(positions.Empty());
  EXPECT_EQ(positions.FirstFrom(0), 0u);
  EXPECT_EQ(positions.FirstAfter(100), 0u);
  positions.Shift(0, 5);
  positions.Erase(0, 3);
  EXPECT_EQ(positions.Size(), 0u);
  EXPECT_EQ(positions.ChunkCount(), 0u);
}

// Appending, as loading does: an entry at the span's last offset stays in its chunk, the next
// one past it starts a chunk, and a long stretch without entries costs no chunk.
TEST(OffsetPositions, AppendingSplitsWhereTheSpanEnds) {
  struct Case {
    const char* name;
    Model model;
    std::size_t chunks;
  };
  const Case cases[] = {
      {"LastOffsetFits", {{0, 1}, {kSpan - 1, 2}}, 1},
      {"FirstOffsetPastTheSpan", {{0, 1}, {kSpan, 2}}, 2},
      {"FromANonZeroBase", {{100, 1}, {100 + kSpan - 1, 2}, {100 + kSpan, 3}}, 2},
      {"LongStretchWithoutEntries", {{5, 1}, {5'000'000, 2}, {5'000'001, 3}, {2'000'000'000, 4}}, 3},
      {"NearTwoToThe31", {{0, 1}, {(1u << 31) - 3, 2}, {(1u << 31) - 2, 3}, {(1u << 31) - 1, 4}}, 2},
  };
  for (const Case& c : cases) {
    const Positions positions = Appended(c.model);
    ExpectHolds(positions, c.model, c.name);
    EXPECT_EQ(positions.ChunkCount(), c.chunks) << c.name;
  }
}

// A run every 20 positions fills each chunk to its span before the next starts.
TEST(OffsetPositions, DenseAppendingFillsChunks) {
  Model model;
  for (std::uint32_t start = 0; start < 2'000'000; start += 20) model.push_back({start, static_cast<std::uint8_t>(start % 7)});
  const Positions positions = Appended(model);
  ExpectHolds(positions, model, "dense");
  EXPECT_LE(positions.ChunkCount(), model.back().start / (kSpan - 20) + 1);
}

// Edits at the span's limit: the entries after a shift would leave it, a new first entry lies too
// far before the base, a full chunk takes one more, and entries near 2^31 move.
TEST(OffsetPositions, EditsAtTheSpansLimit) {
  struct Edit {
    enum Kind { kInsert, kShift, kErase, kSet } kind;
    std::size_t index;
    std::int64_t value;  // the start inserted or set, the shift's delta, or the erase's end
  };
  struct Case {
    const char* name;
    Model model;
    std::vector<Edit> edits;
  };
  Model full;  // one chunk's worth of entries, within one span
  for (std::uint32_t i = 1; i <= Positions::kChunkEntries; ++i) full.push_back({10 * i, 1});
  const std::int64_t top = (std::int64_t{1} << 31) - 1;
  const Case cases[] = {
      {"ShiftGrowsTheSpanPastIt", {{0, 1}, {100, 2}, {kSpan - 300, 3}, {kSpan - 200, 4}}, {{Edit::kShift, 2, 250}}},
      {"ShiftToTheSpansLastOffset", {{0, 1}, {100, 2}, {200, 3}}, {{Edit::kShift, 2, kSpan - 201}, {Edit::kShift, 2, 1}}},
      {"ShiftBackIntoTheSpan", {{0, 1}, {kSpan, 2}, {kSpan + 5, 3}}, {{Edit::kShift, 1, -static_cast<std::int64_t>(kSpan) + 10}}},
      {"FirstEntryTooFarBeforeTheBase", {{70'000, 1}, {70'000 + kSpan - 10, 2}}, {{Edit::kInsert, 0, 0}}},
      {"FirstEntryLowersTheBase", {{70'000, 1}, {80'000, 2}}, {{Edit::kInsert, 0, 69'000}, {Edit::kInsert, 0, 5}}},
      {"InsertIntoAFullChunk", full, {{Edit::kInsert, 17, 175}, {Edit::kInsert, 4000, 39'995}, {Edit::kInsert, 0, 0}}},
      {"EraseTheBaseEntry", {{0, 1}, {40'000, 2}, {kSpan + 30'000, 3}}, {{Edit::kErase, 0, 1}, {Edit::kShift, 1, 40'000}}},
      {"EraseAcrossChunks", {{0, 1}, {kSpan, 2}, {2 * kSpan, 3}, {3 * kSpan, 4}, {3 * kSpan + 9, 5}}, {{Edit::kErase, 1, 4}}},
      {"SetMovesAnEntry", {{0, 1}, {100, 2}, {kSpan + 5, 3}}, {{Edit::kSet, 1, kSpan}, {Edit::kSet, 0, 7}, {Edit::kSet, 2, kSpan + 6}}},
      {"NearTwoToThe31", {{0, 1}, {static_cast<std::uint32_t>(top - 300), 2}, {static_cast<std::uint32_t>(top - 250), 3}},
       {{Edit::kShift, 1, 60}, {Edit::kShift, 2, 40}, {Edit::kInsert, 1, top - 400}, {Edit::kShift, 0, 9}}},
  };
  for (const Case& c : cases) {
    Positions positions = Appended(c.model);
    Model model = c.model;
    for (const Edit& edit : c.edits) {
      const auto at = model.begin() + static_cast<std::ptrdiff_t>(edit.index);
      switch (edit.kind) {
        case Edit::kInsert:
          positions.Insert(edit.index, {static_cast<std::uint32_t>(edit.value), 9});
          model.insert(at, {static_cast<std::uint32_t>(edit.value), 9});
          break;
        case Edit::kShift:
          positions.Shift(edit.index, static_cast<std::ptrdiff_t>(edit.value));
          for (auto it = at; it != model.end(); ++it) it->start = static_cast<std::uint32_t>(it->start + edit.value);
          break;
        case Edit::kErase:
          positions.Erase(edit.index, static_cast<std::size_t>(edit.value));
          model.erase(at, model.begin() + static_cast<std::ptrdiff_t>(edit.value));
          break;
        case Edit::kSet:
          positions.Set(edit.index, {static_cast<std::uint32_t>(edit.value), 8});
          *at = {static_cast<std::uint32_t>(edit.value), 8};
          break;
      }
      ExpectHolds(positions, model, c.name);
    }
    // Appending goes on after the edits.
    const Tagged next{model.back().start + std::min<std::uint32_t>(kSpan / 2, static_cast<std::uint32_t>(top - model.back().start)), 3};
    positions.Append(next);
    model.push_back(next);
    ExpectHolds(positions, model, c.name);
  }
}

// A copy shares the chunks: changing either, including appending in place past the copy's end,
// leaves the other as it was.
TEST(OffsetPositions, CopiesKeepTheirEntries) {
  Model model;
  for (std::uint32_t start = 0; start < 300'000; start += 37) model.push_back({start, static_cast<std::uint8_t>(start % 5)});
  Positions original = Appended(model);
  const Positions copy = original;
  Positions edited = original;
  Positions appended = original;

  original.Append({model.back().start + 1, 4});  // in place, past every copy's end
  edited.Shift(10, 3);
  edited.Erase(2000, 2300);
  edited.Insert(5, {5 * 37 - 1, 7});
  appended.Append({model.back().start + 2, 6});

  ExpectHolds(copy, model, "the copy");
  Model appendedModel = model;
  appendedModel.push_back({model.back().start + 2, 6});
  ExpectHolds(appended, appendedModel, "the copy appended to");
  model.push_back({model.back().start + 1, 4});
  ExpectHolds(original, model, "the original");
}

// Entries copied from another container, moved by an offset, into the middle and onto the end;
// the one they came from keeps its own.
TEST(OffsetPositions, InsertFromAnother) {
  Model source;
  for (std::uint32_t start = 3; start < 200'000; start += 11) source.push_back({start, static_cast<std::uint8_t>(start % 3)});
  const Positions other = Appended(source);
  struct Case {
    const char* name;
    std::size_t first, last;  // of other's entries
    std::size_t index;        // where they go among the 0, 1'000'000, 2'000'000 ... entries
  };
  const Case cases[] = {
      {"AllIntoTheMiddle", 0, source.size(), 2},
      {"PartIntoTheMiddle", 100, 9000, 1},
      {"WithinOneChunk", 50, 60, 3},
      {"OntoTheEnd", 7, source.size() - 3, 5},
      {"AtTheStart", 0, 20, 0},
  };
  for (const Case& c : cases) {
    Model model;
    for (std::uint32_t i = 0; i < 5; ++i) model.push_back({i * 1'000'000, 1});
    Positions positions = Appended(model);
    const std::uint32_t room = 250'000;
    positions.Shift(c.index, room);
    for (std::size_t i = c.index; i < model.size(); ++i) model[i].start += room;
    const std::uint32_t offset = c.index == 0 ? 0 : model[c.index - 1].start + 1;
    positions.InsertFrom(c.index, other, c.first, c.last, offset);
    Model inserted(source.begin() + static_cast<std::ptrdiff_t>(c.first), source.begin() + static_cast<std::ptrdiff_t>(c.last));
    for (Tagged& entry : inserted) entry.start += offset;
    model.insert(model.begin() + static_cast<std::ptrdiff_t>(c.index), inserted.begin(), inserted.end());
    ExpectHolds(positions, model, c.name);
    positions.Shift(c.index + 1, 1);  // the shared chunks change in the copy only
    ExpectHolds(other, source, c.name);
  }
}

// Random edits against a plain vector, with gaps from one position to past the span, and copies
// taken along the way that must keep what they held.
template <class Positions>
void RandomEdits(std::uint32_t seed) {
  constexpr std::uint32_t kSpan = Positions::kSpan;
  std::mt19937 random(seed);
  const auto below = [&](std::uint64_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(random); };
  // Gaps within a chunk's span, one in hugeOneIn past it; where that is 0, gaps so small that
  // chunks fill to their count first.
  std::uint64_t hugeOneIn = 0;
  const auto gap = [&]() -> std::uint32_t {
    if (hugeOneIn == 0) return 1 + below(3);
    if (below(hugeOneIn) == 0) return kSpan - 20 + below(40);
    return below(4) == 0 ? 1 + below(2000) : 1 + below(below(2) ? 3 : 40);
  };
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;  // positions stay below it
  constexpr std::size_t kMostEntries = 12'000;            // appending stops there
  for (const std::uint64_t oneIn : {0, 64, 4}) {
    hugeOneIn = oneIn;
    Positions positions;
    Model model;
    std::vector<std::pair<Positions, Model>> copies;
    for (int step = 0; step < 600; ++step) {
      const std::size_t index = below(model.size() + 1);
      const std::uint32_t before = index > 0 ? model[index - 1].start : 0;
      const auto tag = static_cast<std::uint8_t>(below(256));
      switch (below(7)) {
        case 0:
        case 1: {  // an entry between its neighbours, where there is room
          const std::uint64_t lowest = index > 0 ? std::uint64_t{before} + 1 : 0;
          const std::uint64_t end = index < model.size() ? std::uint64_t{model[index].start} : lowest + 3 * kSpan;
          if (lowest >= end || end >= kLimit) break;
          const auto start = static_cast<std::uint32_t>(lowest + below(end - lowest));
          positions.Insert(index, {start, tag});
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(index), {start, tag});
          break;
        }
        case 2: {  // many appended
          std::uint32_t start = model.empty() ? 0 : model.back().start;
          for (std::uint64_t n = below(3000); n > 0 && start < kLimit / 2 && model.size() < kMostEntries; --n) {
            start += gap();
            positions.Append({start, tag});
            model.push_back({start, tag});
          }
          break;
        }
        case 3: {  // entries removed
          const std::size_t last = std::min(model.size(), index + static_cast<std::size_t>(below(below(2) ? 20 : 5000)));
          positions.Erase(index, last);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(index), model.begin() + static_cast<std::ptrdiff_t>(last));
          break;
        }
        case 4: {  // the entries from index on moved, down no further than the entry before
          if (index == model.size()) break;
          const std::uint64_t down = model[index].start - before - (index > 0 ? 1 : 0);
          const std::int64_t delta = below(2) ? static_cast<std::int64_t>(gap()) : -static_cast<std::int64_t>(below(down + 1));
          if (model.back().start + delta >= static_cast<std::int64_t>(kLimit)) break;
          positions.Shift(index, static_cast<std::ptrdiff_t>(delta));
          for (std::size_t i = index; i < model.size(); ++i) model[i].start = static_cast<std::uint32_t>(model[i].start + delta);
          break;
        }
        case 5: {  // a stretch of a copy spliced in after making room
          if (copies.empty() || model.size() >= kMostEntries) break;
          const auto& [other, otherModel] = copies[below(copies.size())];
          if (otherModel.empty()) break;
          const std::size_t first = below(otherModel.size());
          const std::size_t last = first + 1 + below(otherModel.size() - first);
          const std::uint32_t span = otherModel[last - 1].start - otherModel[first].start + 1;
          if ((model.empty() ? 0 : std::uint64_t{model.back().start}) + 2 * std::uint64_t{span} >= kLimit) break;
          if (index < model.size()) {
            positions.Shift(index, span + 1);
            for (std::size_t i = index; i < model.size(); ++i) model[i].start += span + 1;
          }
          const std::uint32_t to = model.empty() ? 0 : before + 1;
          const std::int64_t offset = std::int64_t{to} - otherModel[first].start;
          positions.InsertFrom(index, other, first, last, static_cast<std::ptrdiff_t>(offset));
          for (std::size_t i = last; i-- > first;) {
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(index),
                         {static_cast<std::uint32_t>(otherModel[i].start + offset), otherModel[i].tag});
          }
          break;
        }
        default: {  // an entry's tag changed, or a copy taken
          if (below(2) && index < model.size()) {
            positions.Set(index, {model[index].start, tag});
            model[index].tag = tag;
          } else if (copies.size() < 4) {
            copies.emplace_back(positions, model);
          } else {
            copies[below(copies.size())] = {positions, model};
          }
          break;
        }
      }
      ASSERT_EQ(positions.Size(), model.size()) << "one gap in " << oneIn << " past the span, step " << step;
      if (step % 25 == 0) ExpectHolds(positions, model, "random edits");
    }
    ExpectHolds(positions, model, "random edits, at the end");
    for (const auto& [copy, copyModel] : copies) ExpectHolds(copy, copyModel, "a copy taken along the way");
  }
}

TEST(OffsetPositions, AgreesWithAVectorOverRandomEdits) { RandomEdits<Positions>(20261217); }
TEST(OffsetPositions, AgreesWithAVectorOverRandomEditsInSmallChunks) { RandomEdits<SmallPositions>(17); }

}  // namespace
