// Dispatch of events with exceptions caught at the outermost handler.
#include "ExceptionCatchingApplication.h"

#include <QMetaObject>

namespace qt {

bool ExceptionCatchingApplication::notify(QObject* receiver, QEvent* event) {
  if (!handler_) return QApplication::notify(receiver, event);
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handler_(std::current_exception());  // shown in the error box; the loop goes on
    return false;
  }
}

void ExceptionCatchingApplication::ReportLater(std::exception_ptr exception) {
  // A queued call is an event: rethrown there, the exception passes through notify above.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [exception] { std::rethrow_exception(exception); }, Qt::QueuedConnection);
}

}  // namespace qt
