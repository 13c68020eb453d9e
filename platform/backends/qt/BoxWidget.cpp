// The rich-text box's widget: measuring, drawing and input for the box's view.
#include "BoxWidget.h"

#include "BoxFont.h"
#include "ClipboardMimeData.h"
#include "BoxWidgetAccessible.h"
#include "ExceptionCatchingApplication.h"
#ifdef MARKVIEW_X11_SELECTION
#include "X11Selection.h"
#endif

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "BoxRules.h"
#include "TextSource.h"

namespace qt {

namespace {

QColor ToQColor(sys::ColorRef color) { return QColor(sys::RedOf(color), sys::GreenOf(color), sys::BlueOf(color)); }

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) { return text.toStdU16String(); }

// The format of text that names its charset as UTF-8.
QString Utf8TextFormat() { return QStringLiteral("text/plain;charset=utf-8"); }

// Whether data holds text: plain text, or only text that names its charset as UTF-8.
bool HasText(const QMimeData& data) { return data.hasText() || data.hasFormat(Utf8TextFormat()); }

// The text of data as the core reads it. Text offered as UTF-8 by name is read from the bytes Qt
// received, held once as they came and never as a QString beside them. Other text (or none)
// comes through Qt's own conversion: under X11 that is also what a program offering only the
// UTF8_STRING target gets, which Qt lists as plain text and decodes whole, whatever it is asked.
std::unique_ptr<box::TextSource> TextSourceOf(const QMimeData& data) {
  QByteArray bytes = data.hasFormat(Utf8TextFormat()) ? data.data(Utf8TextFormat()) : QByteArray();
  if (!bytes.isEmpty()) {
    return std::make_unique<box::OwningTextSource<QByteArray, box::Utf8TextSource>>(
        std::move(bytes), [](const QByteArray& held) { return std::string_view(held.constData(), static_cast<std::size_t>(held.size())); });
  }
  return std::make_unique<box::OwningTextSource<QString, box::Utf16TextSource>>(data.text(), [](const QString& held) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(held.utf16()), static_cast<std::size_t>(held.size()));
  });
}

// Draws for the view with a QPainter, the text area's origin at origin.
class QtTextPainter final : public box::TextPainter {
 public:
  QtTextPainter(QPainter& painter, QPointF origin, BoxFont& font, const QPalette& palette)
      : painter_(painter), origin_(origin), font_(font), palette_(palette) {}

  void DrawText(double top, const box::PlacedText& text, sys::ColorRef color, bool selected) override {
    if (selected) {
      FillSelection(text.Left(), top, text.Right() - text.Left());
      painter_.setPen(palette_.color(QPalette::HighlightedText));
    } else {
      painter_.setPen(ToQColor(color));
    }
    font_.Draw(painter_, origin_.x(), origin_.y() + top + font_.Ascent(), text);
  }
  void FillSelection(double x, double top, double width) override {
    painter_.fillRect(QRectF(origin_.x() + x, origin_.y() + top, width, font_.LineHeight()),
                      palette_.brush(QPalette::Highlight));
  }
  void DrawPreedit(double top, const box::PlacedText& text) override {
    // Composed text is underlined, as input methods show it everywhere.
    painter_.setPen(palette_.color(QPalette::Text));
    const double baseline = origin_.y() + top + font_.Ascent();
    font_.Draw(painter_, origin_.x(), baseline, text);
    painter_.drawLine(QPointF(origin_.x() + text.Left(), baseline + 1.5), QPointF(origin_.x() + text.Right(), baseline + 1.5));
  }
  void DrawCaret(double x, double top) override {
    painter_.fillRect(QRectF(origin_.x() + x, origin_.y() + top, 1, font_.LineHeight()), palette_.color(QPalette::Text));
  }

 private:
  QPainter& painter_;
  QPointF origin_;
  BoxFont& font_;
  const QPalette& palette_;
};

}  // namespace

