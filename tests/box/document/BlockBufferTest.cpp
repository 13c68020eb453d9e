// The block buffer against a plain string as its model: edits across block boundaries, splits of
// full blocks, merges after removals, erasing everything, moves and swaps, searches, and copies
// that share blocks with their original.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BlockBuffer.h"

namespace {

// Blocks of eight bytes, so that a few dozen elements already span several of them.
using SmallBuffer = box::BlockBuffer<char, 8>;
constexpr std::size_t kSmallBlock = SmallBuffer::kBlockSize;

std::string Contents(const SmallBuffer& buffer) {
  std::string out(buffer.Length(), '\0');
  buffer.CopyOut(0, buffer.Length(), out.data());
  return out;
}

// Everything a reader can see agrees with the model, and removals have left no trail of nearly
// empty blocks: any two neighbouring blocks hold more than a quarter block together.
void ExpectHolds(const SmallBuffer& buffer, const std::string& model) {
  ASSERT_EQ(buffer.Length(), model.size());
  EXPECT_EQ(Contents(buffer), model);
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(buffer.At(i), model[i]) << "at " << i;
  // Spans from anywhere to anywhere, never longer than a block, cover the range in order.
  const std::size_t begin = model.size() / 3;
  std::string spanned;
  buffer.ForEachSpan(begin, model.size(), [&spanned](const char* first, std::size_t count) {
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, kSmallBlock);
    spanned.append(first, count);
  });
  EXPECT_EQ(spanned, model.substr(begin));
  const std::size_t blocks = buffer.BlockCount();
  EXPECT_EQ(blocks == 0, model.empty());
  if (blocks >= 2) {
    EXPECT_GT(model.size(), blocks / 2 * (kSmallBlock / 4)) << blocks << " blocks";
  }
}

void Append(SmallBuffer& buffer, std::string& model, const std::string& text) {
  for (const char c : text) buffer.Append(c);
  model += text;
}

// One step of an edit session: an insertion of text at position, or, with text empty, the
// removal of [position, end).
struct EditCase {
  const char* name;
  std::size_t position;
  std::string text;
  std::size_t end;
};

