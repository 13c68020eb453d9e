// The rich-edit control's three messages, its insertion-point format, its text limit, the user's
// edits with their undo history, and what its observer is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "RichEditControl.h"

namespace {

using sys::ColorRef;
using box::RichEditControl;

// Three colours that differ from one another and from kDefault, so a byte that takes the wrong
// format shows up in any Colors comparison.
constexpr ColorRef kDefault = 0x000000;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kRed = 0x0000FF;

// Asks ColorAt for each byte in turn, giving one entry per byte; comparing the result with a
// vector therefore checks the text's length and each byte's format at once.
std::vector<ColorRef> Colors(const RichEditControl& control) {
  std::vector<ColorRef> colors;
  for (std::size_t i = 0; i < control.Length(); ++i) colors.push_back(control.ColorAt(i));
  return colors;
}

// Inserts text at position in color, as the loader does.
void InsertAt(RichEditControl& control, std::int32_t position, const char* text, ColorRef color) {
  // Collapsing the selection first means SetSelectionColor only sets the format of what is
  // inserted next (see ColourOnEmptySelectionChangesOnlyWhatIsInsertedNext), so no byte already in
  // the control is recoloured.
  control.SetSelection(position, position);
  control.SetSelectionColor(color);
  control.ReplaceSelection(text);
}

// A fresh control takes the colour given to its constructor as its insertion format, and
// ReplaceSelection leaves an empty selection just after what it inserted.
TEST(RichEditControl, StartsEmptyInDefaultFormat) {
  RichEditControl control(kDefault);
  EXPECT_EQ(control.Length(), 0u);
  control.ReplaceSelection("ab");
  EXPECT_EQ(control.Text(), "ab");
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kDefault}));
  EXPECT_EQ(control.SelectionStart(), 2u) << "the insertion point follows the inserted text";
}

TEST(RichEditControl, SelectionPastTheEndMeansTheEnd) {
  RichEditControl control(kDefault);
  control.ReplaceSelection("abc");
  struct Case {
    std::int32_t start, end;
    std::size_t selectionStart, selectionEnd;
  };
  // On "abc": (10,10) is cut to 3,3; (1,99) to 1..3; an end of -1 means the end, so (0,-1) is
  // 0..3; a negative start gives an empty selection at the end given, here 2; and (2,1) comes back
  // ordered as 1..2.
  for (const Case& c : {Case{10, 10, 3, 3}, Case{1, 99, 1, 3}, Case{0, -1, 0, 3}, Case{-1, 2, 2, 2}, Case{2, 1, 1, 2}}) {
    control.SetSelection(c.start, c.end);
    EXPECT_EQ(control.SelectionStart(), c.selectionStart) << c.start << "," << c.end;
    EXPECT_EQ(control.SelectionEnd(), c.selectionEnd) << c.start << "," << c.end;
  }
  // A position past the text is cut to its length, so the insertion point lands after "c" and the
  // "d" is appended.
  control.SetSelection(1000, 1000);
  control.ReplaceSelection("d");
  EXPECT_EQ(control.Text(), "abcd");
}

TEST(RichEditControl, InsertionPointTakesFormatOfCharacterBeforeIt) {
  RichEditControl control(kDefault);
  InsertAt(control, 0, "x", kDefault);
  InsertAt(control, 1, "y", kBlue);
  InsertAt(control, 2, "z", kRed);
  struct Case {
    std::int32_t position;
    ColorRef color;
  };
  // The text is x (default), y (blue), z (red). Position 0 has no byte before it and takes x's
  // format; 1 takes x's, 2 takes y's blue, 3 takes z's red, and 50 is cut to 3 and so is red as
  // well.
  for (const Case& c : {Case{0, kDefault}, Case{1, kDefault}, Case{2, kBlue}, Case{3, kRed}, Case{50, kRed}}) {
    control.SetSelection(c.position, c.position);
    EXPECT_EQ(control.InsertionColor(), c.color) << "at " << c.position;
  }
  control.SetSelection(2, 2);
  // Inserting at 2 puts "q" between y and z, and it takes y's blue rather than z's red.
  control.ReplaceSelection("q");  // takes the blue of the y before it
  EXPECT_EQ(control.Text(), "xyqz");
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kBlue, kBlue, kRed}));
}

// With no byte before position 0, the format comes from the first byte, red here, not from the
// default colour the control was built with.
TEST(RichEditControl, AtTheStartTakesFormatOfFirstCharacter) {
  RichEditControl control(kDefault);
  InsertAt(control, 0, "ab", kRed);
  control.SetSelection(0, 0);
  EXPECT_EQ(control.InsertionColor(), kRed);
}

// The blue given at the insertion point leaves both bytes in the default colour and applies only
// to the "X" inserted next; the "b" after it keeps its own format.
TEST(RichEditControl, ColourOnEmptySelectionChangesOnlyWhatIsInsertedNext) {
  RichEditControl control(kDefault);
  control.ReplaceSelection("ab");
  control.SetSelection(1, 1);
  control.SetSelectionColor(kBlue);
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kDefault}));
  control.ReplaceSelection("X");
  EXPECT_EQ(control.Text(), "aXb");
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kBlue, kDefault}));
}

// The selection is half open: [1,3) recolours b and c, and d at position 3 keeps the default.
TEST(RichEditControl, ColourOnSelectionColoursIt) {
  RichEditControl control(kDefault);
  control.ReplaceSelection("abcd");
  control.SetSelection(1, 3);
  control.SetSelectionColor(kRed);
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kRed, kRed, kDefault}));
}

// ReplaceSelection reads its argument as a C string, so the "c" after the first NUL never goes in;
// an empty string then inserts nothing and leaves the insertion point at 2.
TEST(RichEditControl, ReplacementReadsUpToFirstNul) {
  RichEditControl control(kDefault);
  const char text[] = {'a', 'b', '\0', 'c', '\0'};
  control.ReplaceSelection(text);
  control.ReplaceSelection("");
  EXPECT_EQ(control.Text(), "ab");
  EXPECT_EQ(control.SelectionStart(), 2u);
}

// A NUL byte first in 1.txt makes the loader insert nothing into a control that has never held
// text; the sanitizer build checks that this touches no memory the control does not have.
TEST(RichEditControl, EmptyReplacementInAFreshControlChangesNothing) {
  RichEditControl control(kDefault);
  control.SetSelection(0, 0);
  // The control holds no byte whose format could be taken, so this blue is only an insertion
  // format; the empty replacement that follows must keep it, as the check on "x" shows.
  control.SetSelectionColor(kBlue);
  control.ReplaceSelection("");
  EXPECT_EQ(control.Length(), 0u);
  EXPECT_EQ(control.SelectionStart(), 0u);
  control.ReplaceSelection("x");
  EXPECT_EQ(control.Text(), "x");
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kBlue})) << "the colour set before still applies";
}

TEST(RichEditControl, ReplacementReplacesTheSelection) {
  RichEditControl control(kDefault);
  InsertAt(control, 0, "hello world", kBlue);
  control.SetSelection(0, 5);
  control.ReplaceSelection("bye");
  EXPECT_EQ(control.Text(), "bye world");
  EXPECT_EQ(control.ColorAt(0), kBlue) << "replacement takes the selection's format";
  // The insertion point collapses just after the replacement: "bye" is three bytes long, so it
  // sits at 3, not at 5, where the old selection ended.
  EXPECT_EQ(control.SelectionStart(), 3u);
  EXPECT_EQ(control.SelectionEnd(), 3u);
}

TEST(RichEditControl, InsertionInTheMiddleKeepsEveryByteAndFormat) {
  RichEditControl control(kDefault);
  std::string expected;
  std::vector<ColorRef> expectedColors;
  // Alternate between appending and inserting at the front, so the gap travels back and forth.
  for (int i = 0; i < 300; ++i) {
    // One letter and its terminator, so ReplaceSelection reads exactly one byte.
    const char c[2] = {static_cast<char>('a' + i % 26), '\0'};
    // Every third byte is blue and the rest are red, so the colours of neighbouring bytes change
    // often and a byte or format that lands out of place shows up.
    const ColorRef color = i % 3 == 0 ? kBlue : kRed;
    const bool front = i % 2 == 0;
    // Even steps insert at the front and odd steps append at the current length; the two
    // statements after it make the same change to the model string and its colours.
    InsertAt(control, front ? 0 : static_cast<std::int32_t>(control.Length()), c, color);
    expected.insert(front ? expected.begin() : expected.end(), c[0]);
    expectedColors.insert(front ? expectedColors.begin() : expectedColors.end(), color);
  }
  EXPECT_EQ(control.Text(), expected);
  EXPECT_EQ(Colors(control), expectedColors);
}

