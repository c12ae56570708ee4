#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace platform::rtl {

// A replaceable platform message: code declares it once with its built-in text and reads it
// through LoadResString, so that a replacement installed at start-up is seen everywhere.
struct TResourceString {
  explicit constexpr TResourceString(std::string_view ADefault) : Default(ADefault) {}
  TResourceString(const TResourceString&) = delete;
  TResourceString& operator=(const TResourceString&) = delete;

  std::string_view Default;
  // The text in force instead of Default; the texts it points to live until the process ends.
  std::atomic<const std::string*> Current{nullptr};
};

std::string LoadResString(const TResourceString& AResource);

// The message with each "%s" replaced by the next argument, in order.
std::string FormatResString(const TResourceString& AResource, std::initializer_list<std::string_view> AArgs);

}  // namespace platform::rtl
