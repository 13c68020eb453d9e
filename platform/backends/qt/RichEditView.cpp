// The rich-text box's widget: measuring, drawing and input for the box's view.
#include "RichEditView.h"

#include "BoxFont.h"
#include "RichEditAccessible.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The text stands this far inside the frame, as in the system's control.
constexpr double kMargin = 1.0;

// Splits the packed colour into its components for Qt.
QColor ToQColor(sys::ColorRef color) { return QColor(sys::RedOf(color), sys::GreenOf(color), sys::BlueOf(color)); }

// Reinterprets the UTF-16 units as QChar, both 16-bit, and copies them into the QString.
QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) { return text.toStdU16String(); }

// Draws for the view with a QPainter, the text area's origin at origin.
class QtTextPainter final : public sys::TextPainter {
 public:
  // Holds references only, so it may live no longer than the painter, font and palette it is
  // given; paintEvent keeps all of them alive. The editor gives coordinates relative to the text
  // area, and origin is added to each one.
  QtTextPainter(QPainter& painter, QPointF origin, BoxFont& font, const QPalette& palette)
      : painter_(painter), origin_(origin), font_(font), palette_(palette) {}

  // top is the line's top, and the baseline lies the font's ascent below it. A selected run is
  // drawn on the highlight in the highlighted-text colour instead of its own colour.
  void DrawText(double x, double top, std::u16string_view text, sys::ColorRef color, bool selected) override {
    if (selected) {
      FillSelection(x, top, font_.Width(text));
      painter_.setPen(palette_.color(QPalette::HighlightedText));
    } else {
      painter_.setPen(ToQColor(color));
    }
    font_.Draw(painter_, origin_.x() + x, origin_.y() + top + font_.Ascent(), text);
  }
  void FillSelection(double x, double top, double width) override {
    painter_.fillRect(QRectF(origin_.x() + x, origin_.y() + top, width, font_.LineHeight()),
                      palette_.brush(QPalette::Highlight));
  }
  // The underline is 1.5 pixels below the baseline and as wide as the composed text.
  void DrawPreedit(double x, double top, std::u16string_view text) override {
    // Composed text is underlined, as input methods show it everywhere.
    painter_.setPen(palette_.color(QPalette::Text));
    const QPointF baseline(origin_.x() + x, origin_.y() + top + font_.Ascent());
    font_.Draw(painter_, baseline.x(), baseline.y(), text);
    painter_.drawLine(baseline + QPointF(0, 1.5), baseline + QPointF(font_.Width(text), 1.5));
  }
  // The caret is one pixel wide and a whole line tall.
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

// The font and its metrics are set up before the editor exists, because the editor measures
// through this view's Advance, LineHeight and Ascent. Install runs for every view, and Qt adds the
// factory only once.
RichEditView::RichEditView(sys::RichEditControl& control, const sys::CodePage& codePage, const QFont& font,
                           QWidget* parent)
    : QFrame(parent), codePage_(codePage.Id()) {
  RichEditAccessible::Install();
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // With compression off, each key arrives as its own event, one character at a time.
  setAttribute(Qt::WA_KeyCompression, false);
  setCursor(Qt::IBeamCursor);
  SetUpFont(font);
  editor_ = std::make_unique<sys::EditView>(control, codePage, static_cast<sys::TextMeasurer&>(*this),
                                            static_cast<sys::ViewHost&>(*this));
  accessibility_ = std::make_unique<sys::BoxAccessibility>(*editor_, codePage,
                                                           static_cast<sys::BoxAccessibility::EventSink&>(*this));
  // Each timeout flips the caret between shown and hidden.
  connect(&caretBlink_, &QTimer::timeout, this, [this] {
    caretShown_ = !caretShown_;
    editor_->SetCaretVisible(caretShown_);
  });
}

RichEditView::~RichEditView() = default;

// Queued, so the events are delivered from the event loop after the current call has returned.
void RichEditView::EventsPending() {
  QMetaObject::invokeMethod(this, [this] { RichEditAccessible::DeliverEvents(*this); }, Qt::QueuedConnection);
}

void RichEditView::SetUpFont(const QFont& font) {
  QFont drawn = font;
  // Characters are placed from their own advances, so the drawn text must not move them.
  drawn.setKerning(false);
  setFont(drawn);
  UpdateMetrics();
}

// The metrics are rebuilt from whatever font the widget now has.
void RichEditView::UpdateMetrics() { boxFont_ = std::make_unique<BoxFont>(font()); }

double RichEditView::Advance(char32_t character) { return boxFont_->Advance(character); }
double RichEditView::LineHeight() { return boxFont_->LineHeight(); }
double RichEditView::Ascent() { return boxFont_->Ascent(); }

// Example: at 96 logical dots per inch, a tab stop falls every 48 pixels.
double RichEditView::TabStopDistance() {
  // Every half inch, as the system's control has them.
  return logicalDpiX() / 2.0;
}

// One pixel inside the contents on each side, plus one more at the right. Example: contents 100
// wide give a text area 97 wide.
QRectF RichEditView::TextArea() const {
  return QRectF(contentsRect()).adjusted(kMargin, kMargin, -kMargin - 1, -kMargin);  // room for the caret at the right
}

// Decodes the whole control on every call.
QString RichEditView::Text() const {
  const sys::RichEditControl& control = editor_->Control();
  return ToQString(editor_->TextOf(0, control.Length()));
}

// ---------------------------------------------------------------------------------------------
// Painting and geometry

void RichEditView::paintEvent(QPaintEvent* event) {
  // The frame is drawn first. The text is clipped to the contents so that it never draws over the
  // frame.
  QFrame::paintEvent(event);  // the frame
  QPainter painter(this);
  const QRectF area = TextArea();
  painter.setClipRect(QRectF(contentsRect()));
  painter.setFont(font());
  QtTextPainter textPainter(painter, area.topLeft(), *boxFont_, palette());
  editor_->Paint(textPainter);
}

// The editor lays out its text to the text area's size, not the widget's.
void RichEditView::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const QRectF area = TextArea();
  editor_->Resize(area.width(), area.height());
}

