// The display going away, as the end of the program rather than a failure.
#include "DisplayLossGuard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageLogContext>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace qt {

namespace {

QtMessageHandler gPreviousHandler = nullptr;
int gSignalWriteEnd = -1;

// The session ends: its signal is turned into a byte on the pipe, read in the event loop.
void OnSessionEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(gSignalWriteEnd, &byte, 1);  // a full pipe has one already
  errno = saved;
}

// Qt's platform plugins print one of these and then end the process with status 1 (X11: exit,
// Wayland: _exit), from wherever they noticed: no event or signal comes first. Nothing can be
// shown or saved without the display, and nothing is ever written, so the process ends here, at
// once, with the program's one exit status.
void EndOnLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (DisplayLossGuard::ReportsLostDisplay(message.toUtf8().constData())) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (gPreviousHandler) {
    gPreviousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

DisplayLossGuard::DisplayLossGuard() {
  gPreviousHandler = qInstallMessageHandler(EndOnLostDisplay);
  QCoreApplication::instance()->installNativeEventFilter(this);
  WatchSessionEnd();
}

DisplayLossGuard::~DisplayLossGuard() {
  if (signalNotifier_) {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    signalNotifier_.reset();
    gSignalWriteEnd = -1;
    ::close(signalPipe_[0]);
    ::close(signalPipe_[1]);
  }
  if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
  qInstallMessageHandler(gPreviousHandler);
  gPreviousHandler = nullptr;
}

void DisplayLossGuard::WatchSessionEnd() {
  // Without the pipe the signals keep their default, which ends the process by the signal.
  if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  gSignalWriteEnd = signalPipe_[1];
  signalNotifier_ = std::make_unique<QSocketNotifier>(signalPipe_[0], QSocketNotifier::Read);
  QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    while (::read(signalPipe_[0], bytes, sizeof bytes) > 0) {
    }
    End();
  });
  struct sigaction action {};
  action.sa_handler = OnSessionEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

void DisplayLossGuard::End() {
  ended_ = true;
  QCoreApplication::exit(0);
}

bool DisplayLossGuard::ReportsLostDisplay(const char* message) {
  static constexpr const char* kPrefixes[] = {"The X11 connection broke", "The Wayland connection broke",
                                              "The Wayland connection experienced a fatal error"};
  for (const char* prefix : kPrefixes) {
    if (std::strncmp(message, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

bool DisplayLossGuard::IsLiveWindowOfOurs(unsigned window) {
  // internalWinId: a widget without a native window of its own must not be given one here.
  for (const QWidget* widget : QApplication::allWidgets()) {
    if (widget->internalWinId() == window) return true;
  }
  return false;
}

bool DisplayLossGuard::IsDestroyedWindow(unsigned window) const {
  return std::find(destroyed_.begin(), destroyed_.end(), window) != destroyed_.end();
}

bool DisplayLossGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const unsigned kind = event->response_type & 0x7f;
  if (kind == 0) {
    // An error: requests on a window another client destroyed fail, and say nothing new.
    const auto* error = static_cast<const xcb_generic_error_t*>(message);
    return IsDestroyedWindow(error->resource_id);
  }
  if (kind != XCB_DESTROY_NOTIFY) return false;
  const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
  // Our own widgets forget their window before destroying it, so a window still known to a
  // widget was destroyed by someone else.
  if (!IsLiveWindowOfOurs(destroyed->window)) return false;
  destroyed_.push_back(destroyed->window);
  End();
  return true;
}

}  // namespace qt
