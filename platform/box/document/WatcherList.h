// Those a control tells its changes to: each is told every change once, in the order they were
// added, until it is removed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "RichEditChange.h"

namespace box {

class WatcherList {
 public:
  void Add(RichEditWatcher& watcher) { watchers_.push_back(&watcher); }
  void Remove(RichEditWatcher& watcher) { std::erase(watchers_, &watcher); }
  bool Empty() const { return watchers_.empty(); }

  // Tells everyone that at position, removed became inserted bytes, the selection going from
  // before to after.
  void Tell(EditKind kind, std::size_t position, const RemovedText& removed, std::size_t inserted, ByteRange before,
            ByteRange after) const {
    const RichEditChange change{kind, position, removed, inserted, before, after};
    for (RichEditWatcher* watcher : watchers_) watcher->Changed(change);
  }

 private:
  std::vector<RichEditWatcher*> watchers_;
};

}  // namespace box