void RichEditView::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // setFont in SetUpFont sends FontChange while the constructor is still running, before editor_
  // exists, and the check skips that case.
  if (event->type() == QEvent::FontChange && editor_) {
    UpdateMetrics();
    editor_->FontChanged();
  }
}

// ---------------------------------------------------------------------------------------------
// Keyboard

bool RichEditView::HandleShortcut(QKeyEvent* event) {
  // Shortcuts are tested before motions and typed text, so a shortcut that also produces text is
  // never typed. Ctrl+Y is accepted as Redo on every platform.
  if (event == QKeySequence::Copy) {
    Copy();
  } else if (event == QKeySequence::Cut) {
    Cut();
  } else if (event == QKeySequence::Paste) {
    PasteFromClipboard();
  } else if (event == QKeySequence::Undo) {
    editor_->Undo();
  } else if (event == QKeySequence::Redo ||
             (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier)) {
    editor_->Redo();
  } else if (event == QKeySequence::SelectAll) {
    editor_->SelectAll();
  } else if (event == QKeySequence::DeleteStartOfWord) {
    editor_->DeleteBackward(true);
  } else if (event == QKeySequence::DeleteEndOfWord) {
    editor_->DeleteForward(true);
  } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
    editor_->DeleteBackward(false);
  } else if (event == QKeySequence::Delete) {
    editor_->DeleteForward(false);
  } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
             !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
    // Return or Enter with only Shift or the keypad flag adds a line break; any other modifier
    // falls through unhandled.
    editor_->InsertLineBreak();
  } else {
    return false;
  }
  return true;
}

// Each row pairs a move with its selecting variant. The selecting one passes true, which extends
// the selection, and the first row that matches wins.
bool RichEditView::HandleMotion(QKeyEvent* event) {
  using Motion = sys::EditView::Motion;
  static const struct {
    QKeySequence::StandardKey move, select;
    Motion motion;
  } kMotions[] = {
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Motion::kCharacterLeft},
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Motion::kCharacterRight},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Motion::kWordLeft},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Motion::kWordRight},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Motion::kLineUp},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Motion::kLineDown},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Motion::kLineStart},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Motion::kLineEnd},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Motion::kPageUp},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Motion::kPageDown},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Motion::kDocumentStart},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Motion::kDocumentEnd},
  };
  for (const auto& entry : kMotions) {
    if (event == entry.move || event == entry.select) {
      editor_->Move(entry.motion, event == entry.select);
      return true;
    }
  }
  return false;
}