TEST(BlockBuffer, EditsAcrossBlocksAgreeWithTheModel) {
  const std::vector<EditCase> session = {
      {"one byte at the start of a full block splits it", 0, "<", 0},
      {"typing on where the split left room", 1, "<<<", 0},
      {"one byte at a block boundary", 16, "|", 0},
      {"one byte in the middle of a block", 21, "m", 0},
      {"many blocks' worth in the middle", 30, std::string(50, '#'), 0},
      {"many blocks' worth at the start", 0, std::string(30, '^'), 0},
      {"at the very end", 1000, "$$", 0},
      {"within one block", 3, "", 5},
      {"across a boundary", 6, "", 12},
      {"whole blocks and parts of two", 10, "", 60},
      {"one byte after another at the same place, down to small blocks", 20, "", 21},
      {"the same again", 20, "", 21},
      {"the same again", 20, "", 21},
      {"the first byte", 0, "", 1},
      {"the last byte", 1000, "", 1001},
      {"everything but the ends", 1, "", 1000},
      {"filling up again in the middle", 1, std::string(40, '*'), 0},
      {"a range past the end is clamped", 30, "", 5000},
  };
  SmallBuffer buffer;
  std::string model;
  Append(buffer, model, "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ASSERT_NO_FATAL_FAILURE(ExpectHolds(buffer, model));
  for (const EditCase& edit : session) {
    SCOPED_TRACE(edit.name);
    const std::size_t position = std::min(edit.position, model.size());
    if (!edit.text.empty()) {
      buffer.Insert(position, edit.text.data(), edit.text.size());
      model.insert(position, edit.text);
    } else {
      const std::size_t end = std::min(edit.end, model.size());
      buffer.Erase(position, end);
      model.erase(position, end - std::min(position, end));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(buffer, model));
  }
}

TEST(BlockBuffer, AppendingFillsEveryBlockButTheLast) {
  SmallBuffer buffer;
  std::string model;
  for (std::size_t length = 1; length <= 5 * kSmallBlock + 3; ++length) {
    Append(buffer, model, std::string(1, static_cast<char>('a' + length % 26)));
    EXPECT_EQ(buffer.BlockCount(), (length + kSmallBlock - 1) / kSmallBlock);
  }
  ExpectHolds(buffer, model);
  // A large insertion at the end packs its blocks the same way.
  buffer.Insert(buffer.Length(), std::string(4 * kSmallBlock, 'z').data(), 4 * kSmallBlock);
  EXPECT_EQ(buffer.BlockCount(), (model.size() + 4 * kSmallBlock + kSmallBlock - 1) / kSmallBlock);
}

TEST(BlockBuffer, ErasingEverythingFreesEveryBlockAndStartsAfresh) {
  for (const bool inParts : {false, true}) {
    SCOPED_TRACE(inParts ? "in parts" : "at once");
    SmallBuffer buffer;
    std::string model;
    Append(buffer, model, std::string(5 * kSmallBlock, 'x'));
    if (inParts) {
      buffer.Erase(kSmallBlock, 3 * kSmallBlock + 1);
      buffer.Erase(0, buffer.Length() / 2);
    }
    buffer.Erase(0, buffer.Length());
    model.clear();
    ExpectHolds(buffer, model);
    EXPECT_EQ(buffer.BlockCount(), 0u);
    Append(buffer, model, "again");
    buffer.Insert(0, ">", 1);
    model = ">" + model;  // (GCC 12 wrongly warns of an overlap for model.insert(0, ">"))
    ExpectHolds(buffer, model);
  }
}

TEST(BlockBuffer, MovesAndSwapsHandTheBlocksOver) {
  SmallBuffer first;
  SmallBuffer second;
  std::string firstModel;
  std::string secondModel;
  Append(first, firstModel, std::string(3 * kSmallBlock + 2, 'f'));
  Append(second, secondModel, "s");
  std::swap(first, second);
  std::swap(firstModel, secondModel);
  // Appending after the swap goes on where each one's own end is.
  Append(first, firstModel, "123");
  Append(second, secondModel, "456");
  ExpectHolds(first, firstModel);
  ExpectHolds(second, secondModel);

  SmallBuffer moved(std::move(second));
  ExpectHolds(moved, secondModel);
  ExpectHolds(second, "");  // a moved-from buffer is empty, and usable
  std::string freshModel;
  Append(second, freshModel, "fresh");
  ExpectHolds(second, freshModel);
}

TEST(BlockBuffer, TransformChangesOnlyItsRange) {
  SmallBuffer buffer;
  std::string model;
  Append(buffer, model, std::string(4 * kSmallBlock, 'a'));
  buffer.Transform(5, 3 * kSmallBlock + 1, [](char& c) { c = 'b'; });
  std::fill(model.begin() + 5, model.begin() + 3 * kSmallBlock + 1, 'b');
  ExpectHolds(buffer, model);
}

TEST(BlockBuffer, InsertFromCopiesAnotherBuffersRange) {
  SmallBuffer source;
  std::string sourceModel;
  Append(source, sourceModel, "0123456789abcdefghijklmnopqrstuvwxyz");
  SmallBuffer buffer;
  std::string model;
  Append(buffer, model, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  buffer.InsertFrom(13, source, 5, 31);
  model.insert(13, sourceModel.substr(5, 26));
  ExpectHolds(buffer, model);
}

// Ascending numbers searched by value, the way the indexes find a position's entry.
TEST(BlockBuffer, PartitionPointFindsTheFirstElementNotBefore) {
  box::BlockBuffer<std::uint32_t, 16> buffer;
  std::vector<std::uint32_t> model;
  for (std::uint32_t value = 0; value < 100; value += 3) {
    buffer.InsertOne(buffer.Length(), value);
    model.push_back(value);
  }
  const std::uint32_t early[] = {1, 2};
  buffer.Insert(1, early, 2);  // splits the first block
  model.insert(model.begin() + 1, early, early + 2);
  for (std::uint32_t wanted = 0; wanted <= 101; ++wanted) {
    const std::size_t found = buffer.PartitionPoint([wanted](std::size_t, std::uint32_t value) { return value < wanted; });
    EXPECT_EQ(found, static_cast<std::size_t>(std::lower_bound(model.begin(), model.end(), wanted) - model.begin())) << wanted;
  }
  box::BlockBuffer<std::uint32_t, 16> empty;
  EXPECT_EQ(empty.PartitionPoint([](std::size_t, std::uint32_t) { return true; }), 0u);
}

TEST(BlockBuffer, AgreesWithTheModelOverRandomEdits) {
  std::mt19937 random(15);
  SmallBuffer buffer;
  std::string model;
  for (int step = 0; step < 3000; ++step) {
    const std::size_t position = random() % (model.size() + 1);
    switch (random() % 4) {
      case 0:
        buffer.InsertOne(position, static_cast<char>('a' + step % 26));
        model.insert(position, 1, static_cast<char>('a' + step % 26));
        break;
      case 1: {
        const std::string text(random() % (3 * kSmallBlock), static_cast<char>('A' + step % 26));
        buffer.Insert(position, text.data(), text.size());
        model.insert(position, text);
        break;
      }
      case 2: {
        const std::size_t end = position + random() % (2 * kSmallBlock);
        buffer.Erase(position, end);
        model.erase(position, end - position);
        break;
      }
      default:
        Append(buffer, model, std::string(random() % 5, '.'));
        break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(buffer, model)) << "step " << step;
  }
}

// Appends text the way the control's loader does: written in place within the last block's room,
// then declared; through Append where there is no room.
void AppendInPlace(SmallBuffer& buffer, std::string& model, const std::string& text) {
  for (const char c : text) {
    const std::size_t at = buffer.Length();
    if (at < buffer.RoomEnd()) {
      *reinterpret_cast<char*>(buffer.TailBase() + at) = c;
      buffer.ExtendTo(at + 1);
    } else {
      buffer.Append(c);
    }
    model += c;
  }
}

// A change made to a buffer and to its model alike.
struct ShareCase {
  const char* name;
  std::function<void(SmallBuffer&, std::string&)> change;
};

const std::vector<ShareCase>& ChangesToSharedBlocks() {
  static const std::vector<ShareCase> cases = {
      {"insertion inside a shared block", [](SmallBuffer& b, std::string& m) { b.Insert(12, "ins", 3), m.insert(12, "ins"); }},
      {"insertion before the shared blocks", [](SmallBuffer& b, std::string& m) { b.Insert(0, "<<", 2), m.insert(0, "<<"); }},
      {"insertion at the end", [](SmallBuffer& b, std::string& m) { b.Insert(b.Length(), "end", 3), m += "end"; }},
      {"many blocks' worth in the middle",
       [](SmallBuffer& b, std::string& m) {
         const std::string text(3 * kSmallBlock + 1, '#');
         b.Insert(20, text.data(), text.size());
         m.insert(20, text);
       }},
      {"one element inserted at a time", [](SmallBuffer& b, std::string& m) { b.InsertOne(9, '1'), m.insert(9, 1, '1'); }},
      {"appending", [](SmallBuffer& b, std::string& m) { Append(b, m, "appended past a block's end"); }},
      {"appending in place", [](SmallBuffer& b, std::string& m) { AppendInPlace(b, m, "in place, past a block's end"); }},
      {"removal across blocks", [](SmallBuffer& b, std::string& m) { b.Erase(5, 30), m.erase(5, 25); }},
      {"removal within one block", [](SmallBuffer& b, std::string& m) { b.Erase(17, 19), m.erase(17, 2); }},
      {"the end removed, then appended again in place",
       [](SmallBuffer& b, std::string& m) {
         b.Erase(b.Length() - 3, b.Length());
         m.resize(m.size() - 3);
         AppendInPlace(b, m, "XYZW");
       }},
      {"the end removed, then appended again",
       [](SmallBuffer& b, std::string& m) {
         b.Erase(b.Length() - 12, b.Length());
         m.resize(m.size() - 12);
         Append(b, m, "xyzw");
       }},
      {"one element set", [](SmallBuffer& b, std::string& m) { b.Set(21, '!'), m[21] = '!'; }},
      {"a range transformed",
       [](SmallBuffer& b, std::string& m) {
         b.Transform(3, 35, [](char& c) { c = '~'; });
         std::fill(m.begin() + 3, m.begin() + 35, '~');
       }},
      {"everything removed, then appended again",
       [](SmallBuffer& b, std::string& m) {
         b.Erase(0, b.Length());
         m.clear();
         AppendInPlace(b, m, "again");
       }},
  };
  return cases;
}

// A buffer of a few full blocks and a last one with room, as loading leaves the text.
std::unique_ptr<SmallBuffer> Loaded(std::string& model) {
  auto buffer = std::make_unique<SmallBuffer>();
  AppendInPlace(*buffer, model, "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI");
  return buffer;
}

TEST(BlockBuffer, CopiesKeepTheirElementsWhateverTheOriginalDoes) {
  for (const ShareCase& c : ChangesToSharedBlocks()) {
    SCOPED_TRACE(c.name);
    std::string model;
    std::unique_ptr<SmallBuffer> original = Loaded(model);
    const std::string copied = model;
    const SmallBuffer whole(*original);
    std::size_t from = 0;
    const SmallBuffer range = original->ShareBlocks(10, 30, from);
    EXPECT_LE(from, 10u);
    c.change(*original, model);
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(*original, model));
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(whole, copied));
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(range, copied.substr(from, 30 - from)));
    // A copy changed in turn leaves the original as it is, and each goes on at its own end.
    SmallBuffer copy(whole);
    std::string copyModel = copied;
    AppendInPlace(copy, copyModel, "copy's own");
    AppendInPlace(*original, model, "original's own");
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(copy, copyModel));
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(*original, model));
    // The copies outlive their original.
    original.reset();
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(whole, copied));
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(range, copied.substr(from, 30 - from)));
  }
}

