// The application object and the entry point: titles, the error box, where exceptions end up.
#include <gtest/gtest.h>

#include <memory>

#include "FakeWidgetSet.h"
#include "TApplication.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "Windows.h"

namespace {

// The title is the part after the last '/', cut at its first '.', with the first letter kept and
// the rest lowercased: "PROJECT1.EXE" gives "Project1", "./a.b.c" gives "a", and "/x/.hidden"
// gives "" because the cut falls at the start.
TEST(ApplicationTitle, IsTheExecutableNameCutAtItsFirstFullStop) {
  struct Case {
    const char* path;
    const char* title;
  };
  for (const Case& c : {Case{"/usr/bin/markview", "markview"}, Case{"/opt/MarkView.bin", "Markview"},
                        Case{"PROJECT1.EXE", "Project1"}, Case{"./a.b.c", "a"}, Case{"/x/.hidden", ""},
                        Case{"Übung.exe", "Übung"}}) {
    EXPECT_EQ(TApplication::TitleOfExecutable(c.path).Bytes(), c.title) << c.path;
  }
}

// A '.' is added only when the last byte sorts after '.' (0x2E): '?' and '/' do, '!' and '-' do
// not, and a message already ending in '.' is unchanged. The UTF-8 byte 0xAD also gets one, so
// bytes compare as unsigned.
TEST(ApplicationErrorBox, AddsAFullStopAfterCharactersThatSortAfterIt) {
  struct Case {
    const char* message;
    const char* shown;
  };
  for (const Case& c : {Case{"", ""}, Case{"Done.", "Done."}, Case{"Failed", "Failed."}, Case{"Is it?", "Is it?."},
                        Case{"Broken!", "Broken!"}, Case{"count: 5", "count: 5."}, Case{"a-", "a-"},
                        Case{"x/", "x/."}, Case{"\xE4\xB8\xAD", "\xE4\xB8\xAD."}}) {
    EXPECT_EQ(TApplication::WithFullStop(c.message).Bytes(), c.shown) << c.message;
  }
}

// An application over a fake widget set, installed as the global Application for the test.
class ApplicationFixture : public ::testing::Test {
 protected:
  // The raw pointer is taken before the fake is handed to the application, so tests can still read
  // what it records.
  ApplicationFixture() {
    auto widgetSet = std::make_unique<FakeWidgetSet>();
    widgetSet_ = widgetSet.get();
    application_ = std::make_unique<TApplication>(std::move(widgetSet), "/usr/bin/markview");
    Application = application_.get();
  }
  // Application and Form1 are globals; the application goes first, then both are cleared so no
  // later test reaches pointers left by this one.
  ~ApplicationFixture() override {
    application_.reset();
    Application = nullptr;
    Form1 = nullptr;
  }

  // Declared first, so destroyed last, after the application.
  ScopedWorkingFolder folder_;
  FakeWidgetSet* widgetSet_;
  std::unique_ptr<TApplication> application_;
};

using WinMainRule = ApplicationFixture;

// WinMain builds Form1, whose box shows the contents of 1.txt, shows the form, runs the loop and
// returns 0.
TEST_F(WinMainRule, RunsTheMainFormAndReturnsZero) {
  WriteFile("1.txt", "xAyyBz");
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(application_->MainForm(), Form1);
  EXPECT_EQ(widgetSet_->shownForms, std::vector<std::string>{"Form1"});
  EXPECT_TRUE(widgetSet_->loopRan);
  EXPECT_TRUE(widgetSet_->errorBoxes.empty());
  EXPECT_EQ(Form1->RichEdit1->Control().Text(), "xAyyBz");
}

// Whatever escapes while the form is shown ends in one error box titled with the executable's
// name; an int carries no message, so its box is empty, and here an EAbort is shown too.
TEST_F(WinMainRule, ShowsWhatEscapesAndStillReturnsZero) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* message;
  };
  const Case cases[] = {
      {"Exception", [] { throw Exception("Window cannot be shown"); }, "Window cannot be shown."},
      {"EAbort", [] { throw EAbort("Stopped"); }, "Stopped."},
      {"Int", [] { throw 42; }, ""},
  };
  for (const Case& c : cases) {
    widgetSet_->errorBoxes.clear();
    // onShow makes the fake throw at the moment the form is shown.
    widgetSet_->onShow = c.raise;
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0) << c.name;
    ASSERT_EQ(widgetSet_->errorBoxes.size(), 1u) << c.name;
    EXPECT_EQ(widgetSet_->errorBoxes[0].message, c.message) << c.name;
    EXPECT_EQ(widgetSet_->errorBoxes[0].title, "markview") << c.name;
  }
}

using MessageDispatch = ApplicationFixture;

TEST_F(MessageDispatch, ExceptionsAreShownAndTheLoopGoesOn) {
  bool lastMessageRan = false;
  // Four messages: the Exception shows "First.", the EAbort is dropped, the int shows an empty
  // box, and the last still runs, so the loop outlives them all.
  widgetSet_->messages = {[] { throw Exception("First"); }, [] { throw EAbort("Silent"); }, [] { throw 7; },
                          [&] { lastMessageRan = true; }};
  WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
  EXPECT_TRUE(lastMessageRan);
  ASSERT_EQ(widgetSet_->errorBoxes.size(), 2u) << "an EAbort is swallowed";
  EXPECT_EQ(widgetSet_->errorBoxes[0].message, "First.");
  EXPECT_EQ(widgetSet_->errorBoxes[1].message, "");
}

}  // namespace