TEST(RichEditControl, TextLimitInsertsOnlyWhatFits) {
  // Limit 5: "abc" fits whole, and only "de" of "defg" fits, which makes the control Full; after
  // that "h" adds nothing. Selecting [0,2) frees two bytes, so 5 - 5 + 2 = 2 of "XYZ" go in,
  // giving "XYcde".
  RichEditControl control(kDefault, 5);
  control.ReplaceSelection("abc");
  EXPECT_FALSE(control.Full());
  control.ReplaceSelection("defg");
  EXPECT_EQ(control.Text(), "abcde");
  EXPECT_TRUE(control.Full());
  control.ReplaceSelection("h");
  EXPECT_EQ(control.Text(), "abcde");
  control.SetSelection(0, 2);
  control.ReplaceSelection("XYZ");  // the selection frees two, so two fit
  EXPECT_EQ(control.Text(), "XYcde");
}

TEST(RichEditControl, TextLimitIsCappedSoThatPositionsFit32Bits) {
  // With no limit given, the control uses kDefaultTextLimit; asking for 2^40 bytes is cut down to
  // kLargestTextLimit.
  EXPECT_EQ(RichEditControl(kDefault).TextLimit(), RichEditControl::kDefaultTextLimit);
  EXPECT_EQ(RichEditControl(kDefault, std::size_t{1} << 40).TextLimit(), RichEditControl::kLargestTextLimit);
}

// ---------------------------------------------------------------------------------------------
// The user's edits and their undo history

using Kind = box::EditKind;
// A fourth colour, different from the other three, so four neighbouring runs can all be told
// apart.
constexpr ColorRef kGreen = 0x008000;

// Appends text in color one byte at a time, as the loader does.
void Load(RichEditControl& control, const std::string& text, ColorRef color) {
  // Each byte gets its own InsertAt at the current length, so loading sends one SetSelection,
  // SetSelectionColor and ReplaceSelection per byte; as NothingToUndoOrRedo shows, text put in
  // this way never enters the undo history.
  for (char c : text) {
    InsertAt(control, static_cast<std::int32_t>(control.Length()), std::string(1, c).c_str(), color);
  }
}

// Loads the four parts, one after the other, in the default colour, blue, red and green.
void LoadInFourColours(RichEditControl& control, const std::array<std::string, 4>& parts) {
  // The four colours line up with the four parts by index, so part i is loaded in colors[i].
  const ColorRef colors[] = {kDefault, kBlue, kRed, kGreen};
  for (std::size_t i = 0; i < parts.size(); ++i) Load(control, parts[i], colors[i]);
}

// A user's edit: selects [start, end) and replaces it.
void Edit(RichEditControl& control, std::int32_t start, std::int32_t end, const std::string& bytes, Kind kind = Kind::kPaste) {
  // Unlike ReplaceSelection, EditSelection is the user's path and records a step in the undo
  // history; the default kind is kPaste, which never joins the edits next to it (see
  // PastesNeverJoin).
  control.SetSelection(start, end);
  control.EditSelection(bytes, kind);
}

// The text and the colour of each byte, compared as one value by the defaulted operator==; the
// operator<< below prints the colours in hex, so a failed check shows which byte has the wrong
// format.
struct Snapshot {
  std::string text;
  std::vector<ColorRef> colors;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
std::ostream& operator<<(std::ostream& out, const Snapshot& snapshot) {
  out << '"' << snapshot.text << "\" in";
  for (ColorRef color : snapshot.colors) out << ' ' << std::hex << color << std::dec;
  return out;
}
Snapshot SnapshotOf(const RichEditControl& control) { return {control.Text(), Colors(control)}; }

TEST(RichEditControlUndo, DeletedLineComesBackInItsOwnColour) {
  RichEditControl control(kDefault);
  Load(control, "Ablue\n", kBlue);
  Load(control, "Bred\n", kRed);
  Load(control, "Cgreen", kGreen);
  const Snapshot loaded = SnapshotOf(control);
  // "Ablue\n" covers bytes 0 to 5 and "Bred\n" covers 6 to 10, so [6,11) is exactly the red line.
  Edit(control, 6, 11, "");
  EXPECT_EQ(control.Text(), "Ablue\nCgreen");
  ASSERT_TRUE(control.CanUndo());
  EXPECT_TRUE(control.Undo());
  EXPECT_EQ(SnapshotOf(control), loaded) << "the red line comes back red, not in the blue before it";
  // After the undo there are three colour runs again, so the restored red bytes did not merge into
  // the blue before them or the green after them.
  EXPECT_EQ(control.ColorRunCount(), 3u);
  // The undo leaves the insertion point after the restored line (6 + 5 = 11), while the redo below
  // leaves it where the line was taken out, at 6.
  EXPECT_EQ(control.SelectionStart(), 11u);
  EXPECT_EQ(control.SelectionEnd(), 11u);
  EXPECT_FALSE(control.CanUndo());
  EXPECT_TRUE(control.CanRedo());
  EXPECT_TRUE(control.Redo());
  EXPECT_EQ(control.Text(), "Ablue\nCgreen");
  EXPECT_EQ(control.SelectionStart(), 6u);
  EXPECT_TRUE(control.Undo());
  EXPECT_EQ(SnapshotOf(control), loaded);
}

TEST(RichEditControlUndo, RestoresBytesAndColoursExactly) {
  struct Case {
    const char* name;
    std::int32_t start, end;
    std::string bytes;
  };
  // Each case edits the same 12-byte text "abAcdBef\nCgh", whose colours change at 2, 5 and 9 and
  // whose only line break is at 8.
  const Case cases[] = {
      {"DeleteAcrossColours", 2, 9, ""},
      {"ReplaceAcrossColours", 1, 8, "xyz"},
      {"ReplaceAColourRunExactly", 3, 6, "q"},
      {"InsertInsideARun", 4, 4, "new"},
      {"InsertAtAColourBoundary", 6, 6, "\n\n"},
      {"DeleteEverything", 0, 12, ""},
      {"ReplaceEverything", 0, 12, "all"},
      {"AtTheEnd", 12, 12, "tail"},
      {"AtTheStart", 0, 0, "head"},
  };
  for (const Case& c : cases) {
    RichEditControl control(kDefault);
    LoadInFourColours(control, {"ab", "Acd", "Bef\n", "Cgh"});
    const Snapshot before = SnapshotOf(control);
    Edit(control, c.start, c.end, c.bytes);
    const Snapshot after = SnapshotOf(control);
    // Each case must really change the text or its colours; an edit that changes nothing records
    // no step, and the Undo that follows would then fail.
    EXPECT_NE(after, before) << c.name;
    ASSERT_TRUE(control.Undo()) << c.name;
    EXPECT_EQ(SnapshotOf(control), before) << c.name;
    // The one line break in the loaded text must also come back in the paragraph index, whether
    // the edit deleted it, replaced it or added line breaks of its own.
    EXPECT_EQ(control.Paragraphs().ParagraphCount(), 2u) << c.name;
    // Redo and a second undo must reproduce both states exactly, so the history keeps the removed
    // bytes and colours, not only a position and a count.
    ASSERT_TRUE(control.Redo()) << c.name;
    EXPECT_EQ(SnapshotOf(control), after) << c.name;
    ASSERT_TRUE(control.Undo()) << c.name;
    EXPECT_EQ(SnapshotOf(control), before) << c.name;
  }
}

// Where each paragraph starts and ends, as the paragraph index answers.
std::vector<std::pair<std::size_t, std::size_t>> ParagraphsOf(const RichEditControl& control) {
  // Each entry is the start and end the index reports for one paragraph; ParagraphEnd is given the
  // text's length along with the paragraph's number.
  std::vector<std::pair<std::size_t, std::size_t>> bounds;
  const box::ParagraphIndex& paragraphs = control.Paragraphs();
  for (std::size_t i = 0; i < paragraphs.ParagraphCount(); ++i) {
    bounds.emplace_back(paragraphs.ParagraphStart(i), paragraphs.ParagraphEnd(i, control.Length()));
  }
  return bounds;
}

// The paragraphs the bytes' line breaks give, for comparing with the index.
std::vector<std::pair<std::size_t, std::size_t>> ParagraphsIn(const std::string& text) {
  // A byte that IsLineBreak accepts ends the current paragraph at its own position, and the next
  // one starts after it. A last paragraph always follows, so "" gives {(0,0)} and "a\n" gives
  // {(0,1),(2,2)}.
  std::vector<std::pair<std::size_t, std::size_t>> bounds;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!box::ParagraphIndex::IsLineBreak(text[i])) continue;
    bounds.emplace_back(start, i);
    start = i + 1;
  }
  bounds.emplace_back(start, text.size());
  return bounds;
}

