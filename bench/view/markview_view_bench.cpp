// Benchmarks of the text box's view on one large file: opening, moving far, typing, copying all.
//
// The box is made as the program makes it: TApplication on the Qt widget set, TForm1 created in
// a folder holding the file as 1.txt (FormCreate loads it into the control once), the form shown
// (its window creates the view through QtWidgetSet::CreateBoxWidget: 377x233, the form's font,
// wrapping at the view's width). Qt runs offscreen unless QT_QPA_PLATFORM says otherwise.
//
//   BM_OpenAndPaint        a new view of the loaded control, shown and painted at the top: the
//                          view's part of the program's start (the load is markview_bench's)
//   BM_CtrlEndAndPaint/fresh  Ctrl+End and its paint in a view just opened (reopened untimed)
//   BM_CtrlEndAndPaint/again  the same after an untimed Ctrl+Home, in a view that has been there
//   BM_PageDownAndPaint    Page Down and its paint, page after page from the middle of the text
//   BM_TypeAndPaint        a typed key and its paint, the caret in the middle of the text (for a
//                          file of one line, the middle of that line); undone untimed after each
//   BM_TypeAtEndAndPaint   the same with the caret at the end of the text
//   BM_TypeAtStartAndPaint the same with the caret at the start of the text (the first line shown)
//   BM_SelectAllAndCopy    Ctrl+A, Ctrl+C: the clipboard given the plain text and the HTML
//
// A paint is what the action left pending, the box's requests to paint again among it, delivered
// as the program's event loop delivers them: only the parts of the box an action made stale are
// painted. Under callgrind (--collect-atstart=no) instructions are counted only for the key and its
// paint in the BM_Type cases, and for Ctrl+A and its paint in
// BM_SelectAllAndCopy. Each case checks what it did (the caret at the end, the text one
// byte longer, the clipboard's text as long as the box's) and reports an error if not.
//
// Every case runs once per repetition, so the statistics are over single user actions: the slow
// cases --repetitions times (default 5), the quick ones (Page Down, typing, Ctrl+End again) four
// times as often. Options besides Google Benchmark's: --file=PATH (default: $MARKVIEW_VIEW_FILE,
// else 10 MiB of text generated as markview_generate makes it).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Turns callgrind's counting on or off (nothing outside callgrind).
#define MARKVIEW_TOGGLE_COUNTING() CALLGRIND_TOGGLE_COLLECT
#else
#define MARKVIEW_TOGGLE_COUNTING() \
  do {                             \
  } while (false)
#endif

#include "FormWindow.h"
#include "MarkedText.h"
#include "QtWidgetSet.h"
#include "BoxWidget.h"
#include "TApplication.h"
#include "Unit1.h"
#include "WorkingFolder.h"

