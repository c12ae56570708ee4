#pragma once

// Posting rules: the scheme of an invoice line, the rows of each scheme, and the account that a kind
// of posting takes from the working posting configuration.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "noi.reader.invoice.h"

// The kind of account a posting row takes.
enum TFKVSZType : uint8_t {
  fkvnull,
  fkvVevo,
  fkvSzallito,
  fkvArbevetel,
  fkvKoltseg,
  fkvFizAfa,
  fkvVisszAfa,
  fkvKapottEloleg,
  fkvAdottEloleg,
  fkvForditottAfa
};

// The amount of a row: gross, net or VAT.
enum TCurrencyType : uint8_t { ctBrutto, ctNetto, ctAfa };

// For a VAT row: whether it takes the line's payable or its reclaimable VAT account.
enum TAfaSor : uint8_t { asNone, asFizetendo, asVisszaigenylendo };

// One posting row: debit kind, credit kind, amount, VAT row.
struct TVerticalKontirRecord {
  TFKVSZType Tartozik = fkvnull;
  TFKVSZType Kovetel = fkvnull;
  TCurrencyType CurrencyType = ctBrutto;
  TAfaSor AfaSor = asNone;

  constexpr TVerticalKontirRecord() = default;
  constexpr TVerticalKontirRecord(TFKVSZType ATartozik, TFKVSZType AKovetel, TCurrencyType ACurrencyType,
                                  TAfaSor AAfasor)
      : Tartozik(ATartozik), Kovetel(AKovetel), CurrencyType(ACurrencyType), AfaSor(AAfasor) {}
  bool operator==(const TVerticalKontirRecord&) const = default;
};

// Posting schemes 0 to 9: even for issued invoices, odd for received ones.
inline constexpr int KontirSchemeCount = 10;
using TVerticalKontirRows = std::vector<TVerticalKontirRecord>;
using TVerticalKontirTable = std::array<TVerticalKontirRows, KontirSchemeCount>;

// The rows of every scheme; AAfaMentes for a firm that is subjectively VAT-exempt.
void GetVerticalKontirTable(bool AAfaMentes, TVerticalKontirTable& ATable);

int GetKontirScheme(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine);

// The account text of a kind from WorkFeladasConfig (the kind's built-in default for an empty
// configured text), or Null for fkvnull. EInvalidOpException while there is no working configuration.
void GetFKVSZAccount(TFKVSZType AType, const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine,
                     Variant& AAccount);

// The other party: the supplier of a received invoice, the customer of an issued one.
TImportInvoicePartner* GetInvoicePartner(const TImportInvoice& AInvoice);

// The configured partner account of the invoice, as it stands (an empty text stays empty).
void GetInvoicePartnerAccount(const TImportInvoice& AInvoice, std::string& AAccount);
