// Loading's append point, set again after every general change.
#include "AppendPoint.h"

#include <algorithm>

namespace box {

void AppendPoint::Update(const Document& document, bool atEnd, Format insertionFormat, std::size_t textLimit) {
  end_ = kNone;
  room_ = 0;
  runPending_ = false;
  if (!atEnd) return;
  const std::size_t length = document.Length();
  room_ = std::min(document.Bytes().RoomEnd(), textLimit);
  base_ = document.Bytes().TailBase();
  if (document.Formats().EndsIn(insertionFormat)) {
    end_ = length;
    return;
  }
  runPending_ = true;
  if (insertionFormat == document.FormatOfRange(length, length)) {  // an empty control's, which has no room
    end_ = length;
    room_ = 0;
  }
}

}  // namespace box
