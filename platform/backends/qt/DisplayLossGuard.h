// Ends the program quietly, with exit status 0, however its display goes away: the connection to
// the X server or the Wayland compositor lost, or a window of ours destroyed by another client.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QtGlobal>
#include <vector>

class DisplayLossGuard : public QAbstractNativeEventFilter {
 public:
  // Installs the guard on the running Qt application for the life of the object; make it after
  // the application object and destroy it before.
  DisplayLossGuard();
  ~DisplayLossGuard() override;
  DisplayLossGuard(const DisplayLossGuard&) = delete;
  DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

  // X11: a DestroyNotify of one of our windows that we did not destroy ourselves ends the event
  // loops (the main window's loop, or the error box's, which then counts as dismissed); the X
  // errors that requests on such a window then raise are dropped.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // Whether message is the platform plugin's report that its display connection broke, after
  // which it ends the process with a failure status of its own.
  static bool ReportsLostDisplay(const char* message);

 private:
  // Only windows created by our own QWidgets count; returns whether the window is one.
  static bool IsLiveWindowOfOurs(unsigned window);
  bool IsDestroyedWindow(unsigned window) const;

  std::vector<unsigned> destroyed_;  // our windows another client destroyed
};