TEST(BlockBuffer, TheOriginalKeepsItsElementsWhateverACopyDoes) {
  for (const ShareCase& c : ChangesToSharedBlocks()) {
    SCOPED_TRACE(c.name);
    std::string model;
    const std::unique_ptr<SmallBuffer> original = Loaded(model);
    std::string copyModel = model;
    auto copy = std::make_unique<SmallBuffer>(*original);
    c.change(*copy, copyModel);
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(*copy, copyModel));
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(*original, model));
    copy.reset();
    AppendInPlace(*original, model, "on");
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(*original, model));
  }
}

TEST(BlockBuffer, CopiesAgreeWithTheirModelsOverRandomEdits) {
  // Buffers copied from one another at random moments, each edited on its own.
  std::mt19937 random(24);
  std::vector<SmallBuffer> buffers(1);
  std::vector<std::string> models(1);
  for (int step = 0; step < 3000; ++step) {
    const std::size_t which = random() % buffers.size();
    SmallBuffer& buffer = buffers[which];
    std::string& model = models[which];
    const std::size_t position = random() % (model.size() + 1);
    switch (random() % 5) {
      case 0: {
        const std::string text(random() % (2 * kSmallBlock), static_cast<char>('A' + step % 26));
        buffer.Insert(position, text.data(), text.size());
        model.insert(position, text);
        break;
      }
      case 1: {
        const std::size_t end = position + random() % (2 * kSmallBlock);
        buffer.Erase(position, end);
        model.erase(position, end - position);
        break;
      }
      case 2:
        if (buffers.size() < 6) {
          buffers.reserve(buffers.size() + 1);  // the copy must not move its source
          buffers.push_back(buffers[which]);
          models.push_back(models[which]);
        } else {
          buffers.erase(buffers.begin() + static_cast<std::ptrdiff_t>(which));
          models.erase(models.begin() + static_cast<std::ptrdiff_t>(which));
        }
        break;
      default:
        AppendInPlace(buffer, model, std::string(random() % 5, static_cast<char>('a' + step % 26)));
        break;
    }
    for (std::size_t i = 0; i < buffers.size(); ++i) {
      ASSERT_NO_FATAL_FAILURE(ExpectHolds(buffers[i], models[i])) << "step " << step << ", buffer " << i;
    }
  }
}