// A text of several blocks of bytes, with colour runs and line breaks enough to fill several
// blocks of each index too: edits at its start, across block boundaries and over many blocks
// agree with a plain model, and undoing and redoing them all gives back each state exactly.
TEST(RichEditControlUndo, EditsAcrossTheBlocksOfALargeTextComeBackExactly) {
  struct Case {
    const char* name;
    std::size_t start;
    std::size_t end;
    std::string bytes;
  };
  const Case cases[] = {
      {"first key at the start", 0, 0, "x"},
      {"typing at a block boundary", 65536, 65536, "yy"},
      {"deleting across a block boundary", 65530, 65600, ""},
      {"replacing many blocks", 131072, 200000, "paste\nlines\r"},
      {"at the end", 299990, 400000, "end"},
      {"deleting nearly everything", 10, 230000, ""},
      {"a paste of several blocks", 5, 5, std::string(100000, 'z') + "\n"},
  };
  // A single control carries every case in turn, so each edit works on the text the earlier edits
  // left, and the model has to track all of them.
  RichEditControl control(kDefault);
  const ColorRef colors[] = {kDefault, kBlue, kRed, kGreen};
  std::string model;
  std::vector<ColorRef> modelColors;
  // Pieces cycle through the four colours; each fourth piece is a green "\n" and the others are 1
  // to 3 copies of a letter. Every piece differs in colour from the one before it, so each piece
  // is a run of its own.
  for (std::size_t piece = 0; model.size() < 300000; ++piece) {
    const std::string bytes = piece % 4 == 3 ? "\n" : std::string(1 + piece % 3, static_cast<char>('a' + piece % 26));
    Load(control, bytes, colors[piece % 4]);
    model += bytes;
    modelColors.insert(modelColors.end(), bytes.size(), colors[piece % 4]);
  }
  const Snapshot loaded = SnapshotOf(control);
  ASSERT_EQ(loaded, (Snapshot{model, modelColors}));
  // Every piece is one run and averages under two bytes, so 300000 bytes give far more than 100000
  // runs.
  ASSERT_GT(control.ColorRunCount(), 100000u);  // several blocks of runs and of line breaks
  for (const Case& c : cases) {
    // Positions are cut to the model's length as the control cuts them, so "at the end" becomes
    // [299990, length) rather than reaching 400000.
    const std::size_t start = std::min(c.start, model.size());
    const std::size_t end = std::min(c.end, model.size());
    // The insertion point's colour: the selection's first byte's, or the byte's before it.
    const ColorRef color = start < end ? modelColors[start] : modelColors[start > 0 ? start - 1 : 0];
    Edit(control, static_cast<std::int32_t>(start), static_cast<std::int32_t>(end), c.bytes);
    // The model replaces the range in the text and gives every inserted byte the single colour
    // worked out above.
    model.replace(start, end - start, c.bytes);
    modelColors.erase(modelColors.begin() + static_cast<std::ptrdiff_t>(start), modelColors.begin() + static_cast<std::ptrdiff_t>(end));
    modelColors.insert(modelColors.begin() + static_cast<std::ptrdiff_t>(start), c.bytes.size(), color);
    ASSERT_EQ(SnapshotOf(control), (Snapshot{model, modelColors})) << c.name;
    // The paragraph index is checked against the model's line breaks after each edit, not only at
    // the end.
    ASSERT_EQ(ParagraphsOf(control), ParagraphsIn(model)) << c.name;
  }
  const Snapshot edited = SnapshotOf(control);
  // Undo returns false once the history is empty; after that the control must hold the loaded text
  // again, which shows the load itself was never a step.
  while (control.Undo()) {}
  EXPECT_EQ(SnapshotOf(control), loaded);
  EXPECT_EQ(ParagraphsOf(control), ParagraphsIn(loaded.text));
  // Redoing every step must give back exactly the state after the last edit, including its
  // paragraph bounds.
  while (control.Redo()) {}
  EXPECT_EQ(SnapshotOf(control), edited);
  EXPECT_EQ(ParagraphsOf(control), ParagraphsIn(edited.text));
}

// Removing the whole text hands it to the history instead of copying it: undo and redo must
// bring back the very bytes, colours and line breaks, and edits around it must still join and
// undo in their steps.
TEST(RichEditControlUndo, RemovingTheWholeTextComesBackWhole) {
  struct Case {
    const char* name;
    std::string replacement;
    Kind kind;
    std::string typedAfter;  // typed at the insertion point after the edit
  };
  const Case cases[] = {
      {"DeleteAll", "", Kind::kDeletion, ""},
      {"ReplaceAllByTyping", "x", Kind::kTyping, ""},
      {"ReplaceAllByTypingThenTypeOn", "x", Kind::kTyping, "yz\n"},
      {"ReplaceAllWithLines", "p\nq\rr", Kind::kPaste, ""},
  };
  for (const Case& c : cases) {
    RichEditControl control(kDefault);
    // The text is 3 + 5 + 5 + 3 = 16 bytes in four colours and has five line-break bytes, so every
    // undo below must bring back four runs and the loaded paragraphs.
    LoadInFourColours(control, {"ab\n", "Acd\r\n", "Bef\n\n", "Cgh"});
    const Snapshot before = SnapshotOf(control);
    const auto paragraphsBefore = ParagraphsOf(control);
    // The selection covers the whole text, from 0 to its length.
    Edit(control, 0, static_cast<std::int32_t>(control.Length()), c.replacement, c.kind);
    // Further typing at the insertion point that the edit left behind.
    if (!c.typedAfter.empty()) control.EditSelection(c.typedAfter, Kind::kTyping);
    const std::string expected = c.replacement + c.typedAfter;
    ASSERT_EQ(control.Text(), expected) << c.name;
    const Snapshot after = SnapshotOf(control);
    const auto paragraphsAfter = ParagraphsOf(control);
    // After the edit there is one paragraph more than the replacement has line-break bytes; with
    // no text left, that is a single empty paragraph.
    EXPECT_EQ(control.Paragraphs().ParagraphCount(),
              1 + static_cast<std::size_t>(std::count_if(expected.begin(), expected.end(), box::ParagraphIndex::IsLineBreak)))
        << c.name;
    // Two rounds of undo and redo, so the whole text handed to the history can be given back and
    // taken away again more than once.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(control.Undo()) << c.name;
      EXPECT_EQ(SnapshotOf(control), before) << c.name << " round " << round;
      EXPECT_EQ(ParagraphsOf(control), paragraphsBefore) << c.name << " round " << round;
      EXPECT_EQ(control.ColorRunCount(), 4u) << c.name;
      // The undo leaves the insertion point after the restored text, at 16.
      EXPECT_EQ(control.SelectionStart(), before.text.size()) << c.name;
      EXPECT_FALSE(control.CanUndo()) << c.name << ": the typing after joined the edit's step";
      ASSERT_TRUE(control.Redo()) << c.name;
      EXPECT_EQ(SnapshotOf(control), after) << c.name << " round " << round;
      EXPECT_EQ(ParagraphsOf(control), paragraphsAfter) << c.name << " round " << round;
      EXPECT_EQ(control.SelectionStart(), expected.size()) << c.name;
    }
  }
}

