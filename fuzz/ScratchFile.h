// A file in a private temporary folder that each fuzz input overwrites; the folder goes with the
// object.
#pragma once

#include <string>
#include <string_view>

class ScratchFile {
 public:
  // Makes a fresh folder under the system's temporary folder; the file is called name in it.
  // Aborts when the folder cannot be made: no input could be tried without it.
  explicit ScratchFile(std::string_view name);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return path_; }

  // Replaces the file's content with bytes exactly. Aborts when the write fails.
  void Write(std::string_view bytes) const;

 private:
  std::string folder_;
  std::string path_;
};
