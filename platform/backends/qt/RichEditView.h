// The rich-text box on the screen: a plain-text view given the control's decoded text in one
// go, which colours each paragraph from the colour runs just before it is first laid out.
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "ScreenColorRuns.h"

class RichEditView : public QPlainTextEdit {
 public:
  explicit RichEditView(QWidget* parent);

  // Shows text coloured by runs, as the control decodes them; defaultColor colours what is typed
  // into an empty box. Lines are kept in paragraphs of a couple of thousand characters, joined
  // by line separators (one character each, as the line feeds they replace). Settings that change the layout (font, margins, tab stops, wrapping)
  // belong before this: the document reports them as if its whole text had been replaced.
  void Load(QString text, std::vector<sys::ColorRun> runs, sys::ColorRef defaultColor);

  const sys::ScreenColorRuns& ColorRuns() const { return colorRuns_; }

  // The colour the view gives the character at position (for tests and diagnostics).
  QColor ColorAt(int position) const;
  // Whether the paragraph has its colours yet: paragraphs are coloured just before their first
  // layout (for tests and diagnostics).
  static bool Coloured(const QTextBlock& block);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void OnContentsChange(int position, int removed, int added);
  void ColourParagraph(QTextBlock block);
  bool ColourInDocument(QTextBlock block);

  sys::ScreenColorRuns colorRuns_{{}, 0, 0};
  int revision_ = 0;             // of the document, when its text last changed
  bool filling_ = false;         // while Load puts the text into its document
  bool colouring_ = false;       // while ColourInDocument formats a paragraph
  QTextCursor hiddenSelection_;  // the selection while the box is not focused
};