// The caret blink restarts first, so the caret shows at once after any key. Text counts as
// printable when it is non-empty, comes without Ctrl or Meta, and every code point is printable or
// a tab. Example: U+1F600 arrives as two surrogates that toUcs4 joins into one printable code
// point. The Tab and Backtab keys pass that test but are left to the base class.
void RichEditView::keyPressEvent(QKeyEvent* event) {
  RestartCaretBlink();
  if (HandleShortcut(event) || HandleMotion(event)) {
    event->accept();
    return;
  }
  const QString text = event->text();
  // Judged by code point: a character beyond 16 bits comes as two surrogates, neither printable.
  const QList<uint> characters = text.toUcs4();
  const bool printable = !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                         std::all_of(characters.begin(), characters.end(),
                                     [](uint c) { return QChar::isPrint(char32_t{c}) || c == u'\t'; });
  if (printable && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
    editor_->Type(ToU16(text));
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void RichEditView::mousePressEvent(QMouseEvent* event) {
  RestartCaretBlink();
  // A click ends any composing: the input method commits what it has where the caret was.
  if (!editor_->Preedit().empty()) QGuiApplication::inputMethod()->commit();
  const QPointF at = ToArea(event->position());
  if (event->button() == Qt::LeftButton) {
    // Example: after a double click at t=1000 ms with a 400 ms interval, a press at t=1300 ms
    // within the drag distance counts as the third click.
    const bool triple = lastDoubleClickTime_ >= 0 &&
                        QDateTime::currentMSecsSinceEpoch() - lastDoubleClickTime_ < QApplication::doubleClickInterval() &&
                        (event->position() - lastDoubleClick_).manhattanLength() < QApplication::startDragDistance();
    // The reset means a fourth press is a single click again.
    lastDoubleClickTime_ = -1;
    editor_->MousePress(at.x(), at.y(), triple ? 3 : 1, event->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
  } else if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
    // The caret is moved to the click first, so that the primary selection is pasted there.
    editor_->MousePress(at.x(), at.y(), 1, false);
    PasteFrom(QClipboard::Selection);
  }
  event->accept();
}

void RichEditView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Double clicks with buttons other than the left are handled as plain presses.
  if (event->button() != Qt::LeftButton) return mousePressEvent(event);
  const QPointF at = ToArea(event->position());
  editor_->MousePress(at.x(), at.y(), 2, false);
  lastDoubleClick_ = event->position();
  lastDoubleClickTime_ = QDateTime::currentMSecsSinceEpoch();
  dragging_ = true;
  event->accept();
}

void RichEditView::mouseMoveEvent(QMouseEvent* event) {
  // Only a drag started by a left press or double click here moves the selection.
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPointF at = ToArea(event->position());
  editor_->MouseDrag(at.x(), at.y());
  event->accept();
}

void RichEditView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) {
    dragging_ = false;
    editor_->MouseRelease();
    // A finished mouse selection is offered to other programs at release, not while dragging.
    OfferPrimarySelection();
  }
  event->accept();
}

void RichEditView::wheelEvent(QWheelEvent* event) {
  // Touchpads and fine-stepped wheels turn by fractions of a notch: they add up.
  wheelAngle_ += event->angleDelta().y();
  // Integer division truncates toward zero and the remainder is kept for later. Example: two
  // events of 60 give 0 steps, then 1 step. An event of -130 gives -1 step and leaves -10. Turning
  // the wheel away (positive) scrolls up by wheelScrollLines lines per step.
  const int steps = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
  wheelAngle_ -= steps * QWheelEvent::DefaultDeltasPerStep;
  if (steps != 0) editor_->ScrollLines(-steps * QApplication::wheelScrollLines());
  event->accept();
}

// ---------------------------------------------------------------------------------------------
// Focus, caret, context menu

