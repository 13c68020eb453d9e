// libFuzzer target: a loaded box and then a user's session on it, both made from the input: the
// box's view takes clicks, drags, keys, typing, pastes, deletions, undo and redo, resizes, input-
// method text and paints, with invariants checked after each step; at the end undoing every edit
// must give back the loaded bytes and colours exactly, and redoing them the edited ones. Before
// that, the same input drives the containers under the control's text and indexes, with blocks
// of a few elements so that every edit meets block boundaries, against plain models.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BlockBuffer.h"
#include "CodePage.h"
#include "BoxController.h"
#include "BoxEditor.h"
#include "BoxHost.h"
#include "ClipboardText.h"
#include "BoxView.h"
#include "LayoutCache.h"
#include "LineLayoutCache.h"
#include "MouseSelection.h"
#include "RichEditControl.h"
#include "OffsetPositions.h"
#include "TextLayout.h"
#include "TextSource.h"

namespace {

void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "markview_edit_fuzz: broken invariant: %s\n", invariant);
  std::fflush(stderr);
  std::abort();
}

constexpr sys::ColorRef kBlack = 0x000000;
constexpr sys::ColorRef kBlue = 0xFF0000;
constexpr sys::ColorRef kRed = 0x0000FF;
constexpr sys::ColorRef kGreen = 0x008000;

// Advances by class, as a font would give them: wide characters twice as wide as letters.
class FixedMeasurer final : public box::TextMeasurer {
 public:
  double Advance(char32_t character) override {
    return box::ClassOf(character) == box::CharacterClass::kIdeograph ? 12 : character < 0x20 ? 0 : 6;
  }
  double LineHeight() override { return 13; }
  double Ascent() override { return 10; }
  double PixelsPerInch() override { return 96; }
};

// Checks what the view draws: on the area's lines, left to right within a line.
class CheckingPainter final : public box::TextPainter {
 public:
  void DrawText(double top, const box::PlacedText& text, sys::ColorRef, bool) override {
    Require(!text.text.empty(), "no empty piece is drawn");
    CheckPlaces(text);
    Check(text.Left(), top);
  }
  void FillSelection(double x, double top, double width) override {
    Require(width >= 0, "a selection is never of negative width");
    Check(x, top);
  }
  void DrawPreedit(double top, const box::PlacedText& text) override {
    CheckPlaces(text);
    Check(text.Left(), top);
  }
  void DrawCaret(double x, double top) override { Require(x >= 0 && top >= 0, "the caret is within the area"); }

 private:
  static void CheckPlaces(const box::PlacedText& text) {
    Require(text.x.size() == text.text.size() + 1, "every unit of a piece has its place, and the piece its end");
    for (std::size_t i = 1; i < text.x.size(); ++i) Require(text.x[i] >= text.x[i - 1], "a piece's units stand left to right");
  }
  void Check(double x, double top) {
    Require(x >= 0 && top >= 0, "text is drawn within the area");
    Require(top >= lastTop_, "lines are drawn top down");
    if (top > lastTop_) lastX_ = 0;
    Require(x >= lastX_, "pieces of a line are drawn left to right");
    lastTop_ = top;
    lastX_ = x;
  }
  double lastTop_ = 0;
  double lastX_ = 0;
};

class CountingHost final : public box::ViewHost {
 public:
  void Repaint() override {}
  void Repaint(const box::ViewRect&) override {}
};

