// The program on the Qt widget set, offscreen: the window as described, the text in its box,
// exceptions during dispatch, the error box's place in the flow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "FormWindow.h"
#include "QtWidgetSet.h"
#include "BoxWidget.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Windows.h"

namespace {

// The Qt widget set, with error boxes recorded instead of shown (an offscreen modal box would
// wait for a click that never comes).
class RecordingWidgetSet : public qt::QtWidgetSet {
 public:
  std::vector<std::string> errorBoxes;
  void ShowErrorBox(const AnsiString& title, const AnsiString& message) override {
    errorBoxes.push_back(std::string(title.Bytes()) + ": " + std::string(message.Bytes()));
  }
};

// A receiver of posted events that raises what it is told to.
class Raiser : public QObject {
 public:
  std::function<void()> raise;
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) raise();
    return QObject::event(event);
  }
};

class QtProgram : public ::testing::Test {
 protected:
  QtProgram() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "markview-widget-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(folder_);
    auto widgetSet = std::make_unique<RecordingWidgetSet>();
    widgetSet_ = widgetSet.get();
    application_ = std::make_unique<TApplication>(std::move(widgetSet), "/usr/bin/markview");
    Application = application_.get();
  }
  ~QtProgram() override {
    application_.reset();
    Application = nullptr;
    Form1 = nullptr;
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  static void Write1Txt(const std::string& bytes) { std::ofstream("1.txt", std::ios::binary) << bytes; }

  // Runs WinMain, doing during the message loop what duringLoop says, then closing the window.
  // duringLoop runs once what the window queued on being shown has run.
  int RunProgram(const std::function<void()>& duringLoop) {
    QTimer::singleShot(0, [&] {
      QTimer::singleShot(0, [&] {
        if (duringLoop) duringLoop();
        QTimer::singleShot(0, [] {
          if (Form1) widgetSet().WindowOf(*Form1)->close();
        });
      });
    });
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
  }

  static RecordingWidgetSet& widgetSet() { return static_cast<RecordingWidgetSet&>(*Application->FindWidgetSet()); }

  std::filesystem::path previous_;
  std::filesystem::path folder_;
  RecordingWidgetSet* widgetSet_;
  std::unique_ptr<TApplication> application_;
};

TEST_F(QtProgram, ShowsTheWindowAsDescribedWithTheTextInTheBox) {
  Write1Txt("x\xA4\xA4" "A\r\nyB");
  QString text;
  QRect box;
  QString caption;
  QRect window;
  bool boxHasFocus = false;
  struct BoxSettings {
    int frame;
    QColor base;
    QSize icon;
    Qt::FocusPolicy focus;
    bool inputMethods;
  } settings{};
  const int status = RunProgram([&] {
    qt::FormWindow* form = widgetSet().WindowOf(*Form1);
    auto* view = form->findChild<qt::BoxWidget*>();
    ASSERT_NE(view, nullptr);
    text = view->Text();
    box = view->geometry();
    caption = form->windowTitle();
    window = form->frameGeometry();
    boxHasFocus = form->focusWidget() == view;
    settings = {view->frameStyle(), view->palette().color(QPalette::Base),
                QApplication::windowIcon().actualSize(QSize(64, 64)), view->focusPolicy(),
                view->testAttribute(Qt::WA_InputMethodEnabled)};
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text, QString::fromUtf8("x中A\nyB"));
  EXPECT_EQ(caption, "Form1");
  EXPECT_EQ(window, QRect(192, 114, 696, 480)) << "the outer frame has the form's place and size";
  EXPECT_EQ(box, QRect(56, 32, 377, 233));
  EXPECT_TRUE(boxHasFocus);
  EXPECT_TRUE(widgetSet_->errorBoxes.empty());
  EXPECT_EQ(settings.focus, Qt::StrongFocus) << "a tab stop";
  EXPECT_TRUE(settings.inputMethods) << "Chinese is typed through an input method";
  EXPECT_EQ(settings.frame, QFrame::Panel | QFrame::Sunken);
  EXPECT_EQ(settings.base, QApplication::palette().color(QPalette::Base)) << "the desktop's window colour";
  EXPECT_EQ(settings.icon, QSize(32, 32));
}

// The box draws and edits the form's own control: what the user does shows in SelStart and
// SelText, and the loaded colours are on screen.
TEST_F(QtProgram, TheBoxShowsAndEditsTheFormsOwnControl) {
  Write1Txt("xA\xA4\xA4yz");
  int bluePixels = 0;
  int selStart = -1;
  std::string selText;
  std::string text;
  RunProgram([&] {
    auto* view = widgetSet().WindowOf(*Form1)->findChild<qt::BoxWidget*>();
    ASSERT_NE(view, nullptr);
    const QImage screen = view->grab().toImage();
    for (int y = 0; y < screen.height(); ++y) {
      for (int x = 0; x < screen.width(); ++x) {
        const QRgb pixel = screen.pixel(x, y);
        if (qBlue(pixel) > 150 && qRed(pixel) < 100 && qGreen(pixel) < 100) ++bluePixels;
      }
    }
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(view, "q");
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    TRichEdit& box = *Form1->RichEdit1;
    selStart = box.SelStart;
    selText = AnsiString(box.SelText).Bytes();
    text = box.Control().Text();
  });
  EXPECT_GT(bluePixels, 10) << "from A on the text is blue";
  EXPECT_EQ(selStart, 1);
  EXPECT_EQ(selText, "x");
  EXPECT_EQ(text, "qxA\xA4\xA4yz");
}

TEST_F(QtProgram, ExceptionsWhileDispatchingAreShownAndTheLoopGoesOn) {
  Raiser raiser;
  int raised = 0;
  const int status = RunProgram([&] {
    raiser.raise = [&] {
      ++raised;
      switch (raised) {
        case 1: throw Exception("Dispatch failed");
        case 2: throw EAbort("Quietly");
        default: throw 3;
      }
    };
    for (int i = 0; i < 3; ++i) QApplication::postEvent(&raiser, new QEvent(QEvent::User));
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(raised, 3) << "every event was dispatched";
  EXPECT_EQ(widgetSet_->errorBoxes, (std::vector<std::string>{"markview: Dispatch failed.", "markview: "}));
}

}  // namespace
