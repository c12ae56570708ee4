/*
 * Proposes ledger accounts for imported invoices and holds the rules the account-assignment window
 * applies to them. ProposeAccounts reads the vertical posting table once and gives each line the
 * rows of its scheme. ProposeLine clears the line's four accounts, then walks those rows and
 * routes each account by the row's currency type. LineAccount and SetLineAccount map the
 * four-value enum onto the line's fields, and both the proposal and ReplaceLineAccounts go through
 * them. CheckInvoicesError, CanEditLineAccount and GetLineMarks only read the invoices.
 */
#include "frmkontir.rules.h"

#include <algorithm>

#include "converter.kontirutil.h"

namespace {

bool IsSales(const TImportInvoice& AInvoice) {
  return AInvoice.Direction() == idOutbound;
}

bool IsPartnerKind(TFKVSZType AKind) {
  return AKind == fkvVevo || AKind == fkvSzallito;
}

std::string AccountOf(TFKVSZType AKind, const TImportInvoice& AInvoice,
                      const TCustomImportInvoiceLine& ALine) {
  Variant account;
  GetFKVSZAccount(AKind, AInvoice, ALine, account);
  return VarIsNullOrEmpty(account) ? std::string() : VarToStr(account);
}

void SetIfNotEmpty(TCustomImportInvoiceLine& ALine, TKontirLineAccount AAccount, const std::string& AValue) {
  if (!AValue.empty()) SetLineAccount(ALine, AAccount, Variant(AValue));
}

void ProposeLine(const TVerticalKontirRows& ARows, TImportInvoice& AInvoice, TImportInvoiceLine& ALine) {
  // Clearing first means a row that does not apply leaves its account Null, not a value from an
  // earlier proposal.
  for (TKontirLineAccount account : {klaNetto, klaAfaFizetendo, klaAfaVissza, klaAfaForditott})
    SetLineAccount(ALine, account, Variant::Null());
  // A zero VAT amount keeps the payable and reclaimable accounts Null, so a 0% line on a sales
  // invoice gets no payable VAT account.
  const bool hasVat = ALine.LineVatAmount() != Currency();
  for (const TVerticalKontirRecord& row : ARows) {
    const std::string debit = AccountOf(row.Tartozik, AInvoice, ALine);
    const std::string credit = AccountOf(row.Kovetel, AInvoice, ALine);
    // The debit side decides whenever it names a kind; the credit side is used only when the debit
    // is fkvnull.
    const TFKVSZType kind = row.Tartozik != fkvnull ? row.Tartozik : row.Kovetel;
    const std::string& account = row.Tartozik != fkvnull ? debit : credit;
    switch (row.CurrencyType) {
      case ctBrutto:
        // A gross row on the revenue or cost side (an EU sale has no net row) is the line's own account;
        // only the partner's gross row is the invoice's partner account.
        if (IsPartnerKind(kind))
          AInvoice.SetGrossAccountNumber(Variant(account));
        else if (kind != fkvnull)
          ALine.SetLineNetAccountNumber(Variant(account));
        break;
      case ctNetto:
        ALine.SetLineNetAccountNumber(Variant(account));
        break;
      case ctAfa: {
        // A row is reverse-charge when either side names the reverse VAT kind.
        const bool reverse = row.Tartozik == fkvForditottAfa || row.Kovetel == fkvForditottAfa;
        // On sales only the payable VAT row sets an account, and only for a line with VAT.
        if (IsSales(AInvoice)) {
          if (row.AfaSor == asFizetendo && hasVat) ALine.SetLineVatAccountNumberPayable(Variant(account));
        } else if (!reverse) {
          if (hasVat) ALine.SetLineVatAccountNumberReclaimable(Variant(account));
        } else if (row.AfaSor == asFizetendo) {
          // Reverse-charge payable row: its credit is the payable account and its debit the
          // reverse account; SetIfNotEmpty leaves Null where a side yields no account.
          SetIfNotEmpty(ALine, klaAfaFizetendo, credit);
          SetIfNotEmpty(ALine, klaAfaForditott, debit);
        } else if (row.AfaSor == asVisszaigenylendo) {
          SetIfNotEmpty(ALine, klaAfaVissza, debit);
          SetIfNotEmpty(ALine, klaAfaForditott, credit);
        }
        break;
      }
    }
  }
}

}  // namespace

const Variant& LineAccount(const TCustomImportInvoiceLine& ALine, TKontirLineAccount AAccount) {
  switch (AAccount) {
    case klaAfaFizetendo:
      return ALine.LineVatAccountNumberPayable();
    case klaAfaVissza:
      return ALine.LineVatAccountNumberReclaimable();
    case klaAfaForditott:
      return ALine.LineVatAccountNumberReverse();
    case klaNetto:
      break;
  }
  // klaNetto, and any value outside the four cases, falls through to the net account.
  return ALine.LineNetAccountNumber();
}

