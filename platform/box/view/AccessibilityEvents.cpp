// Accessibility's events, worked out from each change's record as the control tells it.
#include "AccessibilityEvents.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include "Surrogates.h"

namespace box {
namespace {

constexpr std::size_t kTail = 16;  // bytes past a change decoded to find where it ends

}  // namespace

// Bytes decoded, line breaks as LF, with the unit index of each byte that starts a character.
struct DecodedBytes {
  std::size_t byteCount;
  std::u16string units;
  std::vector<std::pair<std::size_t, std::size_t>> starts;  // (byte, unit)

  DecodedBytes(const sys::CodePage& codePage, std::string_view bytes) : byteCount(bytes.size()), units(bytes.size(), u'\0') {
    units.resize(codePage.Decode(std::span<const char>(bytes.data(), bytes.size()), units.data(),
                                 [&](std::size_t byte, std::size_t unit) { starts.emplace_back(byte, unit); }));
    std::replace(units.begin(), units.end(), u'\r', u'\n');
  }
  // The unit where the character holding byte starts.
  std::size_t UnitAt(std::size_t byte) const {
    if (byte >= byteCount) return units.size();
    const auto after = std::upper_bound(starts.begin(), starts.end(), std::make_pair(byte, SIZE_MAX));
    return after == starts.begin() ? 0 : std::prev(after)->second;
  }
};

AccessibilityEvents::AccessibilityEvents(BoxEditor& editor, const sys::CodePage& codePage, AccessibleOffsets& offsets,
                                         EventSink& sink)
    : editor_(editor), control_(editor.Control()), codePage_(codePage), offsets_(offsets), sink_(sink),
      reportedCaret_(editor.Caret()), reportedSelection_(std::minmax(editor.Caret(), editor.Anchor())) {
  control_.AddWatcher(*this);
}

AccessibilityEvents::~AccessibilityEvents() { control_.RemoveWatcher(*this); }

void AccessibilityEvents::Changed(const RichEditChange& change) {
  if (change.ChangesText()) TextChanged(change);
  if (sink_.Listening()) Schedule();
}

void AccessibilityEvents::TextChanged(const RichEditChange& change) {
  const std::optional<int> oldLength = offsets_.KnownLength();
  const std::size_t position = change.position;
  const std::size_t added = change.inserted;
  offsets_.ForgetFrom(position);
  if (!sink_.Listening()) return;
  if (!sink_.NeedsDetails()) {
    if (pending_.empty() || pending_.back().kind != Event::Kind::kTextChanged) {
      Push(Event::Bare(Event::Kind::kTextChanged));
    }
    return;
  }
  // The character holding the byte before the change starts where it did, and may change with it
  // (a lead byte given its trail byte).
  const Located start = position == 0 ? Located{0, 0} : offsets_.Walk(position - 1, INT_MAX);
  std::string bytesNow;
  control_.CopyBytes(start.byte, position + added + kTail, bytesNow);
  const DecodedBytes now(codePage_, bytesNow);
  std::string removedBytes;
  change.removed.CopyBytes(0, change.removed.Length(), removedBytes);
  const int delta = ReportChange(start, position, added, now, bytesNow, removedBytes);
  if (oldLength && !offsets_.KnownLength()) offsets_.SetKnownLength(*oldLength + delta);
}

int AccessibilityEvents::ReportChange(Located start, std::size_t position, std::size_t added, const DecodedBytes& now,
                                   const std::string& bytesNow, const std::string& removedBytes) {
  const std::size_t changeEnd = position + added - start.byte;
  std::string bytesBefore = bytesNow.substr(0, position - start.byte);
  bytesBefore += removedBytes;
  bytesBefore.append(bytesNow, std::min(changeEnd, bytesNow.size()));
  const DecodedBytes before(codePage_, bytesBefore);
  // What differs between the two decodings, kept to the characters the change touched.
  const std::size_t prefixLimit = now.UnitAt(position - start.byte);
  std::size_t prefix = 0;
  while (prefix < prefixLimit && prefix < before.units.size() && prefix < now.units.size() &&
         before.units[prefix] == now.units[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < before.units.size() - prefix && suffix < now.units.size() - prefix &&
         before.units[before.units.size() - 1 - suffix] == now.units[now.units.size() - 1 - suffix]) {
    ++suffix;
  }
  // A character outside the BMP is told whole.
  if (prefix > 0 && IsHighSurrogate(now.units[prefix - 1])) --prefix;
  if (suffix > 0 && IsLowSurrogate(now.units[now.units.size() - suffix])) --suffix;
  const int at = start.offset + offsets_.CountOf(std::u16string_view(now.units).substr(0, prefix));
  std::u16string gone = before.units.substr(prefix, before.units.size() - prefix - suffix);
  std::u16string come = now.units.substr(prefix, now.units.size() - prefix - suffix);
  const int change = offsets_.CountOf(come) - offsets_.CountOf(gone);
  if (!gone.empty()) Push({Event::Kind::kTextRemoved, at, at, std::move(gone)});
  if (!come.empty()) Push({Event::Kind::kTextInserted, at, at, std::move(come)});
  return change;
}

void AccessibilityEvents::Push(Event event) {
  // Insertions one after the other within one batch (a program inserting byte by byte, a Big5 lead
  // byte's U+FFFD taken back when its trail byte comes) are told as one: what waits stays small.
  if (!pending_.empty() && pending_.back().kind == Event::Kind::kTextInserted) {
    Event& last = pending_.back();
    const int lastEnd = last.offset + offsets_.CountOf(last.text);
    if (event.kind == Event::Kind::kTextInserted && event.offset == lastEnd) {
      last.text += event.text;
      return;
    }
    if (event.kind == Event::Kind::kTextRemoved && event.offset + offsets_.CountOf(event.text) == lastEnd &&
        last.text.ends_with(event.text)) {
      last.text.resize(last.text.size() - event.text.size());
      if (last.text.empty()) pending_.pop_back();
      return;
    }
  }
  pending_.push_back(std::move(event));
}

void AccessibilityEvents::Schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  sink_.EventsPending();
}

std::vector<AccessibilityEvents::Event> AccessibilityEvents::TakeEvents() {
  scheduled_ = false;
  std::vector<Event> events = std::move(pending_);
  pending_.clear();
  const std::size_t caret = editor_.Caret();
  const std::pair<std::size_t, std::size_t> selection = std::minmax(caret, editor_.Anchor());
  const bool caretMoved = caret != reportedCaret_;
  // An empty selection that moves is the caret's move, told once.
  const bool selectionChanged = selection != reportedSelection_ &&
                                (selection.first != selection.second || reportedSelection_.first != reportedSelection_.second);
  reportedCaret_ = caret;
  reportedSelection_ = selection;
  if (!sink_.Listening()) return {};
  if (!sink_.NeedsDetails()) {
    if (caretMoved) events.push_back(Event::Bare(Event::Kind::kCaretMoved));
    if (selectionChanged) events.push_back(Event::Bare(Event::Kind::kSelectionChanged));
    return events;
  }
  if (caretMoved) {
    const int offset = offsets_.OffsetOf(caret);
    events.push_back({Event::Kind::kCaretMoved, offset, offset, {}});
  }
  if (selectionChanged) {
    const int start = offsets_.OffsetOf(selection.first);
    const int end = selection.first == selection.second ? start : offsets_.OffsetOf(selection.second);
    events.push_back({Event::Kind::kSelectionChanged, start, end, {}});
  }
  return events;
}

}  // namespace box
