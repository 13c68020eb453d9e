// Ascending text positions kept small: each entry is stored as a 16-bit offset from the base of the
// chunk that holds it, and an edit moves the chunks after it in one pending step.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace box {

// Entry is trivially copyable, with a std::uint32_t member `start` (the position it stands for,
// below 2^31), and says how it is stored:
//   Entry::Stored                                   trivially copyable, with std::uint16_t offset
//   static Entry::Stored Entry::Store(const Entry&, std::uint16_t offset)
//   static Entry Entry::Load(const Entry::Stored&, std::uint32_t base)   its start base + offset
//
// The entries sit in chunks of at most kChunkEntries; a chunk's base is its first entry's start,
// and no entry lies kSpan or more past it, so that an offset fits in 16 bits. A chunk table keeps
// each chunk's base and the index of its first entry; those of the chunks after the last edit are
// stored less a pending step, so an edit costs the entries after it in its own chunk and the
// chunks between it and the last edit, not every entry after it.
//
// A copy shares the chunks' memory; either copies a chunk before it changes it. Appending in
// place at the end needs no test of sharing: a container writes in place only past its own end,
// in a last chunk it owned when it last settled its end, and a copy holds no more of that chunk
// than the container had when the copy was taken. Reads remember the chunk they found, so a
// container is not for reading from two threads at once.
//
// kMostEntries and kSpanLimit are smaller only where tests reach a chunk's limits with few entries.
template <class Entry, std::size_t kMostEntries = 4096, std::uint32_t kSpanLimit = 0x10000>
class OffsetPositions {
  using Stored = typename Entry::Stored;
  static_assert(std::is_trivially_copyable_v<Entry> && std::is_trivially_copyable_v<Stored>);
  static_assert(kMostEntries >= 2 && kSpanLimit >= 2 && kSpanLimit <= 0x10000);

 public:
  // Most entries a chunk holds: a chunk's memmove stays short, and its table entry is a small
  // part of it.
  static constexpr std::size_t kChunkEntries = kMostEntries;
  // An entry's offset from its chunk's base is below this.
  static constexpr std::uint32_t kSpan = kSpanLimit;

  OffsetPositions() = default;
  OffsetPositions(const OffsetPositions& other)
      : chunks_(other.chunks_),
        size_(other.size_),
        stepChunk_(other.stepChunk_),
        baseStep_(other.baseStep_),
        firstStep_(other.firstStep_) {
    SettleEnd();
  }
  OffsetPositions& operator=(const OffsetPositions& other) {
    if (this != &other) {
      OffsetPositions copy(other);
      Swap(copy);
    }
    return *this;
  }
  OffsetPositions(OffsetPositions&& other) noexcept { Swap(other); }
  OffsetPositions& operator=(OffsetPositions&& other) noexcept {
    if (this != &other) {
      OffsetPositions emptied;
      Swap(emptied);
      Swap(other);
    }
    return *this;
  }

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // Chunks in use: each is one allocation and one table entry.
  std::size_t ChunkCount() const { return chunks_.size(); }

  // The entry at index (below Size()), its start the real position.
  Entry At(std::size_t index) const {
    const std::size_t chunk = ChunkOf(index);
    return Entry::Load(Data(chunk)[index - FirstOf(chunk)], BaseOf(chunk));
  }
  std::size_t StartAt(std::size_t index) const { return At(index).start; }
  Entry Back() const { return At(size_ - 1); }

  // Replaces the entry at index; its start must keep the order.
  void Set(std::size_t index, Entry entry) {
    const std::size_t chunk = ChunkOf(index);
    const std::size_t local = index - FirstOf(chunk);
    const std::uint32_t base = BaseOf(chunk);
    const std::uint16_t offset = Data(chunk)[local].offset;
    if (entry.start == base + std::uint32_t{offset}) {
      Own(chunk)[local] = Entry::Store(entry, offset);
      SettleEnd();
      return;
    }
    Erase(index, index + 1);
    Insert(index, entry);
  }

