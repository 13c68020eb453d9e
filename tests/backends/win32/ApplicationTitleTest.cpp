// The application's title from a Windows path: the folder ends at either slash or a drive's colon.
#include <gtest/gtest.h>

#include "TApplication.h"

namespace {

TEST(ApplicationTitleOnWindows, FolderEndsAtEitherSlashOrADrive) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"C:\\Program Files\\markview\\MarkView.exe", "Markview"},
      {"C:/tools/MARKVIEW.EXE", "Markview"},
      {"\\\\server\\share\\v1.2\\markview.exe", "markview"},
      {"D:markview.exe", "markview"},  // the first character keeps its case
  };
  for (const auto& c : cases) EXPECT_EQ(TApplication::TitleOfExecutable(c.path).Bytes(), std::string(c.title)) << c.path;
}

}  // namespace
