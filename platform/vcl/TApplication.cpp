// The application object.
#include "TApplication.h"

#include <cctype>
#include <new>

TApplication* Application = nullptr;

TApplication::TApplication(std::unique_ptr<WidgetSet> widgetSet, std::string_view executablePath)
    : TComponent(nullptr), widgetSet_(std::move(widgetSet)), title_(TitleOfExecutable(executablePath)) {
  // Never written: address space (or, on Windows, commit) is what runs out first and what it
  // holds; untouched pages take no physical memory.
  for (std::size_t bytes = kMemoryReserveBytes; !memoryReserve_ && bytes >= kSmallestMemoryReserveBytes; bytes /= 2) {
    memoryReserve_.reset(new (std::nothrow) char[bytes]);
    memoryReserveBytes_ = bytes;
  }
}

// The forms go first (as owned components, in ~TComponent), while the widget set that shows
// them still exists; so destroy them here, before the members.
TApplication::~TApplication() {
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  widgetSet_->RunMessageLoop(*mainForm_, [this](std::exception_ptr exception) { HandleException(exception); });
}

void TApplication::ShowException(const Exception* e) { widgetSet_->ShowErrorBox(title_, WithFullStop(e->Message())); }

void TApplication::HandleException(std::exception_ptr exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const EAbort&) {
    // Raised on purpose to leave an operation quietly.
  } catch (const Exception& e) {
    ShowException(&e);
  } catch (const std::bad_alloc&) {
    ReleaseMemoryReserve();
    const EOutOfMemory outOfMemory;
    ShowException(&outOfMemory);
  } catch (...) {
    const Exception empty("");
    ShowException(&empty);
  }
}

void TApplication::ReleaseMemoryReserve() { memoryReserve_.reset(); }

namespace {
#ifdef _WIN32
constexpr std::string_view kFolderSeparators = "/\\:";  // either slash, and a drive's colon
#else
constexpr std::string_view kFolderSeparators = "/";
#endif
}  // namespace

AnsiString TApplication::TitleOfExecutable(std::string_view path) {
  const std::size_t slash = path.find_last_of(kFolderSeparators);
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i) {
    // Only ASCII letters: lower-casing single bytes of a UTF-8 name would break its characters.
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return AnsiString(std::move(title));
}

AnsiString TApplication::WithFullStop(const AnsiString& message) {
  if (message.IsEmpty() || static_cast<unsigned char>(message[message.Length()]) <= '.') return message;
  return message + ".";
}
