/*
 * Keeps one process-wide map from (area, English text) to a replacement text; ToolkitText returns
 * the replacement, or the English text itself when none was set.
 */
#include "platform.ui.texts.h"

#include <map>
#include <utility>

namespace platform::ui {

namespace {

std::map<std::pair<std::string, std::string>, std::string, std::less<>>& Texts() {
  // Created on first use and never freed, so it stays usable from code that runs during static
  // destruction.
  static auto* texts = new std::map<std::pair<std::string, std::string>, std::string, std::less<>>();
  return *texts;
}

}  // namespace

void SetToolkitText(std::string_view AArea, std::string_view AEnglish, std::string AText) {
  Texts()[{std::string(AArea), std::string(AEnglish)}] = std::move(AText);
}

std::string ToolkitText(std::string_view AArea, std::string_view AEnglish) {
  auto it = Texts().find(std::pair<std::string, std::string>(AArea, AEnglish));
  return it == Texts().end() ? std::string(AEnglish) : it->second;
}

}  // namespace platform::ui
