// The Qt application object, which hands exceptions raised while an event is dispatched to the
// class library's application object instead of letting them unwind through Qt.
#pragma once

#include <QApplication>
#include <exception>

#include "WidgetSet.h"

namespace qt {

class ExceptionCatchingApplication : public QApplication {
 public:
  ExceptionCatchingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  // While set, exceptions from event handlers go to handler; otherwise they propagate.
  void SetExceptionHandler(WidgetSet::ExceptionHandler handler) { handler_ = std::move(handler); }

  bool notify(QObject* receiver, QEvent* event) override;

  // Hands exception to the handler from the event loop, once the code now running has returned.
  // For code that Qt calls outside event dispatch (answering another program's request for the
  // clipboard, say), where an exception would unwind through Qt and end the event loop.
  static void ReportLater(std::exception_ptr exception);

 private:
  WidgetSet::ExceptionHandler handler_;
};

}  // namespace qt
