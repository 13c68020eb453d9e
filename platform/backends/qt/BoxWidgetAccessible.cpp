// The box's accessibility through Qt: questions answered by the core's model, its events handed on.
#include "BoxWidgetAccessible.h"

#include <QFontInfo>
#include <QMenu>
#include <algorithm>
#include <memory>
#include <optional>

#include "BoxAccessibility.h"
#include "FormWindow.h"
#include "BoxWidget.h"

namespace qt {

namespace {

// Qt's factory hook. A BoxWidget is checked first and gets this class. A FormWindow gets a plain
// widget interface with the Window role. Any other object gets nullptr, which leaves it to Qt's
// other factories.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  (void)className;  // neither class has a name of its own in Qt's meta-objects
  if (auto* view = dynamic_cast<BoxWidget*>(object)) return new BoxWidgetAccessible(view);
  if (auto* window = dynamic_cast<FormWindow*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
  return nullptr;
}

// Copies the model's UTF-16 units one for one, so an offset into the model's text is the same
// offset into the QString.
QString FromUnits(const std::u16string& units) { return QString::fromStdU16String(units); }

}  // namespace

// Qt is given the EditableText role here; state() then adds the editable, multi-line and
// selectable-text flags on top of the widget's own.
BoxWidgetAccessible::BoxWidgetAccessible(BoxWidget* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void BoxWidgetAccessible::Install() {
  // Qt forgets its factories with its application object, and adds each one only once.
  QAccessible::installFactory(MakeAccessible);
}

// Drains the model's queue, so each call returns only the events collected since the last one, in
// the model's order. kTextChanged yields nothing, so the vector can be shorter than the queue it
// came from.
std::vector<std::unique_ptr<QAccessibleEvent>> BoxWidgetAccessible::TakeEvents(BoxWidget& view) {
  using Kind = box::BoxAccessibility::Event::Kind;
  std::vector<std::unique_ptr<QAccessibleEvent>> taken;
  for (const box::BoxAccessibility::Event& event : view.Accessibility().TakeEvents()) {
    switch (event.kind) {
      case Kind::kTextInserted:
        taken.push_back(std::make_unique<QAccessibleTextInsertEvent>(&view, event.offset, FromUnits(event.text)));
        break;
      case Kind::kTextRemoved:
        taken.push_back(std::make_unique<QAccessibleTextRemoveEvent>(&view, event.offset, FromUnits(event.text)));
        break;
      case Kind::kTextChanged:  // AT-SPI's events need details, which this sink asks for
        break;
      case Kind::kCaretMoved:
        taken.push_back(std::make_unique<QAccessibleTextCursorEvent>(&view, event.offset));
        break;
      case Kind::kSelectionChanged:
        // The selection event carries the new range as the model reports it, offset to end.
        taken.push_back(std::make_unique<QAccessibleTextSelectionEvent>(&view, event.offset, event.end));
        break;
    }
  }
  return taken;
}

void BoxWidgetAccessible::DeliverEvents(BoxWidget& view) {
  // Taken even when nothing listens, so that the model need not keep them.
  for (const std::unique_ptr<QAccessibleEvent>& event : TakeEvents(view)) QAccessible::updateAccessibility(event.get());
}

// The constructor only accepts a BoxWidget, so the widget Qt holds is always one, and the static
// cast holds.
BoxWidget& BoxWidgetAccessible::View() const { return *static_cast<BoxWidget*>(widget()); }

// Hands out the two text interfaces this class implements; every other kind, and a null answer,
// comes from QAccessibleWidget.
void* BoxWidgetAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State BoxWidgetAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = true;
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

QString BoxWidgetAccessible::text(QAccessible::Text type) const {
  // Value is the box's whole text; name, description and the other kinds come from
  // QAccessibleWidget.
  if (type == QAccessible::Value) return View().Text();
  return QAccessibleWidget::text(type);
}

// ---------------------------------------------------------------------------------------------
// The context menu

QMenu* BoxWidgetAccessible::OpenMenu() const {
  // Searches only direct children, and only a visible one counts, so a menu built once and kept
  // hidden adds no child; the first visible one found wins.
  for (QMenu* menu : View().findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
    if (menu->isVisible()) return menu;
  }
  return nullptr;
}

// The open menu is placed after the widget's own children, so its index equals
// QAccessibleWidget::childCount(); with 2 own children the menu is child 2 and the count is 3.
int BoxWidgetAccessible::childCount() const { return QAccessibleWidget::childCount() + (OpenMenu() ? 1 : 0); }

QAccessibleInterface* BoxWidgetAccessible::child(int index) const {
  QMenu* menu = OpenMenu();
  // Only the index right after the own children means the menu, and only while one is open; every
  // other index goes to the base class.
  if (menu && index == QAccessibleWidget::childCount()) return QAccessible::queryAccessibleInterface(menu);
  return QAccessibleWidget::child(index);
}

int BoxWidgetAccessible::indexOfChild(const QAccessibleInterface* child) const {
  QMenu* menu = OpenMenu();
  // Compared by the interface's object rather than the interface pointer, so any interface for the
  // open menu finds its index.
  if (menu && child && child->object() == menu) return QAccessibleWidget::childCount();
  return QAccessibleWidget::indexOfChild(child);
}

// ---------------------------------------------------------------------------------------------
// Text

void BoxWidgetAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  // The box has at most one selection, index 0; any other index, or no selection at all, leaves
  // both offsets at 0.
  if (selectionIndex != 0 || !View().Editor().HasSelection()) return;
  std::tie(*startOffset, *endOffset) = View().Accessibility().Selection();
}

int BoxWidgetAccessible::selectionCount() const { return View().Editor().HasSelection() ? 1 : 0; }

void BoxWidgetAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void BoxWidgetAccessible::removeSelection(int selectionIndex) {
  // Only selection 0 exists; it is cleared through the editor by setting the caret again at its
  // current position.
  if (selectionIndex == 0) View().Editor().SetCaret(View().Editor().Caret(), false);
}

void BoxWidgetAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  // The offsets are characters, as AT-SPI counts them; the model turns them into the editor's
  // selection.
  if (selectionIndex == 0) View().Accessibility().Select(startOffset, endOffset);
}

