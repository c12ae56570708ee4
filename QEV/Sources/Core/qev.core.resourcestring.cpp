/*
 * Swaps the text a platform message yields and can swap it back. Hook saves the message's text
 * from before its first replacement, keyed by the message's address. Redirect then points the
 * message at a copy kept in gTexts. A deque keeps its elements in place on push_back, so pointers
 * handed out earlier stay valid.
 */
#include "qev.core.resourcestring.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace {

std::mutex gLock;
std::unique_ptr<std::map<TResourceString*, TqevResData>> gTable;
// Every text a message was ever redirected to; messages may still point to any of them.
std::deque<std::string> gTexts;

void Redirect(TResourceString& resource, const std::string& text) {
  gTexts.push_back(text);
  // The release store publishes the finished string to any thread that loads Current with acquire.
  resource.Current.store(&gTexts.back(), std::memory_order_release);
}

}  // namespace

void TqevResourceString::Hook(TResourceString& AResource, std::string_view AResourceStr) {
  std::lock_guard lock(gLock);
  if (!gTable) gTable = std::make_unique<std::map<TResourceString*, TqevResData>>();
  auto [entry, added] = gTable->try_emplace(&AResource);
  if (added) entry->second.OriginalStr = LoadResString(AResource);
  entry->second.ModifierStr = std::string(AResourceStr);
  Redirect(AResource, entry->second.ModifierStr);
}

void TqevResourceString::RestoreOriginal() {
  std::lock_guard lock(gLock);
  if (!gTable) return;
  for (auto& [resource, data] : *gTable) Redirect(*resource, data.OriginalStr);
  gTable->clear();
}

void TqevResourceString::Deinit() {
  std::lock_guard lock(gLock);
  gTable.reset();
}
