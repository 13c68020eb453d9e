// The Qt application object, which hands exceptions raised while an event is dispatched to the
// class library's application object instead of letting them unwind through Qt.
#pragma once

#include <QApplication>

#include "WidgetSet.h"

class ExceptionCatchingApplication : public QApplication {
 public:
  ExceptionCatchingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  // While set, exceptions from event handlers go to handler; otherwise they propagate.
  void SetExceptionHandler(WidgetSet::ExceptionHandler handler) { handler_ = std::move(handler); }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  WidgetSet::ExceptionHandler handler_;
};