int BoxWidgetAccessible::cursorPosition() const { return View().Accessibility().CaretOffset(); }

void BoxWidgetAccessible::setCursorPosition(int position) { View().Accessibility().SetCaret(position); }

QString BoxWidgetAccessible::text(int startOffset, int endOffset) const {
  // The model cuts the range in its own character offsets, the same units as characterCount().
  return FromUnits(View().Accessibility().Text(startOffset, endOffset));
}

// Qt's NoBoundary and any other type map to nullopt, and the three text*Offset methods then use
// QAccessibleTextInterface's own implementation.
std::optional<box::BoxAccessibility::Boundary> BoxWidgetAccessible::BoundaryOf(QAccessible::TextBoundaryType type) {
  using Boundary = box::BoxAccessibility::Boundary;
  switch (type) {
    case QAccessible::CharBoundary: return Boundary::kCharacter;
    case QAccessible::WordBoundary: return Boundary::kWord;
    case QAccessible::LineBoundary: return Boundary::kLine;
    case QAccessible::ParagraphBoundary: return Boundary::kParagraph;
    case QAccessible::SentenceBoundary: return Boundary::kSentence;
    default: return std::nullopt;
  }
}

QString BoxWidgetAccessible::TextOf(std::pair<int, int> unit, int* startOffset, int* endOffset) const {
  // unit is the model's (start, end) pair; the caller's out-parameters get it, and the text
  // between those offsets is returned.
  std::tie(*startOffset, *endOffset) = unit;
  return text(*startOffset, *endOffset);
}

