/*
 * Copies the platform's SQL time-stamp variant type code into a global at initialisation.
 */
#include "qev.core.variants.h"

#include "platform.rtti.variant.h"

uint16_t SQLTimeStampVarType = 0;

void InitializeQevCoreVariants() {
  SQLTimeStampVarType = platform::rtti::varSQLTimeStamp;
}
