// The rich-text box's view: lazy colouring, edits, a selection hidden while unfocused.
#include "RichEditView.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextLayout>

#include "ColouringDocumentLayout.h"

namespace {

// Paragraphs coloured from the current runs carry this state; edited ones lose it.
constexpr int kColoured = 1;
// Paragraphs whose colours are character formats of the document carry this one; Qt itself keeps
// those colours through edits.
constexpr int kColouredInDocument = 2;

// A paragraph with more colour changes than this gets its colours as character formats of the
// document where it can. Colours given to a paragraph's layout cost time in the square of their
// number each time Qt splits the paragraph for shaping (seconds for a line of 50,000 markers),
// while character formats cost a few microseconds each, once, and are split in one pass.
constexpr std::size_t kCrowdedParagraphRuns = 1000;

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

QColor ToQColor(sys::ColorRef color) { return QColor(sys::RedOf(color), sys::GreenOf(color), sys::BlueOf(color)); }

}  // namespace

RichEditView::RichEditView(QWidget* parent) : QPlainTextEdit(parent) {}

void RichEditView::Load(QString text, std::vector<sys::ColorRun> runs, sys::ColorRef defaultColor) {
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
  colorRuns_ = sys::ScreenColorRuns(std::move(runs), static_cast<std::size_t>(text.size()), defaultColor);

  // The text goes into a document of its own before the view shows it: put in through the view,
  // it would leave a cursor at its end and so have the last paragraph laid out as well.
  QTextDocument* previous = document();
  auto* loaded = new QTextDocument(this);
  loaded->setDefaultFont(previous->defaultFont());
  loaded->setDefaultTextOption(previous->defaultTextOption());
  loaded->setDocumentMargin(previous->documentMargin());
  loaded->setDocumentLayout(new ColouringDocumentLayout(loaded, [this](QTextBlock block) {
    if (!filling_ && !Coloured(block)) ColourParagraph(block);
  }));
  loaded->setUndoRedoEnabled(false);  // the loaded text and its colours are not for undoing
  filling_ = true;  // paragraphs asked for meanwhile are not the ones that end up in the text
  loaded->setPlainText(text);  // in one go
  filling_ = false;
  loaded->setUndoRedoEnabled(true);
  // The view deletes the document it made itself; one loaded before goes with it here.
  const bool previousIsOurs = previous->parent() == this;
  setDocument(loaded);  // the cursor is at the start
  if (previousIsOurs) delete previous;
  revision_ = loaded->revision();
  connect(loaded, &QTextDocument::contentsChange, this, &RichEditView::OnContentsChange);
}

// Gives the paragraph its colours as character formats of the document, in one edit that is not
// for undoing. Only while there is nothing to undo: switching undo off clears its history.
bool RichEditView::ColourInDocument(QTextBlock block) {
  QTextDocument& document = *this->document();
  if (document.isUndoAvailable() || document.isRedoAvailable()) return false;
  block.setUserState(kColouredInDocument);  // before the edit, which asks for the paragraph again
  const auto start = static_cast<std::size_t>(block.position());
  colouring_ = true;
  document.setUndoRedoEnabled(false);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();  // the layout hears of it once, at the end
  colorRuns_.ForEachRun(start, start + static_cast<std::size_t>(block.length()),
                        [&](std::size_t from, std::size_t length, sys::ColorRef color) {
                          QTextCharFormat format;
                          format.setForeground(ToQColor(color));
                          cursor.setPosition(static_cast<int>(from));
                          cursor.setPosition(static_cast<int>(from + length), QTextCursor::KeepAnchor);
                          cursor.setCharFormat(format);
                        });
  cursor.endEditBlock();
  document.setUndoRedoEnabled(true);
  colouring_ = false;
  return true;
}

bool RichEditView::Coloured(const QTextBlock& block) {
  return block.userState() == kColoured || block.userState() == kColouredInDocument;
}

QColor RichEditView::ColorAt(int position) const { return ToQColor(colorRuns_.ColorAt(static_cast<std::size_t>(position))); }

// Colours a paragraph from the runs. Called as the paragraph's place is first asked for, before
// it is laid out, so paragraphs the user never scrolls to are never coloured.
void RichEditView::ColourParagraph(QTextBlock block) {
  // A paragraph split off a crowded one by the user brings its colours with it.
  const QTextBlock::iterator first = block.begin();
  if (!first.atEnd() && first.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush)) {
    block.setUserState(kColouredInDocument);
    return;
  }
  const auto start = static_cast<std::size_t>(block.position());
  std::size_t runs = 0;
  colorRuns_.ForEachRun(start, start + static_cast<std::size_t>(block.length()),
                        [&](std::size_t, std::size_t, sys::ColorRef) { ++runs; });
  if (runs > kCrowdedParagraphRuns && ColourInDocument(block)) return;
  QList<QTextLayout::FormatRange> formats;
  colorRuns_.ForEachRun(start, start + static_cast<std::size_t>(block.length()),
                        [&](std::size_t from, std::size_t length, sys::ColorRef color) {
                          QTextLayout::FormatRange range;
                          range.start = static_cast<int>(from - start);
                          range.length = static_cast<int>(length);
                          range.format.setForeground(ToQColor(color));
                          formats.append(range);
                        });
  block.layout()->setFormats(formats);
  // Keeps what the layout worked out beyond the lines, so that finding a position in a long
  // paragraph (as the caret does) does not shape it anew.
  block.layout()->setCacheEnabled(true);
  block.setUserState(kColoured);
  // Settles the change the new formats make now, rather than with the next edit (which would
  // then report a wider change than the edit made).
  const_cast<QTextDocument*>(block.document())->markContentsDirty(block.position(), block.length());
}

void RichEditView::OnContentsChange(int position, int removed, int added) {
  if (colouring_) return;  // colours only; the text is as the runs have it
  // Layout settings report a change of the whole text with the text unchanged; only an edit
  // makes a new revision.
  if (removed == added && document()->revision() == revision_) return;
  revision_ = document()->revision();
  colorRuns_.Replace(static_cast<std::size_t>(position), static_cast<std::size_t>(removed), static_cast<std::size_t>(added));
  // The edited paragraphs are coloured again when they are next asked for.
  for (QTextBlock block = document()->findBlock(position); block.isValid() && block.position() <= position + added;
       block = block.next()) {
    if (block.userState() == kColoured) block.setUserState(-1);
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
