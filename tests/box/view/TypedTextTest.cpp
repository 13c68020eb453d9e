// Which typed characters are text: control characters dropped, surrogate halves joined across calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TypedText.h"

namespace {

TEST(TypedText, KeepsTextAndJoinsSurrogateHalves) {
  struct Case {
    const char* name;
    std::vector<std::u16string> typed;  // one call each, as a toolkit's messages come
    std::u16string text;                // what all of them type
  };
  const Case cases[] = {
      {"Letters", {u"a", u"b\u4E2D"}, u"ab\u4E2D"},
      {"ATab", {u"\t"}, u"\t"},
      {"ControlCharactersAreNotText", {u"\x1B", u"\r", u"\n", u"\b", u"\x7F", u"\x85", u"\x9F"}, u""},
      {"AmongText", {u"a\x01" u"b"}, u"ab"},
      {"APairInOneCall", {u"\U00020000"}, u"\U00020000"},
      {"APairInTwoCalls", {u"\xD840", u"\xDC00"}, u"\U00020000"},
      {"ALowHalfAlone", {u"\xDC00", u"a"}, u"a"},
      {"AHighHalfThenALetter", {u"\xD840", u"a", u"\xDC00"}, u"a"},
      {"TwoHighHalvesKeepTheSecond", {u"\xD83D", u"\xD840", u"\xDC00"}, u"\U00020000"},
      {"AFormatCharacterIsText", {u"\u200B"}, u"\u200B"},
  };
  for (const Case& c : cases) {
    box::TypedText typed;
    std::u16string text;
    for (const std::u16string& units : c.typed) text += typed.Take(units);
    EXPECT_TRUE(text == c.text) << c.name << ": " << text.size() << " units";
  }
}

}  // namespace
