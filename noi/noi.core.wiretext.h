#pragma once

#include <span>
#include <string_view>

#include "platform.text.casing.h"

// Index of a wire text in its table, compared without regard to case; -1 when none matches.
inline int NOIWireTextIndex(std::span<const std::string_view> texts, std::string_view text) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (platform::text::SameText(texts[i], text)) return static_cast<int>(i);
  return -1;
}

// The value of a wire text, compared without regard to case; ADefault when none matches.
template <typename T>
T NOIWireTextValue(std::span<const std::string_view> texts, std::string_view text, T ADefault) {
  const int index = NOIWireTextIndex(texts, text);
  return index < 0 ? ADefault : static_cast<T>(index);
}

// The wire text of an enumeration value; the empty text for a value outside the table.
inline std::string_view NOIWireText(std::span<const std::string_view> texts, int value) {
  return value >= 0 && static_cast<std::size_t>(value) < texts.size() ? texts[static_cast<std::size_t>(value)]
                                                                      : std::string_view();
}
