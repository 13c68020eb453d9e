// What a backend gives the view, faked for tests without a display: a measurer with fixed
// advances, a painter that records what it is asked to draw, a host that counts repaints and keeps
// their areas; and a loader that fills a control the way the program does, one insertion per byte.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BoxEditor.h"
#include "BoxHost.h"
#include "CodePage.h"
#include "ColorRef.h"
#include "BoxView.h"
#include "LayoutCache.h"
#include "RichEditControl.h"
#include "TextLayout.h"
#include "TextSource.h"

namespace testing_fakes {

constexpr sys::ColorRef kDefault = 0x000000;
constexpr sys::ColorRef kBlue = 0xFF0000;   // 0x00BBGGRR
constexpr sys::ColorRef kRed = 0x0000FF;
constexpr sys::ColorRef kGreen = 0x008000;

// ASCII 6 px, everything else (ideographs, U+FFFD) 12 px; lines 13 px; tab stops every 48 px.
class FakeMeasurer final : public box::TextMeasurer {
 public:
  static constexpr double kNarrow = 6;
  static constexpr double kWide = 12;
  static constexpr double kLineHeight = 13;
  static constexpr double kTabStop = 48;

  double Advance(char32_t character) override {
    ++measured;
    return character < 0x80 ? kNarrow : kWide;
  }
  double LineHeight() override { return kLineHeight; }
  double Ascent() override { return 10; }
  double PixelsPerInch() override { return 2 * kTabStop; }

  int measured = 0;
};

class RecordingPainter final : public box::TextPainter {
 public:
  struct Text {
    double x, top;
    std::u16string text;
    sys::ColorRef color;
    bool selected;
    std::vector<double> positions;  // each unit's x, then the end
  };
  struct Fill {
    double x, top, width;
  };
  struct Caret {
    double x, top;
  };

  void DrawText(double top, const box::PlacedText& text, sys::ColorRef color, bool selected) override {
    texts.push_back({text.Left(), top, std::u16string(text.text), color, selected, {text.x.begin(), text.x.end()}});
  }
  void FillSelection(double x, double top, double width) override { fills.push_back({x, top, width}); }
  void DrawPreedit(double top, const box::PlacedText& text) override {
    preedits.push_back({text.Left(), top, std::u16string(text.text), 0, false, {text.x.begin(), text.x.end()}});
  }
  void DrawCaret(double x, double top) override { carets.push_back({x, top}); }

  // Everything drawn with top at the given line's top, joined.
  std::u16string TextOnRow(int row) const {
    std::u16string out;
    for (const Text& text : texts) {
      if (text.top == row * FakeMeasurer::kLineHeight) out += text.text;
    }
    return out;
  }
  bool AnySelected() const {
    for (const Text& text : texts) {
      if (text.selected) return true;
    }
    return !fills.empty();
  }

  std::vector<Text> texts;
  std::vector<Fill> fills;
  std::vector<Text> preedits;
  std::vector<Caret> carets;
};

// Counts the view's requests to paint again, and keeps the areas of those for part of the box.
class CountingHost final : public box::ViewHost {
 public:
  void Repaint() override {
    ++repaints;
    ++wholeRepaints;
  }
  void Repaint(const box::ViewRect& area) override {
    ++repaints;
    areas.push_back(area);
  }
  int repaints = 0;
  int wholeRepaints = 0;
  std::vector<box::ViewRect> areas;
};

// The controller's host: a clipboard and a primary selection held as text, timers that run only
// when the test ticks them, and a record of what was asked.
class FakeBoxHost final : public box::BoxHost {
 public:
  void StartAutoScrollTimer(int intervalMilliseconds) override {
    timerRunning = true;
    timerInterval = intervalMilliseconds;
  }
  void StopAutoScrollTimer() override { timerRunning = false; }
  void StartCaretBlinkTimer(int intervalMilliseconds) override { blinkInterval = intervalMilliseconds; }
  void StopCaretBlinkTimer() override { blinkInterval = 0; }
  bool SetClipboard(box::ClipboardText text) override {
    if (clipboardRefuses) return false;
    clipboard = Decoded(text);
    return true;
  }
  std::unique_ptr<box::TextSource> ClipboardContents() override { return SourceOf(clipboard); }
  bool ClipboardHasText() override { return clipboard.has_value(); }
  // The offer is read at once, as a program asking at that moment would.
  void OfferSelection(SelectionSource current) override {
    const std::optional<box::ClipboardText> text = current();
    primary = text ? std::optional<std::u16string>(Decoded(*text)) : std::nullopt;
  }
  std::unique_ptr<box::TextSource> PrimarySelectionContents() override { return SourceOf(primary); }
  DragOutcome DragOut(box::ClipboardText text) override {
    draggedOut = Decoded(text);
    return dragOutcome;
  }

  // The text as a backend hands it over: a source that owns it; none for none.
  static std::unique_ptr<box::TextSource> SourceOf(const std::optional<std::u16string>& text) {
    if (!text) return nullptr;
    return std::make_unique<box::OwningTextSource<std::u16string, box::Utf16TextSource>>(
        *text, [](const std::u16string& held) { return std::u16string_view(held); });
  }

  static std::u16string Decoded(const box::ClipboardText& text) {
    std::u16string units(text.UnitBound(), u'\0');
    units.resize(text.Text(units.data()));
    return units;
  }

  bool timerRunning = false;
  int timerInterval = 0;
  int blinkInterval = 0;  // 0 while the caret's blink timer is stopped
  std::optional<std::u16string> clipboard;
  bool clipboardRefuses = false;  // as while another program holds the clipboard open
  std::optional<std::u16string> primary;
  std::optional<std::u16string> draggedOut;
  DragOutcome dragOutcome = DragOutcome::kNotStarted;
};

// The box's editor and view over a control, put together as a backend does.
struct EditorAndView {
  EditorAndView(box::RichEditControl& control, const sys::CodePage& codePage, box::TextMeasurer& measurer,
                box::ViewHost& host)
      : layout(control, codePage, measurer), editor(control, codePage, layout), view(editor, layout, measurer, host) {}
  box::LayoutCache layout;
  box::BoxEditor editor;
  box::BoxView view;
};

// Appends bytes in color through the three messages, one byte at a time, as the loader does.
inline void Append(box::RichEditControl& control, std::string_view bytes, sys::ColorRef color) {
  for (char byte : bytes) {
    const auto end = static_cast<std::int32_t>(control.Length());
    control.SetSelection(end, end);
    control.SetSelectionColor(color);
    const char text[2] = {byte, '\0'};
    control.ReplaceSelection(text);
  }
}

// The colour of every byte.
inline std::vector<sys::ColorRef> Colors(const box::RichEditControl& control) {
  std::vector<sys::ColorRef> colors;
  for (std::size_t i = 0; i < control.Length(); ++i) colors.push_back(control.ColorAt(i));
  return colors;
}

}  // namespace testing_fakes
