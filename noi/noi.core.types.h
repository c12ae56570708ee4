#pragma once

#include <array>
#include <string>
#include <string_view>

// Invoice data versions 1.x, 2.0 and 3.0.
enum TNOIVersion : int { nv1, nv2, nv3 };

inline constexpr std::array<std::string_view, 3> NOIVersionTexts = {"1.0", "2.0", "3.0"};

// Which endpoint the client uses.
enum TNOIServer : int { nsAuto, nsLive, nsTest };

// Any text other than the three version texts gives nv1.
TNOIVersion StrToNOIVersion(std::string_view AText);
