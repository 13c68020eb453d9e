// markview_paste_probe: what a large paste costs the box's core, in time and memory, without a window.
//
// Usage: markview_paste_probe FOLDER MIB
//
// Loads FOLDER/1.txt as the program does (a TForm1 whose FormCreate reads it into the box's
// control), puts the box's editor on that control, and pastes MIB MiB of marked Big5 text
// (MarkedText.h) at its end from a text source that makes the text as it is read, a piece at a
// time, holding no more than one cycle of 1 MiB: the memory measured is the core's alone, as it
// is in the program once the toolkit hands the clipboard over a piece at a time. Then undoes and
// redoes the paste. Prints one line:
//
//   pasted_bytes=N paste_ms=W paste_cpu_ms=C undo_cpu_ms=U redo_cpu_ms=R base_kb=B peak_growth_kb=P
//   growth_ratio=G held_kb=H
//
// base_kb is the resident memory before the paste; peak_growth_kb its peak (VmHWM, reset just
// before the paste) less base_kb, over the paste, its undo and redo; growth_ratio that growth over
// the pasted bytes; held_kb what stays resident after the redo less base_kb.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <string>

#include "BoxEditor.h"
#include "CodePage.h"
#include "LayoutCache.h"
#include "MarkedText.h"
#include "RichEditControl.h"
#include "TextLayout.h"
#include "TextSource.h"
#include "Unit1.h"
#include "WorkingFolder.h"

namespace {

// A "VmXXX:" figure of this process's /proc status in kB, or -1.
long StatusKb(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long value = -1;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') value = std::strtol(line + length + 1, nullptr, 10);
  }
  std::fclose(status);
  return value;
}

// Starts VmHWM again from the resident memory now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double CpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The decoded text of one cycle, given again and again until the units that make about bytes
// bytes in the box have been read.
class RepeatingSource final : public box::TextSource {
 public:
  RepeatingSource(const sys::CodePage& codePage, std::size_t bytes) {
    const std::string cycle = markview::bench::GenerateMarkedText(std::size_t{1} << 20);
    cycle_.resize(cycle.size());
    cycle_.resize(codePage.Decode(cycle, cycle_.data()));
    // Every CR LF of the cycle becomes one byte in the box.
    const auto crlf = static_cast<std::size_t>(std::count(cycle.begin(), cycle.end(), '\r'));
    const double unitsPerByte = static_cast<double>(cycle_.size()) / static_cast<double>(cycle.size() - crlf);
    left_ = static_cast<std::size_t>(static_cast<double>(bytes) * unitsPerByte);
    total_ = left_;
  }
  bool Empty() const override { return total_ == 0; }
  std::size_t SizeHint() const override { return total_; }
  bool ReadPiece(std::u16string& out, std::size_t pieceLength) override {
    if (left_ == 0) return false;
    const std::size_t length = std::min({pieceLength, left_, cycle_.size() - at_});
    out.append(cycle_, at_, length);
    at_ = (at_ + length) % cycle_.size();
    left_ -= length;
    return true;
  }

 private:
  std::u16string cycle_;  // Big5 text has no surrogates: a piece may end anywhere
  std::size_t at_ = 0;
  std::size_t left_ = 0;
  std::size_t total_ = 0;
};

// Advances of a fixed width: the editor lays out nothing here, it only needs a measurer.
class FixedMeasurer final : public box::TextMeasurer {
 public:
  double Advance(char32_t) override { return 8; }
  double LineHeight() override { return 16; }
  double Ascent() override { return 12; }
  double PixelsPerInch() override { return 96; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: markview_paste_probe FOLDER MIB\n");
    return 2;
  }
  try {
    std::unique_ptr<TForm1> form;
    {
      markview::bench::WorkingFolder inside(argv[1]);
      form = std::make_unique<TForm1>(nullptr);
      form->Initialize();
    }
    box::RichEditControl& control = form->RichEdit1->Control();
    const sys::CodePage& codePage = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
    FixedMeasurer measurer;
    box::LayoutCache layout(control, codePage, measurer);
    box::BoxEditor editor(control, codePage, layout);
    const std::size_t loaded = control.Length();
    editor.SetCaret(loaded, false);
    auto source = std::make_unique<RepeatingSource>(codePage, std::strtoull(argv[2], nullptr, 10) << 20);

    const long base = StatusKb("VmRSS");
    ResetPeak();
    const auto wall = std::chrono::steady_clock::now();
    double cpu = CpuMs();
    editor.Paste(std::move(source));
    const double pasteCpu = CpuMs() - cpu;
    const std::chrono::duration<double, std::milli> pasteWall = std::chrono::steady_clock::now() - wall;
    const std::size_t pasted = control.Length() - loaded;
    cpu = CpuMs();
    editor.Undo();
    const double undoCpu = CpuMs() - cpu;
    cpu = CpuMs();
    editor.Redo();
    const double redoCpu = CpuMs() - cpu;
    const long peak = StatusKb("VmHWM") - base;
    const long held = StatusKb("VmRSS") - base;
    if (control.Length() != loaded + pasted) throw std::runtime_error("the redo did not bring the paste back");
    std::printf("pasted_bytes=%zu paste_ms=%.0f paste_cpu_ms=%.0f undo_cpu_ms=%.1f redo_cpu_ms=%.1f base_kb=%ld "
                "peak_growth_kb=%ld growth_ratio=%.2f held_kb=%ld\n",
                pasted, pasteWall.count(), pasteCpu, undoCpu, redoCpu, base, peak,
                static_cast<double>(peak) * 1024 / static_cast<double>(pasted ? pasted : 1), held);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "markview_paste_probe: %s\n", error.what());
    return 1;
  }
}