TEST(RichEditControlUndo, TypingAfterDeletingEverythingUndoesInTwoSteps) {
  RichEditControl control(kDefault);
  Load(control, "one\n", kBlue);
  Load(control, "two", kRed);
  const Snapshot loaded = SnapshotOf(control);
  Edit(control, 0, 7, "");
  // Deleting all seven bytes of "one\ntwo" leaves an empty control that still has one paragraph.
  EXPECT_EQ(control.Length(), 0u);
  EXPECT_EQ(control.Paragraphs().ParagraphCount(), 1u);
  // The control is empty, so this green becomes only the insertion format, and the typing below
  // takes it.
  control.SetSelectionColor(kGreen);
  control.EditSelection("n", Kind::kTyping);
  // "\new" is an escaped line break followed by "ew", three bytes in all, so the text becomes n,
  // line break, e, w, and its paragraphs are [0,1) and [2,4).
  control.EditSelection("\new", Kind::kTyping);
  EXPECT_EQ(SnapshotOf(control), (Snapshot{"n\new", std::vector<ColorRef>(4, kGreen)}));
  EXPECT_EQ(ParagraphsOf(control), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {2, 4}}));
  // The first undo takes away both typed parts at once; only the second one brings back the
  // deleted text.
  ASSERT_TRUE(control.Undo());
  EXPECT_EQ(control.Length(), 0u);
  EXPECT_EQ(control.Paragraphs().ParagraphCount(), 1u);
  ASSERT_TRUE(control.Undo());
  EXPECT_EQ(SnapshotOf(control), loaded);
  // "one\ntwo" has its line break at 3, so the paragraphs are [0,3) and [4,7).
  EXPECT_EQ(ParagraphsOf(control), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}, {4, 7}}));
  EXPECT_FALSE(control.CanUndo());
  // Both steps come back in order, and the text can be taken away again.
  ASSERT_TRUE(control.Redo());
  ASSERT_TRUE(control.Redo());
  EXPECT_EQ(control.Text(), "n\new");
  // The end 5 is past the four bytes of "n\new" and is cut to 4, so this deletes the whole text
  // again.
  Edit(control, 0, 5, "");
  ASSERT_TRUE(control.Undo());
  EXPECT_EQ(SnapshotOf(control), (Snapshot{"n\new", std::vector<ColorRef>(4, kGreen)}));
}

TEST(RichEditControlUndo, EditsTakeTheInsertionPointsColour) {
  RichEditControl control(kDefault);
  // "Aab" is blue at 0 to 2 and "Bcd" is red at 3 to 5.
  Load(control, "Aab", kBlue);
  Load(control, "Bcd", kRed);
  Edit(control, 3, 3, "X");  // after the blue b
  // After "X" went in at 3, position 6 falls between c (red) and d, so "Y" takes c's red.
  Edit(control, 6, 6, "Y");  // after the red c
  // Replacing [1,2) swaps the blue "a" for "Z", which takes the blue of the byte it replaces.
  Edit(control, 1, 2, "Z");  // replaces the blue a
  EXPECT_EQ(control.Text(), "AZbXBcYd");
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kBlue, kBlue, kBlue, kBlue, kRed, kRed, kRed, kRed}));
}

TEST(RichEditControlUndo, NothingToUndoOrRedo) {
  RichEditControl control(kDefault);
  Load(control, "loaded", kBlue);
  EXPECT_FALSE(control.CanUndo()) << "loaded text is never undone";
  EXPECT_FALSE(control.Undo());
  EXPECT_FALSE(control.Redo());
  EXPECT_EQ(control.Text(), "loaded");
  // An empty replacement at an insertion point changes nothing, so it adds no step.
  Edit(control, 2, 2, "");
  EXPECT_FALSE(control.CanUndo()) << "an edit that changes nothing is no step";
}

TEST(RichEditControlUndo, ContinuedTypingIsOneStep) {
  RichEditControl control(kDefault);
  Load(control, "text", kDefault);
  control.SetSelection(4, 4);
  // Five one-key typing edits, each at the insertion point the previous one left, join into one
  // step that a single Undo takes back.
  for (const char* key : {" ", "m", "o", "r", "e"}) control.EditSelection(key, Kind::kTyping);
  EXPECT_EQ(control.Text(), "text more");
  EXPECT_TRUE(control.Undo());
  EXPECT_EQ(control.Text(), "text");
  EXPECT_FALSE(control.CanUndo());
  EXPECT_TRUE(control.Redo());
  EXPECT_EQ(control.Text(), "text more");
}

TEST(RichEditControlUndo, WhatBreaksTheTypingStep) {
  struct Case {
    const char* name;
    // Runs after "1" and "2" were typed at the end of "abc" and before "3" is typed at the end;
    // the expected list shows whether it broke the typing step.
    void (*between)(RichEditControl&);
    std::vector<std::string> undone;  // the text after each Undo, until there is none left
  };
  const Case cases[] = {
      {"TypingElsewhere", [](RichEditControl& c) { Edit(c, 0, 0, "x", Kind::kTyping); }, {"xabc12", "abc12", "abc"}},
      {"ADeletion", [](RichEditControl& c) { Edit(c, 4, 5, ""); }, {"abc1", "abc12", "abc"}},
      {"APaste", [](RichEditControl& c) { Edit(c, 5, 5, "p"); }, {"abc12p", "abc12", "abc"}},
      {"TypingOverASelection", [](RichEditControl& c) { Edit(c, 0, 1, "y", Kind::kTyping); }, {"ybc12", "abc12", "abc"}},
      {"NothingBetween", [](RichEditControl& c) { c.SetSelection(5, 5); }, {"abc"}},
  };
  for (const Case& c : cases) {
    RichEditControl control(kDefault);
    Load(control, "abc", kDefault);
    Edit(control, 3, 3, "1", Kind::kTyping);
    Edit(control, 4, 4, "2", Kind::kTyping);
    c.between(control);
    // The insertion point goes to the end in every case, so "3" is always typed after the last
    // byte.
    control.SetSelection(static_cast<std::int32_t>(control.Length()), static_cast<std::int32_t>(control.Length()));
    control.EditSelection("3", Kind::kTyping);
    std::vector<std::string> undone;
    while (control.Undo()) undone.push_back(control.Text());
    EXPECT_EQ(undone, c.undone) << c.name;
  }
}

TEST(RichEditControlUndo, TypingAfterARedoIsAStepOfItsOwn) {
  RichEditControl control(kDefault);
  Edit(control, 0, 0, "ab", Kind::kTyping);
  // The typing step "ab" is undone and redone; the "c" typed afterwards is not joined to the
  // redone step.
  control.Undo();
  control.Redo();
  control.EditSelection("c", Kind::kTyping);
  EXPECT_EQ(control.Text(), "abc");
  control.Undo();
  EXPECT_EQ(control.Text(), "ab");
}

TEST(RichEditControlUndo, ANewEditForgetsWhatWasUndone) {
  RichEditControl control(kDefault);
  Edit(control, 0, 0, "one");
  control.Undo();
  EXPECT_TRUE(control.CanRedo());
  // A new edit after an undo empties the redo side of the history.
  Edit(control, 0, 0, "two");
  EXPECT_FALSE(control.CanRedo());
  EXPECT_FALSE(control.Redo());
  EXPECT_EQ(control.Text(), "two");
}

TEST(RichEditControlUndo, ProgramReplacementForgetsTheHistory) {
  RichEditControl control(kDefault);
  Load(control, "abc", kDefault);
  Edit(control, 3, 3, "d");
  // After "d" is typed at the end, removing the first byte gives "bcd"; undoing that leaves one
  // step to undo ("d") and one to redo.
  Edit(control, 0, 1, "");
  control.Undo();
  ASSERT_TRUE(control.CanUndo());
  ASSERT_TRUE(control.CanRedo());
  control.SetSelection(0, 0);
  control.ReplaceSelection("X");  // EM_REPLACESEL, not undoable
  EXPECT_FALSE(control.CanUndo());
  EXPECT_FALSE(control.CanRedo());
  // A program replacement empties both sides of the history, so there is nothing left to undo even
  // though user edits came before it.
  EXPECT_FALSE(control.Undo());
  EXPECT_EQ(control.Text(), "Xabcd");
}

