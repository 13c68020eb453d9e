// Test helpers: a fresh temporary folder that a test works in, files with exact bytes, and what a
// reader delivers.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

// Makes a fresh temporary folder the current one for the lifetime of the object, then removes
// it and goes back.
class ScopedWorkingFolder {
 public:
  ScopedWorkingFolder() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    do {
      folder_ = std::filesystem::temp_directory_path() / ("markview-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder_));  // false: the name was taken
    std::filesystem::current_path(folder_);
  }
  ~ScopedWorkingFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;  // a folder left behind in /tmp harms no later test
    std::filesystem::remove_all(folder_, ignored);
  }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

  const std::filesystem::path& Path() const { return folder_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every byte reader delivers until its end (a reader has int Get(), negative at the end).
template <class Reader>
std::string ReadAll(Reader& reader) {
  std::string delivered;
  for (int c; (c = reader.Get()) >= 0;) delivered += static_cast<char>(c);
  return delivered;
}
