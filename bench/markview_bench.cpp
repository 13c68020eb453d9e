// Benchmarks of the loading core on generated marked Big5 text (MarkedText.h, ~60-byte lines):
//   BM_TextModeRead/<bytes>  reading the file through sys::TextModeReader, byte by byte
//   BM_Load/<bytes>          the whole loader: a fresh TForm1, Initialize(), FormCreate reading
//                            1.txt from the current folder into the box's control
//   BM_LoadNul/<bytes>       the same on a file of NUL bytes only (sparse): each counts a position
//                            and inserts nothing, and should cost no more than a text byte
//   BM_Decode/<bytes>        the control's content walked as the view paints it, decoded with code page 950
//   BM_TypeAtStart/<bytes>   a user's key typed at the start of a loaded control (50 keys; the
//                            first of them, the first edit there, and the later ones' mean
//                            processor time apart in the label)
//   BM_TypeAtEnd/<bytes>     the same at the end, for comparison
//   BM_DeleteAllUndo/<bytes> Ctrl+A, Delete, then Ctrl+Z on a loaded control: the time of one
//                            round, each step's in the label
//   BM_PasteEncode/<bytes>   the generated text as another program offers it on the clipboard
//                            (UTF-8) turned into the box's bytes, piece by piece, as a paste does
// Bytes per second count the file's bytes for the first two, the control's (CR LF folded) for
// the decode, over wall-clock time. The files live in a temporary folder, in the page cache after
// being written. Memory is allocated as in a freshly started program (see main).
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodePage.h"
#include "MarkedText.h"
#include "PastedBytes.h"
#include "RichEditControl.h"
#include "TextLayout.h"
#include "TextModeReader.h"
#include "TextSource.h"
#include "Unit1.h"
#include "WorkingFolder.h"

namespace {

namespace fs = std::filesystem;

struct GeneratedFile {
  fs::path folder;              // holds 1.txt
  std::size_t fileBytes = 0;    // as stored, CR LF and all
  std::size_t loadedBytes = 0;  // what the control holds afterwards: every CR LF folded to LF
};

class Files {
 public:
  ~Files() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  // The folder whose 1.txt is the generated file of bytes bytes; made on first need.
  const GeneratedFile& Get(std::size_t bytes) {
    auto& file = files_[bytes];
    if (!file.folder.empty()) return file;
    const std::string text = markview::bench::GenerateMarkedText(bytes);
    file.folder = Root() / std::to_string(bytes);
    fs::create_directory(file.folder);
    std::ofstream(file.folder / "1.txt", std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    file.fileBytes = text.size();
    std::size_t crlf = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) crlf += text[i] == '\r' && text[i + 1] == '\n';
    file.loadedBytes = text.size() - crlf;
    return file;
  }

  // The folder whose 1.txt is bytes NUL bytes, a sparse file; made on first need.
  const GeneratedFile& GetNul(std::size_t bytes) {
    auto& file = nulFiles_[bytes];
    if (!file.folder.empty()) return file;
    file.folder = Root() / ("nul-" + std::to_string(bytes));
    fs::create_directory(file.folder);
    std::ofstream(file.folder / "1.txt", std::ios::binary).close();
    fs::resize_file(file.folder / "1.txt", bytes);
    file.fileBytes = bytes;
    file.loadedBytes = 0;
    return file;
  }