TEST(RichEditControlUndo, UserEditsKeepToTheTextLimit) {
  RichEditControl control(kDefault, 6);
  Load(control, "abcd", kDefault);
  // Limit 6: only "ef" of "efgh" fits, and the insertion point lands after the last byte that went
  // in.
  Edit(control, 4, 4, "efgh");
  EXPECT_EQ(control.Text(), "abcdef");
  EXPECT_EQ(control.SelectionStart(), 6u);
  // With the control full, the "x" fits nothing and records no step.
  Edit(control, 6, 6, "x");
  EXPECT_EQ(control.Text(), "abcdef");
  // Replacing [0,3) frees three bytes, so three of "WXYZ" go in, giving "WXY" followed by "def".
  Edit(control, 0, 3, "WXYZ");  // three freed, three fit
  EXPECT_EQ(control.Text(), "WXYdef");
  control.Undo();
  EXPECT_EQ(control.Text(), "abcdef");
  control.Undo();
  EXPECT_EQ(control.Text(), "abcd");
  EXPECT_FALSE(control.CanUndo()) << "the edit that fitted nothing was no step";
}

const char* KindName(Kind kind) {
  // Gives each edit kind the word that RecordingWatcher writes first in a record; "?" is returned
  // only for a value none of the cases name.
  switch (kind) {
    case Kind::kTyping: return "typing";
    case Kind::kDeletion: return "deletion";
    case Kind::kPaste: return "paste";
    case Kind::kDrop: return "drop";
    case Kind::kUndo: return "undo";
    case Kind::kRedo: return "redo";
    case Kind::kProgram: return "program";
    case Kind::kSelection: return "select";
  }
  return "?";
}

// Every record a watcher is told, written out: kind, position, the bytes removed, the count
// inserted, and the selection after.
class RecordingWatcher final : public box::RichEditWatcher {
 public:
  // Writes a record as "kind position -removed +inserted start-end". For example, "paste 0 -ab +1
  // 1-1" means: at 0, "ab" was removed, one byte was inserted, and the selection is now 1-1. The
  // removed bytes are copied out of the record itself.
  void Changed(const box::RichEditChange& change) override {
    std::string removed;
    change.removed.CopyBytes(0, change.removed.Length(), removed);
    calls.push_back(std::string(KindName(change.kind)) + " " + std::to_string(change.position) + " -" + removed + " +" +
                    std::to_string(change.inserted) + " " + std::to_string(change.selectionAfter.start) + "-" +
                    std::to_string(change.selectionAfter.end));
  }
  std::vector<std::string> calls;
};

TEST(RichEditControlWatchers, AreToldEveryChangeOnceAsARecord) {
  using Calls = std::vector<std::string>;
  struct Case {
    const char* name;
    void (*action)(RichEditControl&);
    Calls calls;
  };
  // Each case starts from "abcdef" in blue with the watchers added after the load, so no loading
  // messages show up in the lists.
  const Case cases[] = {
      {"SetSelection", [](RichEditControl& c) { c.SetSelection(1, 3); }, Calls{"select 1 - +0 1-3"}},
      {"InsertionPoint", [](RichEditControl& c) { c.SetSelection(2, 2); }, Calls{"select 2 - +0 2-2"}},
      {"ReplaceSelection", [](RichEditControl& c) { c.SetSelection(1, 3); c.ReplaceSelection("xyz"); },
       Calls{"select 1 - +0 1-3", "program 1 -bc +3 4-4"}},
      {"AppendOneByte", [](RichEditControl& c) { c.SetSelection(6, 6); c.ReplaceSelection("x"); },
       Calls{"select 6 - +0 6-6", "program 6 - +1 7-7"}},
      {"ColourASelection", [](RichEditControl& c) { c.SetSelection(1, 4); c.SetSelectionColor(kRed); },
       Calls{"select 1 - +0 1-4", "program 1 -bcd +3 1-4"}},
      {"ColourAnInsertionPoint", [](RichEditControl& c) { c.SetSelection(1, 1); c.SetSelectionColor(kRed); },
       Calls{"select 1 - +0 1-1"}},
      {"EditSelection", [](RichEditControl& c) { Edit(c, 0, 2, "q"); }, Calls{"select 0 - +0 0-2", "paste 0 -ab +1 1-1"}},
      {"EditARangeTellsNoSelectionOfItsOwn", [](RichEditControl& c) { c.EditRange(2, 4, "", Kind::kDeletion); },
       Calls{"deletion 2 -cd +0 2-2"}},
      {"UndoLeavesTheCaretAfterTheRestoredText", [](RichEditControl& c) { Edit(c, 0, 2, "q"); c.Undo(); },
       Calls{"select 0 - +0 0-2", "paste 0 -ab +1 1-1", "undo 0 -q +2 2-2"}},
      {"Redo", [](RichEditControl& c) { Edit(c, 0, 2, "q"); c.Undo(); c.Redo(); },
       Calls{"select 0 - +0 0-2", "paste 0 -ab +1 1-1", "undo 0 -q +2 2-2", "redo 0 -ab +1 1-1"}},
      {"UndoRedoEverythingReplaced", [](RichEditControl& c) { Edit(c, 0, 6, "q"); c.Undo(); c.Redo(); },
       Calls{"select 0 - +0 0-6", "paste 0 -abcdef +1 1-1", "undo 0 -q +6 6-6", "redo 0 -abcdef +1 1-1"}},
      {"UndoEverythingDeleted", [](RichEditControl& c) { Edit(c, 0, 6, ""); c.Undo(); },
       Calls{"select 0 - +0 0-6", "paste 0 -abcdef +0 0-0", "undo 0 - +6 6-6"}},
      {"DropMovesAndUndoSelectsAgain", [](RichEditControl& c) { c.SetSelection(0, 2); c.MoveSelection(4, false); c.Undo(); },
       Calls{"select 0 - +0 0-2", "drop 0 -ab +0 0-0", "drop 2 - +2 2-4", "undo 2 -ab +0 0-0", "undo 0 - +2 0-2"}},
      {"DropCopies", [](RichEditControl& c) { c.SetSelection(4, 6); c.MoveSelection(1, true); },
       Calls{"select 4 - +0 4-6", "drop 1 - +2 1-3"}},
      {"DropWithinTheSelectionDoesNothing", [](RichEditControl& c) { c.SetSelection(1, 4); c.MoveSelection(2, false); },
       Calls{"select 1 - +0 1-4"}},
      {"NothingToUndo", [](RichEditControl& c) { c.Undo(); c.Redo(); }, Calls{}},
  };
  for (const Case& c : cases) {
    RichEditControl control(kDefault);
    Load(control, "abcdef", kBlue);
    RecordingWatcher first;
    RecordingWatcher second;
    // Two watchers are added, so the test shows each hears every record, in the same order.
    control.AddWatcher(first);
    control.AddWatcher(second);
    c.action(control);
    EXPECT_EQ(first.calls, c.calls) << c.name;
    EXPECT_EQ(second.calls, c.calls) << c.name << ": every watcher hears the same";
    // The watchers are locals declared after the control, so they are destroyed before it; they
    // are removed from it before that happens.
    control.RemoveWatcher(first);
    control.RemoveWatcher(second);
  }
}

