/*
 * Watches QObjects for destruction through their destroyed signal and reports each one through
 * OnFreeNotification. The connections are kept so they can be cut when a watch is removed or the
 * watcher dies.
 */
#include "platform.ui.freenotification.h"

#include <algorithm>

namespace platform::ui {

TqevFreeNotification::~TqevFreeNotification() {
  // Cutting the connections stops the lambdas, which capture this, from running once the watcher
  // is gone.
  for (const TWatch& watch : FWatched) QObject::disconnect(watch.Connection);
}

void TqevFreeNotification::FreeNotification(QObject* AComponent) {
  if (!AComponent) return;
  // An object watched already is not connected twice.
  for (const TWatch& watch : FWatched)
    if (watch.Component == AComponent) return;
  auto connection = QObject::connect(AComponent, &QObject::destroyed, [this](QObject* AGone) {
    // The entry is dropped before the handler runs.
    std::erase_if(FWatched, [AGone](const TWatch& watch) { return watch.Component == AGone; });
    if (OnFreeNotification) OnFreeNotification(AGone);
  });
  FWatched.push_back({AComponent, connection});
}

void TqevFreeNotification::RemoveFreeNotification(QObject* AComponent) {
  auto it = std::find_if(FWatched.begin(), FWatched.end(),
                         [AComponent](const TWatch& watch) { return watch.Component == AComponent; });
  if (it == FWatched.end()) return;
  QObject::disconnect(it->Connection);
  FWatched.erase(it);
}

}  // namespace platform::ui
