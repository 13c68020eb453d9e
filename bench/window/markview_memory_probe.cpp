// markview_memory_probe: what loading 1.txt costs in memory without a window: the control and the loader alone.
//
// Usage: markview_memory_probe FOLDER
//
// Loads FOLDER/1.txt as the program does (a TForm1 whose FormCreate reads it into the box's
// control, byte by byte), with no widget set: no window, no fonts, no view. Prints one line:
//
//   bytes=N runs=R breaks=B counted_kb=C held_kb=H peak_kb=P
//
// bytes, runs and breaks are what the control holds (its text, colour runs, line breaks);
// counted_kb is what they take at three bytes a run and two a break besides the text's bytes.
// held_kb is the process's resident memory after the load less before it (what the control keeps:
// its entries with their buffers' spare room), peak_kb its VmHWM after the load less the resident
// memory before it (with what the load used and freed again: the reader's buffer, the
// buffers' copies as they grew). The process does nothing else, so that no other allocation
// falls into these differences; it is a fresh process, as the program is when it loads its file.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "RichEditControl.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: markview_memory_probe FOLDER\n");
    return 2;
  }
  try {
    const long before = StatusKb("VmRSS");
    std::unique_ptr<TForm1> form;
    {
      markview::bench::WorkingFolder inside(argv[1]);
      form = std::make_unique<TForm1>(nullptr);
      form->Initialize();
    }
    const long held = StatusKb("VmRSS") - before, peak = StatusKb("VmHWM") - before;
    const box::RichEditControl& control = form->RichEdit1->Control();
    const std::size_t bytes = control.Length(), runs = control.ColorRunCount();
    const std::size_t breaks = control.Paragraphs().ParagraphCount() - 1;
    std::printf("bytes=%zu runs=%zu breaks=%zu counted_kb=%zu held_kb=%ld peak_kb=%ld\n", bytes, runs, breaks,
                (bytes + 3 * runs + 2 * breaks) / 1024, held, peak);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "markview_memory_probe: %s\n", error.what());
    return 1;
  }
}
