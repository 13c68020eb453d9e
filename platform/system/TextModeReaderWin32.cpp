// The text-mode reader's file through Windows' file functions.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>

#include "TextModeReader.h"

namespace sys {
namespace {

// A narrow path, as the program names its files, in the system's ANSI code page.
std::wstring WidePath(const std::string& path) {
  const int length = ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (length > 0) ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
  return wide;
}

}  // namespace

std::intptr_t TextModeReader::OpenFile(const std::string& path) {
  if (path.empty()) return kNoFile;
  // Read-only, and other programs may go on reading, writing, renaming or deleting the file.
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory open too, so that it is turned away below like a
  // device or a pipe, by its type, rather than by an error that differs from system to system.
  const HANDLE handle = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kNoFile;
  // Only a file on a disk: a pipe or a console could block a read, a directory holds no text.
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(handle);
    return kNoFile;
  }
  return reinterpret_cast<std::intptr_t>(handle);
}

long TextModeReader::ReadSome(std::intptr_t file, char* into, std::size_t count) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  DWORD got = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(file), into, wanted, &got, nullptr)) return -1;
  return static_cast<long>(got);
}

void TextModeReader::CloseFile(std::intptr_t file) {
  // The result of closing a file opened for reading tells nothing worth acting on.
  ::CloseHandle(reinterpret_cast<HANDLE>(file));
}

}  // namespace sys