void RichEditView::RestartCaretBlink() {
  caretShown_ = true;
  editor_->SetCaretVisible(true);
  // The timer toggles at half the flash time. Example: a flash time of 1000 ms flips the caret
  // every 500 ms. With no focus, or a flash time of 0, the timer stops and the caret stays as
  // shown.
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) {
    caretBlink_.start(flash / 2);
  } else {
    caretBlink_.stop();
  }
}

void RichEditView::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  editor_->SetFocused(true);
  RestartCaretBlink();
}

void RichEditView::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  editor_->SetFocused(false);
  caretBlink_.stop();
}

void RichEditView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const bool selection = editor_->HasSelection();
  // Whether each action is enabled is judged once, when the menu opens.
  const bool canPaste = QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText();
  menu.addAction(tr("&Undo"), this, [this] { editor_->Undo(); })->setEnabled(editor_->CanUndo());
  menu.addAction(tr("&Redo"), this, [this] { editor_->Redo(); })->setEnabled(editor_->CanRedo());
  menu.addSeparator();
  menu.addAction(tr("Cu&t"), this, [this] { Cut(); })->setEnabled(selection);
  menu.addAction(tr("&Copy"), this, [this] { Copy(); })->setEnabled(selection);
  menu.addAction(tr("&Paste"), this, [this] { PasteFromClipboard(); })->setEnabled(canPaste);
  menu.addAction(tr("&Delete"), this, [this] { editor_->DeleteSelection(); })->setEnabled(selection);
  menu.addSeparator();
  menu.addAction(tr("Select &All"), this, [this] { editor_->SelectAll(); })->setEnabled(editor_->Control().Length() > 0);
  // The selection the menu acts on stays in sight while the menu has the focus.
  editor_->SetSelectionShownUnfocused(true);
  // exec blocks and the menu takes the focus, so the selection is shown unfocused for exactly that
  // long.
  menu.exec(event->globalPos());
  editor_->SetSelectionShownUnfocused(false);
  event->accept();
}

// ---------------------------------------------------------------------------------------------
// Clipboard

namespace {

// The copied text on the clipboard: its bytes and colours as they were when copied, decoded into
// text or HTML only when a program asks, so that copying a large box costs one copy of its bytes.
class ClipboardMimeData final : public QMimeData {
 public:
  // Owns the copied text. Copy hands the object to the clipboard, which keeps it until it is
  // replaced.
  explicit ClipboardMimeData(sys::ClipboardText text) : text_(std::move(text)) {}

  QStringList formats() const override { return {QStringLiteral("text/plain"), QStringLiteral("text/html")}; }
  bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType == QLatin1String("text/plain")) {
      // The buffer is sized by the text's bound, Text writes into it and returns the units it
      // used, and the string is cut to that count.
      QString text(static_cast<qsizetype>(text_.UnitBound()), Qt::Uninitialized);
      text.truncate(static_cast<qsizetype>(text_.Text(reinterpret_cast<char16_t*>(text.data()))));
      return text;
    }
    if (mimeType == QLatin1String("text/html")) {
      QByteArray html;
      // The reserve of twice the bound plus 64 only limits reallocation, because the HTML is
      // appended piece by piece.
      html.reserve(static_cast<qsizetype>(text_.UnitBound() * 2 + 64));
      text_.Html([&html](std::string_view piece) { html.append(piece.data(), static_cast<qsizetype>(piece.size())); });
      // A caller that asks for a QString gets the HTML decoded from UTF-8; any other caller gets
      // the bytes.
      if (type.id() == QMetaType::QString) return QString::fromUtf8(html);
      return html;
    }
    return QMimeData::retrieveData(mimeType, type);
  }

 private:
  sys::ClipboardText text_;
};

}  // namespace

std::unique_ptr<QMimeData> RichEditView::SelectionAsMimeData() const {
  return std::make_unique<ClipboardMimeData>(editor_->Selection());
}

void RichEditView::Copy() {
  // With no selection, the clipboard is left as it was.
  if (!editor_->HasSelection()) return;
  QApplication::clipboard()->setMimeData(SelectionAsMimeData().release(), QClipboard::Clipboard);
}

void RichEditView::Cut() {
  if (!editor_->HasSelection()) return;
  // Copying comes before deleting, which would otherwise leave nothing to copy.
  Copy();
  editor_->DeleteSelection();
}

