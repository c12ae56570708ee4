#pragma once

// Ten-Soft's own dBase tables in its data folder: the firms, their partners and the program version.
// Ten-Soft keeps its tables in code page 852 and names its files in any case.

#include <string>
#include <vector>

#include "converter.tensoft.params.h"
#include "noi.api.invoice.simpletypes.h"
#include "platform.rtl.exceptions.h"
#include "platform.types.datetime.h"

TLY_DECLARE_EXCEPTION(ETenSoftTableError, platform::rtl::Exception);

inline constexpr const char* TenSoftVersionTable = "verzio.dbf";

// The path of AName in AFolder, the name matched without regard to case; empty when there is none.
std::string FindTenSoftTable(const std::string& AFolder, const std::string& AName);

// The last two digits of the year of ADate, which Ten-Soft's yearly tables carry in their names.
std::string TenSoftYearID(platform::types::TDate ADate);

struct TTenSoftFirm {
  std::string Code;       // VKOD
  std::string Name;       // VNEV
  std::string TaxNumber;  // VADOSZAM, digits only
};

// Every record of the firm table in file order. ETenSoftTableError when the table cannot be read.
std::vector<TTenSoftFirm> ReadTenSoftFirms(const std::string& AFileName);

// Replaces ADictionary with the firm's customers (issued invoices) or suppliers (received ones);
// each duplicate partner is left out with a warning in AWarnings.
void ReadTenSoftPartners(const std::string& AFileName, const std::string& AFirmCode,
                         TInvoiceDirection ADirection, TTenSoftPartnerDictionary& ADictionary,
                         std::vector<std::string>& AWarnings);

// VERZIO of the first record, "1.0" for an empty table.
std::string ReadTenSoftVersion(const std::string& AFileName);
