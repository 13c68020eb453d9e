// The rich-text box's view: lazy colouring, edits, a selection hidden while unfocused.
#include "RichEditView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Paragraphs coloured from the current runs carry this state; edited ones lose it.
constexpr int kColoured = 1;

QColor ToQColor(win::ColorRef color) { return QColor(win::RedOf(color), win::GreenOf(color), win::BlueOf(color)); }

}  // namespace

RichEditView::RichEditView(QWidget* parent) : QPlainTextEdit(parent) {
  connect(document(), &QTextDocument::contentsChange, this, &RichEditView::OnContentsChange);
}

void RichEditView::Load(const QString& text, std::vector<win::ColorRun> runs, win::ColorRef defaultColor) {
  colorRuns_ = win::ScreenColorRuns({}, 0, defaultColor);
  setPlainText(text);  // one go; also leaves nothing to undo
  colorRuns_ = win::ScreenColorRuns(std::move(runs), static_cast<std::size_t>(text.size()), defaultColor);
  revision_ = document()->revision();
  moveCursor(QTextCursor::Start);
}

QColor RichEditView::ColorAt(int position) const { return ToQColor(colorRuns_.ColorAt(static_cast<std::size_t>(position))); }

void RichEditView::paintEvent(QPaintEvent* event) {
  ColourVisibleParagraphs();
  QPlainTextEdit::paintEvent(event);
}

// Colours the paragraphs about to be painted that are not coloured yet, before they are laid
// out for painting; paragraphs the user never scrolls to are never coloured.
void RichEditView::ColourVisibleParagraphs() {
  const QRectF area = viewport()->rect();
  const QPointF offset = contentOffset();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    if (block.userState() != kColoured) ColourParagraph(block);
    if (blockBoundingGeometry(block).translated(offset).top() > area.bottom()) break;
  }
}

void RichEditView::ColourParagraph(QTextBlock block) {
  QList<QTextLayout::FormatRange> formats;
  const auto start = static_cast<std::size_t>(block.position());
  colorRuns_.ForEachRun(start, start + static_cast<std::size_t>(block.length()),
                        [&](std::size_t from, std::size_t length, win::ColorRef color) {
                          QTextLayout::FormatRange range;
                          range.start = static_cast<int>(from - start);
                          range.length = static_cast<int>(length);
                          range.format.setForeground(ToQColor(color));
                          formats.append(range);
                        });
  block.layout()->setFormats(formats);
  block.setUserState(kColoured);
  // Lets the layout see the new formats now, rather than with the next edit.
  document()->markContentsDirty(block.position(), block.length());
}

void RichEditView::OnContentsChange(int position, int removed, int added) {
  // Layout settings report a change of the whole text with the text unchanged; only an edit
  // makes a new revision.
  if (removed == added && document()->revision() == revision_) return;
  revision_ = document()->revision();
  colorRuns_.Replace(static_cast<std::size_t>(position), static_cast<std::size_t>(removed), static_cast<std::size_t>(added));
  // The edited paragraphs are coloured again when they are next painted.
  for (QTextBlock block = document()->findBlock(position); block.isValid() && block.position() <= position + added;
       block = block.next()) {
    block.setUserState(-1);
  }
  viewport()->update();
}

// The box hides its selection while it is not focused, and shows it again when it is.
void RichEditView::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return;
  hiddenSelection_ = cursor;
  cursor.clearSelection();
  setTextCursor(cursor);
}

void RichEditView::focusInEvent(QFocusEvent* event) {
  if (!hiddenSelection_.isNull()) {
    if (hiddenSelection_.position() == textCursor().position()) setTextCursor(hiddenSelection_);
    hiddenSelection_ = QTextCursor();
  }
  QPlainTextEdit::focusInEvent(event);
}
