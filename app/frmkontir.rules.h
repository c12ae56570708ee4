#pragma once

// What the account-assignment window does to the invoice model, without its widgets: the proposal of
// the ledger accounts, the check before OK, which account cells may be edited, the VAT marks of a line
// and the replacement of one account by another within a column.

#include <string>
#include <vector>

#include "converter.h"
#include "noi.reader.invoice.h"

// The four accounts of a line, in the order of their grid columns.
enum TKontirLineAccount : int { klaNetto, klaAfaFizetendo, klaAfaVissza, klaAfaForditott };

const Variant& LineAccount(const TCustomImportInvoiceLine& ALine, TKontirLineAccount AAccount);
void SetLineAccount(TCustomImportInvoiceLine& ALine, TKontirLineAccount AAccount, const Variant& AValue);

// Sets the partner account of every invoice and the four accounts of every line from the working posting
// configuration; earlier line accounts are discarded. An invoice without lines keeps its partner account.
void ProposeAccounts(const TImportInvoiceList& AInvoices);

// "" when the invoices may be imported, else the error text to show.
std::string CheckInvoicesError(const TImportInvoiceList& AInvoices);

// Whether the user may set that account of the line; the net account always.
bool CanEditLineAccount(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine,
                        TKontirLineAccount AAccount);

// The "ÁFA%" and "MENTES" texts of a line; at most one of them is not empty.
struct TKontirLineMarks {
  std::string AfaKulcs;
  std::string Mentes;
};
TKontirLineMarks GetLineMarks(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine);

// An account cell refuses Null and the empty text.
bool IsEmptyCellValue(const Variant& AValue);
// An account is a text of digits.
bool IsAccountText(const std::string& AText);

// In that account of the lines: where AFrom is Null every assigned account becomes ATo, otherwise every
// account equal to AFrom. Answers how many lines changed.
int ReplaceLineAccounts(const std::vector<TCustomImportInvoiceLine*>& ALines, TKontirLineAccount AAccount,
                        const Variant& AFrom, const Variant& ATo);