// Splicing moves another buffer's elements in by taking over its blocks: at the start, the end,
// inside a block, at a block boundary, into an empty buffer, a short one copied instead; either
// side may share its blocks with a copy kept aside. Afterwards neither the spliced buffer nor the
// copies see what the others do.
TEST(BlockBuffer, SpliceTakesAnotherBuffersBlocksAndKeepsEveryCopyApart) {
  struct Case {
    const char* name;
    bool emptyTarget;
    std::size_t position;
    std::string other;
    bool shareTarget;  // a copy of the target, made before the splice, is kept
    bool shareOther;   // the same of the other
    int blocksAdded;   // the target's new blocks (-1: not checked, the other is short and copied)
  };
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // three blocks and a part
  const Case cases[] = {
      {"at the start", false, 0, letters, false, false, 4},
      {"at the end", false, 1000, letters, false, false, 4},
      {"inside a block: its rest gets a block of its own", false, 11, letters, false, false, 5},
      {"at a block boundary", false, 16, letters, false, false, 4},
      {"into an empty buffer", true, 0, letters, false, false, 4},
      {"a short buffer is copied", false, 11, "+", false, false, -1},
      {"nothing", false, 11, "", false, false, 0},
      {"the target's blocks shared", false, 11, letters, true, false, 5},
      {"the other's blocks shared", false, 11, letters, false, true, 5},
      {"both sides shared, at the end", false, 1000, letters, true, true, 4},
      {"both sides shared, at a block boundary", false, 16, letters, true, true, 4},
  };
  for (const Case& c : cases) {
    for (const ShareCase& change : ChangesToSharedBlocks()) {
      SCOPED_TRACE(std::string(c.name) + ", then " + change.name);
      std::string model;
      std::unique_ptr<SmallBuffer> target = c.emptyTarget ? std::make_unique<SmallBuffer>() : Loaded(model);
      SmallBuffer other;
      std::string otherModel;
      Append(other, otherModel, c.other);
      const std::string targetCopied = model;
      const std::string otherCopied = otherModel;
      const auto targetCopy = c.shareTarget ? std::make_unique<SmallBuffer>(*target) : nullptr;
      const auto otherCopy = c.shareOther ? std::make_unique<SmallBuffer>(other) : nullptr;
      const std::size_t blocksBefore = target->BlockCount();
      const std::size_t position = std::min(c.position, model.size());
      target->Splice(c.position, std::move(other));
      model.insert(position, otherModel);
      ASSERT_NO_FATAL_FAILURE(ExpectHolds(*target, model));
      EXPECT_EQ(other.Length(), 0u);
      EXPECT_EQ(other.BlockCount(), 0u);
      if (c.blocksAdded >= 0) {
        EXPECT_EQ(target->BlockCount(), blocksBefore + static_cast<std::size_t>(c.blocksAdded));
      }
      // Later changes to the spliced buffer, in place at its end too, reach no copy.
      if (model.size() < 40) Append(*target, model, letters);
      change.change(*target, model);
      AppendInPlace(*target, model, "on");
      ASSERT_NO_FATAL_FAILURE(ExpectHolds(*target, model));
      if (targetCopy) {
        ASSERT_NO_FATAL_FAILURE(ExpectHolds(*targetCopy, targetCopied));
      }
      if (otherCopy) {
        ASSERT_NO_FATAL_FAILURE(ExpectHolds(*otherCopy, otherCopied));
      }
      // Nor do the copies' changes reach the spliced buffer.
      std::string targetCopyModel = targetCopied;
      std::string otherCopyModel = otherCopied;
      if (targetCopy) AppendInPlace(*targetCopy, targetCopyModel, "the target's copy");
      if (otherCopy) {
        otherCopy->Set(3, '!');
        otherCopyModel[3] = '!';
        AppendInPlace(*otherCopy, otherCopyModel, "the other's copy");
      }
      ASSERT_NO_FATAL_FAILURE(ExpectHolds(*target, model));
      if (targetCopy) {
        ASSERT_NO_FATAL_FAILURE(ExpectHolds(*targetCopy, targetCopyModel));
      }
      if (otherCopy) {
        ASSERT_NO_FATAL_FAILURE(ExpectHolds(*otherCopy, otherCopyModel));
      }
    }
  }
}

