// Dispatch of events with exceptions caught at the outermost handler.
#include "ExceptionCatchingApplication.h"

bool ExceptionCatchingApplication::notify(QObject* receiver, QEvent* event) {
  if (!handler_) return QApplication::notify(receiver, event);
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handler_(std::current_exception());  // shown in the error box; the loop goes on
    return false;
  }
}
