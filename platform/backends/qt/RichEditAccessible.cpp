// The box's accessibility: text, caret, selection and edits through the box's view.
#include "RichEditAccessible.h"

#include <algorithm>

#include "EditView.h"
#include "RichEditView.h"
#include "TextLayout.h"

namespace {

// Qt asks every installed factory for each object that needs an accessible interface. This one
// answers only for a RichEditView and returns null for anything else, which leaves that object to
// Qt's other factories.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  (void)className;  // the view has no class name of its own in Qt's meta-objects
  auto* view = dynamic_cast<RichEditView*>(object);
  return view ? new RichEditAccessible(view) : nullptr;
}

// Index puts a mark at the first character start that is at least this many bytes past the
// previous mark. ByteOf and OffsetOf therefore walk about this many bytes at most from their
// nearest mark, and attributes uses the same distance to bound its search for a colour run.
constexpr std::size_t kMarkEvery = 4096;  // bytes between marks

}  // namespace

RichEditAccessible::RichEditAccessible(RichEditView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void RichEditAccessible::Install() {
  // Qt forgets its factories with its application object, and adds each one only once.
  QAccessible::installFactory(MakeAccessible);
}

// The static_cast holds because MakeAccessible creates this interface only for a RichEditView.
RichEditView& RichEditAccessible::View() const { return *static_cast<RichEditView*>(widget()); }

// The static_casts move this pointer to the matching base subobject of the multiple inheritance.
// Returning this as it stands would give Qt the wrong address for either text interface.
void* RichEditAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State RichEditAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = true;
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

// The value is the whole decoded text, so asking for it on a large box decodes every byte.
QString RichEditAccessible::text(QAccessible::Text type) const {
  if (type == QAccessible::Value) return View().Text();
  return QAccessibleWidget::text(type);
}

// The marks are rebuilt only when the editor's revision differs from the one last indexed.
// indexedRevision_ starts at the largest 64-bit value, so the first call normally builds them.
// Offsets and bytes both grow along the walk, so the marks stay sorted by each.
void RichEditAccessible::Index() const {
  const sys::EditView& editor = View().Editor();
  if (indexedRevision_ == editor.Revision()) return;
  const sys::RichEditControl& control = editor.Control();
  marks_.clear();
  marks_.emplace_back(0, 0);
  int offset = 0;
  sys::ForEachCharacter(control, sys::CodePage::Get(View().CodePageId()), 0, control.Length(),
                        [&](const sys::Character& character) {
                          // Example: with a mark at byte 0, a character starting at byte 4100 with
                          // 3000 units before it adds the mark (4100, 3000).
                          if (character.position - marks_.back().first >= kMarkEvery) marks_.emplace_back(character.position, offset);
                          offset += static_cast<int>(character.units.size());
                          return true;
                        });
  length_ = offset;
  indexedRevision_ = editor.Revision();
}

// The offset is clamped to 0..length_. upper_bound minus one finds the last mark whose offset is
// at or below it; the first mark, (0, 0), means there always is one. From that mark, units are
// added up until they reach the offset. Example: from mark (4100, 3000), with one unit per
// character, offset 3002 gives the third character's start. If the offset falls inside a character
// of two units, the next character's start is returned. length_ itself gives control.Length().
std::size_t RichEditAccessible::ByteOf(int offset) const {
  Index();
  offset = std::clamp(offset, 0, length_);
  const auto mark = std::upper_bound(marks_.begin(), marks_.end(), offset,
                                     [](int o, const std::pair<std::size_t, int>& m) { return o < m.second; }) - 1;
  const sys::RichEditControl& control = View().Editor().Control();
  std::size_t byte = control.Length();
  int at = mark->second;
  sys::ForEachCharacter(control, sys::CodePage::Get(View().CodePageId()), mark->first, control.Length(),
                        [&](const sys::Character& character) {
                          if (at >= offset) {
                            byte = character.position;
                            return false;
                          }
                          at += static_cast<int>(character.units.size());
                          return true;
                        });
  return byte;
}

// The last mark at or below byte is found, then the units of the characters from that mark up to
// byte are added to the mark's offset.
int RichEditAccessible::OffsetOf(std::size_t byte) const {
  Index();
  const auto mark = std::upper_bound(marks_.begin(), marks_.end(), byte,
                                     [](std::size_t b, const std::pair<std::size_t, int>& m) { return b < m.first; }) - 1;
  int offset = mark->second;
  sys::ForEachCharacter(View().Editor().Control(), sys::CodePage::Get(View().CodePageId()), mark->first, byte,
                        [&](const sys::Character& character) {
                          offset += static_cast<int>(character.units.size());
                          return true;
                        });
  return offset;
}

// Both outputs are 0 when there is no selection or when an index other than 0 is asked for. Caret
// and anchor are ordered with min and max, because the caret may come before the anchor.
void RichEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const sys::EditView& editor = View().Editor();
  if (selectionIndex != 0 || !editor.HasSelection()) return;
  *startOffset = OffsetOf(std::min(editor.Caret(), editor.Anchor()));
  *endOffset = OffsetOf(std::max(editor.Caret(), editor.Anchor()));
}