// A slice holds exactly its range, sharing the blocks it can; neither the slice nor its original
// sees the other's later changes, nor does a buffer the slice is spliced into.
TEST(BlockBuffer, SliceHoldsItsRangeApartFromTheOriginal) {
  struct Case {
    const char* name;
    std::size_t begin;
    std::size_t end;
  };
  const Case cases[] = {
      {"within one block", 9, 14},
      {"from a block's start across blocks", 8, 37},
      {"from inside a block across blocks", 11, 37},
      {"to the end", 11, 45},
      {"the whole", 0, 45},
      {"past the end is clamped", 30, 100},
      {"empty", 20, 20},
  };
  for (const Case& c : cases) {
    for (const ShareCase& change : ChangesToSharedBlocks()) {
      SCOPED_TRACE(std::string(c.name) + ", then " + change.name);
      std::string model;
      const std::unique_ptr<SmallBuffer> original = Loaded(model);
      SmallBuffer slice = original->Slice(c.begin, c.end);
      std::string sliceModel = model.substr(c.begin, std::min(c.end, model.size()) - c.begin);
      ASSERT_NO_FATAL_FAILURE(ExpectHolds(slice, sliceModel));
      const std::string sliced = sliceModel;
      // The original changes: the slice keeps its elements.
      std::string originalModel = model;
      change.change(*original, originalModel);
      ASSERT_NO_FATAL_FAILURE(ExpectHolds(slice, sliced));
      // The slice changes, and goes into another buffer: the original keeps its elements.
      AppendInPlace(slice, sliceModel, "slice's own");
      slice.Set(0, '!');
      sliceModel[0] = '!';
      ASSERT_NO_FATAL_FAILURE(ExpectHolds(slice, sliceModel));
      SmallBuffer target;
      std::string targetModel;
      Append(target, targetModel, "0123456789");
      target.Splice(5, std::move(slice));
      targetModel.insert(5, sliceModel);
      AppendInPlace(target, targetModel, "target's own");
      target.Erase(2, 9);
      targetModel.erase(2, 7);
      ASSERT_NO_FATAL_FAILURE(ExpectHolds(target, targetModel));
      ASSERT_NO_FATAL_FAILURE(ExpectHolds(*original, originalModel));
    }
  }
}

}  // namespace
