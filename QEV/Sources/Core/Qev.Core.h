#pragma once

#include "platform.rtl.exceptions.h"

// Root of the framework's own exception classes.
TLY_DECLARE_EXCEPTION(EQEVException, platform::rtl::Exception);
TLY_DECLARE_EXCEPTION(EQEVArgumentNullException, EQEVException);
TLY_DECLARE_EXCEPTION(EQEVInvalidEnumArgumentException, EQEVException);
TLY_DECLARE_EXCEPTION(EQEVInvalidCastException, EQEVException);