// A watcher reads the control as the change left it, and the removed text, with its colours, from
// the record: also when the whole text went, which the record shows without a copy.
TEST(RichEditControlWatchers, SeeTheNewStateAndTheRemovedTextWithItsColours) {
  struct Case {
    const char* name;
    std::int32_t start, end;
    std::string removed;
    std::vector<ColorRef> removedColors;
  };
  const Case cases[] = {
      {"Part", 1, 4, "bAc", {kDefault, kBlue, kBlue}},
      {"Whole", 0, 6, "abAcBd", {kDefault, kDefault, kBlue, kBlue, kRed, kRed}},
  };
  for (const Case& c : cases) {
    RichEditControl control(kDefault);
    // The text is "abAcBd": default at 0 and 1, blue at 2 and 3, red at 4 and 5.
    LoadInFourColours(control, {"ab", "Ac", "Bd", ""});
    struct Watcher final : box::RichEditWatcher {
      explicit Watcher(const RichEditControl& control) : control(control) {}
      void Changed(const box::RichEditChange& change) override {
        // Selection messages are skipped, so each watcher keeps only the one record that changed
        // the text.
        if (!change.ChangesText()) return;
        // The control is read during the callback, so this string shows the state the change left
        // it in.
        texts.push_back(control.Text());
        before = change.selectionBefore;
        change.removed.CopyBytes(0, change.removed.Length(), removed);
        // Rebuilds one colour per removed byte from the record's colour runs, for comparison with
        // the expected colours.
        change.removed.ForEachColorRun(0, change.removed.Length(), [&](std::size_t from, std::size_t to, ColorRef color) {
          removedColors.insert(removedColors.end(), to - from, color);
        });
      }
      const RichEditControl& control;
      std::vector<std::string> texts;
      box::ByteRange before;
      std::string removed;
      std::vector<ColorRef> removedColors;
    } watcher(control);
    control.AddWatcher(watcher);
    Edit(control, c.start, c.end, "XY");
    std::string expected = control.Text();
    // Exactly one text change was heard, and the text read during it equals the control's final
    // text.
    EXPECT_EQ(watcher.texts, std::vector<std::string>{expected}) << c.name;
    // selectionBefore is the selection Edit set just before replacing it.
    EXPECT_EQ(watcher.before, (box::ByteRange{static_cast<std::size_t>(c.start), static_cast<std::size_t>(c.end)})) << c.name;
    EXPECT_EQ(watcher.removed, c.removed) << c.name;
    EXPECT_EQ(watcher.removedColors, c.removedColors) << c.name;
    control.RemoveWatcher(watcher);
  }
}

// How edits join into steps of the history, decided from what each edit was.
TEST(RichEditControlUndo, StepsJoinByKindAndPlace) {
  struct Step {
    std::size_t begin, end;
    std::string bytes;
    Kind kind;
    // The insertion point set before each edit; the deletion cases show it decides how steps join
    // and where the first undo leaves the insertion point.
    std::size_t caret;  // before the edit
  };
  struct Case {
    const char* name;
    std::vector<Step> edits;            // on "0123456789"
    std::vector<std::string> undone;    // the text after each Undo
    box::ByteRange selectionAfterFirstUndo;
  };
  const Case cases[] = {
      {"ContinuedTyping", {{2, 2, "a", Kind::kTyping, 2}, {3, 3, "bc", Kind::kTyping, 3}}, {"0123456789"}, {2, 2}},
      {"TypingElsewhere", {{2, 2, "a", Kind::kTyping, 2}, {0, 0, "b", Kind::kTyping, 0}}, {"01a23456789", "0123456789"}, {0, 0}},
      {"ALineBreakIsAStepOfItsOwn",
       {{2, 2, "a", Kind::kTyping, 2}, {3, 3, "\n", Kind::kTyping, 3}, {4, 4, "b", Kind::kTyping, 4}},
       {"01a\n23456789", "01a23456789", "0123456789"}, {4, 4}},
      {"ARunOfBackspace", {{5, 6, "", Kind::kDeletion, 6}, {4, 5, "", Kind::kDeletion, 5}, {3, 4, "", Kind::kDeletion, 4}},
       {"0123456789"}, {6, 6}},
      {"ARunOfDeleteLeavesTheCaretWhereItBegan",
       {{3, 4, "", Kind::kDeletion, 3}, {3, 4, "", Kind::kDeletion, 3}, {3, 4, "", Kind::kDeletion, 3}}, {"0123456789"}, {3, 3}},
      {"DeletionsApart", {{3, 4, "", Kind::kDeletion, 3}, {6, 7, "", Kind::kDeletion, 6}}, {"012456789", "0123456789"}, {6, 6}},
      {"TypingAfterDeletion", {{3, 4, "", Kind::kDeletion, 3}, {3, 3, "x", Kind::kTyping, 3}}, {"012456789", "0123456789"}, {3, 3}},
      {"PastesNeverJoin", {{1, 1, "p", Kind::kPaste, 1}, {2, 2, "q", Kind::kPaste, 2}}, {"0p123456789", "0123456789"}, {2, 2}},
  };
  for (const Case& c : cases) {
    RichEditControl control(kDefault);
    Load(control, "0123456789", kBlue);
    for (const Step& step : c.edits) {
      // The insertion point is set first, so EditRange sees where the user was before the edit.
      control.SetSelection(static_cast<std::int32_t>(step.caret), static_cast<std::int32_t>(step.caret));
      control.EditRange(step.begin, step.end, step.bytes, step.kind);
    }
    std::vector<std::string> undone;
    bool first = true;
    while (control.Undo()) {
      undone.push_back(control.Text());
      if (first) {
        EXPECT_EQ(control.SelectionStart(), c.selectionAfterFirstUndo.start) << c.name;
        EXPECT_EQ(control.SelectionEnd(), c.selectionAfterFirstUndo.end) << c.name;
      }
      first = false;
    }
    EXPECT_EQ(undone, c.undone) << c.name;
    while (control.Redo()) {}
    RichEditControl replayed(kDefault);
    Load(replayed, "0123456789", kBlue);
    // The replay applies the same edits without setting any insertion point, and only its text is
    // compared.
    for (const Step& step : c.edits) replayed.EditRange(step.begin, step.end, step.bytes, step.kind);
    EXPECT_EQ(control.Text(), replayed.Text()) << c.name << ": redo brings every step back";
  }
}

// The loader's inline path (no observer, no history) and the general one (an observer is
// watching) must build the same document from the same messages.
// The append point remembers what the last message left; each way of leaving it must be seen.
TEST(RichEditControl, AppendPointFollowsEveryOtherMessage) {
  struct Case {
    const char* name;
    // Runs after "ab" was loaded in blue; the test then puts "z" at the end and checks which
    // colour it took.
    void (*between)(RichEditControl&);  // after "ab" in blue, before "z" is put at the end
    std::string text;
    std::vector<ColorRef> colors;
  };
  const Case cases[] = {
      {"ColourSetThenInsertionPointSetAgain", [](RichEditControl& c) { c.SetSelectionColor(kRed); },
       "abz", {kBlue, kBlue, kBlue}},
      {"ColourSetThenNothingInserted",
       [](RichEditControl& c) { c.SetSelectionColor(kRed); c.ReplaceSelection(""); },
       "abz", {kBlue, kBlue, kBlue}},
      {"ColourSetAwayFromTheEnd",
       [](RichEditControl& c) { c.SetSelection(0, 0); c.SetSelectionColor(kRed); },
       "abz", {kBlue, kBlue, kBlue}},
      {"ReplacedInTheMiddle",
       [](RichEditControl& c) { InsertAt(c, 1, "xy", kRed); },
       "axybz", {kBlue, kRed, kRed, kBlue, kBlue}},
      {"LastByteRecoloured",
       [](RichEditControl& c) { c.SetSelection(1, 2); c.SetSelectionColor(kGreen); },
       "abz", {kBlue, kGreen, kGreen}},
      {"SelectionToTheEnd",
       [](RichEditControl& c) { c.SetSelection(1, -1); },
       "abz", {kBlue, kBlue, kBlue}},
  };
  for (const Case& c : cases) {
    RichEditControl control(kDefault);
    Load(control, "ab", kBlue);
    c.between(control);
    // The end is read again, because some cases change the length.
    const auto end = static_cast<std::int32_t>(control.Length());
    control.SetSelection(end, end);
    control.ReplaceSelection("z");
    EXPECT_EQ(control.Text(), c.text) << c.name;
    EXPECT_EQ(Colors(control), c.colors) << c.name;
    EXPECT_EQ(control.SelectionStart(), c.text.size()) << c.name;
    EXPECT_EQ(control.SelectionEnd(), c.text.size()) << c.name;
  }
}

