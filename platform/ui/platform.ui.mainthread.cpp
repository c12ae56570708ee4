#include "platform.ui.mainthread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace platform::ui {

struct QtMainThreadQueue::Receiver : QObject {};

QtMainThreadQueue::QtMainThreadQueue() : FReceiver(std::make_unique<Receiver>()) {
  if (QCoreApplication::instance()) FReceiver->moveToThread(QCoreApplication::instance()->thread());
}

QtMainThreadQueue::~QtMainThreadQueue() = default;

// Queued events to one receiver are delivered in the order they were posted.
void QtMainThreadQueue::Queue(std::function<void()> AProc) {
  QMetaObject::invokeMethod(FReceiver.get(), std::move(AProc), Qt::QueuedConnection);
}

void InstallMainThreadQueue() {
  platform::threading::SetMainThreadQueue(std::make_shared<QtMainThreadQueue>());
}

}  // namespace platform::ui