BoxWidget::BoxWidget(box::RichEditControl& control, const sys::CodePage& codePage, const QFont& font,
                           QWidget* parent)
    : QFrame(parent), codePage_(codePage.Id()) {
  BoxWidgetAccessible::Install();
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression, false);
  setCursor(Qt::IBeamCursor);
  SetUpFont(font);
  layout_ = std::make_unique<box::LayoutCache>(control, codePage, static_cast<box::TextMeasurer&>(*this));
  editor_ = std::make_unique<box::BoxEditor>(control, codePage, *layout_);
  view_ = std::make_unique<box::BoxView>(*editor_, *layout_, static_cast<box::TextMeasurer&>(*this),
                                          static_cast<box::ViewHost&>(*this));
  controller_ = std::make_unique<box::BoxController>(*editor_, *view_, static_cast<box::BoxHost&>(*this));
  const double clickDistance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
  controller_->SetClickRules({QApplication::doubleClickInterval(), clickDistance, clickDistance},
                             QApplication::startDragDistance());
  setAcceptDrops(true);
  SetUpSelection();
  accessibilityActive_ = QAccessible::isActive();
  QAccessible::installActivationObserver(this);
  // AT-SPI counts characters: a character outside the BMP is one offset, not two.
  accessibility_ = std::make_unique<box::BoxAccessibility>(*view_, codePage,
                                                           static_cast<box::BoxAccessibility::EventSink&>(*this),
                                                           box::BoxAccessibility::Unit::kCodePoint);
  controller_->SetCaretFlashTime(QApplication::cursorFlashTime());
  connect(&caretBlink_, &QTimer::timeout, this, [this] { controller_->CaretBlinkTick(); });
  connect(&autoScroll_, &QTimer::timeout, this, [this] { controller_->AutoScrollTick(); });
}

BoxWidget::~BoxWidget() {
  QAccessible::removeActivationObserver(this);
#ifdef MARKVIEW_X11_SELECTION
  if (selection_) selection_->SaveClipboard();  // a copy outlives the program where a manager keeps it
#endif
}

void BoxWidget::EventsPending() {
  QMetaObject::invokeMethod(this, [this] { BoxWidgetAccessible::DeliverEvents(*this); }, Qt::QueuedConnection);
}

void BoxWidget::SetUpFont(const QFont& font) {
  QFont drawn = font;
  // Characters are placed from their own advances, so the drawn text must not move them.
  drawn.setKerning(false);
  setFont(drawn);
  UpdateMetrics();
}

void BoxWidget::UpdateMetrics() { boxFont_ = std::make_unique<BoxFont>(font()); }

double BoxWidget::Advance(char32_t character) { return boxFont_->Advance(character); }
double BoxWidget::LineHeight() { return boxFont_->LineHeight(); }
double BoxWidget::Ascent() { return boxFont_->Ascent(); }

QRectF BoxWidget::TextArea() const {
  const QRectF inside(contentsRect());
  const box::BoxRules::Area area = controller_->TextArea();
  return QRectF(inside.left() + area.left, inside.top() + area.top, area.width, area.height);
}

QString BoxWidget::Text() const {
  const box::RichEditControl& control = editor_->Control();
  return ToQString(editor_->TextOf(0, control.Length()));
}

// ---------------------------------------------------------------------------------------------
// Painting and geometry

void BoxWidget::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the frame
  QPainter painter(this);
  const QRectF area = TextArea();
  painter.setClipRect(QRectF(contentsRect()));  // within what Qt already clips to: the stale region
  painter.setFont(font());
  QtTextPainter textPainter(painter, area.topLeft(), *boxFont_, palette());
  const QRectF stale = QRectF(event->rect()).translated(-area.topLeft());
  view_->Paint(textPainter, box::ViewRect{stale.left(), stale.top(), stale.right(), stale.bottom()});
}

void BoxWidget::Repaint(const box::ViewRect& area) {
  const QPointF origin = TextArea().topLeft();
  const QRectF stale =
      QRectF(QPointF(area.left, area.top) + origin, QPointF(area.right, area.bottom) + origin).intersected(QRectF(contentsRect()));
  if (!stale.isEmpty()) update(stale.toAlignedRect());
}

void BoxWidget::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const QRectF inside(contentsRect());
  controller_->Resize(inside.width(), inside.height());
}

void BoxWidget::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange && view_) {
    UpdateMetrics();
    view_->FontChanged();
  }
}

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse: Qt's events as the box's keys and pointer

