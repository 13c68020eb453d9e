// Ends the program quietly, with exit status 0, however its display goes away: the connection to
// the X server or the Wayland compositor lost, a window of ours destroyed by another client, or
// the session ending (SIGTERM, SIGHUP).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QtGlobal>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace qt {

class DisplayLossGuard : public QAbstractNativeEventFilter {
 public:
  // Installs the guard on the running Qt application for the life of the object; make it after
  // the application object and destroy it before.
  DisplayLossGuard();
  ~DisplayLossGuard() override;
  DisplayLossGuard(const DisplayLossGuard&) = delete;
  DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

  // X11: a DestroyNotify of one of our windows that we did not destroy ourselves ends the
  // program (see End); the X errors that requests on such a window then raise are dropped.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // Whether the window went or the session ended: the event loops were told to end, and no new
  // one should start.
  bool Ended() const { return ended_; }

  // Whether message is the platform plugin's report that its display connection broke, after
  // which it ends the process with a failure status of its own.
  static bool ReportsLostDisplay(const char* message);

 private:
  // Only windows created by our own QWidgets count; returns whether the window is one.
  static bool IsLiveWindowOfOurs(unsigned window);
  bool IsDestroyedWindow(unsigned window) const;

  // Ends every running event loop, and marks the program as ending for those yet to run.
  void End();
  void WatchSessionEnd();

  std::vector<unsigned> destroyed_;  // our windows another client destroyed
  bool ended_ = false;
  // The read end of the pipe the session's end signals write to, and its watcher.
  int signalPipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> signalNotifier_;
};

}  // namespace qt
