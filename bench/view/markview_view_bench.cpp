// Benchmarks of the text box's view on a large file: opening it, the first Ctrl+End, Page Down.
//
// The view is made as the program makes it: TApplication on the Qt widget set, TForm1 created in
// a folder holding the file as 1.txt (FormCreate loads it), the form shown (its window creates the
// view through QtWidgetSet::CreateRichEditView: 377x233, the form's font, wrapping at the widget's
// width, no scroll bars). Qt runs offscreen unless QT_QPA_PLATFORM says otherwise.
//
//   BM_OpenAndPaint          a new view of the loaded control (decode, RichEditView::Load) shown
//                            and painted at the top: the toolkit's part of the program's start
//   BM_CtrlEndAndPaint/fresh Ctrl+End and the paint that follows, in a view just opened (every
//                            iteration reopens it, untimed): what a user waits for the first time
//   BM_CtrlEndAndPaint/again the same after Ctrl+Home (untimed), in a view that has been there
//   BM_PageDownFromMiddle    Page Down and its paint, page after page from the middle of the text
//
// A "paint" is QWidget::repaint() of the viewport (the widget paints into its window's backing
// store at once) followed by the events the key left pending. Each benchmark checks where it ended
// (the caret at the end, the last paragraph coloured, the page moved) and reports an error if not.
//
// Options besides Google Benchmark's: --file=PATH (default: $MARKVIEW_VIEW_FILE, else 10 MiB of
// text generated here as markview_generate makes it), --iterations=N per benchmark (default 5;
// each iteration of the "fresh" one reopens the file, which takes about as long as the program's
// start, so the library's own choice of counts would take far too long).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FormWindow.h"
#include "MarkedText.h"
#include "QtWidgetSet.h"
#include "RichEditView.h"
#include "TApplication.h"
#include "Unit1.h"
#include "WorkingFolder.h"

namespace {

namespace fs = std::filesystem;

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

using markview::bench::WorkingFolder;

// The program's window with its box, as the program shows them after start.
class Program {
 public:
  explicit Program(const fs::path& folder) : folder_(folder) {
    auto widgetSet = std::make_unique<QtWidgetSet>();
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
    Settle();
  }
  ~Program() {
    application_.reset();
    Application = nullptr;
    Form1 = nullptr;
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  RichEditView& View() const {
    auto* view = window_->findChild<RichEditView*>();
    if (!view) throw std::runtime_error("the window has no box");
    return *view;
  }

  // Replaces the box's view by a new one, as the window made it, painted. The control gave its
  // text to the view it made before, so 1.txt is loaded into it again first; with timed, that
  // load is left out of the timing.
  void Reopen(benchmark::State* timed = nullptr) {
    delete &View();
    if (timed) timed->PauseTiming();
    {
      WorkingFolder inside(folder_);
      Form1->FormCreate(Form1);
    }
    if (timed) timed->ResumeTiming();
    QWidget* view = widgetSet_->CreateRichEditView(*Form1->RichEdit1, window_);
    view->setFocus();
    view->show();
    Paint();
  }

  // The paint after an action: the viewport now, then what the action left pending.
  void Paint() const {
    View().viewport()->repaint();
    QCoreApplication::processEvents();
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(&View(), key, modifiers);
  }

 private:
  void Settle() const {
    if (!QTest::qWaitForWindowExposed(window_)) throw std::runtime_error("the window was not shown");
    Paint();
  }

  QtWidgetSet* widgetSet_ = nullptr;
  std::unique_ptr<TApplication> application_;
  FormWindow* window_ = nullptr;
  fs::path folder_;  // holds 1.txt
};

Program* gProgram = nullptr;
int gIterations = 5;

// Checks that the view shows the end of its text: the caret there, the last paragraph coloured.
bool ShowsTheEnd(const RichEditView& view) {
  const QTextDocument& document = *view.document();
  const bool caretAtEnd = view.textCursor().position() == document.characterCount() - 1;
  const bool coloured = RichEditView::Coloured(document.lastBlock());
  const bool scrolled = view.verticalScrollBar()->value() == view.verticalScrollBar()->maximum();
  return caretAtEnd && coloured && scrolled;
}

void SetCaret(RichEditView& view, int position) {
  QTextCursor cursor = view.textCursor();
  cursor.setPosition(position);
  view.setTextCursor(cursor);
}

void BM_OpenAndPaint(benchmark::State& state) {
  Program& program = *gProgram;
  for (auto _ : state) program.Reopen(&state);
  const RichEditView& view = program.View();
  if (view.size() != QSize(377, 233)) state.SkipWithError("the box is not 377x233");
  if (!RichEditView::Coloured(view.document()->firstBlock())) state.SkipWithError("the first paragraph was not painted");
  // Labels, not counters: the CSV reporter wants the same counters in every benchmark.
  state.SetLabel("chars=" + std::to_string(view.document()->characterCount()) +
                 " paragraphs=" + std::to_string(view.document()->blockCount()));
}

// fresh: a view just opened each time; otherwise Ctrl+Home first, in the view as it is.
void BM_CtrlEndAndPaint(benchmark::State& state, bool fresh) {
  Program& program = *gProgram;
  bool allAtEnd = true;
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
    state.PauseTiming();
    allAtEnd = allAtEnd && ShowsTheEnd(program.View());
    state.ResumeTiming();
  }
  if (!allAtEnd) state.SkipWithError("Ctrl+End did not show the end of the text");
}

void BM_PageDownFromMiddle(benchmark::State& state) {
  Program& program = *gProgram;
  program.Reopen();
  RichEditView& view = program.View();
  const int middle = view.document()->characterCount() / 2;
  SetCaret(view, middle);
  program.Paint();
  int pages = 0;
  bool moved = true;
  for (auto _ : state) {
    const int before = view.textCursor().position();
    program.Press(Qt::Key_PageDown);
    program.Paint();
    state.PauseTiming();
    moved = moved && view.textCursor().position() > before;
    ++pages;
    state.ResumeTiming();
  }
  if (!moved) state.SkipWithError("Page Down did not move the caret");
  state.SetLabel("chars_per_page=" + std::to_string((view.textCursor().position() - middle) / std::max(pages, 1)));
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

void Register() {
  const auto iterations = static_cast<benchmark::IterationCount>(gIterations);
  for (auto* b : {benchmark::RegisterBenchmark("BM_OpenAndPaint", BM_OpenAndPaint),
                  benchmark::RegisterBenchmark("BM_CtrlEndAndPaint/fresh", BM_CtrlEndAndPaint, true),
                  benchmark::RegisterBenchmark("BM_CtrlEndAndPaint/again", BM_CtrlEndAndPaint, false),
                  benchmark::RegisterBenchmark("BM_PageDownFromMiddle", BM_PageDownFromMiddle)}) {
    b->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const char* fromEnvironment = std::getenv("MARKVIEW_VIEW_FILE");
  const std::string file = TakeOption(argc, argv, "file", fromEnvironment ? fromEnvironment : "");
  gIterations = std::max(1, std::stoi(TakeOption(argc, argv, "iterations", "5")));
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
