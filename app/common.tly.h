#pragma once
// The application's exception class: validation failures of the dialogs, shown as a plain error message.
#include "platform.rtl.exceptions.h"

TLY_DECLARE_EXCEPTION(ETLYException, platform::rtl::Exception);