void SetLineAccount(TCustomImportInvoiceLine& ALine, TKontirLineAccount AAccount, const Variant& AValue) {
  switch (AAccount) {
    case klaNetto:
      ALine.SetLineNetAccountNumber(AValue);
      break;
    case klaAfaFizetendo:
      ALine.SetLineVatAccountNumberPayable(AValue);
      break;
    case klaAfaVissza:
      ALine.SetLineVatAccountNumberReclaimable(AValue);
      break;
    case klaAfaForditott:
      ALine.SetLineVatAccountNumberReverse(AValue);
      break;
  }
}

void ProposeAccounts(const TImportInvoiceList& AInvoices) {
  // The window posts for a firm that reclaims VAT; the exemption flag only travels with the invoices.
  TVerticalKontirTable table;
  GetVerticalKontirTable(false, table);
  for (TImportInvoice* invoice : AInvoices) {
    for (TImportInvoiceLine* line : *invoice->Lines())
      ProposeLine(table[GetKontirScheme(*invoice, *line)], *invoice, *line);
  }
}

std::string CheckInvoicesError(const TImportInvoiceList& AInvoices) {
  bool anyWithData = false;
  for (const TImportInvoice* invoice : AInvoices) {
    // Invoices marked NoData are neither checked for a payment date nor counted, so a list of only
    // such invoices gets the second message.
    if (invoice->NoData()) continue;
    if (platform::types::IsNoDate(invoice->PaymentDate()))
      return "Az importálást nem lehet folytatni, mert van olyan számla, amelynek a fizetési határideje nem "
             "kitöltött!";
    anyWithData = true;
  }
  if (!anyWithData) return "Az importálás nem folytatható, mert nincs számla, amit importálni lehetne!";
  return {};
}

bool CanEditLineAccount(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine,
                        TKontirLineAccount AAccount) {
  // Any non-zero rate counts, negative ones included.
  const bool hasRate = ALine.VatPercentage() != 0;
  const bool reverse = ALine.VatDomesticReverseCharge();
  switch (AAccount) {
    case klaNetto:
      return true;
    case klaAfaFizetendo:
      // Payable VAT: any reverse-charge line, or a sales line with a rate.
      return reverse || (IsSales(AInvoice) && hasRate);
    case klaAfaVissza:
      return !IsSales(AInvoice) && (hasRate || reverse);
    case klaAfaForditott:
      // Reverse VAT: purchases only, either domestic reverse charge or an EU invoice.
      return !IsSales(AInvoice) && (reverse || AInvoice.IsEU());
  }
  return false;
}

TKontirLineMarks GetLineMarks(const TImportInvoice& AInvoice, const TCustomImportInvoiceLine& ALine) {
  TKontirLineMarks marks;
  // The branches are tried in order (out of scope, exemption, reverse charge, EU, rate), which
  // keeps at most one text set. A 27% line gives "27%"; a rate of zero or less gives nothing.
  if (ALine.VatOutofScope_Case() != vosNONE) {
    // An unknown case with its own text shows the fixed "ÁTHK"; otherwise the text comes from the
    // table indexed by the case.
    marks.Mentes = ALine.VatOutofScope_Case() == vosUNKNOWN && !ALine.VatOutOfScope().empty()
                       ? "ÁTHK"
                       : std::string(VatOutOfScopeTexts[ALine.VatOutofScope_Case()]);
  } else if (ALine.VatExemption_Case() != veNONE) {
    // Here an unknown case with text shows that text itself.
    marks.Mentes = ALine.VatExemption_Case() == veUNKNOWN && !ALine.VatExemption().empty()
                       ? ALine.VatExemption()
                       : std::string(VatExemptionTexts[ALine.VatExemption_Case()]);
  } else if (ALine.VatDomesticReverseCharge()) {
    marks.AfaKulcs = "FAD";
  } else if (AInvoice.IsEU()) {
    marks.AfaKulcs = "EU";
  } else if (ALine.VatPercentage() > 0) {
    marks.AfaKulcs = std::to_string(ALine.VatPercentage()) + "%";
  }
  return marks;
}

bool IsEmptyCellValue(const Variant& AValue) {
  return VarIsNullOrEmpty(AValue) || VarToStr(AValue).empty();
}

bool IsAccountText(const std::string& AText) {
  return !AText.empty() &&
         std::all_of(AText.begin(), AText.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int ReplaceLineAccounts(const std::vector<TCustomImportInvoiceLine*>& ALines, TKontirLineAccount AAccount,
                        const Variant& AFrom, const Variant& ATo) {
  // Null or Empty AFrom switches to matching every assigned account.
  const bool anyAssigned = VarIsNullOrEmpty(AFrom);
  const std::string from = anyAssigned ? std::string() : VarToStr(AFrom);
  int changed = 0;
  for (TCustomImportInvoiceLine* line : ALines) {
    const Variant& cell = LineAccount(*line, AAccount);
    // Unassigned cells are skipped in both modes, so a replacement never fills a blank account.
    if (IsEmptyCellValue(cell)) continue;
    // Compared as text: a cell whose text is "381" matches AFrom "381".
    if (!anyAssigned && VarToStr(cell) != from) continue;
    SetLineAccount(*line, AAccount, ATo);
    ++changed;
  }
  return changed;
}