namespace {

namespace fs = std::filesystem;
using markview::bench::WorkingFolder;

constexpr std::size_t kGeneratedBytes = std::size_t{10} << 20;

// The file's bytes: the given file's, or generated ones.
std::string InputBytes(const std::string& path) {
  if (path.empty()) return markview::bench::GenerateMarkedText(kGeneratedBytes);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A temporary folder holding 1.txt, removed with the object.
class Folder {
 public:
  explicit Folder(const std::string& bytes) {
    std::string pattern = (fs::temp_directory_path() / "markview-view-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    std::ofstream(path_ / "1.txt", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Pixels of the view clearly darker than its white: text, not the frame's light edges.
int InkPixels(QWidget& view) {
  const QImage image = view.grab(view.contentsRect()).toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.red() + pixel.green() + pixel.blue() < 3 * 160) ++ink;
    }
  }
  return ink;
}

// The program's window with its box, as the program shows them after start.
class Program {
 public:
  explicit Program(const fs::path& folder) {
    auto widgetSet = std::make_unique<qt::QtWidgetSet>();
    widgetSet_ = widgetSet.get();
    application_ = std::make_unique<TApplication>(std::move(widgetSet), "/usr/bin/markview");
    Application = application_.get();
    {
      WorkingFolder inside(folder);
      Application->CreateForm<TForm1>(&Form1);
    }
    if (!Form1) throw std::runtime_error("the form was not created");
    Form1->Show();
    window_ = widgetSet_->WindowOf(*Form1);
    if (!QTest::qWaitForWindowExposed(window_)) throw std::runtime_error("the window was not shown");
    Paint();
  }
  ~Program() {
    application_.reset();
    Application = nullptr;
    Form1 = nullptr;
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  qt::BoxWidget& View() const {
    auto* view = window_->findChild<qt::BoxWidget*>();
    if (!view) throw std::runtime_error("the window has no box");
    return *view;
  }
  box::BoxEditor& Editor() const { return View().Editor(); }
  std::size_t Length() const { return Editor().Control().Length(); }

  // Replaces the box's view by a new one of the same control, as the window made it, painted.
  void Reopen() {
    delete &View();
    QWidget* view = widgetSet_->CreateBoxWidget(*Form1->RichEdit1, window_);
    view->setFocus();
    view->show();
    Paint();
  }

  // The paint after an action: what the action left pending, its requests to paint among it.
  void Paint() const {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(&View(), key, modifiers);
  }
  void Type(char letter) const { QTest::keyClick(&View(), letter); }

 private:
  qt::QtWidgetSet* widgetSet_ = nullptr;
  std::unique_ptr<TApplication> application_;
  qt::FormWindow* window_ = nullptr;
};

Program* gProgram = nullptr;
int gRepetitions = 5;

void BM_OpenAndPaint(benchmark::State& state) {
  Program& program = *gProgram;
  for (auto _ : state) program.Reopen();
  qt::BoxWidget& view = program.View();
  if (view.size() != QSize(377, 233)) state.SkipWithError("the box is not 377x233");
  if (program.Length() > 0 && InkPixels(view) < 64) state.SkipWithError("the view painted no text");
}

// fresh: a view just opened each time; otherwise Ctrl+Home first, in the view as it is.
void BM_CtrlEndAndPaint(benchmark::State& state, bool fresh) {
  Program& program = *gProgram;
  for (auto _ : state) {
    state.PauseTiming();
    if (fresh) {
      program.Reopen();
    } else {
      program.Press(Qt::Key_Home, Qt::ControlModifier);
      program.Paint();
    }
    state.ResumeTiming();
    program.Press(Qt::Key_End, Qt::ControlModifier);
    program.Paint();
  }
  const box::BoxEditor& editor = program.Editor();
  if (editor.Caret() != program.Length()) state.SkipWithError("Ctrl+End did not put the caret at the end");
  if (program.Length() > 100000 && program.View().TextView().PositionAt(0, 0) == 0) state.SkipWithError("Ctrl+End did not scroll");
}

void BM_PageDownAndPaint(benchmark::State& state) {
  Program& program = *gProgram;
  program.Reopen();
  program.Editor().SetCaret(program.Length() / 2, false);
  program.Paint();
  const std::size_t middle = program.Editor().Caret();
  bool moved = true;
  for (auto _ : state) {
    const std::size_t before = program.Editor().Caret();
    program.Press(Qt::Key_PageDown);
    program.Paint();
    moved = moved && program.Editor().Caret() > before;
  }
  if (!moved) state.SkipWithError("Page Down did not move the caret");
  state.SetLabel("bytes passed=" + std::to_string(program.Editor().Caret() - middle));
}

// The caret at the start of the text, in its middle or at its end; a key typed there, painted, and undone
// (untimed).
enum class Where { kStart, kMiddle, kEnd };
void BM_TypeAndPaint(benchmark::State& state, Where where) {
  Program& program = *gProgram;
  program.Reopen();
  const std::size_t caret = where == Where::kStart ? 0 : where == Where::kMiddle ? program.Length() / 2 : program.Length();
  program.Editor().SetCaret(caret, false);
  program.Paint();
  const std::size_t length = program.Length();
  bool typed = true;
  for (auto _ : state) {
    MARKVIEW_TOGGLE_COUNTING();
    program.Type('x');
    program.Paint();
    MARKVIEW_TOGGLE_COUNTING();
    state.PauseTiming();
    typed = typed && program.Length() == length + 1;
    program.Press(Qt::Key_Z, Qt::ControlModifier);
    program.Paint();
    typed = typed && program.Length() == length;
    state.ResumeTiming();
  }
  if (!typed) state.SkipWithError("the key was not typed, or not undone");
}

void BM_SelectAllAndCopy(benchmark::State& state) {
  Program& program = *gProgram;
  QClipboard& clipboard = *QApplication::clipboard();
  qsizetype textLength = 0, htmlBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clipboard.clear();
    program.Press(Qt::Key_Home, Qt::ControlModifier);
    program.Paint();
    state.ResumeTiming();
    MARKVIEW_TOGGLE_COUNTING();
    program.Press(Qt::Key_A, Qt::ControlModifier);
    program.Paint();
    MARKVIEW_TOGGLE_COUNTING();
    program.Press(Qt::Key_C, Qt::ControlModifier);
    state.PauseTiming();
    const QMimeData* data = clipboard.mimeData();
    textLength = data ? data->text().size() : 0;
    htmlBytes = data ? data->data("text/html").size() : 0;
    clipboard.clear();  // the copy's memory goes before the next one
    state.ResumeTiming();
  }
  // Every character is at least one UTF-16 unit per two bytes; nothing copied is far less.
  if (textLength < static_cast<qsizetype>(program.Length() / 2) || htmlBytes <= textLength) {
    state.SkipWithError("the clipboard did not get the whole text and its HTML");
  }
  state.SetLabel("text units=" + std::to_string(textLength) + " html bytes=" + std::to_string(htmlBytes));
}

void AddMinMax(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void Register() {
  const int slow = gRepetitions, quick = 4 * gRepetitions;
  const struct {
    benchmark::internal::Benchmark* benchmark;
    int repetitions;
  } cases[] = {
      {benchmark::RegisterBenchmark("BM_OpenAndPaint", BM_OpenAndPaint), slow},
      {benchmark::RegisterBenchmark("BM_CtrlEndAndPaint/fresh", BM_CtrlEndAndPaint, true), slow},
      {benchmark::RegisterBenchmark("BM_CtrlEndAndPaint/again", BM_CtrlEndAndPaint, false), quick},
      {benchmark::RegisterBenchmark("BM_PageDownAndPaint", BM_PageDownAndPaint), quick},
      {benchmark::RegisterBenchmark("BM_TypeAndPaint", BM_TypeAndPaint, Where::kMiddle), quick},
      {benchmark::RegisterBenchmark("BM_TypeAtEndAndPaint", BM_TypeAndPaint, Where::kEnd), quick},
      {benchmark::RegisterBenchmark("BM_TypeAtStartAndPaint", BM_TypeAndPaint, Where::kStart), quick},
      {benchmark::RegisterBenchmark("BM_SelectAllAndCopy", BM_SelectAllAndCopy), slow},
  };
  for (const auto& entry : cases) {
    entry.benchmark->Iterations(1)->Repetitions(entry.repetitions)->Unit(benchmark::kMillisecond)->UseRealTime();
    AddMinMax(entry.benchmark);
  }
}

// Takes --name=VALUE out of the arguments, returning VALUE (or fallback when absent).
std::string TakeOption(int& argc, char** argv, std::string_view name, std::string fallback) {
  const std::string prefix = "--" + std::string(name) + "=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with(prefix)) continue;
    std::string value(argument.substr(prefix.size()));
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return value;
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const char* fromEnvironment = std::getenv("MARKVIEW_VIEW_FILE");
  const std::string file = TakeOption(argc, argv, "file", fromEnvironment ? fromEnvironment : "");
  gRepetitions = std::max(1, std::stoi(TakeOption(argc, argv, "repetitions", "5")));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    const std::string bytes = InputBytes(file);
    benchmark::AddCustomContext("file", file.empty() ? "generated" : file);
    benchmark::AddCustomContext("file_bytes", std::to_string(bytes.size()));
    const Folder folder(bytes);
    Program program(folder.path());
    gProgram = &program;
    Register();
    benchmark::RunSpecifiedBenchmarks();
    gProgram = nullptr;
  } catch (const std::exception& error) {
    std::cerr << "markview_view_bench: " << error.what() << "\n";
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
