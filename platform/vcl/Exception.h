// The class library's exceptions: Exception carries a message; EAbort is the silent one;
// EOutOfMemory stands for an allocation that failed.
#pragma once

#include <exception>

#include "AnsiString.h"

class Exception : public std::exception {
 public:
  explicit Exception(const AnsiString& message) : message_(message) {}
  const AnsiString& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  AnsiString message_;
};

// Raised to leave an operation without an error box: the application object swallows it.
class EAbort : public Exception {
 public:
  using Exception::Exception;
};

// An allocation failed: what std::bad_alloc becomes when it reaches the application object.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};