// The bytes and colours of the control, to compare states.
struct Snapshot {
  std::string text;
  std::vector<sys::ColorRef> colors;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take(const box::RichEditControl& control) {
  Snapshot snapshot{control.Text(), {}};
  for (std::size_t i = 0; i < control.Length(); ++i) snapshot.colors.push_back(control.ColorAt(i));
  return snapshot;
}

// The paragraph index and the colour runs agree with the bytes and the per-byte colours.
void CheckDocument(const box::RichEditControl& control) {
  const std::string text = control.Text();
  const box::ParagraphIndex& paragraphs = control.Paragraphs();
  Require(paragraphs.ParagraphCount() == 1 + static_cast<std::size_t>(std::count_if(text.begin(), text.end(), box::ParagraphIndex::IsLineBreak)),
          "one paragraph per line break, and one more");
  for (std::size_t paragraph = 0; paragraph + 1 < paragraphs.ParagraphCount(); ++paragraph) {
    Require(box::ParagraphIndex::IsLineBreak(text[paragraphs.ParagraphEnd(paragraph, text.size())]), "a paragraph ends at a line break");
  }
  // Every position finds its paragraph, and paragraphs follow each other with nothing between.
  std::size_t paragraph = 0;
  for (std::size_t position = 0; position <= text.size(); ++position) {
    Require(paragraphs.ParagraphAt(position) == paragraph, "a position finds the paragraph the breaks before it give");
    Require(paragraphs.ParagraphStart(paragraph) <= position && position <= paragraphs.ParagraphEnd(paragraph, text.size()),
            "a position lies within its paragraph");
    if (position < text.size() && box::ParagraphIndex::IsLineBreak(text[position])) {
      ++paragraph;
      Require(paragraphs.ParagraphStart(paragraph) == position + 1, "a paragraph starts right after the break before it");
    }
  }
  std::size_t covered = 0;
  control.ForEachColorRun(0, control.Length(), [&](std::size_t from, std::size_t to, sys::ColorRef color) {
    Require(from == covered && to > from, "colour runs cover the text in order");
    for (std::size_t i = from; i < to; ++i) Require(control.ColorAt(i) == color, "a run's colour is its bytes' colour");
    covered = to;
  });
  Require(covered == control.Length(), "colour runs cover the whole text");
}

void CheckView(const box::BoxEditor& editor, const box::RichEditControl& control) {
  Require(editor.Caret() <= control.Length() && editor.Anchor() <= control.Length(), "caret and anchor lie in the text");
  Require(control.SelectionStart() == std::min(editor.Caret(), editor.Anchor()) &&
              control.SelectionEnd() == std::max(editor.Caret(), editor.Anchor()),
          "the control's selection is the editor's");
  // The selection's text fits the room the contract promises.
  std::vector<char16_t> out(editor.SelectionBytes());
  Require(editor.Selection().Text(out.data()) <= out.size(), "the selection decodes into no more units than bytes");
}

// Reads the input from the front.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view Bytes(std::size_t count) {
    count = std::min(count, size_ - at_);
    const std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Loads bytes as the loader does: one insertion each, the colour switched at each marker.
void Load(box::RichEditControl& control, std::string_view bytes) {
  std::int32_t position = 0;
  for (const char byte : bytes) {
    control.SetSelection(position, position);
    if (byte == 'A') control.SetSelectionColor(kBlue);
    if (byte == 'B') control.SetSelectionColor(kRed);
    if (byte == 'C') control.SetSelectionColor(kGreen);
    const char text[2] = {byte, '\0'};
    control.ReplaceSelection(text);
    ++position;
  }
}

std::u16string TextFrom(Reader& input, const sys::CodePage& codePage) {
  const std::string_view bytes = input.Bytes(input.Byte() % 16);
  std::u16string text(bytes.size(), u'\0');
  text.resize(codePage.Decode(bytes, text.data()));
  if (input.Byte() % 4 == 0 && !text.empty()) text.back() = static_cast<char16_t>(0xD800 + input.Byte());  // a lone surrogate
  return text;
}

// A clipboard that holds nothing and takes nothing; no timer runs.
class NoHost final : public box::BoxHost {
 public:
  void StartAutoScrollTimer(int) override {}
  void StopAutoScrollTimer() override {}
  bool SetClipboard(box::ClipboardText) override { return false; }
  std::unique_ptr<box::TextSource> ClipboardContents() override { return nullptr; }
  bool ClipboardHasText() override { return false; }
};

// The box's core as a backend puts it together.
struct Box {
  Box(box::RichEditControl& control, const sys::CodePage& codePage, box::TextMeasurer& measurer, box::ViewHost& host,
      std::size_t lineBudget)
      : layout(control, codePage, measurer, lineBudget), editor(control, codePage, layout), view(editor, layout, measurer, host),
        mouse(editor, view), controller(editor, view, boxHost) {}
  box::LayoutCache layout;
  box::BoxEditor editor;
  box::BoxView view;
  box::MouseSelection mouse;
  NoHost boxHost;
  box::BoxController controller;
};

void Step(Reader& input, Box& box, const sys::CodePage& codePage) {
  box::BoxEditor& editor = box.editor;
  box::BoxView& view = box.view;
  const std::uint8_t operation = input.Byte();
  const double x = input.Byte() * 1.5 - 20;
  const double y = input.Byte() * 1.0 - 20;
  switch (operation % 16) {
    case 0: box.mouse.Press(x, y, 1 + input.Byte() % 3, input.Byte() % 2); break;
    case 1: box.mouse.Drag(x, y); break;
    case 2: box.mouse.Release(); break;
    case 3: box.controller.Execute(static_cast<box::BoxCommand>(input.Byte() % 24)); break;  // a motion
    case 4: editor.Type(TextFrom(input, codePage)); break;
    case 5: editor.Paste(TextFrom(input, codePage)); break;
    case 6: editor.DeleteBackward(input.Byte() % 2); break;
    case 7: editor.DeleteForward(input.Byte() % 2); break;
    case 8: editor.InsertLineBreak(); break;
    case 9: editor.Undo(); break;
    case 10: editor.Redo(); break;
    case 11: editor.SelectAll(); break;
    case 12: view.ScrollLines(static_cast<int>(input.Byte()) - 128); break;
    case 13: view.Resize(input.Byte(), input.Byte()); break;
    case 14: view.SetPreedit(TextFrom(input, codePage), input.Byte() % 20); break;
    default: {
      CheckingPainter painter;
      view.SetFocused(input.Byte() % 2);
      view.Paint(painter);
      std::string html;
      editor.Selection().Html([&html](std::string_view piece) { html += piece; });
      Require(html.find("<!--EndFragment-->") != std::string::npos, "the HTML is whole");
      break;
    }
  }
}

// The bytes' container with eight-byte blocks, edited as the input says, against a string.
void BlockSession(Reader& input) {
  box::BlockBuffer<char, 8> buffer;
  std::string model;
  // A copy taken now and then, sharing the buffer's blocks: it keeps what it was given.
  box::BlockBuffer<char, 8> copy;
  std::string copyModel;
  for (int steps = 0; !input.Done() && steps < 100; ++steps) {
    const std::uint8_t operation = input.Byte();
    if (operation % 32 == 31) {
      copy = buffer;
      copyModel = model;
    }
    const std::size_t position = model.empty() ? 0 : input.Byte() % (model.size() + 1);
    const std::size_t count = input.Byte() % 40;
    if (operation % 4 == 0) {
      buffer.Erase(position, position + count);
      model.erase(position, count);
    } else if (operation % 4 == 1) {
      buffer.InsertOne(position, static_cast<char>(operation));
      model.insert(position, 1, static_cast<char>(operation));
    } else {
      const std::string text(count, static_cast<char>(operation));
      buffer.Insert(position, text.data(), text.size());
      model.insert(position, text);
    }
    Require(buffer.Length() == model.size(), "the block buffer holds as many bytes as its model");
    std::string held(buffer.Length(), '\0');
    buffer.CopyOut(0, buffer.Length(), held.data());
    Require(held == model, "the block buffer holds its model's bytes");
    for (std::size_t i = 0; i < model.size(); i += 7) Require(buffer.At(i) == model[i], "a byte read alone is the model's");
    Require((buffer.BlockCount() == 0) == model.empty(), "only an empty buffer has no blocks");
    std::string copied(copy.Length(), '\0');
    copy.CopyOut(0, copy.Length(), copied.data());
    Require(copied == copyModel, "a copy keeps the bytes it was given whatever its original does");
  }
}

// The plain text a copy gives.
std::u16string CopiedText(const box::ClipboardText& copy) {
  std::u16string text(copy.UnitBound(), u'\0');
  text.resize(copy.Text(text.data()));
  return text;
}

struct Position {
  std::uint32_t start;
  struct Stored {
    std::uint16_t offset;
  };
  static Stored Store(const Position&, std::uint16_t offset) { return {offset}; }
  static Position Load(const Stored& stored, std::uint32_t base) { return {base + stored.offset}; }
};
using SmallPositions = box::OffsetPositions<Position, 4, 256>;  // four entries a chunk, within 256 positions

bool Holds(const SmallPositions& positions, const std::vector<std::uint32_t>& model) {
  if (positions.Size() != model.size()) return false;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (positions.StartAt(i) != model[i]) return false;
  }
  return true;
}

