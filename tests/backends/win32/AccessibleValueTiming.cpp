// Times what a screen reader that reads the box's value on every change costs each key: types
// characters into the box of the window captioned Form1 one at a time, waits for the box's value
// change event, reads the value through IAccessible from this process, and prints each key's time
// in the order typed, the part of it until the change was heard, the box's processor time over all
// keys, then the median, 90th percentile and longest time from sending a key to having its value,
// and the value's length.
//
//   markview_value_timing [keys]      (20 keys by default; 0: only whether the box answers)
//   MARKVIEW_READ_FIRST=1: reads the value once before typing and prints that time apart
#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool valueChanged = false;

void CALLBACK Heard(HWINEVENTHOOK, DWORD, HWND, LONG object, LONG, DWORD, DWORD) {
  if (object == OBJID_CLIENT) valueChanged = true;
}

// The processor time (user and kernel) the process has used, in seconds; 0 where it cannot be read.
double ProcessorSeconds(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!process || !::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  const auto ticks = [](FILETIME time) { return static_cast<double>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart); };
  return (ticks(kernel) + ticks(user)) / 1e7;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 20;
  ::CoInitialize(nullptr);
  const HWND form = ::FindWindowW(nullptr, L"Form1");
  const HWND box = ::FindWindowExW(form, nullptr, L"MarkviewRichEdit", nullptr);
  if (!box) {
    std::puts("error no box");
    return 2;
  }
  IAccessible* accessible = nullptr;
  if (::AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible)) != S_OK) {
    std::puts("error AccessibleObjectFromWindow");
    return 3;
  }
  DWORD process = 0;
  ::GetWindowThreadProcessId(box, &process);
  const HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &Heard,
                                               process, 0, WINEVENT_OUTOFCONTEXT);
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  // A reader reads the value once when it meets the box, before anything is typed: that first call
  // through COM sets up its marshalling in both processes, and is timed on its own.
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  double firstRead = 0;
  if (keys > 0 && std::getenv("MARKVIEW_READ_FIRST")) {
    LARGE_INTEGER start, end;
    ::QueryPerformanceCounter(&start);
    BSTR value = nullptr;
    accessible->get_accValue(self, &value);
    ::QueryPerformanceCounter(&end);
    ::SysFreeString(value);
    firstRead = Seconds(start, end, frequency);
  }
  // The box's own processor time over all keys tells its work from waiting for a busy machine
  // (the system counts it in 10 ms ticks, too coarse for one key).
  const HANDLE boxProcess = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  const double workBefore = ProcessorSeconds(boxProcess);
  std::vector<double> times, heard;
  UINT length = 0;
  for (int key = 0; key < keys; ++key) {
    valueChanged = false;
    LARGE_INTEGER start, end;
    ::QueryPerformanceCounter(&start);
    ::PostMessageW(box, WM_CHAR, L'x', 1);
    MSG message;
    while (!valueChanged) {
      if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_ALLINPUT) == WAIT_TIMEOUT) {
        std::puts("error no value change event within 10 s");
        return 4;
      }
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
    LARGE_INTEGER event;
    ::QueryPerformanceCounter(&event);
    heard.push_back(Seconds(start, event, frequency));
    BSTR value = nullptr;
    accessible->get_accValue(self, &value);
    ::QueryPerformanceCounter(&end);
    length = value ? ::SysStringLen(value) : 0;
    ::SysFreeString(value);
    times.push_back(Seconds(start, end, frequency));
  }
  const double work = ProcessorSeconds(boxProcess) - workBefore;
  if (times.empty()) {
    std::puts("ready");  // no keys asked: the box answers
    return 0;
  }
  // Each key's time in the order typed, which shows whether the longest is the first or any, and
  // the part of it until the change was heard (the box painted and told it).
  std::printf("each");
  for (const double time : times) std::printf(" %.3f", time);
  std::printf("\nheard");
  for (const double time : heard) std::printf(" %.3f", time);
  std::printf("\nbox processor time %.3f s, %.4f s a key", work, work / keys);
  std::printf("\n");
  if (firstRead > 0) std::printf("first read before typing %.4f s\n", firstRead);
  std::sort(times.begin(), times.end());
  std::printf("keys %d median %.4f s 90%% %.4f s max %.4f s value %u units\n", keys, times[times.size() / 2],
              times[times.size() * 9 / 10], times.back(), length);
  ::UnhookWinEvent(hook);
  if (boxProcess) ::CloseHandle(boxProcess);
  accessible->Release();
  ::CoUninitialize();
  return 0;
}