void RichEditView::PasteFromClipboard() { PasteFrom(QClipboard::Clipboard); }

void RichEditView::PasteFrom(QClipboard::Mode mode) {
  // An empty clipboard, or one without text, pastes nothing.
  const QMimeData* data = QApplication::clipboard()->mimeData(mode);
  if (!data || !data->hasText()) return;
  const QString text = data->text();
  // Text that is present but empty is also skipped, so the editor is not changed.
  if (text.isEmpty()) return;
  editor_->Paste(ToU16(text));
}

// What is selected with the mouse is offered to other programs as the primary selection.
void RichEditView::OfferPrimarySelection() {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection() || !editor_->HasSelection()) return;
  // The buffer is sized by the selection's byte count, SelectedText returns the units it wrote,
  // and the string is cut to that.
  QString text(static_cast<qsizetype>(editor_->SelectionBytes()), Qt::Uninitialized);
  text.truncate(static_cast<qsizetype>(editor_->SelectedText(reinterpret_cast<char16_t*>(text.data()))));
  clipboard->setText(text, QClipboard::Selection);
}

// ---------------------------------------------------------------------------------------------
// Input methods

void RichEditView::inputMethodEvent(QInputMethodEvent* event) {
  // Input methods send events that neither compose nor commit (on focus changes, say): those
  // change nothing, and must not scroll to the caret.
  if (event->commitString().isEmpty() && event->preeditString().isEmpty() && editor_->Preedit().empty()) {
    event->accept();
    return;
  }
  // A commit first clears any composed text, then types the committed text at the caret.
  if (!event->commitString().isEmpty()) {
    editor_->SetPreedit({}, 0);
    editor_->Type(ToU16(event->commitString()));
  }
  // The composing cursor defaults to the end of the composed text, and the last Cursor attribute
  // overrides it.
  int cursor = static_cast<int>(event->preeditString().size());
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) cursor = attribute.start;
  }
  // An empty composed string here clears what was being composed.
  editor_->SetPreedit(ToU16(event->preeditString()), cursor);
  event->accept();
}

QVariant RichEditView::inputMethodQuery(Qt::InputMethodQuery query) const {
  sys::EditView& editor = *editor_;
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont: return font();
    case Qt::ImCursorRectangle: {
      const sys::EditView::CaretBox caret = editor.CaretRectangle();
      // One pixel wide, in the widget's coordinates, placed at the caret's box inside the text
      // area.
      return QRectF(TextArea().topLeft() + QPointF(caret.x, caret.top), QSizeF(1, caret.height)).toAlignedRect();
    }
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
      // The caret's paragraph, at most a couple of hundred bytes either side of the caret.
      const sys::RichEditControl& control = editor.Control();
      const sys::LineIndex& lines = control.Lines();
      const std::size_t paragraph = lines.ParagraphIndex(editor.Caret());
      const std::size_t start = lines.ParagraphStart(paragraph);
      const std::size_t end = lines.ParagraphEnd(paragraph, control.Length());
      // A paragraph longer than 512 bytes gives the input method no text and position 0.
      if (end - start > 512) return query == Qt::ImSurroundingText ? QVariant(QString()) : QVariant(0);
      const std::size_t caret = std::clamp(editor.Caret(), start, end);
      const std::size_t anchor = std::clamp(editor.Anchor(), start, end);
      if (query == Qt::ImSurroundingText) return ToQString(editor.TextOf(start, end));
      // The positions are UTF-16 lengths counted from the paragraph's start, with caret and anchor
      // clamped into it. Example: a caret 30 bytes in gives the length of those 30 bytes once
      // decoded.
      return static_cast<int>(editor.TextOf(start, query == Qt::ImCursorPosition ? caret : anchor).size());
    }
    case Qt::ImCurrentSelection: {
      // A selection over 4096 bytes is reported as empty.
      if (editor.SelectionBytes() > 4096) return QString();
      const std::size_t from = std::min(editor.Caret(), editor.Anchor());
      return ToQString(editor.TextOf(from, from + editor.SelectionBytes()));
    }
    default: return QFrame::inputMethodQuery(query);
  }
}
