// The rich-text box's view: lazy colouring, edits, a selection hidden while unfocused.
#include "RichEditView.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextLayout>

#include "ColouringDocumentLayout.h"

namespace {

// Paragraphs coloured from the current runs carry this state; edited ones lose it.
constexpr int kColoured = 1;

// Lines are grouped into paragraphs of about this many characters (joined by line separators,
// which show as line breaks): a document of many short paragraphs is slow to build and large,
// while one paragraph is laid out as a whole.
constexpr qsizetype kParagraphLength = 2048;

// Turns line breaks into line separators within each stretch of about kParagraphLength.
void GroupLines(QString& text) {
  QChar* characters = text.data();
  qsizetype paragraphStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (characters[i] != u'\n') continue;
    if (i - paragraphStart < kParagraphLength) {
      characters[i] = QChar::LineSeparator;
    } else {
      paragraphStart = i + 1;
    }
  }
}

QColor ToQColor(win::ColorRef color) { return QColor(win::RedOf(color), win::GreenOf(color), win::BlueOf(color)); }

}  // namespace

RichEditView::RichEditView(QWidget* parent) : QPlainTextEdit(parent) {}

void RichEditView::Load(QString text, std::vector<win::ColorRun> runs, win::ColorRef defaultColor) {
  // A hidden widget is polished and learns its size only when shown; the text must be laid out
  // with the final font and width from the start, or long paragraphs are laid out twice.
  ensurePolished();
  for (QWidget* widget : {static_cast<QWidget*>(this), viewport()}) {
    if (!widget->testAttribute(Qt::WA_PendingResizeEvent)) continue;
    QResizeEvent resize(widget->size(), QSize());
    QCoreApplication::sendEvent(widget, &resize);
    widget->setAttribute(Qt::WA_PendingResizeEvent, false);
  }
  GroupLines(text);
  colorRuns_ = win::ScreenColorRuns(std::move(runs), static_cast<std::size_t>(text.size()), defaultColor);

  // The text goes into a document of its own before the view shows it: put in through the view,
  // it would leave a cursor at its end and so have the last paragraph laid out as well.
  QTextDocument* previous = document();
  auto* loaded = new QTextDocument(this);
  loaded->setDefaultFont(previous->defaultFont());
  loaded->setDefaultTextOption(previous->defaultTextOption());
  loaded->setDocumentMargin(previous->documentMargin());
  loaded->setDocumentLayout(new ColouringDocumentLayout(loaded, [this](QTextBlock block) {
    if (!filling_ && block.userState() != kColoured) ColourParagraph(block);
  }));
  filling_ = true;  // paragraphs asked for meanwhile are not the ones that end up in the text
  loaded->setPlainText(text);  // one go; also leaves nothing to undo
  filling_ = false;
  // The view deletes the document it made itself; one loaded before goes with it here.
  const bool previousIsOurs = previous->parent() == this;
  setDocument(loaded);
  if (previousIsOurs) delete previous;
  revision_ = loaded->revision();
  connect(loaded, &QTextDocument::contentsChange, this, &RichEditView::OnContentsChange);
  moveCursor(QTextCursor::Start);
}

QColor RichEditView::ColorAt(int position) const { return ToQColor(colorRuns_.ColorAt(static_cast<std::size_t>(position))); }

// Colours a paragraph from the runs. Called as the paragraph's place is first asked for, before
// it is laid out, so paragraphs the user never scrolls to are never coloured.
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
  // Settles the change the new formats make now, rather than with the next edit (which would
  // then report a wider change than the edit made).
  const_cast<QTextDocument*>(block.document())->markContentsDirty(block.position(), block.length());
}

void RichEditView::OnContentsChange(int position, int removed, int added) {
  // Layout settings report a change of the whole text with the text unchanged; only an edit
  // makes a new revision.
  if (removed == added && document()->revision() == revision_) return;
  revision_ = document()->revision();
  colorRuns_.Replace(static_cast<std::size_t>(position), static_cast<std::size_t>(removed), static_cast<std::size_t>(added));
  // The edited paragraphs are coloured again when they are next asked for.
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
