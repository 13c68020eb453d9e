// The application object: creates the forms, runs the message loop, reports exceptions in the
// error box. The one instance is the global Application.
#pragma once

#include <exception>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Exception.h"
#include "TComponent.h"
#include "TForm.h"
#include "WidgetSet.h"

class TApplication : public TComponent {
 public:
  // executablePath gives the title (see TitleOfExecutable).
  TApplication(std::unique_ptr<WidgetSet> widgetSet, std::string_view executablePath);
  ~TApplication() override;

  // Prepares the application object; nothing needs preparing yet.
  void Initialize() {}

  // Makes a Form owned by the application and stores it in *reference; the first form made is
  // the main form. Its description is read and its OnCreate fired before this returns. When the
  // description cannot be read, the form is destroyed, *reference left null, and the exception
  // passed on.
  template <class Form>
  void CreateForm(Form** reference);

  // Shows the main form and dispatches messages until it is closed.
  void Run();

  // The error box: e's message, with a full stop added where it lacks one, titled Title().
  void ShowException(const Exception* e);

  // What happens to an exception raised in an event handler or while a message is dispatched:
  // an EAbort is swallowed; an Exception is shown; a failed allocation (std::bad_alloc) is shown
  // as EOutOfMemory, after the memory reserve is given back so that the error box and the window's
  // next paint have room; anything else shows an empty message.
  void HandleException(std::exception_ptr exception);

  // Memory set aside at start, given back when an allocation fails. Its size is address space
  // enough for the error box and a paint of the window: a thread's stack, images, font caches.
  // Where that much cannot be had, the largest of its halves down to kSmallestMemoryReserveBytes
  // that can is kept: a smaller reserve still lets the box and the window through more often
  // than none.
  static constexpr std::size_t kMemoryReserveBytes = std::size_t{48} << 20;
  static constexpr std::size_t kSmallestMemoryReserveBytes = std::size_t{6} << 20;
  bool HoldsMemoryReserve() const { return memoryReserve_ != nullptr; }
  std::size_t MemoryReserveBytes() const { return memoryReserve_ ? memoryReserveBytes_ : 0; }

  const AnsiString& Title() const { return title_; }
  TForm* MainForm() const { return mainForm_; }
  WidgetSet* FindWidgetSet() const override { return widgetSet_.get(); }

  // The executable's file name without its folder, cut at its first full stop, with every
  // character but the first in lower case ("/opt/MarkView.bin" gives "Markview").
  static AnsiString TitleOfExecutable(std::string_view path);
  // message with a full stop appended when it is non-empty and its last character sorts after
  // the full stop.
  static AnsiString WithFullStop(const AnsiString& message);

 private:
  // Gives the reserve back, once: the window's first paint after a failed load needs it as much
  // as the error box, and later failures have what the failed operation gave back.
  void ReleaseMemoryReserve();

  std::unique_ptr<WidgetSet> widgetSet_;
  std::unique_ptr<char[]> memoryReserve_;
  std::size_t memoryReserveBytes_ = 0;
  AnsiString title_;
  TForm* mainForm_ = nullptr;
};

extern TApplication* Application;

template <class Form>
void TApplication::CreateForm(Form** reference) {
  Form* form = new Form(this);  // owned by this application from here on
  *reference = form;
  try {
    form->Initialize();
  } catch (...) {
    *reference = nullptr;
    delete form;
    throw;
  }
  if (!mainForm_) mainForm_ = form;
}
