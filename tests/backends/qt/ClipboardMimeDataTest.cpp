// The copy's formats as other programs get them: the HTML pasted through Qt's own importer (what a
// QTextEdit does with a paste) gives back the text, its spaces and each character's colour; the
// plain text as bytes is the UTF-8 that X11's clipboard sends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QMimeData>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ClipboardMimeData.h"
#include "ClipboardText.h"
#include "CodePage.h"
#include "ColorRef.h"
#include "FakeViewBackend.h"
#include "RichEditControl.h"

namespace {

using testing_fakes::Append;
using testing_fakes::kBlue;
using testing_fakes::kGreen;
using testing_fakes::kRed;
constexpr sys::ColorRef kBlack = testing_fakes::kDefault;

// A text edit that pastes as Qt's own widgets do.
class PastingEdit final : public QTextEdit {
 public:
  void Paste(const QMimeData& data) { insertFromMimeData(&data); }
};

// Each character of document (line breaks as '\n') with its colour as Qt gives it.
std::vector<std::pair<QChar, QColor>> CharactersOf(QTextDocument& document) {
  std::vector<std::pair<QChar, QColor>> characters;
  QTextCursor cursor(&document);
  for (int at = 0; at + 1 < document.characterCount(); ++at) {
    cursor.setPosition(at);
    cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    const QString selected = cursor.selectedText();
    const QChar character = selected == QChar(QChar::ParagraphSeparator) || selected == QChar(QChar::LineSeparator) ? QChar(u'\n') : selected.at(0);
    characters.emplace_back(character, cursor.charFormat().foreground().color());
  }
  return characters;
}

class ClipboardMimeDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argumentCount_, arguments_);
  }

 private:
  int argumentCount_ = 1;
  char programName_[32] = "markview_widget_tests";
  char* arguments_[2] = {programName_, nullptr};
  std::unique_ptr<QApplication> application_;
};

TEST_F(ClipboardMimeDataTest, QtsHtmlImporterReadsBackTheTextAndEachCharactersColour) {
  box::RichEditControl control(kBlack);
  // 中, markup characters, two spaces and a tab, line breaks, 文, and colours that come back.
  const std::pair<std::string_view, sys::ColorRef> parts[] = {
      {"x\xA4\xA4", kBlack}, {"A<&  \t", kBlue}, {"B\r\n\"", kRed}, {"C\xA4\xE5", kGreen}, {"A>", kBlue}};
  for (const auto& [bytes, color] : parts) Append(control, bytes, color);
  const qt::ClipboardMimeData data(box::ClipboardText(control, 0, control.Length(), sys::CodePage::Get(sys::CodePageId::kTraditionalChinese)));
  ASSERT_TRUE(data.hasHtml());
  QMimeData html;
  html.setHtml(QString::fromUtf8(data.data("text/html")));

  PastingEdit edit;
  edit.Paste(html);
  const QColor black(0, 0, 0), blue(0, 0, 255), red(255, 0, 0), green(0, 128, 0);
  const std::vector<std::pair<QChar, QColor>> expected = {
      {u'x', black}, {u'\u4E2D', black}, {u'A', blue}, {u'<', blue},  {u'&', blue},        {u' ', blue},
      {u' ', blue},  {u'\t', blue},      {u'B', red},  {u'\n', red},  {u'\n', red},        {u'"', red},
      {u'C', green}, {u'\u6587', green}, {u'A', blue}, {u'>', blue}};
  const std::vector<std::pair<QChar, QColor>> pasted = CharactersOf(*edit.document());
  ASSERT_EQ(pasted.size(), expected.size()) << edit.toPlainText().toStdString();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(pasted[i].first, expected[i].first) << "character " << i;
    EXPECT_EQ(pasted[i].second, expected[i].second) << "colour of character " << i;
  }
}

TEST_F(ClipboardMimeDataTest, PlainTextAsBytesIsTheTextInUtf8AsX11SendsIt) {
  const sys::CodePage& big5 = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  box::RichEditControl control(kBlack);
  Append(control, "x\xA4\xA4\r\nA\xFF\xA4", kBlue);  // 中, CR LF, a byte and a lead byte that do not decode
  const qt::ClipboardMimeData small(box::ClipboardText(control, 0, control.Length(), big5));
  EXPECT_EQ(small.data("text/plain"), QByteArray("x\xE4\xB8\xAD\n\nA\xEF\xBF\xBD\xEF\xBF\xBD"));
  EXPECT_EQ(small.text(), QString::fromUtf8("x\xE4\xB8\xAD\n\nA\xEF\xBF\xBD\xEF\xBF\xBD"));

  // Far past the bytes decoded at a time, a double-byte character across every piece's end.
  box::RichEditControl large(kBlack);
  for (int i = 0; i < 100000; ++i) Append(large, "ab\xA4\xE5", i % 2 ? kBlue : kRed);  // 文
  const qt::ClipboardMimeData copy(box::ClipboardText(large, 0, large.Length(), big5));
  const QByteArray utf8 = copy.data("text/plain");
  ASSERT_EQ(utf8.size(), 100000 * 5);
  EXPECT_EQ(utf8, copy.text().toUtf8());
  EXPECT_EQ(utf8.first(10), QByteArray("ab\xE6\x96\x87" "ab\xE6\x96\x87"));
}

}  // namespace