  // Adds entry before index (at most Size()); its start must keep the order.
  void Insert(std::size_t index, Entry entry) {
    if (index >= size_) return AppendElsewhere(entry);
    const std::size_t chunk = ChunkOf(index);
    const std::size_t local = index - FirstOf(chunk);
    // Between two chunks, the end of the one before takes it where it fits, as appending would.
    if (local == 0 && chunk > 0 && FitsAtEnd(chunk - 1, entry.start)) {
      PutAt(chunk - 1, CountOf(chunk - 1), entry);
    } else {
      PlaceIn(chunk, local, entry);
    }
    SettleEnd();
  }

  // Adds entry after the last; its start must keep the order. While the last chunk has room and
  // the entry lies within its span, two compares and a store.
  void Append(Entry entry) {
    const std::uint32_t offset = entry.start - tailBase_;
    if (size_ < roomEnd_ && offset < kSpan) [[likely]] {
      *reinterpret_cast<Stored*>(tailAddress_ + size_ * sizeof(Stored)) = Entry::Store(entry, static_cast<std::uint16_t>(offset));
      ++size_;
      return;
    }
    AppendElsewhere(entry);
  }

  // Adds copies of other's entries [first, last) before index, each start moved by offset; the
  // starts must keep the order, and other is another object. Chunks of other taken whole are
  // shared, not copied; the rest costs a pass over the copies, however many entries follow.
  void InsertFrom(std::size_t index, const OffsetPositions& other, std::size_t first, std::size_t last, std::ptrdiff_t offset) {
    if (first >= last) return;
    index = std::min(index, size_);
    OffsetPositions built;
    built.AppendCopies(other, first, last, static_cast<std::uint32_t>(offset));
    const std::size_t at = index == size_ ? chunks_.size() : SplitBefore(index);
    // The copies' chunks go into the table at once, their first indexes and bases made real, then
    // stored less the step where they fall behind it.
    const bool stepped = at >= stepChunk_;
    for (std::size_t chunk = 0; chunk < built.chunks_.size(); ++chunk) {
      Chunk& copied = built.chunks_[chunk];
      copied.first = static_cast<std::uint32_t>(index + built.FirstOf(chunk)) - (stepped ? firstStep_ : 0u);
      copied.base = built.BaseOf(chunk) - (stepped ? baseStep_ : 0u);
    }
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(built.chunks_.begin()),
                   std::make_move_iterator(built.chunks_.end()));
    if (!stepped) stepChunk_ += built.chunks_.size();
    const std::size_t after = at + built.chunks_.size();
    size_ += built.size_;
    ShiftChunks(after, 0, static_cast<std::uint32_t>(built.size_));
    if (after < chunks_.size()) MergeIfSmall(after - 1);
    if (at > 0) MergeIfSmall(at - 1);
    SettleEnd();
  }

  // Removes the entries in [first, last) (last clamped to Size()).
  void Erase(std::size_t first, std::size_t last) {
    last = std::min(last, size_);
    if (first >= last) return;
    std::size_t chunk = ChunkOf(first);
    if (first > FirstOf(chunk)) {  // the chunk keeps what comes before first
      const std::size_t from = FirstOf(chunk);
      RemoveWithin(chunk, first - from, std::min(last, EndOf(chunk)) - from);
      ++chunk;
    }
    std::size_t kept = chunk;  // the first chunk not removed whole
    while (kept < chunks_.size() && EndOf(kept) <= last) ++kept;
    if (kept < chunks_.size() && FirstOf(kept) < last) {  // it loses its front
      RemoveFront(kept, last - FirstOf(kept));
      SetFirst(kept, last);
    }
    EraseChunks(chunk, kept);
    const std::size_t removed = last - first;
    ShiftChunks(chunk, 0, 0u - static_cast<std::uint32_t>(removed));
    size_ -= removed;
    if (chunk < chunks_.size()) MergeIfSmall(chunk);
    if (chunk > 0) MergeIfSmall(chunk - 1);
    SettleEnd();
  }

  // Adds delta to the start of every entry from index on. Costs the entries after index in its
  // chunk and the chunks between this shift and the last one.
  void Shift(std::size_t index, std::ptrdiff_t delta) {
    const auto by = static_cast<std::uint32_t>(delta);
    if (index >= size_ || by == 0) return;
    std::size_t chunk = ChunkOf(index);
    const std::size_t local = index - FirstOf(chunk);
    if (local > 0) {
      const std::size_t count = CountOf(chunk);
      if (delta > 0 && std::uint64_t{Data(chunk)[count - 1].offset} + static_cast<std::uint64_t>(delta) >= kSpan) {
        Split(chunk, local);  // the later entries would leave the span: a chunk of their own
      } else {
        Stored* const data = Own(chunk);
        for (std::size_t i = local; i < count; ++i) data[i].offset = static_cast<std::uint16_t>(data[i].offset + by);
      }
      ++chunk;
    }
    ShiftChunks(chunk, by, 0);
    SettleEnd();
  }

  // The first index whose start is position or after it (Size() if none).
  std::size_t FirstFrom(std::size_t position) const { return Search(position, false); }
  // The first index whose start is after position (Size() if none).
  std::size_t FirstAfter(std::size_t position) const { return Search(position, true); }

 private:
  // A chunk's entries from malloc, after a count of the chunks holding them and their room. A
  // copy shares them.
  class Storage {
   public:
    Storage() = default;
    static Storage Allocate(std::size_t capacity) {
      void* const memory = std::malloc(sizeof(Header) + capacity * sizeof(Stored));
      if (memory == nullptr) throw std::bad_alloc();
      new (memory) Header{{1}, static_cast<std::uint32_t>(capacity)};
      return Storage(static_cast<Header*>(memory));
    }
    Storage(const Storage& other) : header_(other.header_) {
      if (header_ != nullptr) header_->owners.fetch_add(1, std::memory_order_relaxed);
    }
    Storage& operator=(const Storage& other) {
      Storage copy(other);
      std::swap(header_, copy.header_);
      return *this;
    }
    Storage(Storage&& other) noexcept : header_(std::exchange(other.header_, nullptr)) {}
    Storage& operator=(Storage&& other) noexcept {
      std::swap(header_, other.header_);
      return *this;
    }
    ~Storage() {
      if (header_ != nullptr && header_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(header_);
    }

    Stored* Data() const { return reinterpret_cast<Stored*>(header_ + 1); }
    std::size_t Capacity() const { return header_->capacity; }
    bool Shared() const { return header_->owners.load(std::memory_order_acquire) > 1; }
    // Gives unshared storage room for capacity entries, keeping those it has; on failure it is
    // left as it was.
    void Resize(std::size_t capacity) {
      void* const memory = std::realloc(header_, sizeof(Header) + capacity * sizeof(Stored));
      if (memory == nullptr) throw std::bad_alloc();
      header_ = static_cast<Header*>(memory);
      header_->capacity = static_cast<std::uint32_t>(capacity);
    }

   private:
    struct Header {
      std::atomic<std::uint32_t> owners;
      std::uint32_t capacity;
    };
    static_assert(alignof(Stored) <= alignof(Header));
    explicit Storage(Header* header) : header_(header) {}
    Header* header_ = nullptr;
  };

  struct Chunk {
    Storage entries;      // never empty
    std::uint32_t first;  // the index of its first entry; from stepChunk_ on, less firstStep_
    std::uint32_t base;   // its first entry's start; from stepChunk_ on, less baseStep_
  };

  // The room a chunk started by appending to an empty container has; it doubles as it fills.
  static constexpr std::size_t kSmallestCapacity = std::min<std::size_t>(8, kChunkEntries);

  const Stored* Data(std::size_t chunk) const { return chunks_[chunk].entries.Data(); }
  std::uint32_t BaseOf(std::size_t chunk) const { return chunks_[chunk].base + (chunk >= stepChunk_ ? baseStep_ : 0u); }
  std::size_t FirstOf(std::size_t chunk) const { return std::uint32_t{chunks_[chunk].first + (chunk >= stepChunk_ ? firstStep_ : 0u)}; }
  std::size_t EndOf(std::size_t chunk) const { return chunk + 1 < chunks_.size() ? FirstOf(chunk + 1) : size_; }
  std::size_t CountOf(std::size_t chunk) const { return EndOf(chunk) - FirstOf(chunk); }
  std::uint32_t LastOffset(std::size_t chunk) const { return Data(chunk)[CountOf(chunk) - 1].offset; }
  void SetBase(std::size_t chunk, std::uint32_t base) { chunks_[chunk].base = base - (chunk >= stepChunk_ ? baseStep_ : 0u); }
  void SetFirst(std::size_t chunk, std::size_t first) {
    chunks_[chunk].first = static_cast<std::uint32_t>(first) - (chunk >= stepChunk_ ? firstStep_ : 0u);
  }

  // The chunk holding index (below Size()): the one last found, the one after it, or a search.
  std::size_t ChunkOf(std::size_t index) const {
    for (std::size_t chunk = hint_; chunk < hint_ + 2 && chunk < chunks_.size(); ++chunk) {
      if (FirstOf(chunk) <= index && index < EndOf(chunk)) return hint_ = chunk;
    }
    std::size_t low = 1;  // the first chunk whose first entry is after index, searched in [1, count]
    std::size_t high = chunks_.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (FirstOf(middle) <= index) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return hint_ = low - 1;
  }

  // The first index whose start is after position (after) or at least position (!after).
  std::size_t Search(std::size_t position, bool after) const {
    const auto before = [position, after](std::size_t start) { return after ? start <= position : start < position; };
    std::size_t low = 0;  // the chunks whose base is before
    std::size_t high = chunks_.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (before(BaseOf(middle))) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low == 0) return 0;
    const std::size_t chunk = low - 1;
    const std::size_t base = BaseOf(chunk);
    const Stored* const data = Data(chunk);
    std::size_t from = 1;
    std::size_t to = CountOf(chunk);
    while (from < to) {
      const std::size_t middle = from + (to - from) / 2;
      if (before(base + data[middle].offset)) {
        from = middle + 1;
      } else {
        to = middle;
      }
    }
    return FirstOf(chunk) + from;
  }

  // The entries of chunk, made this container's own (copied where another shares them) before
  // they change.
  Stored* Own(std::size_t chunk) {
    Storage& entries = chunks_[chunk].entries;
    if (entries.Shared()) [[unlikely]] {
      Storage copy = Storage::Allocate(entries.Capacity());
      std::memcpy(copy.Data(), entries.Data(), CountOf(chunk) * sizeof(Stored));
      entries = std::move(copy);
    }
    return entries.Data();
  }
  // The entries of chunk, its own, with room for needed (at most kChunkEntries).
  Stored* Room(std::size_t chunk, std::size_t needed) {
    Stored* const data = Own(chunk);
    Storage& entries = chunks_[chunk].entries;
    if (needed <= entries.Capacity()) return data;
    entries.Resize(std::min(kChunkEntries, std::max(needed, 2 * entries.Capacity())));
    return entries.Data();
  }

  // Whether an entry at start can go after chunk's last entry.
  bool FitsAtEnd(std::size_t chunk, std::uint32_t start) const {
    return CountOf(chunk) < kChunkEntries && start - BaseOf(chunk) < kSpan;
  }
  // Puts entry at local in chunk, which has room for it in count and span (start at least the
  // chunk's base), and counts it in the later chunks' first indexes.
  void PutAt(std::size_t chunk, std::size_t local, Entry entry) {
    const std::size_t count = CountOf(chunk);
    Stored* const data = Room(chunk, count + 1);
    std::memmove(data + local + 1, data + local, (count - local) * sizeof(Stored));
    data[local] = Entry::Store(entry, static_cast<std::uint16_t>(entry.start - BaseOf(chunk)));
    ++size_;
    ShiftChunks(chunk + 1, 0, 1);
  }
  // Puts entry at local (below its count) in chunk: halving a full chunk, lowering the base for a
  // new first entry, or a chunk of its own where the span would not hold it.
  void PlaceIn(std::size_t chunk, std::size_t local, Entry entry) {
    const std::size_t count = CountOf(chunk);
    if (count >= kChunkEntries) {
      Split(chunk, count / 2);
      if (local >= count / 2) {
        ++chunk;
        local -= count / 2;
      }
    }
    const std::uint32_t base = BaseOf(chunk);
    if (local == 0 && entry.start < base) {
      const std::uint32_t lowered = base - entry.start;
      if (std::uint64_t{LastOffset(chunk)} + lowered >= kSpan) {
        InsertChunk(chunk, Single(entry, kSmallestCapacity));
        SetFirst(chunk, FirstOf(chunk + 1));
        ++size_;
        ShiftChunks(chunk + 1, 0, 1);
        return;
      }
      Stored* const data = Own(chunk);
      for (std::size_t i = 0; i < CountOf(chunk); ++i) data[i].offset = static_cast<std::uint16_t>(data[i].offset + lowered);
      SetBase(chunk, entry.start);
    }
    PutAt(chunk, local, entry);
  }

  // A chunk holding entry alone, with room for capacity entries, its first index 0.
  static Chunk Single(Entry entry, std::size_t capacity) {
    Chunk chunk{Storage::Allocate(capacity), 0, entry.start};
    chunk.entries.Data()[0] = Entry::Store(entry, 0);
    return chunk;
  }

  // Out of line: the inline append stays two compares and a store.
  [[gnu::noinline]] void AppendElsewhere(Entry entry) {
    if (chunks_.empty()) {
      InsertChunk(0, Single(entry, kSmallestCapacity));
    } else if (const std::size_t last = chunks_.size() - 1; FitsAtEnd(last, entry.start)) {
      Room(last, CountOf(last) + 1)[CountOf(last)] = Entry::Store(entry, static_cast<std::uint16_t>(entry.start - BaseOf(last)));
    } else {
      // A new chunk, with the room the last one took: the next stretch is likely as dense. The
      // last one keeps no more room than it uses.
      const std::size_t count = CountOf(last);
      if (!chunks_[last].entries.Shared() && chunks_[last].entries.Capacity() > count) chunks_[last].entries.Resize(count);
      Chunk added = Single(entry, std::max(count, kSmallestCapacity));
      added.first = static_cast<std::uint32_t>(size_);
      InsertChunk(chunks_.size(), std::move(added));
    }
    ++size_;
    SettleEnd();
  }

  // Appends copies of other's [first, last), their starts moved by offset, to this empty
  // container: whole chunks shared, the rest entry by entry.
  void AppendCopies(const OffsetPositions& other, std::size_t first, std::size_t last, std::uint32_t offset) {
    for (std::size_t chunk = other.ChunkOf(first); first < last; ++chunk) {
      const std::size_t from = other.FirstOf(chunk);
      const std::size_t end = other.EndOf(chunk);
      const std::uint32_t base = other.BaseOf(chunk) + offset;
      if (first == from && end <= last) {
        InsertChunk(chunks_.size(), Chunk{other.chunks_[chunk].entries, static_cast<std::uint32_t>(size_), base});
        size_ += end - from;
      } else {
        const Stored* const data = other.Data(chunk);
        for (std::size_t i = first - from; i < std::min(last, end) - from; ++i) AppendCopy(Entry::Load(data[i], base));
      }
      first = std::min(last, end);
    }
  }
  // Appends entry, never into a chunk shared with another container: building a copy, a new
  // chunk is cheaper than copying a shared one.
  void AppendCopy(Entry entry) {
    if (!chunks_.empty() && chunks_.back().entries.Shared()) {
      Chunk added = Single(entry, kSmallestCapacity);
      added.first = static_cast<std::uint32_t>(size_);
      InsertChunk(chunks_.size(), std::move(added));
      ++size_;
      SettleEnd();
      return;
    }
    Append(entry);
  }

  // Splits chunk before local (0 < local < its count): the entries from local on become a chunk
  // of their own after it, with their own base.
  void Split(std::size_t chunk, std::size_t local) {
    const std::size_t count = CountOf(chunk);
    const Stored* const data = Data(chunk);
    const std::uint16_t cut = data[local].offset;
    Chunk added{Storage::Allocate(std::max(count - local, kSmallestCapacity)), static_cast<std::uint32_t>(FirstOf(chunk) + local),
                BaseOf(chunk) + cut};
    Stored* const to = added.entries.Data();
    for (std::size_t i = local; i < count; ++i) {
      to[i - local] = data[i];
      to[i - local].offset = static_cast<std::uint16_t>(data[i].offset - cut);
    }
    InsertChunk(chunk + 1, std::move(added));
  }
  // Makes index (below Size()) the first of a chunk; returns that chunk.
  std::size_t SplitBefore(std::size_t index) {
    const std::size_t chunk = ChunkOf(index);
    const std::size_t local = index - FirstOf(chunk);
    if (local == 0) return chunk;
    Split(chunk, local);
    return chunk + 1;
  }

  // Removes chunk's entries [from, to), from > 0: its base stays.
  void RemoveWithin(std::size_t chunk, std::size_t from, std::size_t to) {
    Stored* const data = Own(chunk);
    std::memmove(data + from, data + to, (CountOf(chunk) - to) * sizeof(Stored));
  }
  // Removes chunk's first count entries (fewer than it has): the next becomes its base.
  void RemoveFront(std::size_t chunk, std::size_t count) {
    const std::size_t kept = CountOf(chunk) - count;
    Stored* const data = Own(chunk);
    const std::uint16_t cut = data[count].offset;
    for (std::size_t i = 0; i < kept; ++i) {
      data[i] = data[count + i];
      data[i].offset = static_cast<std::uint16_t>(data[i].offset - cut);
    }
    SetBase(chunk, BaseOf(chunk) + cut);
  }

  // A chunk under a quarter full takes in the one after it where both fit in one chunk's count
  // and span, so that removals leave no trail of nearly empty chunks.
  void MergeIfSmall(std::size_t left) {
    if (left + 1 >= chunks_.size()) return;
    const std::size_t leftCount = CountOf(left);
    const std::size_t rightCount = CountOf(left + 1);
    if (std::min(leftCount, rightCount) >= kChunkEntries / 4 || leftCount + rightCount > kChunkEntries) return;
    const std::uint32_t gap = BaseOf(left + 1) - BaseOf(left);
    if (std::uint64_t{gap} + LastOffset(left + 1) >= kSpan) return;
    const Stored* const from = Data(left + 1);
    Stored* const to = Room(left, leftCount + rightCount) + leftCount;
    for (std::size_t i = 0; i < rightCount; ++i) {
      to[i] = from[i];
      to[i].offset = static_cast<std::uint16_t>(from[i].offset + gap);
    }
    EraseChunks(left + 1, left + 2);
  }

  // Puts chunk (its first and base real) into the table at at, stored less the step where it
  // falls behind it.
  void InsertChunk(std::size_t at, Chunk chunk) {
    if (at < stepChunk_) {
      ++stepChunk_;
    } else {
      chunk.first -= firstStep_;
      chunk.base -= baseStep_;
    }
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(at), std::move(chunk));
  }
  // Takes the chunks [first, last) out of the table.
  void EraseChunks(std::size_t first, std::size_t last) {
    if (first >= last) return;
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(first), chunks_.begin() + static_cast<std::ptrdiff_t>(last));
    if (stepChunk_ >= last) {
      stepChunk_ -= last - first;
    } else if (stepChunk_ > first) {
      stepChunk_ = first;
    }
    hint_ = 0;
  }

  // Adds baseDelta to the bases and firstDelta to the first indexes of the chunks from chunk on.
  // Costs the chunks between chunk and the last such shift, or those after it where fewer.
  void ShiftChunks(std::size_t chunk, std::uint32_t baseDelta, std::uint32_t firstDelta) {
    if (chunk >= chunks_.size() || (baseDelta == 0 && firstDelta == 0)) return;
    if (baseStep_ != 0 || firstStep_ != 0) {
      if (chunk >= stepChunk_) {
        AddTo(stepChunk_, chunk, baseStep_, firstStep_);  // these no longer move with the step
      } else if (stepChunk_ - chunk <= chunks_.size() - stepChunk_) {
        AddTo(chunk, stepChunk_, 0u - baseStep_, 0u - firstStep_);  // these join the step
      } else {
        AddTo(stepChunk_, chunks_.size(), baseStep_, firstStep_);  // cheaper to settle it
        baseStep_ = 0;
        firstStep_ = 0;
      }
    }
    stepChunk_ = chunk;
    baseStep_ += baseDelta;
    firstStep_ += firstDelta;
  }
  void AddTo(std::size_t first, std::size_t last, std::uint32_t baseDelta, std::uint32_t firstDelta) {
    for (std::size_t chunk = first; chunk < last; ++chunk) {
      chunks_[chunk].base += baseDelta;
      chunks_[chunk].first += firstDelta;
    }
  }

  // The last chunk's place and room, where appending finds them: no room in a chunk another
  // container shares, so that appending there goes the general way, which makes it this one's own.
  void SettleEnd() {
    if (chunks_.empty() || chunks_.back().entries.Shared()) {
      tailAddress_ = 0;
      tailBase_ = 0;
      roomEnd_ = 0;
      return;
    }
    const std::size_t last = chunks_.size() - 1;
    const std::size_t first = FirstOf(last);
    // Unsigned arithmetic, which wraps where the chunk's first index is beyond its own address.
    tailAddress_ = reinterpret_cast<std::uintptr_t>(chunks_.back().entries.Data()) - first * sizeof(Stored);
    tailBase_ = BaseOf(last);
    roomEnd_ = first + chunks_.back().entries.Capacity();
  }

  void Swap(OffsetPositions& other) noexcept {
    chunks_.swap(other.chunks_);
    std::swap(size_, other.size_);
    std::swap(stepChunk_, other.stepChunk_);
    std::swap(baseStep_, other.baseStep_);
    std::swap(firstStep_, other.firstStep_);
    std::swap(tailAddress_, other.tailAddress_);
    std::swap(tailBase_, other.tailBase_);
    std::swap(roomEnd_, other.roomEnd_);
    std::swap(hint_, other.hint_);
  }

  std::vector<Chunk> chunks_;  // by base, ascending; none empty
  std::size_t size_ = 0;
  std::size_t stepChunk_ = 0;
  std::uint32_t baseStep_ = 0;   // modulo 2^32, as the stored bases are
  std::uint32_t firstStep_ = 0;  // modulo 2^32, as the stored first indexes are
  // The last chunk's entries' address less its first index's worth of entries, its base, and the
  // index after its room (0 where there is none): appending needs no subtraction.
  std::uintptr_t tailAddress_ = 0;
  std::uint32_t tailBase_ = 0;
  std::size_t roomEnd_ = 0;
  mutable std::size_t hint_ = 0;  // the chunk ChunkOf last found
};

}  // namespace box