namespace {

std::optional<box::BoxKey> BoxKeyOf(int key) {
  switch (key) {
    case Qt::Key_Left: return box::BoxKey::kLeft;
    case Qt::Key_Right: return box::BoxKey::kRight;
    case Qt::Key_Up: return box::BoxKey::kUp;
    case Qt::Key_Down: return box::BoxKey::kDown;
    case Qt::Key_Home: return box::BoxKey::kHome;
    case Qt::Key_End: return box::BoxKey::kEnd;
    case Qt::Key_PageUp: return box::BoxKey::kPageUp;
    case Qt::Key_PageDown: return box::BoxKey::kPageDown;
    case Qt::Key_Backspace: return box::BoxKey::kBackspace;
    case Qt::Key_Delete: return box::BoxKey::kDelete;
    case Qt::Key_Return:
    case Qt::Key_Enter: return box::BoxKey::kReturn;
    case Qt::Key_Insert: return box::BoxKey::kInsert;
    default: break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return box::LetterKey(static_cast<char>('A' + (key - Qt::Key_A)));
  return std::nullopt;
}

box::KeyModifiers BoxModifiersOf(Qt::KeyboardModifiers modifiers) {
  box::KeyModifiers result = box::kNoModifier;
  if (modifiers & Qt::ShiftModifier) result |= box::kShift;
  if (modifiers & Qt::ControlModifier) result |= box::kControl;
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) result |= box::kAlt;  // the system's, not the box's
  return result;
}

// The time of a press for counting clicks: the events' own timestamps are not comparable across
// the ways events arrive (synthesised ones start anew), so the box's own clock.
std::int64_t ClickTime() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

}  // namespace

void BoxWidget::keyPressEvent(QKeyEvent* event) {
  // The Menu key and Shift+F10 open the context menu at the caret, as the desktop's text boxes do.
  const bool menuKey = event->key() == Qt::Key_Menu ||
                       (event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier) &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
  if (menuKey) {
    const box::BoxView::CaretBox caret = view_->CaretRectangle();
    const QPoint at = (TextOrigin() + QPointF(caret.x, caret.top + caret.height)).toPoint();
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
    contextMenuEvent(&menuEvent);
    event->accept();
    return;
  }
  const std::optional<box::BoxKey> key = BoxKeyOf(event->key());
  if (key && controller_->Key(*key, BoxModifiersOf(event->modifiers()))) {
    event->accept();
    return;
  }
  // A key's text is typed unless the key is a shortcut (Control, Meta) or Tab, which moves the focus;
  // the core tells which of its characters are text.
  const QString text = event->text();
  const bool typing = !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                      event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab;
  if (typing) {
    controller_->Type(ToU16(text));
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

void BoxWidget::mousePressEvent(QMouseEvent* event) {
  // A click ends any composing: the input method commits what it has where the caret was.
  if (controller_->Composition().Composing()) QGuiApplication::inputMethod()->commit();
  const QPointF at = ToArea(event->position());
  box::BoxController::Button button = box::BoxController::Button::kRight;
  if (event->button() == Qt::LeftButton) button = box::BoxController::Button::kLeft;
  if (event->button() == Qt::MiddleButton) button = box::BoxController::Button::kMiddle;
  controller_->MousePress(button, at.x(), at.y(), ClickTime(), BoxModifiersOf(event->modifiers()));
  event->accept();
}

// Qt reports the second press of a double click, then the double click; synthesised events may
// give the double click alone.
void BoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPointF at = ToArea(event->position());
    controller_->MouseDoubleClick(at.x(), at.y(), ClickTime());
  }
  event->accept();
}

void BoxWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPointF at = ToArea(event->position());
  controller_->MouseMove(at.x(), at.y());
  event->accept();
}

void BoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPointF at = ToArea(event->position());
    controller_->MouseRelease(at.x(), at.y(), BoxModifiersOf(event->modifiers()));
  }
  event->accept();
}

void BoxWidget::wheelEvent(QWheelEvent* event) {
  controller_->Wheel(event->angleDelta().y(), QWheelEvent::DefaultDeltasPerStep, QApplication::wheelScrollLines());
  event->accept();
}

// ---------------------------------------------------------------------------------------------
// Focus, caret, context menu

void BoxWidget::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  controller_->FocusChanged(true);
}

void BoxWidget::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  controller_->FocusChanged(false);
}