TEST(RichEditControl, LoadersFastPathAndGeneralPathAgree) {
  // A fixed seed gives the same file on every run.
  std::mt19937 random(950);
  std::string file;
  const char alphabet[] = "ABCxy \n\r\xA4\xA4\x41\0";
  // sizeof counts the literal's closing NUL; subtracting one leaves it out, but the NUL written
  // inside the alphabet can still be picked. That gives an empty string, so that step inserts
  // nothing, and later positions run past the length and are cut to the end.
  for (int i = 0; i < 20000; ++i) file += alphabet[random() % (sizeof alphabet - 1)];
  // The limit is below the 20000-byte file, so loading stops when the control reports Full.
  RichEditControl fast(kDefault, 15000);
  RichEditControl general(kDefault, 15000);
  RecordingWatcher observer;
  general.AddWatcher(observer);
  // Both controls get the same messages; the only difference is that general has a watcher
  // attached.
  for (RichEditControl* control : {&fast, &general}) {
    ColorRef color = kDefault;
    for (std::size_t position = 0; position < file.size(); ++position) {
      control->SetSelection(static_cast<std::int32_t>(position), static_cast<std::int32_t>(position));
      if (file[position] == 'A') color = kBlue;
      if (file[position] == 'B') color = kRed;
      if (file[position] == 'C') color = kGreen;
      // Only A, B and C change the colour, and only then is a colour message sent, as the loader
      // does.
      if (file[position] >= 'A' && file[position] <= 'C') control->SetSelectionColor(color);
      const char text[2] = {file[position], '\0'};
      control->ReplaceSelection(text);
      if (control->Full()) break;
    }
  }
  // The watcher heard the loading, so general took the path used when a watcher is attached.
  EXPECT_FALSE(observer.calls.empty());
  EXPECT_EQ(fast.Length(), 15000u);
  EXPECT_EQ(fast.Text(), general.Text());
  EXPECT_EQ(Colors(fast), Colors(general));
  EXPECT_EQ(fast.ColorRunCount(), general.ColorRunCount());
  EXPECT_EQ(fast.SelectionStart(), general.SelectionStart());
  EXPECT_EQ(fast.InsertionColor(), general.InsertionColor());
  ASSERT_EQ(fast.Paragraphs().ParagraphCount(), general.Paragraphs().ParagraphCount());
  for (std::size_t i = 0; i < fast.Paragraphs().ParagraphCount(); ++i) {
    ASSERT_EQ(fast.Paragraphs().ParagraphStart(i), general.Paragraphs().ParagraphStart(i)) << i;
    ASSERT_EQ(fast.Paragraphs().ParagraphEnd(i, fast.Length()), general.Paragraphs().ParagraphEnd(i, general.Length())) << i;
  }
  // And the paragraph index agrees with the bytes.
  std::size_t breaks = 0;
  // Counts every '\n' and '\r' byte as a break, so the index must hold one paragraph more than
  // that count.
  for (char c : fast.Text()) breaks += c == '\n' || c == '\r';
  EXPECT_EQ(fast.Paragraphs().ParagraphCount(), breaks + 1);
  general.RemoveWatcher(observer);
}

// Loading keeps some of the control's state behind while it appends byte after byte; every
// other message and every read must find it whole. Each case breaks into the loading now and then
// (at varying distances, across the 64 KiB blocks and a text limit) and is done on a control
// loading by the short way and on one a watcher keeps on the general way: both must agree at
// every break and at the end.
TEST(RichEditControl, MessagesBetweenLoadedBytesSeeTheWholeText) {
  struct Case {
    const char* name;
    void (*between)(RichEditControl&);
  };
  const Case cases[] = {
      {"ReadsOnly", [](RichEditControl&) {}},
      {"CaretToStartAndBack", [](RichEditControl& c) { c.SetSelection(0, 0); c.SetSelection(-1, -1); }},
      {"LastBytesRecoloured",
       [](RichEditControl& c) {
         const auto end = static_cast<std::int32_t>(c.Length());
         // The start is kept at 0 or above, because a negative start would give an empty selection
         // instead (see SelectionPastTheEndMeansTheEnd).
         c.SetSelection(std::max(end - 3, 0), end);
         c.SetSelectionColor(kGreen);
       }},
      {"ProgramReplacesTheEnd", [](RichEditControl& c) { c.ReplaceSelection("pq"); }},
      {"UserTypesInTheMiddleAndUndoes",
       [](RichEditControl& c) {
         // Types into the middle and then undoes it, so the text after the break is the text
         // before it.
         c.EditRange(c.Length() / 2, c.Length() / 2, "xy", box::EditKind::kTyping);
         c.Undo();
       }},
      {"UserTypesAtTheEnd", [](RichEditControl& c) { c.EditSelection("tt", box::EditKind::kTyping); }},
      {"WatcherComesAndGoes",
       [](RichEditControl& c) {
         // The watcher is added and removed inside the lambda, so it is never attached after it is
         // destroyed.
         RecordingWatcher watcher;
         c.AddWatcher(watcher);
         c.SetSelection(-1, -1);
         c.RemoveWatcher(watcher);
       }},
  };
  std::mt19937 random(2026);
  std::string file;
  const char alphabet[] = "ABCxyzxyz \n\r\xA4\x41\0";
  // 80000 bytes against a limit of 69000 takes the loading past the first 64 KiB block; the NUL
  // written in the alphabet makes some steps insert nothing.
  for (int i = 0; i < 80000; ++i) file += alphabet[random() % (sizeof alphabet - 1)];
  // Each read, to be made first after some bytes were appended.
  using Reading = std::vector<std::size_t>;
  using Read = Reading (*)(const RichEditControl&);
  // Each entry reads one part of the state; at a break, one chosen in turn is done first, so every
  // kind of read gets to be the first access after bytes were appended.
  const Read reads[] = {
      [](const RichEditControl& c) { return Reading{c.Length()}; },
      [](const RichEditControl& c) { return Reading{c.Full()}; },
      [](const RichEditControl& c) { return Reading{c.SelectionStart(), c.SelectionEnd()}; },
      [](const RichEditControl& c) {
        std::string bytes;
        c.CopyBytes(c.Length() >= 5 ? c.Length() - 5 : 0, c.Length(), bytes);
        return Reading(bytes.begin(), bytes.end());
      },
      [](const RichEditControl& c) {
        const std::string text = c.Text();
        return Reading{text.size(), text.empty() ? 0u : static_cast<unsigned char>(text.back())};
      },
      [](const RichEditControl& c) {
        if (c.Length() == 0) return Reading{};
        return Reading{c.ColorAt(c.Length() - 1), static_cast<unsigned char>(c.ByteAt(c.Length() - 1))};
      },
      [](const RichEditControl& c) {
        Reading runs;
        c.ForEachColorRun(0, c.Length(), [&](std::size_t from, std::size_t to, ColorRef color) {
          runs.insert(runs.end(), {from, to, color});
        });
        return runs;
      },
      [](const RichEditControl& c) { return Reading{c.Paragraphs().ParagraphCount(), c.InsertionColor(), c.ColorRunCount()}; },
  };
  // Every read, in a fixed order, so the two controls can be compared as one value.
  const auto state = [&reads](const RichEditControl& c) {
    std::vector<Reading> readings;
    for (Read read : reads) readings.push_back(read(c));
    return readings;
  };
  for (const Case& c : cases) {
    RichEditControl fast(kDefault, 69000);
    RichEditControl general(kDefault, 69000);
    RecordingWatcher observer;
    general.AddWatcher(observer);
    std::size_t nextBreak = 1;
    std::size_t breaks = 0;
    // The loop stops once fast is full; general gets exactly the same messages, so it is expected
    // to fill at the same point.
    for (std::size_t position = 0; position < file.size() && !fast.Full(); ++position) {
      for (RichEditControl* control : {&fast, &general}) {
        control->SetSelection(static_cast<std::int32_t>(position), static_cast<std::int32_t>(position));
        const char byte = file[position];
        if (byte >= 'A' && byte <= 'C') control->SetSelectionColor(byte == 'A' ? kBlue : byte == 'B' ? kRed : kGreen);
        const char text[2] = {byte, '\0'};
        control->ReplaceSelection(text);
      }
      if (position + 1 == nextBreak) {
        // Breaks come further apart as loading goes on, at uneven distances. From 1, the next
        // break falls after byte 2 (1 + 1 + 0 + 0), then 4 (2 + 1 + 0 + 1), then 8 (4 + 1 + 0 +
        // 3), then 10 (8 + 1 + 1 + 0).
        nextBreak += 1 + nextBreak / 8 + position % 7;
        const Read first = reads[breaks++ % std::size(reads)];
        ASSERT_EQ(first(fast), first(general)) << c.name << " read first after byte " << position;
        // Both states are compared before the case's messages run, and again after them.
        ASSERT_EQ(state(fast), state(general)) << c.name << " before the break after byte " << position;
        c.between(fast);
        c.between(general);
        ASSERT_EQ(state(fast), state(general)) << c.name << " after the break after byte " << position;
      }
    }
    EXPECT_TRUE(fast.Full()) << c.name;
    EXPECT_EQ(fast.Text(), general.Text()) << c.name;
    EXPECT_EQ(Colors(fast), Colors(general)) << c.name;
    EXPECT_EQ(state(fast), state(general)) << c.name;
    general.RemoveWatcher(observer);
  }
}

