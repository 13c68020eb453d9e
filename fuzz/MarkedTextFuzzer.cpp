// libFuzzer target: arbitrary bytes as 1.txt, through the text-mode reader, the loader, the
// rich-edit control and the decoding for the screen, each checked against a plain reference.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "CountingInput.h"
#include "FuzzCase.h"
#include "MarkedTextModel.h"
#include "RichEditControl.h"
#include "ScratchFile.h"
#include "TRichEdit.h"
#include "TextLayout.h"
#include "TextModeReader.h"
#include "Unit1.h"

namespace {

// A broken invariant is a finding: say which, and abort so that libFuzzer keeps the input.
void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "markview_fuzz: broken invariant: %s\n", invariant);
  std::fflush(stderr);
  std::abort();
}

const ScratchFile& TextFile() {
  static const ScratchFile file("1.txt");
  return file;
}

// Everything reader still delivers, up to its end.
std::string ReadRest(sys::TextModeReader& reader) {
  std::string rest;
  for (int next = reader.Get(); next != sys::TextModeReader::kEnd; next = reader.Get()) {
    Require(next >= 0 && next <= 0xFF, "the reader delivers bytes or the end");
    rest += static_cast<char>(next);
  }
  return rest;
}

// The reader alone delivers the text-mode bytes of the file, then only the end, for good.
void CheckReader(const FuzzCase& input, const std::string& expected) {
  sys::TextModeReader reader(TextFile().Path(), input.BufferSize());
  Require(reader.IsOpen(), "the reader opens a regular file");
  Require(ReadRest(reader) == expected, "the reader delivers the text-mode bytes of the file");
  Require(reader.Get() == sys::TextModeReader::kEnd, "the end stays the end");
}

// The control holds exactly the reference's bytes in the reference's colours.
void CheckControl(const box::RichEditControl& control, const MarkedTextModel& expected, std::size_t limit) {
  Require(control.TextLimit() == limit, "the control has the box's text limit");
  Require(control.DefaultColor() == MarkedTextModel::kDefault, "the box's default colour is black");
  Require(control.Length() == expected.Text().size(), "the control holds as many bytes as were delivered and fit");
  for (std::size_t i = 0; i < control.Length(); ++i) {
    Require(control.ByteAt(i) == expected.Text()[i], "the control holds the delivered bytes in order");
    Require(MarkedTextModel::IsLoaderColor(control.ColorAt(i)), "every byte is black, blue, red or green");
    Require(control.ColorAt(i) == expected.Colors()[i], "every byte has the colour of the last marker before it");
  }
  Require(control.Text() == expected.Text(), "the control's text is its bytes");
  Require(control.Full() == (control.Length() >= limit), "the control is full exactly at its limit");
}

// A stretch of the screen's text in one colour, from start (in UTF-16 units) to the next's start.
struct ScreenRun {
  std::uint32_t start;
  sys::ColorRef color;
  friend bool operator==(const ScreenRun&, const ScreenRun&) = default;
};

// A character of the decoded text: where it starts in the bytes and in the units.
struct CharacterStart {
  std::size_t byte;
  std::size_t unit;
};