void BoxWidget::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  std::optional<box::BoxCommand> chosen;
  for (const box::ContextMenuItem& item : controller_->OpenContextMenu()) {
    if (item.separatorBefore) menu.addSeparator();
    QAction* action = menu.addAction(QString::fromUtf8(item.label));
    action->setEnabled(item.enabled);
    connect(action, &QAction::triggered, this, [&chosen, command = item.command] { chosen = command; });
  }
  menu.exec(event->globalPos());
  controller_->CloseContextMenu(chosen);
  event->accept();
}

// ---------------------------------------------------------------------------------------------
// Clipboard

#ifdef MARKVIEW_X11_SELECTION
namespace {

X11Selection::Offer Snapshot(box::ClipboardText text) {
  return [text = std::make_shared<const box::ClipboardText>(std::move(text))] { return std::optional<box::ClipboardText>(*text); };
}

// What this program itself offers, pasted straight from its snapshot: no round trip through the
// display, and no copy of the text but the one being pasted.
std::unique_ptr<box::TextSource> SourceOf(const box::ClipboardText& text) {
  std::u16string units(text.UnitBound(), u'\0');
  units.resize(text.Text(units.data()));
  return std::make_unique<box::OwningTextSource<std::u16string, box::Utf16TextSource>>(
      std::move(units), [](const std::u16string& held) { return std::u16string_view(held); });
}

std::unique_ptr<box::TextSource> ContentsOf(X11Selection& selection, X11Selection::Which which) {
  if (selection.Owns(which)) {
    const std::optional<box::ClipboardText> own = selection.OwnedText(which);
    return own ? SourceOf(*own) : nullptr;
  }
  return selection.Read(which);
}

}  // namespace
#endif

void BoxWidget::SetUpSelection() {
#ifdef MARKVIEW_X11_SELECTION
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  selection_ = X11Selection::Connect(nullptr, [](std::exception_ptr failure) { ExceptionCatchingApplication::ReportLater(failure); });
#endif
}

// Qt's clipboard takes what it is given (it reports no failure); our own connection may be
// refused the clipboard by the display.
bool BoxWidget::SetClipboard(box::ClipboardText text) {
  text.SetFont(RtfFontOf());
#ifdef MARKVIEW_X11_SELECTION
  if (selection_) return selection_->Own(X11Selection::Which::kClipboard, Snapshot(std::move(text)));
#endif
  QApplication::clipboard()->setMimeData(new ClipboardMimeData(std::move(text)), QClipboard::Clipboard);
  return true;
}

box::RtfFont BoxWidget::RtfFontOf() const {
  const QFontInfo info(font());
  return {info.family().toStdString(), info.pointSizeF()};
}

std::unique_ptr<box::TextSource> BoxWidget::TextOf(QClipboard::Mode mode) const {
  // An empty clipboard, or one without text, gives nothing.
  const QMimeData* data = QApplication::clipboard()->mimeData(mode);
  if (!data || !HasText(*data)) return nullptr;
  return TextSourceOf(*data);
}

std::unique_ptr<box::TextSource> BoxWidget::ClipboardContents() {
#ifdef MARKVIEW_X11_SELECTION
  if (selection_) return ContentsOf(*selection_, X11Selection::Which::kClipboard);
#endif
  return TextOf(QClipboard::Clipboard);
}

bool BoxWidget::ClipboardHasText() {
#ifdef MARKVIEW_X11_SELECTION
  if (selection_) return selection_->HasText(X11Selection::Which::kClipboard);
#endif
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && HasText(*data);
}

// What is selected, with the mouse or the keys, is offered to other programs as the primary
// selection: the selection as it stands when they ask, so that selecting costs nothing however
// much is selected, and nothing once the box is gone.
void BoxWidget::OfferSelection(SelectionSource current) {
#ifdef MARKVIEW_X11_SELECTION
  if (selection_) {
    selection_->Own(X11Selection::Which::kPrimary, WithFont(std::move(current)));  // the connection goes with the box
    return;
  }
#endif
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection()) return;
  clipboard->setMimeData(new ClipboardMimeData(this, WithFont(std::move(current))), QClipboard::Selection);
}

