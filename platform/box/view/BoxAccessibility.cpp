// The box's accessibility model: offsets over the control's bytes, boundaries from the view's
// rules, and events worked out from each change as the view reports it.
#include "BoxAccessibility.h"

#include <algorithm>
#include <climits>
#include <span>
#include <string>
#include <string_view>

#include "ParagraphIndex.h"
#include "SentenceBreaks.h"
#include "TextLayout.h"

namespace sys {
namespace {

constexpr std::size_t kMarkEvery = 4096;  // bytes between kept character starts
constexpr std::size_t kTail = 16;         // bytes past a change decoded to find where it ends
constexpr std::size_t kSentenceReach = 4096;  // bytes either side of an offset a sentence is looked for in

bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

// Bytes decoded, line breaks as LF, with the unit index of each byte that starts a character.
struct DecodedBytes {
  std::size_t byteCount;
  std::u16string units;
  std::vector<std::pair<std::size_t, std::size_t>> starts;  // (byte, unit)

  DecodedBytes(const CodePage& codePage, std::string_view bytes) : byteCount(bytes.size()), units(bytes.size(), u'\0') {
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

BoxAccessibility::BoxAccessibility(EditView& view, const CodePage& codePage, EventSink& sink, Unit unit)
    : view_(view), editor_(view.Editor()), control_(view.Editor().Control()), codePage_(codePage), sink_(sink), unit_(unit), reportedCaret_(editor_.Caret()),
      reportedSelection_(std::minmax(editor_.Caret(), editor_.Anchor())) {
  control_.AddWatcher(*this);
}

BoxAccessibility::~BoxAccessibility() { control_.RemoveWatcher(*this); }

int BoxAccessibility::CountOf(std::u16string_view units) const {
  if (unit_ == Unit::kUtf16) return static_cast<int>(units.size());
  return static_cast<int>(units.size() - static_cast<std::size_t>(std::count_if(units.begin(), units.end(), IsLowSurrogate)));
}

// ---------------------------------------------------------------------------------------------
// Offsets

BoxAccessibility::Located BoxAccessibility::NearestKnownStart(std::size_t byteLimit, int offsetLimit) const {
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), Located{byteLimit, offsetLimit},
                                      [](const Located& limit, const Located& mark) {
                                        return mark.byte > limit.byte || mark.offset > limit.offset;
                                      });
  Located base = *std::prev(after);  // marks_ always holds the start
  if (recent_ && recent_->byte > base.byte && recent_->byte <= byteLimit && recent_->offset <= offsetLimit) base = *recent_;
  return base;
}

BoxAccessibility::Located BoxAccessibility::Walk(std::size_t byteLimit, int offsetLimit) {
  const Located base = NearestKnownStart(byteLimit, offsetLimit);
  const bool extendsMarks = base.byte == marks_.back().byte;
  const std::size_t length = control_.Length();
  const std::size_t end = byteLimit < length - std::min(length, std::size_t{8}) ? byteLimit + 8 : length;
  Located at = base;
  std::optional<Located> found;
  ForEachCharacter(control_, codePage_, base.byte, end, [&](const Character& character) {
    const int units = CountOf(character.units);
    if (character.position + character.byteCount > byteLimit || at.offset + units > offsetLimit) {
      found = at;
      return false;
    }
    if (extendsMarks && character.position - marks_.back().byte >= kMarkEvery) marks_.push_back(at);
    at = Located{character.position + character.byteCount, at.offset + units};
    return true;
  });
  if (!found) {
    found = at;
    if (at.byte >= length) length_ = at.offset;
  }
  recent_ = found;
  return *found;
}

std::size_t BoxAccessibility::ByteOf(int offset) { return Walk(SIZE_MAX, std::max(offset, 0)).byte; }

int BoxAccessibility::OffsetOf(std::size_t byte) { return Walk(byte, INT_MAX).offset; }

int BoxAccessibility::Length() {
  if (!length_) Walk(SIZE_MAX, INT_MAX);
  return *length_;
}

void BoxAccessibility::ForgetFrom(std::size_t position) {
  // A start before position still starts a character after the change; one at or after it may not.
  while (marks_.size() > 1 && marks_.back().byte >= position) marks_.pop_back();
  if (recent_ && recent_->byte >= position) recent_.reset();
}

// ---------------------------------------------------------------------------------------------
// Reading

std::u16string BoxAccessibility::Text(int start, int end) {
  if (end <= start) return {};
  const std::size_t from = ByteOf(start);
  return editor_.TextOf(from, ByteOf(end));
}

std::pair<int, int> BoxAccessibility::Selection() {
  const std::size_t caret = editor_.Caret();
  const std::size_t anchor = editor_.Anchor();
  const auto [start, end] = std::minmax(caret, anchor);
  const int startOffset = OffsetOf(start);
  return {startOffset, start == end ? startOffset : OffsetOf(end)};
}

BoxAccessibility::Extent BoxAccessibility::CharacterExtent(int offset) {
  const std::size_t byte = ByteOf(offset);
  const std::size_t next = ByteOf(BoundaryAt(offset, Boundary::kCharacter).second);
  const EditView::CaretBox box = view_.BoxAt(byte);
  const EditView::CaretBox after = view_.BoxAt(next);
  // The last character of a line ends where the line does; its width is that of the next box only
  // when both stand on one line.
  const double width = after.top == box.top && after.x > box.x ? after.x - box.x : 1.0;
  return {box.x, box.top, width, box.height};
}

std::optional<BoxAccessibility::ColorSpan> BoxAccessibility::ColorAt(int offset) {
  const std::size_t byte = ByteOf(offset);
  const std::size_t length = control_.Length();
  if (byte >= length) return std::nullopt;
  const ColorRef color = control_.ColorAt(byte);
  std::size_t from = byte > kMarkEvery ? byte - kMarkEvery : 0;
  std::size_t to = std::min(length, byte + kMarkEvery);
  bool ended = false;
  // Runs come in order: the stretch starts after the last run of another colour before byte and
  // ends at the first one after it.
  control_.ForEachColorRun(from, to, [&](std::size_t runFrom, std::size_t runTo, ColorRef runColor) {
    if (runColor == color) return;
    if (runTo <= byte) {
      from = runTo;
    } else if (!ended) {
      to = runFrom;
      ended = true;
    }
  });
  return ColorSpan{OffsetOf(from), OffsetOf(to), color};
}

std::pair<int, int> BoxAccessibility::BoundaryAt(int offset, Boundary boundary) {
  const Located at = Walk(SIZE_MAX, std::max(offset, 0));
  const std::size_t length = control_.Length();
  // At the text's end there is no character nor word; the line and paragraph are the last ones.
  const bool atEnd = at.byte >= length;
  if (atEnd && (boundary == Boundary::kCharacter || boundary == Boundary::kWord)) return {at.offset, at.offset};
  const bool lineBreak = !atEnd && ParagraphIndex::IsLineBreak(control_.ByteAt(at.byte));
  const auto withBreak = [&](std::size_t start, std::size_t end) {
    if (end < length && ParagraphIndex::IsLineBreak(control_.ByteAt(end))) ++end;
    return std::make_pair(OffsetOf(start), OffsetOf(end));
  };
  switch (boundary) {
    case Boundary::kCharacter: {
      std::pair<int, int> unit{at.offset, at.offset};
      ForEachCharacter(control_, codePage_, at.byte, at.byte + 4, [&](const Character& character) {
        unit.second += CountOf(character.units);
        return false;
      });
      return unit;
    }
    case Boundary::kWord: {
      if (lineBreak) return {at.offset, at.offset + 1};
      const auto [start, end] = editor_.WordAt(at.byte);
      return {OffsetOf(start), OffsetOf(end)};
    }
    case Boundary::kLine: {
      // A line break's offset (where End leaves the caret) is in the line it ends, as a toolkit's
      // own text widgets answer, so that a reader moving by line from there hears that line.
      const auto [start, end] = view_.VisualLineAt(at.byte);
      return withBreak(start, end);
    }
    case Boundary::kParagraph: {
      const ParagraphIndex& paragraphs = control_.Paragraphs();
      const std::size_t paragraph = paragraphs.ParagraphAt(at.byte);
      return withBreak(paragraphs.ParagraphStart(paragraph), paragraphs.ParagraphEnd(paragraph, length));
    }
    case Boundary::kSentence: return SentenceAt(at);
  }
  return {at.offset, at.offset};
}

// The text around at, decoded, no further than kSentenceReach either side: its sentences are those
// of the whole text, except where one runs past the reach, which then ends it.
std::pair<int, int> BoxAccessibility::SentenceAt(Located at) {
  const Located from = at.byte > kSentenceReach ? Walk(at.byte - kSentenceReach, INT_MAX) : Located{0, 0};
  const std::size_t to = std::min(control_.Length(), at.byte + kSentenceReach);
  std::u32string text;
  std::vector<std::size_t> starts;  // each character's first byte, then the end
  std::size_t index = SIZE_MAX;     // the character at at.byte
  std::size_t end = from.byte;
  ForEachCharacter(control_, codePage_, from.byte, to, [&](const Character& character) {
    if (character.position == at.byte) index = text.size();
    text += character.code;
    starts.push_back(character.position);
    end = character.position + character.byteCount;
    return true;
  });
  starts.push_back(end);
  const auto [first, last] = SentenceBreaks::Around(text, index);
  return {OffsetOf(starts[first]), OffsetOf(starts[last])};
}

std::pair<int, int> BoxAccessibility::BoundaryBefore(int offset, Boundary boundary) {
  const int start = BoundaryAt(offset, boundary).first;
  if (start <= 0) return {0, 0};
  return BoundaryAt(start - 1, boundary);
}

std::pair<int, int> BoxAccessibility::BoundaryAfter(int offset, Boundary boundary) {
  const int end = BoundaryAt(offset, boundary).second;
  if (end >= Length()) return {end, end};
  return BoundaryAt(end, boundary);
}

// ---------------------------------------------------------------------------------------------
// Events

void BoxAccessibility::Changed(const RichEditChange& change) {
  if (change.ChangesText()) TextChanged(change);
  if (sink_.Listening()) Schedule();
}

void BoxAccessibility::TextChanged(const RichEditChange& change) {
  const std::optional<int> oldLength = length_;
  const std::size_t position = change.position;
  const std::size_t added = change.inserted;
  ForgetFrom(position);
  length_.reset();
  if (!sink_.Listening()) return;
  if (!sink_.NeedsDetails()) {
    if (pending_.empty() || pending_.back().kind != Event::Kind::kTextChanged) {
      Push(Event::Bare(Event::Kind::kTextChanged));
    }
    return;
  }
  // The character holding the byte before the change starts where it did, and may change with it
  // (a lead byte given its trail byte).
  const Located start = position == 0 ? Located{0, 0} : Walk(position - 1, INT_MAX);
  std::string bytesNow;
  control_.CopyBytes(start.byte, position + added + kTail, bytesNow);
  const DecodedBytes now(codePage_, bytesNow);
  std::string removedBytes;
  change.removed.CopyBytes(0, change.removed.Length(), removedBytes);
  const int delta = ReportChange(start, position, added, now, bytesNow, removedBytes);
  if (oldLength && !length_) length_ = *oldLength + delta;
}

int BoxAccessibility::ReportChange(Located start, std::size_t position, std::size_t added, const DecodedBytes& now,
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
  const int at = start.offset + CountOf(std::u16string_view(now.units).substr(0, prefix));
  std::u16string gone = before.units.substr(prefix, before.units.size() - prefix - suffix);
  std::u16string come = now.units.substr(prefix, now.units.size() - prefix - suffix);
  const int change = CountOf(come) - CountOf(gone);
  if (!gone.empty()) Push({Event::Kind::kTextRemoved, at, at, std::move(gone)});
  if (!come.empty()) Push({Event::Kind::kTextInserted, at, at, std::move(come)});
  return change;
}

void BoxAccessibility::Push(Event event) {
  // Insertions one after the other within one batch (a program inserting byte by byte, a Big5 lead
  // byte's U+FFFD taken back when its trail byte comes) are told as one: what waits stays small.
  if (!pending_.empty() && pending_.back().kind == Event::Kind::kTextInserted) {
    Event& last = pending_.back();
    const int lastEnd = last.offset + CountOf(last.text);
    if (event.kind == Event::Kind::kTextInserted && event.offset == lastEnd) {
      last.text += event.text;
      return;
    }
    if (event.kind == Event::Kind::kTextRemoved && event.offset + CountOf(event.text) == lastEnd &&
        last.text.ends_with(event.text)) {
      last.text.resize(last.text.size() - event.text.size());
      if (last.text.empty()) pending_.pop_back();
      return;
    }
  }
  pending_.push_back(std::move(event));
}

void BoxAccessibility::Schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  sink_.EventsPending();
}

std::vector<BoxAccessibility::Event> BoxAccessibility::TakeEvents() {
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
    const int offset = OffsetOf(caret);
    events.push_back({Event::Kind::kCaretMoved, offset, offset, {}});
  }
  if (selectionChanged) {
    const auto [start, end] = Selection();
    events.push_back({Event::Kind::kSelectionChanged, start, end, {}});
  }
  return events;
}

}  // namespace sys