QString BoxWidgetAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const {
  const auto boundary = BoundaryOf(boundaryType);
  if (!boundary) return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
  // For example, WordBoundary at an offset inside a word gives the model's range for that word,
  // and its text.
  return TextOf(View().Accessibility().BoundaryAt(offset, *boundary), startOffset, endOffset);
}

QString BoxWidgetAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const {
  const auto boundary = BoundaryOf(boundaryType);
  if (!boundary) return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
  return TextOf(View().Accessibility().BoundaryBefore(offset, *boundary), startOffset, endOffset);
}

QString BoxWidgetAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const {
  const auto boundary = BoundaryOf(boundaryType);
  if (!boundary) return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
  return TextOf(View().Accessibility().BoundaryAfter(offset, *boundary), startOffset, endOffset);
}

// Counted in the model's characters, the same units every offset in this class uses.
int BoxWidgetAccessible::characterCount() const { return View().Accessibility().Length(); }

QRect BoxWidgetAccessible::characterRect(int offset) const {
  // The model measures inside the text area. TextOrigin moves the box into widget coordinates and
  // mapToGlobal into screen coordinates. toAlignedRect rounds outward to whole pixels, so x 14.5
  // with width 7 becomes x 14 with width 8.
  const box::BoxAccessibility::Extent extent = View().Accessibility().CharacterExtent(offset);
  const QPointF topLeft = View().TextOrigin() + QPointF(extent.x, extent.top);
  return QRectF(View().mapToGlobal(topLeft), QSizeF(extent.width, extent.height)).toAlignedRect();
}

int BoxWidgetAccessible::offsetAtPoint(const QPoint& point) const {
  // The reverse of characterRect: screen coordinates become widget ones, then minus TextOrigin
  // they become the text area's coordinates the model expects.
  const QPointF inArea = View().mapFromGlobal(QPointF(point)) - View().TextOrigin();
  return View().Accessibility().OffsetAt(inArea.x(), inArea.y());
}

void BoxWidgetAccessible::scrollToSubstring(int startIndex, int /*endIndex*/) {
  // Only the start is used: its character offset becomes a byte position, which the text view
  // brings into sight.
  View().TextView().ShowPosition(View().Accessibility().ByteOf(startIndex));
}

QString BoxWidgetAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // The font as it is drawn: a font set in pixels has no point size of its own.
  const QFontInfo font(View().font());
  const QString fontAttributes = QString("font-family:%1;font-size:%2pt;").arg(font.family()).arg(font.pointSizeF());
  const auto colorAttribute = [](sys::ColorRef color) {
    return QString("color:rgb(%1,%2,%3);").arg(sys::RedOf(color)).arg(sys::GreenOf(color)).arg(sys::BlueOf(color));
  };
  // Negative offsets never reach the model. The model answers nullopt where no coloured stretch
  // covers the offset.
  const auto stretch = offset < 0 ? std::nullopt : View().Accessibility().ColorAt(offset);
  if (!stretch) {
    // The default attributes (offset -1), also those of the text's end: the box's font and colour.
    *startOffset = *endOffset = std::max(offset, 0);
    return colorAttribute(View().Editor().Control().DefaultColor()) + fontAttributes;
  }
  *startOffset = stretch->start;
  *endOffset = stretch->end;
  // The stretch's bounds tell the caller how far these attributes run, so it can ask next at its
  // end.
  return colorAttribute(stretch->color) + fontAttributes;
}

// ---------------------------------------------------------------------------------------------
// Editing

void BoxWidgetAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void BoxWidgetAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void BoxWidgetAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  box::BoxEditor& editor = View().Editor();
  // Selecting the range first makes the editor's delete or paste act on exactly those characters.
  // insertText passes an empty range, so Paste inserts at the offset. replaceText(3, 5, "xy")
  // selects characters 3 to 5 and pastes "xy" over them.
  View().Accessibility().Select(startOffset, endOffset);
  if (text.isEmpty()) {
    editor.DeleteSelection();
  } else {
    editor.Paste(text.toStdU16String());
  }
}

}  // namespace qt
