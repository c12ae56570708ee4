#pragma once

#include <string>
#include <string_view>

#include "platform.rtl.exceptions.h"
#include "platform.rtti.variant.h"
#include "platform.text.formatsettings.h"

TLY_DECLARE_EXCEPTION(ENAVXMLInvoiceFormatException, platform::rtl::Exception);

// True when the text is empty (no trimming).
bool IsEmptyText(std::string_view AText);

// Rounds to the given number of decimals, an exact half away from zero.
double RoundUp(double AValue, int ADigits);

// A value as the text of an XML element, by kind: 0 text, 1 integer, 2 Boolean, 3 date,
// 4 date-time, 5 and 7 "0.00####", 6 "0.00", 8 "0.####", 9 payment method, 10 alphanumeric or
// "0000", 11 alphanumeric. A value unfit for its kind raises ENAVXMLInvoiceFormatException naming AName.
std::string ValueToXMLText(const platform::rtti::Variant& AValue, int AKind, std::string_view AName);

// The module's number format: "." as decimal separator; set when the module starts.
const platform::text::TFormatSettings& NOIFormatSettings();

void InitializeNOICoreUtils();
