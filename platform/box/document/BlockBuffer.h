// A sequence kept in fixed-size blocks with a table of where each block starts: an insertion or
// removal anywhere moves at most a block's worth of elements and adds to the later blocks' starts,
// and appending at the end costs a compare and a store. Reads remember the block they found, so a
// buffer is not for reading from two threads at once.
// A copy shares the blocks instead of copying them: a buffer copies a shared block only when it
// changes it. Appending in place needs no such test: a buffer writes in place only past its own
// end, in a last block it owned when it last settled its end, and every buffer sharing that block
// holds no more of it than the one writing there (taking fewer elements of a shared block makes
// it the buffer's own first).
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

// Bytes of elements a block holds by default: a block's memmove stays in the microseconds, and a
// 2 GiB text still has only tens of thousands of blocks whose starts an edit adjusts.
inline constexpr std::size_t kDefaultBlockBytes = std::size_t{64} << 10;

template <class T, std::size_t kBlockBytes = kDefaultBlockBytes>
class BlockBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // Elements a block holds.
  static constexpr std::size_t kBlockSize = kBlockBytes / sizeof(T) > 1 ? kBlockBytes / sizeof(T) : 2;
  // The least room a buffer's first block starts with.
  static constexpr std::size_t kSmallestCapacity = 16;

  BlockBuffer() = default;
  // A copy shares other's blocks; either copies a block before it changes it.
  BlockBuffer(const BlockBuffer& other) { other.ShareInto(*this, 0, other.length_); }
  BlockBuffer& operator=(const BlockBuffer& other) {
    if (this != &other) {
      BlockBuffer copy(other);
      Swap(copy);
    }
    return *this;
  }
  // A buffer sharing the blocks that hold [begin, end) (begin < end <= Length()): its elements
  // are this one's [from, end), where from (set here) is the start of the block holding begin.
  BlockBuffer ShareBlocks(std::size_t begin, std::size_t end, std::size_t& from) const {
    BlockBuffer shared;
    from = starts_[BlockOf(begin)];
    ShareInto(shared, from, end);
    return shared;
  }
  // Moving hands the blocks over, whatever their number: the source is left empty.
  BlockBuffer(BlockBuffer&& other) noexcept { Swap(other); }
  BlockBuffer& operator=(BlockBuffer&& other) noexcept {
    if (this != &other) {
      BlockBuffer emptied;
      Swap(emptied);
      Swap(other);
    }
    return *this;
  }

  std::size_t Length() const { return length_; }
  // Blocks in use: every one is allocated whole, so this times kBlockBytes is the memory held.
  std::size_t BlockCount() const { return blocks_.size(); }

  // Element at index; index must be below Length(). Reading near the last read costs no search.
  T At(std::size_t index) const {
    const std::size_t block = BlockOf(index);
    return blocks_[block][index - starts_[block]];
  }

  // Sets the element at index; index must be below Length().
  void Set(std::size_t index, T value) {
    const std::size_t block = BlockOf(index);
    Own(block)[index - starts_[block]] = value;
  }

  // Inserts value at index (clamped to Length()). At the end of the text, while the last block
  // has room, a compare and a store, as when elements are added one after the other.
  void InsertOne(std::size_t index, T value) {
    if (index == length_ && length_ < roomEnd_) {
      *TailAt(length_) = value;
      ++length_;
      return;
    }
    InsertOneElsewhere(index, value);
  }

  // Appends value: while the last block has room, a compare and a store.
  void Append(T value) { AppendAt(length_, value); }
  // Appends value at index, which must be Length(): for a caller that has the length at hand.
  void AppendAt(std::size_t index, T value) {
    if (index < roomEnd_) [[likely]] {
      *TailAt(index) = value;
      length_ = index + 1;
      return;
    }
    InsertOneElsewhere(index, value);
  }

  // Writing in place at the end, for a caller that appends many elements one by one and keeps the
  // count itself: the element at index, for Length() <= index < RoomEnd(), stands at
  // TailBase() + index * sizeof(T); once written, ExtendTo declares them. TailBase() and RoomEnd()
  // hold until the buffer next changes otherwise. Without blocks RoomEnd() is 0.
  std::size_t RoomEnd() const { return roomEnd_; }
  std::uintptr_t TailBase() const { return tailBase_; }
  // The elements up to length (Length() <= length <= RoomEnd()) were written in place.
  void ExtendTo(std::size_t length) { length_ = length; }

  // Inserts count elements read from source at index (clamped to Length()).
  void Insert(std::size_t index, const T* source, std::size_t count) {
    InsertWith(index, count, [&source](T* to, std::size_t written) {
      std::memcpy(to, source, written * sizeof(T));  // source may be bytes of another type
      source += written;
    });
  }

  // Inserts copies of other's elements [first, last) (last at most other.Length()) at index
  // (clamped to Length()); other is another object.
  void InsertFrom(std::size_t index, const BlockBuffer& other, std::size_t first, std::size_t last) {
    if (first >= last) return;
    InsertWith(index, last - first, [&other, &first](T* to, std::size_t written) {
      other.CopyOut(first, first + written, to);
      first += written;
    });
  }

  // Removes the elements in [begin, end), both clamped to Length(). Moves what follows end within
  // its block only; blocks left empty are freed, and a small one is merged with a neighbour.
  void Erase(std::size_t begin, std::size_t end) {
    end = std::min(end, length_);
    if (begin >= end) return;
    if (begin == 0 && end == length_) {
      BlockBuffer emptied;
      Swap(emptied);
      return;
    }
    const std::size_t first = BlockOf(begin);
    const std::size_t last = BlockOf(end - 1);
    const std::size_t removed = end - begin;
    // What the last block keeps after end moves to its front (within the one block, after begin).
    const std::size_t cut = end - starts_[last];
    const std::size_t keptFrom = first == last ? begin - starts_[first] : 0;
    T* const data = Own(last);
    std::memmove(data + keptFrom, data + cut, (BlockLength(last) - cut) * sizeof(T));
    if (first != last) {
      EraseBlocks(first + 1, last);
      starts_[first + 1] = begin + removed;  // shifted with the rest below
    }
    for (std::size_t block = first + 1; block < starts_.size(); ++block) starts_[block] -= removed;
    length_ -= removed;
    if (first + 1 < blocks_.size() && BlockLength(first + 1) == 0) EraseBlocks(first + 1, first + 2);
    if (BlockLength(first) == 0) EraseBlocks(first, first + 1);
    MergeSmallAround(std::min(first, blocks_.size() - 1));
    SettleEnd();
  }

  // Moves other's elements in at index (clamped to Length()), taking over its blocks instead of
  // copying them: only the elements after index in the block index falls inside are copied, to a
  // block of their own. Other, another object, is left empty. A short other is copied instead, and
  // so is one whose only block is smaller than a block. Everything is allocated before anything
  // changes: on failure both buffers are as they were. The blocks either side of a seam may be
  // short; later removals merge them as usual.
  void Splice(std::size_t index, BlockBuffer&& other) {
    if (other.length_ == 0) return;
    if (length_ == 0) return Swap(other);
    if (other.length_ < kBlockSize / 4 || other.firstCapacity_ < kBlockSize) {
      InsertFrom(index, other, 0, other.length_);
      other = BlockBuffer();
      return;
    }
    index = std::min(index, length_);
    if (firstCapacity_ < kBlockSize) GrowFirst(kBlockSize);  // no longer the only block
    std::size_t at = blocks_.size();  // where other's blocks go
    Block tail;                       // the split block's elements after index
    std::size_t tailLength = 0;
    if (index < length_) {
      const std::size_t block = BlockOf(index);
      const std::size_t offset = index - starts_[block];
      at = offset == 0 ? block : block + 1;
      tailLength = offset == 0 ? 0 : BlockLength(block) - offset;
      if (tailLength > 0) {
        tail = NewBlock();
        std::memcpy(tail.get(), blocks_[block].get() + offset, tailLength * sizeof(T));
      }
    }
    ReserveBlocks(blocks_.size() + other.blocks_.size() + 1);
    // Nothing can fail from here on: the tables have room, and blocks move without throwing.
    const std::size_t added = other.length_;
    for (std::size_t later = at; later < starts_.size(); ++later) starts_[later] += added;
    for (std::size_t& start : other.starts_) start += index;
    const auto place = static_cast<std::ptrdiff_t>(at);
    const auto count = static_cast<std::ptrdiff_t>(other.blocks_.size());
    blocks_.insert(blocks_.begin() + place, std::make_move_iterator(other.blocks_.begin()),
                   std::make_move_iterator(other.blocks_.end()));
    starts_.insert(starts_.begin() + place, other.starts_.begin(), other.starts_.end());
    if (tailLength > 0) {
      blocks_.insert(blocks_.begin() + place + count, std::move(tail));
      starts_.insert(starts_.begin() + place + count, index + added);
    }
    length_ += added;
    hint_ = 0;
    SettleEnd();
    BlockBuffer emptied;
    other.Swap(emptied);
  }

  // A buffer of the elements in [begin, end) (clamped to Length()): the blocks that hold them from
  // a block's start on are shared, the elements before that copied; a short stretch is copied
  // whole. This buffer is left as it was.
  BlockBuffer Slice(std::size_t begin, std::size_t end) const {
    end = std::min(end, length_);
    BlockBuffer slice;
    if (begin >= end) return slice;
    const std::size_t first = BlockOf(begin);
    const std::size_t last = BlockOf(end - 1);
    if (end - begin < kBlockSize / 4 || first == last) {
      slice.InsertFrom(0, *this, begin, end);
      return slice;
    }
    const bool copyHead = begin > starts_[first];
    slice.blocks_.reserve(last - first + 1);
    slice.starts_.reserve(last - first + 1);
    if (copyHead) {
      slice.blocks_.push_back(NewBlock());
      slice.starts_.push_back(0);
      CopyOut(begin, BlockEnd(first), slice.blocks_.back().get());
    }
    for (std::size_t block = copyHead ? first + 1 : first; block <= last; ++block) {
      slice.blocks_.push_back(blocks_[block].Share());
      slice.starts_.push_back(starts_[block] - begin);
    }
    slice.length_ = end - begin;
    slice.firstCapacity_ = copyHead ? kBlockSize : Capacity(first);
    slice.SettleEnd();
    return slice;
  }

  // Calls change(element) on each element in [begin, end) (end at most Length()), in place.
  template <class Change>
  void Transform(std::size_t begin, std::size_t end, Change&& change) {
    if (begin >= end) return;
    for (std::size_t block = BlockOf(begin); begin < end; ++block) {
      const std::size_t stop = std::min(end, BlockEnd(block));
      T* const first = Own(block) + (begin - starts_[block]);
      for (std::size_t i = 0; i < stop - begin; ++i) change(first[i]);
      begin = stop;
    }
  }

  // Calls onSpan(first, count) for the stretches of memory that hold [begin, end) (end at most
  // Length()), in order; none is longer than a block.
  template <class OnSpan>
  void ForEachSpan(std::size_t begin, std::size_t end, OnSpan&& onSpan) const {
    VisitSpans(begin, end, [&onSpan](const T* first, std::size_t count) { onSpan(first, count); });
  }

  // Copies the elements in [begin, end) (end at most Length()) to out.
  void CopyOut(std::size_t begin, std::size_t end, T* out) const {
    ForEachSpan(begin, end, [&out](const T* first, std::size_t count) {
      std::memcpy(out, first, count * sizeof(T));
      out += count;
    });
  }

  // The first index whose element fails before(index, element), where before holds for a prefix
  // of the elements (Length() if it holds for all): a search over the blocks' first elements,
  // then within one block.
  template <class Before>
  std::size_t PartitionPoint(Before&& before) const {
    std::size_t low = 0;
    std::size_t high = blocks_.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (before(starts_[middle], blocks_[middle][0])) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low == 0) return 0;
    const std::size_t block = low - 1;
    const T* const data = blocks_[block].get();
    const std::size_t start = starts_[block];
    std::size_t from = 1;
    std::size_t to = BlockLength(block);
    while (from < to) {
      const std::size_t middle = from + (to - from) / 2;
      if (before(start + middle, data[middle])) {
        from = middle + 1;
      } else {
        to = middle;
      }
    }
    return start + from;
  }

 private:
  // A block's elements from malloc, after a count of the buffers holding the block. The elements
  // are written before they are read, so nothing initialises them.
  class Block {
   public:
    Block() = default;
    static Block Allocate(std::size_t capacity) {
      void* const memory = std::malloc(kHeader + capacity * sizeof(T));
      if (memory == nullptr) throw std::bad_alloc();
      new (memory) Owners(1);
      return Block(reinterpret_cast<T*>(static_cast<char*>(memory) + kHeader));
    }
    Block(Block&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
    Block& operator=(Block&& other) noexcept {
      if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
      }
      return *this;
    }
    ~Block() { Release(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    T* get() const { return data_; }
    T& operator[](std::size_t index) const { return data_[index]; }
    // Another holder of the same elements.
    Block Share() const {
      CountOf(data_).fetch_add(1, std::memory_order_relaxed);
      return Block(data_);
    }
    bool Shared() const { return CountOf(data_).load(std::memory_order_acquire) > 1; }
    // Gives an unshared block room for capacity elements, keeping those it has; on failure the
    // block is left as it was.
    void Resize(std::size_t capacity) {
      void* const memory = std::realloc(Memory(data_), kHeader + capacity * sizeof(T));
      if (memory == nullptr) throw std::bad_alloc();
      data_ = reinterpret_cast<T*>(static_cast<char*>(memory) + kHeader);
    }

   private:
    using Owners = std::atomic<std::size_t>;
    // The count stands before the elements, which keep malloc's alignment.
    static constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(Owners) ? alignof(std::max_align_t) : sizeof(Owners);
    static_assert(std::is_trivially_destructible_v<Owners>);

    explicit Block(T* data) : data_(data) {}
    static void* Memory(T* data) { return reinterpret_cast<char*>(data) - kHeader; }
    static Owners& CountOf(T* data) { return *std::launder(static_cast<Owners*>(Memory(data))); }
    void Release() {
      if (data_ != nullptr && CountOf(data_).fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(Memory(data_));
      data_ = nullptr;
    }

    T* data_ = nullptr;
  };

  static Block NewBlock(std::size_t capacity = kBlockSize) { return Block::Allocate(capacity); }

  // Makes [from, end) of this buffer, from at a block's start, the whole of empty buffer shared,
  // sharing their blocks. The copy has no room in place: its first append settles its end.
  void ShareInto(BlockBuffer& shared, std::size_t from, std::size_t end) const {
    if (from >= end) return;
    const std::size_t first = BlockOf(from);
    const std::size_t last = BlockOf(end - 1);
    shared.blocks_.reserve(last - first + 1);
    shared.starts_.reserve(last - first + 1);
    for (std::size_t block = first; block <= last; ++block) {
      shared.blocks_.push_back(blocks_[block].Share());
      shared.starts_.push_back(starts_[block] - from);
    }
    shared.length_ = end - from;
    shared.firstCapacity_ = Capacity(first);
    shared.SettleEnd();
  }

  // The elements of block, made this buffer's own (copied where another buffer shares them) before
  // they change.
  T* Own(std::size_t block) {
    if (blocks_[block].Shared()) [[unlikely]] {
      Block copy = NewBlock(Capacity(block));
      std::memcpy(copy.get(), blocks_[block].get(), BlockLength(block) * sizeof(T));
      blocks_[block] = std::move(copy);
      if (block + 1 == blocks_.size()) SettleEnd();
    }
    return blocks_[block].get();
  }

  // Every block holds kBlockSize elements' room but a buffer's only block, which starts small
  // and grows: a buffer of a few elements (an undo record's formats) takes little memory.
  std::size_t Capacity(std::size_t block) const { return block == 0 ? firstCapacity_ : kBlockSize; }

  // Gives the only block room for needed elements (at most kBlockSize), or all its room at least.
  void GrowFirst(std::size_t needed) {
    const std::size_t capacity = std::min(kBlockSize, std::max(needed, 2 * firstCapacity_));
    if (blocks_[0].Shared()) {
      Block copy = NewBlock(capacity);
      std::memcpy(copy.get(), blocks_[0].get(), BlockLength(0) * sizeof(T));
      blocks_[0] = std::move(copy);
    } else {
      blocks_[0].Resize(capacity);  // on failure the old block is still there, untouched
    }
    firstCapacity_ = capacity;
  }

  void Swap(BlockBuffer& other) noexcept {
    blocks_.swap(other.blocks_);
    starts_.swap(other.starts_);
    std::swap(length_, other.length_);
    std::swap(firstCapacity_, other.firstCapacity_);
    std::swap(tailBase_, other.tailBase_);
    std::swap(roomEnd_, other.roomEnd_);
    std::swap(hint_, other.hint_);
  }

  std::size_t BlockEnd(std::size_t block) const { return block + 1 < starts_.size() ? starts_[block + 1] : length_; }
  std::size_t BlockLength(std::size_t block) const { return BlockEnd(block) - starts_[block]; }
  // Where the element at index stands, for an index within the last block's room.
  T* TailAt(std::size_t index) const { return reinterpret_cast<T*>(tailBase_ + index * sizeof(T)); }

  // The block holding index (below Length()): the one last found, or a binary search.
  std::size_t BlockOf(std::size_t index) const {
    std::size_t block = hint_;
    if (block < starts_.size() && starts_[block] <= index && index < BlockEnd(block)) return block;
    block = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) - starts_.begin()) - 1;
    hint_ = block;
    return block;
  }

  // The last block's place and room, where appending finds them: no room in a block another buffer
  // shares, so that appending there goes the general way, which makes the block this one's own.
  void SettleEnd() {
    if (blocks_.empty() || blocks_.back().Shared()) {
      tailBase_ = 0;
      roomEnd_ = blocks_.empty() ? 0 : length_;
      return;
    }
    // Unsigned arithmetic, which wraps where the last block starts beyond its own address.
    tailBase_ = reinterpret_cast<std::uintptr_t>(blocks_.back().get()) - starts_.back() * sizeof(T);
    roomEnd_ = starts_.back() + Capacity(blocks_.size() - 1);
  }

  // Out of line: the inline insertion stays a compare and a store.
  [[gnu::noinline]] void InsertOneElsewhere(std::size_t index, T value) {
    InsertWith(index, 1, [&value](T* to, std::size_t) { *to = value; });
  }

  // Inserts count elements at index (clamped to Length()), calling fill(to, count) for each
  // stretch of them in order, to be written there.
  template <class Fill>
  void InsertWith(std::size_t index, std::size_t count, Fill&& fill) {
    if (count == 0) return;
    index = std::min(index, length_);
    if (blocks_.empty()) return AppendBlocks(count, fill);
    std::size_t block = index == length_ ? blocks_.size() - 1 : BlockOf(index);
    // At a block's start, the room at the end of the block before takes it without moving anything.
    if (index == starts_[block] && block > 0 && BlockLength(block - 1) + count <= kBlockSize) --block;
    const std::size_t offset = index - starts_[block];
    const std::size_t length = BlockLength(block);
    if (length + count > Capacity(block) && Capacity(block) < kBlockSize) GrowFirst(length + count);
    if (length + count <= Capacity(block)) {
      T* const data = Own(block);
      std::memmove(data + offset + count, data + offset, (length - offset) * sizeof(T));
      fill(data + offset, count);
      for (std::size_t later = block + 1; later < starts_.size(); ++later) starts_[later] += count;
    } else {
      SpreadInsertion(block, offset, count, fill);
    }
    length_ += count;
    SettleEnd();
  }

  // The first blocks of an empty buffer, filled whole but the last; the first has only the room
  // it needs when it is the only one.
  // Every block is allocated before any is taken in, so that running out of memory leaves the
  // buffer empty, as it was.
  template <class Fill>
  void AppendBlocks(std::size_t count, Fill& fill) {
    const std::size_t blocks = (count + kBlockSize - 1) / kBlockSize;
    const std::size_t firstCapacity = blocks == 1 ? std::max(count, std::min(kBlockSize, kSmallestCapacity)) : kBlockSize;
    std::vector<Block> added;
    std::vector<std::size_t> starts;
    added.reserve(blocks);
    starts.reserve(blocks);
    for (std::size_t start = 0; start < count; start += kBlockSize) {
      added.push_back(NewBlock(start == 0 ? firstCapacity : kBlockSize));
      starts.push_back(start);
    }
    // Nothing can fail from here on.
    for (std::size_t block = 0; block < blocks; ++block) {
      fill(added[block].get(), std::min(kBlockSize, count - starts[block]));
    }
    blocks_ = std::move(added);
    starts_ = std::move(starts);
    firstCapacity_ = firstCapacity;
    length_ = count;
    SettleEnd();
  }

  // Inserts count elements at offset into block, which has no room for them: the block's
  // elements and the new ones are laid out over it and as many new blocks as they need. After
  // the last element they fill every block but the last, as appending does; elsewhere they are
  // spread evenly, so that further insertions there find room.
  template <class Fill>
  void SpreadInsertion(std::size_t block, std::size_t offset, std::size_t count, Fill& fill) {
    const std::size_t length = BlockLength(block);
    const std::size_t total = length + count;
    const std::size_t pieces = (total + kBlockSize - 1) / kBlockSize;
    // Where each piece starts within the combined elements; the last entry is total.
    std::vector<std::size_t> bounds(pieces + 1);
    for (std::size_t piece = 0; piece <= pieces; ++piece) {
      bounds[piece] = offset == length ? std::min(piece * kBlockSize, total) : total * piece / pieces;
    }
    std::vector<Block> added;
    added.reserve(pieces - 1);
    for (std::size_t piece = 1; piece < pieces; ++piece) added.push_back(NewBlock());
    ReserveBlocks(blocks_.size() + pieces - 1);
    T* const data = Own(block);
    // Nothing can fail from here on.
    const auto pieceData = [&](std::size_t piece) { return piece == 0 ? data : added[piece - 1].get(); };
    // Writes [from, to) of the combined elements, reading them from source.
    const auto place = [&](std::size_t from, std::size_t to, auto&& source) {
      for (std::size_t piece = 0; piece < pieces && from < to; ++piece) {
        if (bounds[piece + 1] <= from) continue;
        const std::size_t stop = std::min(to, bounds[piece + 1]);
        source(pieceData(piece) + (from - bounds[piece]), stop - from);
        from = stop;
      }
    };
    const auto readFrom = [](const T* elements) {
      return [elements](T* to, std::size_t written) mutable {
        std::memmove(to, elements, written * sizeof(T));
        elements += written;
      };
    };
    // First the elements that leave this block for the new ones, while it still holds them all;
    // then those that move within it (beyond their old place: memmove copies from the end).
    const std::size_t kept = bounds[1];
    if (kept < offset) place(kept, offset, readFrom(data + kept));
    const std::size_t tailFrom = std::max(offset + count, kept);
    place(tailFrom, total, readFrom(data + tailFrom - count));
    if (offset + count < kept) std::memmove(data + offset + count, data + offset, (kept - offset - count) * sizeof(T));
    place(offset, offset + count, fill);
    const std::size_t start = starts_[block];
    for (std::size_t later = block + 1; later < starts_.size(); ++later) starts_[later] += count;
    for (std::size_t piece = 1; piece < pieces; ++piece) bounds[piece] += start;
    const auto at = static_cast<std::ptrdiff_t>(block + 1);
    blocks_.insert(blocks_.begin() + at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    starts_.insert(starts_.begin() + at, bounds.begin() + 1, bounds.end() - 1);
  }

  // Room in the tables for count blocks, growing them by half at least: a text appended block by
  // block neither copies its tables at every new block nor leaves a trail of their old copies in
  // the heap.
  void ReserveBlocks(std::size_t count) {
    if (count <= blocks_.capacity() && count <= starts_.capacity()) return;
    const std::size_t capacity = std::max(count, blocks_.size() + blocks_.size() / 2);
    blocks_.reserve(capacity);
    starts_.reserve(capacity);
  }

  // Frees the blocks [first, last) and takes them out of the tables.
  void EraseBlocks(std::size_t first, std::size_t last) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(first), blocks_.begin() + static_cast<std::ptrdiff_t>(last));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(first), starts_.begin() + static_cast<std::ptrdiff_t>(last));
    if (first == 0) firstCapacity_ = blocks_.empty() ? 0 : kBlockSize;
  }

  // A block under a quarter full joins a neighbour it fits in with, so that removals leave no
  // trail of nearly empty blocks: any two neighbours hold more than a quarter block together. The
  // pairs around block (where a removal shrank blocks) are looked at from the right, so that a
  // merge changes no pair still to be looked at, and only grows those already looked at.
  void MergeSmallAround(std::size_t block) {
    MergeIfSmall(block + 1);
    MergeIfSmall(block);
    if (block > 0) MergeIfSmall(block - 1);
  }
  // Appends block left + 1 to block left when one of them is small and both fit in one.
  void MergeIfSmall(std::size_t left) {
    if (left + 1 >= blocks_.size()) return;
    const std::size_t leftLength = BlockLength(left);
    const std::size_t rightLength = BlockLength(left + 1);
    if (std::min(leftLength, rightLength) >= kBlockSize / 4 || leftLength + rightLength > kBlockSize) return;
    std::memcpy(Own(left) + leftLength, blocks_[left + 1].get(), rightLength * sizeof(T));
    EraseBlocks(left + 1, left + 2);
  }

  // Calls onSpan(first, count) for the stretches of [begin, end) (end at most Length()), in order.
  template <class OnSpan>
  void VisitSpans(std::size_t begin, std::size_t end, OnSpan&& onSpan) const {
    if (begin >= end) return;
    for (std::size_t block = BlockOf(begin); begin < end; ++block) {
      const std::size_t stop = std::min(end, BlockEnd(block));
      onSpan(static_cast<const T*>(blocks_[block].get()) + (begin - starts_[block]), stop - begin);
      begin = stop;
    }
  }

  std::vector<Block> blocks_;        // none empty; no blocks at all when Length() is 0
  std::vector<std::size_t> starts_;  // the index of each block's first element, ascending from 0
  std::size_t length_ = 0;
  std::size_t firstCapacity_ = 0;  // the first block's room: kBlockSize unless it is the only block
  // The last block's address less its start's worth of elements, so that the element at index
  // (within that block) is at tailBase_ + index * sizeof(T): appending needs no subtraction.
  std::uintptr_t tailBase_ = 0;
  std::size_t roomEnd_ = 0;  // the index after the last block's room; 0 without blocks
  mutable std::size_t hint_ = 0;  // the block BlockOf last found: reads near each other find it first
};

}  // namespace box