// Offset positions in four-entry chunks within 256 positions, edited as the indexes edit theirs:
// entries added and removed, later ones shifted, and another one's entries spliced in after making
// room.
void SteppedSession(Reader& input) {
  SmallPositions positions;
  std::vector<std::uint32_t> model;
  SmallPositions other;
  std::vector<std::uint32_t> otherModel;
  for (std::uint32_t start = 0; start < 40; start += 1 + input.Byte() % 8) {
    other.Append({start});
    otherModel.push_back(start);
  }
  for (int steps = 0; !input.Done() && steps < 100; ++steps) {
    const std::uint8_t operation = input.Byte();
    const std::size_t index = input.Byte() % (model.size() + 1);
    const std::uint32_t before = index > 0 ? model[index - 1] : 0;
    const std::uint32_t room = (index < model.size() ? model[index] : before + 100) - before;
    switch (operation % 4) {
      case 0: {  // an entry between its neighbours
        const std::uint32_t start = before + input.Byte() % (room + 1);
        positions.Insert(index, {start});
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(index), start);
        break;
      }
      case 1: {  // entries removed
        const std::size_t last = std::min(model.size(), index + input.Byte() % 10);
        positions.Erase(index, last);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(index), model.begin() + static_cast<std::ptrdiff_t>(last));
        break;
      }
      case 2: {  // the entries from index on moved, down no further than the entry before
        const auto delta = static_cast<std::ptrdiff_t>(input.Byte() % 64) - static_cast<std::ptrdiff_t>(std::min<std::uint32_t>(room, 32));
        positions.Shift(index, delta);
        for (std::size_t i = index; i < model.size(); ++i) model[i] = static_cast<std::uint32_t>(model[i] + delta);
        break;
      }
      default: {  // room made at before, and other's entries spliced into it
        const std::size_t first = input.Byte() % otherModel.size();
        const std::size_t last = first + input.Byte() % (otherModel.size() - first + 1);
        const std::uint32_t span = otherModel.back() + 1;
        positions.Shift(index, span);
        for (std::size_t i = index; i < model.size(); ++i) model[i] += span;
        positions.InsertFrom(index, other, first, last, before);
        for (std::size_t i = last; i-- > first;) model.insert(model.begin() + static_cast<std::ptrdiff_t>(index), otherModel[i] + before);
        break;
      }
    }
    Require(Holds(positions, model), "stepped positions hold their model's starts");
    const std::uint32_t probe = model.empty() ? 0 : model[index % model.size()];
    Require(positions.FirstFrom(probe) == static_cast<std::size_t>(std::lower_bound(model.begin(), model.end(), probe) - model.begin()),
            "the first entry from a position is the model's");
    Require(positions.FirstAfter(probe) == static_cast<std::size_t>(std::upper_bound(model.begin(), model.end(), probe) - model.begin()),
            "the first entry after a position is the model's");
    if (operation % 16 == 15) {  // the other one takes edits too, so that its own step applies to what it gives
      other.Shift(otherModel.size() / 2, 1);
      for (std::size_t i = otherModel.size() / 2; i < otherModel.size(); ++i) ++otherModel[i];
      Require(Holds(other, otherModel), "the spliced-from positions hold their model's starts");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader blocks(data, size);
  BlockSession(blocks);
  Reader stepped(data, size);
  SteppedSession(stepped);
  Reader input(data, size);
  const std::uint8_t header = input.Byte();
  const sys::CodePage& codePage =
      sys::CodePage::Get(header & 1 ? sys::CodePageId::kSimplifiedChinese : sys::CodePageId::kTraditionalChinese);
  const std::size_t limit = header & 2 ? 64 + input.Byte() : box::RichEditControl::kDefaultTextLimit;
  box::RichEditControl control(kBlack, limit);
  Load(control, input.Bytes(input.Byte() * 4));
  const Snapshot loaded = Take(control);

  FixedMeasurer measurer;
  CountingHost host;
  // A small budget for laid-out lines makes them go and come back while the session runs.
  Box box(control, codePage, measurer, host, header & 4 ? 24 : box::LineLayoutCache::kDefaultCharacterBudget);
  box::BoxEditor& editor = box.editor;
  box.view.Resize(60 + input.Byte(), 13 + input.Byte() / 4);
  // The selection copied now and then: it reads the same whatever the edits after it.
  std::optional<box::ClipboardText> copy;
  std::u16string copied;
  for (int steps = 0; !input.Done() && steps < 200; ++steps) {
    if (steps % 16 == 0) {
      if (copy) Require(CopiedText(*copy) == copied, "a copy reads as it did when it was made");
      copy.emplace(editor.Selection());
      copied = CopiedText(*copy);
    }
    Step(input, box, codePage);
    CheckView(editor, control);
    Require(box.layout.MatchesFreshLayout(), "lines and positions kept through edits are those of a fresh layout");
    Require(control.Length() <= limit, "the text limit holds");
    // The indexes move in steps that edits here and there leave pending: check them every time.
    CheckDocument(control);
  }
  CheckDocument(control);

  const Snapshot edited = Take(control);
  box.view.SetPreedit({}, 0);
  int undone = 0;
  while (editor.Undo()) ++undone;
  Require(Take(control) == loaded, "undoing every edit gives back the loaded bytes and colours");
  CheckDocument(control);
  for (int i = 0; i < undone; ++i) Require(editor.Redo(), "every undone edit can be redone");
  Require(Take(control) == edited, "redoing every edit gives back the edited bytes and colours");
  CheckView(editor, control);
  if (copy) Require(CopiedText(*copy) == copied, "a copy reads as it did when it was made, after undo and redo");
  return 0;
}