 private:
  const fs::path& Root() {
    if (root_.empty()) {
      std::string pattern = (fs::temp_directory_path() / "markview-bench-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
      root_ = pattern;
    }
    return root_;
  }

  fs::path root_;
  std::map<std::size_t, GeneratedFile> files_;
  std::map<std::size_t, GeneratedFile> nulFiles_;
};

Files& TheFiles() {
  static Files files;
  return files;
}

using markview::bench::WorkingFolder;

// The real path: FormCreate fired by Initialize, reading 1.txt from the current folder.
std::unique_ptr<TForm1> LoadForm() {
  auto form = std::make_unique<TForm1>(nullptr);
  form->Initialize();
  return form;
}

void BM_TextModeRead(benchmark::State& state) {
  const GeneratedFile& file = TheFiles().Get(static_cast<std::size_t>(state.range(0)));
  const std::string path = (file.folder / "1.txt").string();
  std::size_t count = 0;
  for (auto _ : state) {
    sys::TextModeReader input(path);
    count = 0;
    unsigned sum = 0;  // every byte is looked at, not just counted
    for (int next; (next = input.Get()) >= 0;) {
      ++count;
      sum += static_cast<unsigned>(next);
    }
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(sum);
  }
  if (count != file.loadedBytes) state.SkipWithError("the reader delivered an unexpected number of bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.fileBytes));
}

void BM_Load(benchmark::State& state) {
  const GeneratedFile& file = TheFiles().Get(static_cast<std::size_t>(state.range(0)));
  WorkingFolder folder(file.folder);
  std::size_t loaded = 0;
  std::size_t runs = 0;
  std::size_t breaks = 0;
  for (auto _ : state) {
    std::unique_ptr<TForm1> form = LoadForm();
    const box::RichEditControl& control = form->RichEdit1->Control();
    loaded = control.Length();
    benchmark::DoNotOptimize(loaded);
    state.PauseTiming();  // freeing the form is no part of loading
    runs = control.ColorRunCount();
    breaks = control.Paragraphs().ParagraphCount() - 1;
    form.reset();
    state.ResumeTiming();
  }
  if (loaded != file.loadedBytes) state.SkipWithError("the control holds an unexpected number of bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.fileBytes));
  // What the control holds besides the bytes: five bytes a colour run, four a line break.
  char label[96];
  std::snprintf(label, sizeof label, "runs=%zu breaks=%zu index_per_byte=%.3f", runs, breaks,
                static_cast<double>(5 * runs + 4 * breaks) / static_cast<double>(loaded ? loaded : 1));
  state.SetLabel(label);
}

void BM_LoadNul(benchmark::State& state) {
  const GeneratedFile& file = TheFiles().GetNul(static_cast<std::size_t>(state.range(0)));
  WorkingFolder folder(file.folder);
  std::size_t loaded = 0;
  for (auto _ : state) {
    std::unique_ptr<TForm1> form = LoadForm();
    loaded += form->RichEdit1->Control().Length();  // used after the loop: not optimised away
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  if (loaded != 0) state.SkipWithError("NUL bytes inserted something");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.fileBytes));
}

void BM_Decode(benchmark::State& state) {
  const GeneratedFile& file = TheFiles().Get(static_cast<std::size_t>(state.range(0)));
  std::unique_ptr<TForm1> form;
  {
    WorkingFolder folder(file.folder);
    form = LoadForm();
  }
  box::RichEditControl& control = form->RichEdit1->Control();
  if (control.Length() != file.loadedBytes) {
    state.SkipWithError("the control holds an unexpected number of bytes");
    return;
  }
  const sys::CodePage& codePage = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  std::size_t units = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    // The walk the view paints with: each character decoded, in the colour of its first byte.
    units = 0;
    runs = 0;
    sys::ColorRef last = 0;
    box::ForEachCharacter(control, codePage, 0, control.Length(), [&](const box::Character& character) {
      const sys::ColorRef color = control.ColorAt(character.position);
      if (runs == 0 || color != last) ++runs;
      last = color;
      units += character.units.size();
      return true;
    });
    benchmark::DoNotOptimize(units);
  }
  // A label, not counters: the CSV reporter wants the same counters in every benchmark.
  state.SetLabel("units=" + std::to_string(units) + " runs=" + std::to_string(runs));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * control.Length()));
}

// A control holding the generated text of bytes bytes as the loader leaves it: CR LF folded to
// LF (so that 256 MiB of file fits the default text limit), each byte inserted on its own.
std::unique_ptr<box::RichEditControl> LoadedControl(std::size_t bytes) {
  constexpr sys::ColorRef kColors[] = {0xFF0000, 0x0000FF, 0x008000};
  const std::string text = markview::bench::GenerateMarkedText(bytes);
  auto control = std::make_unique<box::RichEditControl>(0x000000);
  std::int32_t position = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char byte = text[i];
    if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    control->SetSelection(position, position);
    if (byte >= 'A' && byte <= 'C') control->SetSelectionColor(kColors[byte - 'A']);
    const char one[2] = {byte, '\0'};
    control->ReplaceSelection(one);
    ++position;
  }
  return control;
}

// Wall-clock and processor time of one step, in milliseconds: on a shared machine the second
// says what the step costs, the first what a user would have waited.
class StepTimer {
 public:
  StepTimer() : wall_(std::chrono::steady_clock::now()), cpu_(CpuNow()) {}
  double WallMs() const { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_).count(); }
  double CpuMs() const { return CpuNow() - cpu_; }

 private:
  static double CpuNow() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  }
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

