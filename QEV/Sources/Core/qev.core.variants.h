#pragma once

#include <cstdint>

// The variant type codes of the SQL time-stamp variants, read at module initialisation.
extern uint16_t SQLTimeStampVarType;
void InitializeQevCoreVariants();