// Bytes in blocks, as the editor encodes a paste.
box::BlockBuffer<box::TextByte> BlocksOf(const std::string& bytes) {
  // The bytes are put into the buffer by a single Insert at 0, reinterpreted as TextByte.
  box::BlockBuffer<box::TextByte> blocks;
  blocks.Insert(0, reinterpret_cast<const box::TextByte*>(bytes.data()), bytes.size());
  return blocks;
}

// A paste of several blocks, handed over as blocks, wherever it lands in a text of several
// blocks: the text, colours and line breaks agree with a plain model after the paste, its undo
// and its redo, and after typing into the pasted text; the watchers are told the removed bytes
// and the inserted count; a copy taken before keeps what it had.
TEST(RichEditControlUndo, APasteOfBlocksGoesInWholeAndComesOutAgain) {
  struct Case {
    const char* name;
    std::size_t textBytes;
    std::size_t start;
    std::size_t end;
    std::size_t textLimit;
  };
  constexpr std::size_t kText = 200000;
  const Case cases[] = {
      {"at the start", kText, 0, 0, RichEditControl::kDefaultTextLimit},
      {"inside a block", kText, 70000, 70000, RichEditControl::kDefaultTextLimit},
      {"at a block boundary", kText, 65536, 65536, RichEditControl::kDefaultTextLimit},
      {"at the end", kText, kText, kText, RichEditControl::kDefaultTextLimit},
      {"over a selection across blocks", kText, 60000, 140000, RichEditControl::kDefaultTextLimit},
      {"over the whole text", kText, 0, kText, RichEditControl::kDefaultTextLimit},
      {"into an empty control", 0, 0, 0, RichEditControl::kDefaultTextLimit},
      {"cut at the text limit", kText, 1000, 1000, kText + 100000},
  };
  std::string pasted;
  // Lines of 1 to 70 copies of a letter, each ended by a line break, until there are at least
  // 250000 bytes; the ASSERT below checks that this fills more than two blocks.
  for (std::size_t line = 0; pasted.size() < 250000; ++line) pasted += std::string(1 + line % 70, static_cast<char>('a' + line % 26)) + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RichEditControl control(kDefault, c.textLimit);
    const ColorRef colors[] = {kDefault, kBlue, kRed, kGreen};
    std::string model;
    std::vector<ColorRef> modelColors;
    // The same four-colour pieces as above, here with capital letters, until the model holds at
    // least textBytes bytes; "into an empty control" loads nothing.
    for (std::size_t piece = 0; model.size() < c.textBytes; ++piece) {
      const std::string bytes = piece % 4 == 3 ? "\n" : std::string(1 + piece % 3, static_cast<char>('A' + piece % 26));
      Load(control, bytes, colors[piece % 4]);
      model += bytes;
      modelColors.insert(modelColors.end(), bytes.size(), colors[piece % 4]);
    }
    const Snapshot loaded = SnapshotOf(control);
    // Taken of the whole text before the paste; the end of the case checks it still holds those
    // bytes.
    const box::TextSnapshot before = control.Snapshot(0, control.Length());
    const std::size_t start = std::min(c.start, model.size());
    const std::size_t end = std::min(c.end, model.size());
    control.SetSelection(static_cast<std::int32_t>(start), static_cast<std::int32_t>(end));  // as the editor leaves it
    RecordingWatcher watcher;
    control.AddWatcher(watcher);
    // The bytes that fit: the limit less what remains once the selection is removed. For "cut at
    // the text limit", 300000 less a text of just over 200000 leaves about 100000 of the roughly
    // 250000 pasted bytes.
    const std::size_t fits = std::min(pasted.size(), c.textLimit - (model.size() - (end - start)));
    // The selection's first byte, else the byte before the insertion point, else the first byte;
    // an empty control gives kDefault.
    const ColorRef color = start < end ? modelColors[start] : start > 0 ? modelColors[start - 1] : model.empty() ? kDefault : modelColors[0];
    box::BlockBuffer<box::TextByte> blocks = BlocksOf(pasted);
    ASSERT_GT(blocks.BlockCount(), 2u);
    // The blocks are moved in, and the check below shows the source buffer is left empty.
    control.EditRangeTaking(start, end, std::move(blocks), Kind::kPaste);
    EXPECT_EQ(blocks.Length(), 0u);
    const std::string removed = model.substr(start, end - start);
    model.replace(start, end - start, pasted.substr(0, fits));
    modelColors.erase(modelColors.begin() + static_cast<std::ptrdiff_t>(start), modelColors.begin() + static_cast<std::ptrdiff_t>(end));
    modelColors.insert(modelColors.begin() + static_cast<std::ptrdiff_t>(start), fits, color);
    const Snapshot edited{model, modelColors};
    ASSERT_EQ(SnapshotOf(control), edited);
    ASSERT_EQ(ParagraphsOf(control), ParagraphsIn(model));
    const std::string at = std::to_string(start) + " -";
    const std::string after = std::to_string(start + fits) + "-" + std::to_string(start + fits);
    ASSERT_EQ(watcher.calls.size(), 1u);
    // One paste record: the removed bytes, the count that fitted, and the insertion point after
    // it.
    EXPECT_EQ(watcher.calls[0], "paste " + at + removed + " +" + std::to_string(fits) + " " + after);
    ASSERT_TRUE(control.Undo());
    EXPECT_EQ(SnapshotOf(control), loaded);
    EXPECT_EQ(ParagraphsOf(control), ParagraphsIn(loaded.text));
    ASSERT_TRUE(control.Redo());
    EXPECT_EQ(SnapshotOf(control), edited);
    EXPECT_EQ(ParagraphsOf(control), ParagraphsIn(model));
    ASSERT_EQ(watcher.calls.size(), 3u);
    // Undoing a paste over a selection leaves the insertion point after the restored bytes, at
    // end; with an empty selection nothing comes back, and it stays at start.
    const std::size_t caretAfterUndo = start == end ? start : end;
    EXPECT_EQ(watcher.calls[1], "undo " + at + pasted.substr(0, fits) + " +" + std::to_string(end - start) + " " +
                                    std::to_string(caretAfterUndo) + "-" + std::to_string(caretAfterUndo));
    EXPECT_EQ(watcher.calls[2], "redo " + at + removed + " +" + std::to_string(fits) + " " + after);
    // Typing into the pasted text changes only the text: undone, the paste and the text before it
    // come back; redone, both.
    control.EditRange(start + 5, start + 5, "typed", Kind::kTyping);
    const Snapshot typed = SnapshotOf(control);
    while (control.Undo()) {}
    EXPECT_EQ(SnapshotOf(control), loaded);
    while (control.Redo()) {}
    EXPECT_EQ(SnapshotOf(control), typed);
    // The string is sized first, because this CopyBytes writes through a char pointer.
    std::string copied(before.Length(), '\0');
    before.CopyBytes(0, before.Length(), copied.data());
    // After the paste, its undo and redo, and the typing, the snapshot taken before still holds
    // the loaded bytes.
    EXPECT_EQ(copied, loaded.text);
    control.RemoveWatcher(watcher);
  }
}

}  // namespace
