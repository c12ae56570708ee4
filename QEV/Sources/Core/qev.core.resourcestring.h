#pragma once

#include <string>
#include <string_view>

#include "platform.rtl.resourcestring.h"

// The platform layer declares its replaceable messages; they are hooked from here.
using platform::rtl::LoadResString;
using platform::rtl::TResourceString;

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