// The editor holds at most one selection.
int RichEditAccessible::selectionCount() const { return View().Editor().HasSelection() ? 1 : 0; }

// Adding a selection replaces the one there is.
void RichEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void RichEditAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) View().Editor().SetCaret(View().Editor().Caret(), false);
}

// Each offset goes through ByteOf, so offsets outside the text are clamped before the editor sees
// them.
void RichEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex == 0) View().Editor().Select(ByteOf(startOffset), ByteOf(endOffset));
}

int RichEditAccessible::cursorPosition() const { return OffsetOf(View().Editor().Caret()); }

void RichEditAccessible::setCursorPosition(int position) { View().Editor().SetCaret(ByteOf(position), false); }

// Both ends are turned into bytes and the editor decodes the range between them.
QString RichEditAccessible::text(int startOffset, int endOffset) const {
  const std::u16string text = View().Editor().TextOf(ByteOf(startOffset), ByteOf(endOffset));
  return QString::fromStdU16String(text);
}

int RichEditAccessible::characterCount() const {
  Index();
  return length_;
}

// The width is the distance to the next byte's box. At the end of the text byte+1 is clamped to
// the length, which gives width 0, and the result is then widened to 1 pixel. The rectangle is
// placed in screen coordinates through the text area's origin.
QRect RichEditAccessible::characterRect(int offset) const {
  sys::EditView& editor = View().Editor();
  const std::size_t byte = ByteOf(offset);
  const sys::EditView::CaretBox box = editor.BoxAt(byte);
  const double width = editor.BoxAt(std::min(byte + 1, editor.Control().Length())).x - box.x;
  const QPointF topLeft = View().TextOrigin() + QPointF(box.x, box.top);
  return QRectF(View().mapToGlobal(topLeft), QSizeF(std::max(1.0, width), box.height)).toAlignedRect();
}

// The screen point is mapped into the view and then made relative to the text area, the same space
// that PositionAt takes.
int RichEditAccessible::offsetAtPoint(const QPoint& point) const {
  const QPointF inArea = View().mapFromGlobal(QPointF(point)) - View().TextOrigin();
  return OffsetOf(View().Editor().PositionAt(inArea.x(), inArea.y()));
}

// Only the start is brought into view.
void RichEditAccessible::scrollToSubstring(int startIndex, int /*endIndex*/) { View().Editor().ShowPosition(ByteOf(startIndex)); }

// At or past the end of the text, the result is empty and both bounds are the offset itself.
QString RichEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // The colour of the run of one colour around offset.
  const sys::RichEditControl& control = View().Editor().Control();
  const std::size_t byte = ByteOf(offset);
  *startOffset = *endOffset = offset;
  if (byte >= control.Length()) return {};
  std::size_t from = byte;
  std::size_t to = byte;
  sys::ColorRef color = control.ColorAt(byte);
  // ColorAt's value is replaced by the colour of the run that covers byte.
  control.ForEachColorRun(byte, byte + 1, [&](std::size_t, std::size_t, sys::ColorRef c) { color = c; });
  // The run's bounds, looked for no further than a mark's distance either side.
  while (from > 0 && byte - from < kMarkEvery && control.ColorAt(from - 1) == color) --from;
  while (to < control.Length() && to - byte < kMarkEvery && control.ColorAt(to) == color) ++to;
  *startOffset = OffsetOf(from);
  *endOffset = OffsetOf(to);
  // Example: pure red gives "color:rgb(255,0,0);". Because the search is bounded, the reported run
  // can be shorter than the real one.
  return QString("color:rgb(%1,%2,%3);").arg(sys::RedOf(color)).arg(sys::GreenOf(color)).arg(sys::BlueOf(color));
}

void RichEditAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void RichEditAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

// The range is selected first and then either deleted or pasted over; empty text means deleting.
// The caret and selection end up wherever the editor leaves them.
void RichEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  sys::EditView& editor = View().Editor();
  editor.Select(ByteOf(startOffset), ByteOf(endOffset));
  if (text.isEmpty()) {
    editor.DeleteSelection();
  } else {
    editor.Paste(text.toStdU16String());
  }
}