// The screen's text is the code page's decoding of the control's bytes with CR as LF, and its
// runs change colour exactly where a character's first byte changes colour.
void CheckScreen(box::RichEditControl& control, sys::CodePageId codePageId) {
  const sys::CodePage& codePage = sys::CodePage::Get(codePageId);
  const std::size_t length = control.Length();
  // The screen as the view walks it: each character's units (CR as a line break) in the colour of
  // its first byte.
  std::u16string screen;
  std::vector<ScreenRun> runs;
  box::ForEachCharacter(control, codePage, 0, length, [&](const box::Character& character) {
    const sys::ColorRef color = control.ColorAt(character.position);
    if (runs.empty() || runs.back().color != color) runs.push_back({static_cast<std::uint32_t>(screen.size()), color});
    for (const char16_t unit : character.units) screen += unit == u'\r' ? u'\n' : unit;
    return true;
  });
  const std::size_t written = screen.size();
  Require(written <= length, "decoding gives at most Length() units");

  const std::string bytes = control.Text();
  const auto reference = std::make_unique<char16_t[]>(length);
  std::vector<CharacterStart> starts;
  const std::size_t referenceWritten =
      codePage.Decode(bytes, reference.get(), [&](std::size_t byte, std::size_t unit) { starts.push_back({byte, unit}); });
  Require(written == referenceWritten, "the screen has as many units as the code page gives");

  std::vector<ScreenRun> expectedRuns;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t nextByte = i + 1 < starts.size() ? starts[i + 1].byte : bytes.size();
    const std::size_t nextUnit = i + 1 < starts.size() ? starts[i + 1].unit : written;
    // GB18030 has four-byte characters; the other code pages one or two bytes a character.
    const std::size_t longest = codePageId == sys::CodePageId::kGb18030 ? 4 : 2;
    Require(starts[i].byte < nextByte && nextByte - starts[i].byte <= longest, "a character takes one to four bytes");
    Require(starts[i].unit < nextUnit && nextUnit - starts[i].unit <= nextByte - starts[i].byte,
            "a character takes at least one unit and no more units than bytes");
    const auto lead = static_cast<unsigned char>(bytes[starts[i].byte]);
    if (lead < 0x80) {
      Require(nextByte - starts[i].byte == 1, "an ASCII byte is a character of its own");
      Require(screen[starts[i].unit] == (lead == '\r' ? u'\n' : char16_t{lead}), "an ASCII byte shows as itself, CR as LF");
    }
    const sys::ColorRef color = control.ColorAt(starts[i].byte);
    if (expectedRuns.empty() || expectedRuns.back().color != color) {
      expectedRuns.push_back({static_cast<std::uint32_t>(starts[i].unit), color});
    }
  }
  Require(starts.empty() == (length == 0), "every byte belongs to a character");
  Require(starts.empty() || (starts.front().byte == 0 && starts.front().unit == 0), "the first character starts at 0");
  for (std::size_t unit = 0; unit < written; ++unit) {
    Require(screen[unit] != u'\r', "no CR reaches the screen");
    Require(screen[unit] == (reference[unit] == u'\r' ? u'\n' : reference[unit]), "the screen shows the decoded text");
  }

  Require(runs.empty() == (written == 0), "a text has runs, an empty one none");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Require(runs[i].start < written, "every run starts within the text");
    Require(i == 0 ? runs[i].start == 0 : runs[i - 1].start < runs[i].start, "runs start at 0 and strictly increase");
    Require(i == 0 || runs[i - 1].color != runs[i].color, "neighbouring runs differ in colour");
    Require(MarkedTextModel::IsLoaderColor(runs[i].color), "every run is black, blue, red or green");
  }
  Require(runs == expectedRuns, "each character shows in the colour of its first byte");
}

// Loads the file into a fresh box, either from the reader itself, as the form does, or from an
// input that offers nothing but Get(), and checks the box and the screen against the reference.
void LoadAndCheck(const FuzzCase& input, const std::string& delivered, bool getOnly) {
  TRichEdit box(nullptr);
  box.SetMaxLength(input.MaxLength());
  const std::size_t limit =
      input.MaxLength() > 0 ? static_cast<std::size_t>(input.MaxLength()) : box::RichEditControl::kDefaultTextLimit;
  const MarkedTextModel expected(delivered, limit, input.LastPosition());
  sys::TextModeReader reader(TextFile().Path(), input.BufferSize());
  if (getOnly) {
    CountingInput counting(reader);
    LoadMarkedText(counting, box, input.LastPosition());
    Require(counting.Delivered() == expected.Consumed(), "the loader reads up to its stop, no further (Get)");
  } else {
    LoadMarkedText(reader, box, input.LastPosition());
    Require(ReadRest(reader) == std::string_view(delivered).substr(expected.Consumed()),
            "the loader takes from the reader up to its stop, no further");
  }
  CheckControl(box.Control(), expected, limit);
  CheckScreen(box.Control(), input.CodePage());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzCase input(data, size);
  TextFile().Write(input.FileBytes());
  const std::string delivered = MarkedTextModel::Delivered(input.FileBytes());
  CheckReader(input, delivered);
  LoadAndCheck(input, delivered, false);
  LoadAndCheck(input, delivered, true);
  return 0;
}