// Keys typed one after the other at the start (atEnd false) or the end of a fresh control; the
// first key is timed apart too, since the first edit in a place may cost what later ones do not.
void TypeKeys(benchmark::State& state, bool atEnd) {
  const auto control = LoadedControl(static_cast<std::size_t>(state.range(0)));
  const std::size_t length = control->Length();
  double firstWall = -1;
  double firstCpu = -1;
  double laterCpu = 0;
  for (auto _ : state) {
    const StepTimer timer;
    const std::int32_t at = atEnd ? -1 : 0;
    control->SetSelection(at, at);
    control->EditSelection("x", box::EditKind::kTyping);
    if (firstWall < 0) {
      firstWall = timer.WallMs();
      firstCpu = timer.CpuMs();
    } else {
      laterCpu += timer.CpuMs();
    }
  }
  if (control->Length() != length + static_cast<std::size_t>(state.iterations())) state.SkipWithError("a key was not inserted");
  const auto later = static_cast<double>(state.iterations() > 1 ? state.iterations() - 1 : 1);
  char label[128];
  std::snprintf(label, sizeof label, "first_key_ms=%.3f first_key_cpu_ms=%.3f later_key_cpu_us=%.2f", firstWall, firstCpu,
                laterCpu * 1e3 / later);
  state.SetLabel(label);
}
void BM_TypeAtStart(benchmark::State& state) { TypeKeys(state, false); }
void BM_TypeAtEnd(benchmark::State& state) { TypeKeys(state, true); }

void BM_DeleteAllUndo(benchmark::State& state) {
  const auto control = LoadedControl(static_cast<std::size_t>(state.range(0)));
  const std::size_t length = control->Length();
  double deleteWall = 0, deleteCpu = 0, undoWall = 0, undoCpu = 0;
  for (auto _ : state) {
    const StepTimer deleting;
    control->SetSelection(0, -1);  // Ctrl+A
    control->EditSelection({});    // Delete
    deleteWall += deleting.WallMs();
    deleteCpu += deleting.CpuMs();
    const StepTimer undoing;
    control->Undo();  // Ctrl+Z
    undoWall += undoing.WallMs();
    undoCpu += undoing.CpuMs();
  }
  if (control->Length() != length) state.SkipWithError("undo did not bring the text back");
  char label[160];
  const auto rounds = static_cast<double>(state.iterations());
  std::snprintf(label, sizeof label, "delete_ms=%.3f delete_cpu_ms=%.3f undo_ms=%.3f undo_cpu_ms=%.3f", deleteWall / rounds,
                deleteCpu / rounds, undoWall / rounds, undoCpu / rounds);
  state.SetLabel(label);
}

// The generated Big5 text as UTF-8, the way another program would put it on the clipboard.
std::string Utf8Of(const std::string& big5) {
  const sys::CodePage& codePage = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  std::u16string units(big5.size(), u'\0');
  units.resize(codePage.Decode(big5, units.data()));
  std::string utf8;
  utf8.reserve(units.size() * 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      utf8 += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      utf8 += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
               static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return utf8;
}

void BM_PasteEncode(benchmark::State& state) {
  const std::string utf8 = Utf8Of(markview::bench::GenerateMarkedText(static_cast<std::size_t>(state.range(0))));
  const sys::CodePage& codePage = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  std::size_t encoded = 0;
  for (auto _ : state) {
    box::Utf8TextSource source(utf8);
    encoded = box::PastedBytes::Encode(codePage, source).size();
    benchmark::DoNotOptimize(encoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
  state.SetLabel("encoded_bytes=" + std::to_string(encoded));
}

// Rates from wall-clock time: what a user waits for (CPU time is reported beside it).
BENCHMARK(BM_TextModeRead)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadNul)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasteEncode)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
// The edits on 16, 64 and 256 MiB: 50 keys each, as a user types them; three rounds of Ctrl+A,
// Delete, Ctrl+Z. Filter out /268435456 where memory or time is short.
BENCHMARK(BM_TypeAtStart)->Arg(16 << 20)->Arg(64 << 20)->Arg(256 << 20)->Iterations(50)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TypeAtEnd)->Arg(16 << 20)->Arg(64 << 20)->Arg(256 << 20)->Iterations(50)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DeleteAllUndo)->Arg(16 << 20)->Arg(64 << 20)->Arg(256 << 20)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // glibc serves large blocks with mmap, and a large block growing by realloc has its pages
  // moved (mremap), not copied: that is how the control's buffers grow when the program loads
  // its one file. But freeing such a block raises glibc's threshold for the rest of the process,
  // so that from the second repetition on the buffers would come from the heap and be copied as
  // they grow. Pinning the threshold at its initial value keeps every repetition like the load
  // of a freshly started program.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);

  // The code page's tables are built from iconv on first use, once per process: a cost the
  // program pays once, which BM_Decode's repetitions would hide. Timed here and reported.
  const auto start = std::chrono::steady_clock::now();
  sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  const std::chrono::duration<double, std::milli> build = std::chrono::steady_clock::now() - start;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", build.count());
  benchmark::AddCustomContext("cp950_table_build_ms", text);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
