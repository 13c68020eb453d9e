// Which of Windows' ANSI code pages the box decodes with instead of Big5.
#include <gtest/gtest.h>

#include <optional>

#include "SystemLocale.h"

namespace {

using sys::CodePageId;

TEST(AnsiCodePage, ChineseAndKoreanAreTheirOwnOthersKeepBig5) {
  const struct {
    unsigned ansiCodePage;
    std::optional<CodePageId> codePage;
  } cases[] = {
      {950, CodePageId::kTraditionalChinese}, {936, CodePageId::kSimplifiedChinese}, {949, CodePageId::kKorean},
      {932, std::nullopt},  // Japanese
      {1252, std::nullopt}, {1251, std::nullopt}, {65001, std::nullopt}, {0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::EastAsianCodePageOfAnsiCodePage(c.ansiCodePage), c.codePage) << c.ansiCodePage;
}

}  // namespace
