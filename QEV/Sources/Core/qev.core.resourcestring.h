#pragma once

#include <atomic>
#include <string>
#include <string_view>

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

struct TqevResData {
  std::string OriginalStr;
  std::string ModifierStr;
};

class TqevResourceString {
public:
  // From now on AResource yields AResourceStr; a second Hook keeps the text from before the first.
  static void Hook(TResourceString& AResource, std::string_view AResourceStr);
  // Every hooked message yields its text from before its first Hook again; the table is emptied.
  static void RestoreOriginal();
  // Releases the table; replacements in force stay in force.
  static void Deinit();
};
