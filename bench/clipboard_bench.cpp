// Benchmarks of a copy's formats: the plain text a piece at a time, HTML and RTF, made from 16 MiB
// of marked Big5 text and from 16 MiB of ABCABC... (a colour per character), in bytes of copied
// text a second (processor time); the counters give each format's bytes per text byte.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ClipboardText.h"
#include "CodePage.h"
#include "ColorRef.h"
#include "MarkedText.h"
#include "RichEditControl.h"

namespace {

constexpr sys::ColorRef kBlack = 0x000000;

// The marker colours: blue from A, red from B, green from C (0x00BBGGRR).
sys::ColorRef MarkerColor(char byte, sys::ColorRef current) {
  switch (byte) {
    case 'A': return 0xFF0000;
    case 'B': return 0x0000FF;
    case 'C': return 0x008000;
    default: return current;
  }
}

// A control loaded from text as the program loads it: one byte at a time at the end, the colour
// switched at each marker; made once per kind of text.
const box::RichEditControl& Loaded(bool colorPerCharacter) {
  static std::map<bool, std::unique_ptr<box::RichEditControl>> controls;
  auto& control = controls[colorPerCharacter];
  if (control) return *control;
  constexpr std::size_t kBytes = std::size_t{16} << 20;
  std::string text;
  if (colorPerCharacter) {
    for (std::size_t i = 0; i < kBytes; ++i) text += "ABC"[i % 3];
  } else {
    text = markview::bench::GenerateMarkedText(kBytes);
  }
  control = std::make_unique<box::RichEditControl>(kBlack);
  sys::ColorRef color = kBlack;
  for (char byte : text) {
    const auto end = static_cast<std::int32_t>(control->Length());
    control->SetSelection(end, end);
    color = MarkerColor(byte, color);
    control->SetSelectionColor(color);
    const char one[2] = {byte, '\0'};
    control->ReplaceSelection(one);
  }
  return *control;
}

enum class Format { kText, kHtml, kRtf };

void BM_CopyFormat(benchmark::State& state) {
  const auto format = static_cast<Format>(state.range(0));
  const box::RichEditControl& control = Loaded(state.range(1) != 0);
  const sys::CodePage& big5 = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  std::size_t written = 0;
  for (auto _ : state) {
    const box::ClipboardText text(control, 0, control.Length(), big5);
    written = 0;
    switch (format) {
      case Format::kText: text.Text([&written](std::u16string_view piece) { written += piece.size() * 2; }); break;
      case Format::kHtml: text.Html([&written](std::string_view piece) { written += piece.size(); }); break;
      case Format::kRtf: text.Rtf([&written](std::string_view piece) { written += piece.size(); }); break;
    }
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * control.Length()));
  state.counters["bytes_a_text_byte"] = static_cast<double>(written) / static_cast<double>(control.Length());
}

}  // namespace

// Arguments: the format (0 text in UTF-16, 1 HTML, 2 RTF), then 1 for a colour per character.
BENCHMARK(BM_CopyFormat)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"format", "colour_per_character"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

BENCHMARK_MAIN();
