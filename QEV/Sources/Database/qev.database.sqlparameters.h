#pragma once

#include "qev.database.h"

#include <string>
#include <string_view>

// A parameter name is an identifier: [A-Za-z_][A-Za-z0-9_]*.
bool IsValidParamName(std::string_view AParamName);

// Whether the SQL text uses the parameter: a colon directly before the name, the name as a whole
// word, letters compared without regard to case. A name that is no identifier raises
// EQEVDatabaseException, since it would become part of the pattern.
bool SQLUsesParameter(std::string_view ASQL, std::string_view AParamName);