box::BoxHost::SelectionSource BoxWidget::WithFont(SelectionSource current) const {
  return [current = std::move(current), font = RtfFontOf()] {
    std::optional<box::ClipboardText> text = current();
    if (text) text->SetFont(font);
    return text;
  };
}

std::unique_ptr<box::TextSource> BoxWidget::PrimarySelectionContents() {
  std::unique_ptr<box::TextSource> text;
#ifdef MARKVIEW_X11_SELECTION
  if (selection_) {
    text = ContentsOf(*selection_, X11Selection::Which::kPrimary);
    return text ? std::move(text) : std::make_unique<box::Utf16TextSource>(std::u16string_view());
  }
#endif
  if (!QApplication::clipboard()->supportsSelection()) return nullptr;
  text = TextOf(QClipboard::Selection);
  return text ? std::move(text) : std::make_unique<box::Utf16TextSource>(std::u16string_view());
}

// ---------------------------------------------------------------------------------------------
// Drag and drop: text dragged to other programs, and from them (or from the box itself) dropped in

box::BoxHost::DragOutcome BoxWidget::DragOut(box::ClipboardText text) {
  text.SetFont(RtfFontOf());
  auto* drag = new QDrag(this);
  drag->setMimeData(new ClipboardMimeData(std::move(text)));
  droppedHere_ = false;
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  if (droppedHere_) return DragOutcome::kCopied;  // the drop within the box did the move itself
  if (action == Qt::MoveAction) return DragOutcome::kMoved;
  return action == Qt::CopyAction ? DragOutcome::kCopied : DragOutcome::kCancelled;
}

void BoxWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (HasText(*event->mimeData())) event->acceptProposedAction();
}

void BoxWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (HasText(*event->mimeData())) event->acceptProposedAction();
}

void BoxWidget::dropEvent(QDropEvent* event) {
  const QPointF at = ToArea(event->position());
  if (event->source() == this) {
    droppedHere_ = true;
    controller_->DropSelection(at.x(), at.y(), event->dropAction() == Qt::CopyAction);
  } else {
    controller_->Drop(at.x(), at.y(), TextSourceOf(*event->mimeData()));
  }
  event->acceptProposedAction();
  setFocus(Qt::MouseFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Input methods

void BoxWidget::inputMethodEvent(QInputMethodEvent* event) {
  box::BoxComposition& composition = controller_->Composition();
  if (!event->commitString().isEmpty()) composition.Commit(ToU16(event->commitString()));
  int cursor = static_cast<int>(event->preeditString().size());
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) cursor = attribute.start;
  }
  composition.Compose(ToU16(event->preeditString()), cursor);
  event->accept();
}

QVariant BoxWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  const box::BoxEditor& editor = *editor_;
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont: return font();
    case Qt::ImCursorRectangle: {
      const box::BoxView::CaretBox caret = view_->CaretRectangle();
      return QRectF(TextArea().topLeft() + QPointF(caret.x, caret.top), QSizeF(1, caret.height)).toAlignedRect();
    }
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
      // The caret's paragraph, at most a couple of hundred bytes either side of the caret.
      const box::RichEditControl& control = editor.Control();
      const box::ParagraphIndex& paragraphs = control.Paragraphs();
      const std::size_t paragraph = paragraphs.ParagraphAt(editor.Caret());
      const std::size_t start = paragraphs.ParagraphStart(paragraph);
      const std::size_t end = paragraphs.ParagraphEnd(paragraph, control.Length());
      if (end - start > 512) return query == Qt::ImSurroundingText ? QVariant(QString()) : QVariant(0);
      const std::size_t caret = std::clamp(editor.Caret(), start, end);
      const std::size_t anchor = std::clamp(editor.Anchor(), start, end);
      if (query == Qt::ImSurroundingText) return ToQString(editor.TextOf(start, end));
      return static_cast<int>(editor.TextOf(start, query == Qt::ImCursorPosition ? caret : anchor).size());
    }
    case Qt::ImCurrentSelection: {
      if (editor.SelectionBytes() > 4096) return QString();
      const std::size_t from = std::min(editor.Caret(), editor.Anchor());
      return ToQString(editor.TextOf(from, from + editor.SelectionBytes()));
    }
    default: return QFrame::inputMethodQuery(query);
  }
}

}  // namespace qt
