#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace platform::ui {

// Tells a watcher when one of the objects it watches is destroyed (QObject::destroyed), so that it can
// drop its reference; the object passed is already being destroyed and must only be compared.
class TqevFreeNotification {
public:
  using TqevFreeNotificationEvent = std::function<void(QObject* AComponent)>;

  TqevFreeNotification() = default;
  ~TqevFreeNotification();
  TqevFreeNotification(const TqevFreeNotification&) = delete;
  TqevFreeNotification& operator=(const TqevFreeNotification&) = delete;

  TqevFreeNotificationEvent OnFreeNotification;

  void FreeNotification(QObject* AComponent);
  void RemoveFreeNotification(QObject* AComponent);

private:
  struct TWatch {
    QObject* Component;
    QMetaObject::Connection Connection;
  };
  std::vector<TWatch> FWatched;
};

}  // namespace platform::ui
