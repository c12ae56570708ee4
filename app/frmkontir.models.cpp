/*
 * Provides the Qt models behind the account-assignment grids: TKontirInvoiceModel shows one row
 * per invoice of a list, and TKontirLineModel shows either every line of one invoice or, when
 * grouped, its group lines in key order. data turns fields into text, check boxes, icons and
 * tooltips, and returns empty accounts and missing dates as invalid values so views can tell them
 * apart. setData and ReplaceAccounts write accepted values into the invoice objects, emit
 * dataChanged and call OnEdited so the form can refresh. The free column helpers are shared with
 * the form's cell delegate.
 */
#include "frmkontir.models.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <array>

#include "converter.kontirutil.h"
#include "platform.types.datetimeformat.h"

namespace {

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

QVariant CheckState(bool AValue) {
  return AValue ? Qt::Checked : Qt::Unchecked;
}

// An empty account becomes an invalid QVariant, which the delegate uses to mark empty VAT-account
// cells and oe_LN_CHANGEFROMCURRENT treats as nothing to spread.
QVariant AccountValue(const Variant& AAccount) {
  if (IsEmptyCellValue(AAccount)) return {};
  return Q(VarToStr(AAccount));
}

// A missing date shows as a blank cell rather than as a formatted placeholder date.
QVariant DateText(TDate ADate) {
  if (platform::types::IsNoDate(ADate)) return {};
  return Q(platform::types::DateToStr(ADate));
}

struct THeader {
  const char* Caption;
  const char* Hint;
};

// One entry per invoice column in column order; a Hint becomes the header tooltip.
constexpr std::array<THeader, col_INV_COUNT> InvoiceHeaders = {{
    {"K", "Kisadózó"},
    {"Ö", "Ön számlázás"},
    {"P", "Pénzforgalmi elszámolás"},
    {"SZÁMLASZÁM", nullptr},
    {"ÜGYFÉL", nullptr},
    {"BRUTTÓ FKVSZ", nullptr},
    {"FIZ. MÓD", nullptr},
    {"KELTE", nullptr},
    {"TELJ. IDŐ", nullptr},
    {"FIZ. HAT.", nullptr},
    {"NETTÓ", nullptr},
    {"ÁFA", nullptr},
    {"BRUTTÓ", nullptr},
    {"NODATA", nullptr},
    {"INV_INDEX", nullptr},
}};

// One entry per line column in column order; the account hints double as the names used by the
// form's context menu.
constexpr std::array<THeader, col_LN_COUNT> LineHeaders = {{
    {"E", "Előleg típusú tétel"},
    {"F", "Fordított ÁFA"},
    {"TÉTEL MEGNEVEZÉSE", nullptr},
    {"N. fsz.", "Nettó főkönyvi szám"},
    {"Á. fsz. (fiz)", "Fizetendő ÁFA főkönyvi szám"},
    {"Á. fsz. (vissz)", "Visszaigénylehető ÁFA főkönyvi szám"},
    {"Á. fsz. (ford)", "Fordított ÁFA főkönyvi szám"},
    {"ÁFA%", nullptr},
    {"MENTES", nullptr},
    {"NETTÓ", nullptr},
    {"ÁFA", nullptr},
    {"BRUTTÓ", nullptr},
    {"LN_INDEX", nullptr},
}};

// Display gives the caption, tooltip gives the hint when one exists, and every other role gets an
// invalid value.
QVariant HeaderOf(const THeader& AHeader, int ARole) {
  if (ARole == Qt::DisplayRole) return QString::fromUtf8(AHeader.Caption);
  if (ARole == Qt::ToolTipRole && AHeader.Hint) return QString::fromUtf8(AHeader.Hint);
  return {};
}

// Covers AFirstAmount and the next two columns, e.g. from col_INV_NETTO the NETTÓ, ÁFA and BRUTTÓ
// columns, which are right-aligned.
bool IsRightAligned(int AColumn, int AFirstAmount) {
  return AColumn >= AFirstAmount && AColumn < AFirstAmount + 3;
}

// An invalid value becomes an empty string and surrounding spaces are dropped before IsAccountText
// judges it.
std::string LineAccountText(const QVariant& AValue) {
  return AValue.isValid() ? AValue.toString().trimmed().toStdString() : std::string();
}

}  // namespace

// Maps a line column to its TKontirLineAccount; -1 marks a non-account column, and callers test
// for 0 or more.
int LineAccountOfColumn(int AColumn) {
  switch (AColumn) {
    case col_LN_FKVSZ_NETTO:
      return klaNetto;
    case col_LN_FKVSZ_AFA_FIZETENDO:
      return klaAfaFizetendo;
    case col_LN_FKVSZ_AFA_VISSZA:
      return klaAfaVissza;
    case col_LN_FKVSZ_AFA_FORD:
      return klaAfaForditott;
    default:
      return -1;
  }
}

bool IsVatAccountColumn(int AColumn) {
  return AColumn == col_LN_FKVSZ_AFA_FIZETENDO || AColumn == col_LN_FKVSZ_AFA_VISSZA ||
         AColumn == col_LN_FKVSZ_AFA_FORD;
}

// The no-date value becomes an invalid QDate, and FromQDate turns an invalid QDate back into it,
// so the round trip keeps "no date".
QDate ToQDate(TDate ADate) {
  if (platform::types::IsNoDate(ADate)) return {};
  const platform::types::TDateParts parts = platform::types::DecodeDate(ADate);
  return QDate(parts.Year, parts.Month, parts.Day);
}

TDate FromQDate(const QDate& ADate) {
  if (!ADate.isValid()) return TDate(platform::types::NoDateValue);
  return platform::types::EncodeDate(ADate.year(), ADate.month(), ADate.day());
}

// ---- invoices

void TKontirInvoiceModel::SetInvoices(TImportInvoiceList* AInvoices) {
  // Resets the whole model, so views drop their current index and must be refocused by the caller.
  beginResetModel();
  FInvoices = AInvoices;
  endResetModel();
}

TImportInvoice* TKontirInvoiceModel::InvoiceAt(int ARow) const {
  if (!FInvoices || ARow < 0 || ARow >= FInvoices->Count()) return nullptr;
  return (*FInvoices)[ARow];
}

int TKontirInvoiceModel::rowCount(const QModelIndex& AParent) const {
  // A flat table: child indexes have no rows, and a missing list gives zero rows.
  return AParent.isValid() || !FInvoices ? 0 : FInvoices->Count();
}

int TKontirInvoiceModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : col_INV_COUNT;
}

QVariant TKontirInvoiceModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= col_INV_COUNT) return {};
  return HeaderOf(InvoiceHeaders[ASection], ARole);
}

Qt::ItemFlags TKontirInvoiceModel::flags(const QModelIndex& AIndex) const {
  if (!AIndex.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int column = AIndex.column();
  // Only the gross account, payment method and payment date can be edited on an invoice.
  if (column == col_INV_FKVSZ || column == col_INV_PAYMENTMETHOD || column == col_INV_FIZHAT)
    flags |= Qt::ItemIsEditable;
  return flags;
}

// Roles are handled in order: alignment, check boxes, warning icons and tooltips, then text;
// unknown rows give an invalid value.
QVariant TKontirInvoiceModel::data(const QModelIndex& AIndex, int ARole) const {
  const TImportInvoice* invoice = InvoiceAt(AIndex.row());
  if (!invoice) return {};
  const int column = AIndex.column();
  const bool noData = invoice->NoData();
  if (ARole == Qt::TextAlignmentRole && IsRightAligned(column, col_INV_NETTO))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (ARole == Qt::CheckStateRole) {
    if (column == col_INV_SMALLBUSINESS) return CheckState(invoice->SmallBusiness());
    if (column == col_INV_SELFBILLING) return CheckState(invoice->SelfBilling());
    if (column == col_INV_CASHACCOUNTING) return CheckState(invoice->CashAccounting());
    return {};
  }
  // Only invoices with data warn about a missing payment date; an unknown payment method warns
  // even without data.
  const bool missingDate =
      column == col_INV_FIZHAT && !noData && platform::types::IsNoDate(invoice->PaymentDate());
  const bool unknownMethod = column == col_INV_PAYMENTMETHOD && invoice->PaymentMethodInvalid();
  if (ARole == Qt::DecorationRole) {
    if (missingDate) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
    if (unknownMethod) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return {};
  }
  if (ARole == Qt::ToolTipRole) {
    if (missingDate) return QString::fromUtf8("A fizetési határidőt kötelező megadni!");
    if (unknownMethod) return QString::fromUtf8("A fizetési mód nem volt meghatározva!");
    return {};
  }
  // Number, gross account, amounts and the hidden columns show even for an invoice without data;
  // everything after the check below stays blank for it.
  if (ARole != Qt::DisplayRole && ARole != Qt::EditRole) return {};
  switch (column) {
    case col_INV_SZAMLASZAM:
      return Q(invoice->InvoiceNumber());
    case col_INV_FKVSZ:
      return AccountValue(invoice->GrossAccountNumber());
    case col_INV_NETTO:
      return Q(FormatInvoiceAmount(invoice->InvoiceNetAmount(), invoice->CurrencyCode()));
    case col_INV_AFA:
      return Q(FormatInvoiceAmount(invoice->InvoiceVatAmount(), invoice->CurrencyCode()));
    case col_INV_BRUTTO:
      return Q(FormatInvoiceAmount(invoice->InvoiceGrossAmount(), invoice->CurrencyCode()));
    case col_INV_NODATA:
      return noData;
    case col_INV_INDEX:
      return AIndex.row();
    default:
      break;
  }
  if (noData) return {};
  switch (column) {
    case col_INV_PARTNER: {
      const TImportInvoicePartner* partner = GetInvoicePartner(*invoice);
      return partner ? Q(partner->Name()) : QVariant();
    }
    case col_INV_PAYMENTMETHOD:
      // The payment method indexes PaymentMethodTexts, the same list the delegate's combo box
      // offers.
      return Q(std::string(PaymentMethodTexts[invoice->PaymentMethod()]));
    case col_INV_KELTE:
      return DateText(invoice->InvoiceIssueDate());
    case col_INV_TELJIDO:
      return DateText(invoice->InvoiceDeliveryDate());
    case col_INV_FIZHAT:
      // The editor gets a QDate, or an invalid value that makes the delegate start on today;
      // display gets the formatted text.
      if (ARole == Qt::EditRole) {
        const QDate date = ToQDate(invoice->PaymentDate());
        return date.isValid() ? QVariant(date) : QVariant();
      }
      return DateText(invoice->PaymentDate());
    default:
      return {};
  }
}

bool TKontirInvoiceModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  TImportInvoice* invoice = InvoiceAt(AIndex.row());
  // Invalid values are refused outright, so clearing a cell cannot blank a field.
  if (!invoice || ARole != Qt::EditRole || !AValue.isValid()) return false;
  const int column = AIndex.column();
  switch (column) {
    case col_INV_FKVSZ: {
      const std::string account = LineAccountText(AValue);
      // Text that IsAccountText rejects leaves the old account in place and reports failure to the
      // view.
      if (!IsAccountText(account)) return false;
      invoice->SetGrossAccountNumber(Variant(account));
      break;
    }
    case col_INV_PAYMENTMETHOD: {
      const std::string text = AValue.toString().toStdString();
      if (text.empty()) return false;
      invoice->SetPaymentMethod(StrToPaymentMethod(text));
      break;
    }
    case col_INV_FIZHAT: {
      const QDate date = AValue.toDate();
      if (!date.isValid()) return false;
      invoice->SetPaymentDate(FromQDate(date));
      break;
    }
    default:
      return false;
  }
  // Only the edited cell is repainted; the callback lets the form rebuild group lines and refresh
  // its label.
  emit dataChanged(AIndex, AIndex);
  if (OnEdited) OnEdited(column);
  return true;
}

// ---- lines

void TKontirLineModel::SetInvoice(TImportInvoice* AInvoice) {
  // Rebuilds the row list for AInvoice: ungrouped, every line in Lines() order, so a row equals
  // the line's position; grouped, the group lines with their keys kept in the parallel FKeys.
  beginResetModel();
  FInvoice = AInvoice;
  FLines.clear();
  FKeys.clear();
  if (AInvoice && !FGrouped) {
    for (TImportInvoiceLine* line : *AInvoice->Lines()) FLines.push_back(line);
  } else if (AInvoice && AInvoice->GroupLines()) {
    for (const std::string& key : AInvoice->GroupLines()->Keys()) {
      FKeys.push_back(key);
      FLines.push_back(AInvoice->GroupLines()->Find(key));
    }
  }
  endResetModel();
}

TCustomImportInvoiceLine* TKontirLineModel::LineAt(int ARow) const {
  if (ARow < 0 || ARow >= static_cast<int>(FLines.size())) return nullptr;
  return FLines[static_cast<size_t>(ARow)];
}

// Grouped rows are never editable; otherwise the column must be an account column and
// CanEditLineAccount decides for the line.
bool TKontirLineModel::CanEdit(const QModelIndex& AIndex) const {
  const int account = LineAccountOfColumn(AIndex.column());
  const TCustomImportInvoiceLine* line = LineAt(AIndex.row());
  return !FGrouped && account >= 0 && line && FInvoice &&
         CanEditLineAccount(*FInvoice, *line, static_cast<TKontirLineAccount>(account));
}

int TKontirLineModel::ReplaceAccounts(int AColumn, const Variant& AFrom, const Variant& ATo) {
  const int account = LineAccountOfColumn(AColumn);
  // The empty-list check keeps the dataChanged range below from ending at row -1.
  if (FGrouped || account < 0 || FLines.empty()) return 0;
  const int changed = ReplaceLineAccounts(FLines, static_cast<TKontirLineAccount>(account), AFrom, ATo);
  if (changed > 0) {
    // Every row of the column is repainted, since any of them may have changed; the callback fires
    // only when at least one account changed.
    emit dataChanged(index(0, AColumn), index(rowCount() - 1, AColumn));
    if (OnEdited) OnEdited(AColumn);
  }
  return changed;
}

int TKontirLineModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : static_cast<int>(FLines.size());
}

int TKontirLineModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : col_LN_COUNT;
}

QVariant TKontirLineModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= col_LN_COUNT) return {};
  // The grouped grid shows its own tooltip for the reclaimable VAT column; every other header
  // comes from LineHeaders.
  if (FGrouped && ARole == Qt::ToolTipRole && ASection == col_LN_FKVSZ_AFA_VISSZA)
    return QString::fromUtf8("Visszaigénylehető áfa főkönyvi szám");
  return HeaderOf(LineHeaders[ASection], ARole);
}

Qt::ItemFlags TKontirLineModel::flags(const QModelIndex& AIndex) const {
  if (!AIndex.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (CanEdit(AIndex)) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TKontirLineModel::data(const QModelIndex& AIndex, int ARole) const {
  const TCustomImportInvoiceLine* line = LineAt(AIndex.row());
  if (!line || !FInvoice) return {};
  const int column = AIndex.column();
  if (ARole == Qt::TextAlignmentRole && IsRightAligned(column, col_LN_NETTO))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (ARole == Qt::CheckStateRole) {
    if (column == col_LN_ELOLEG) return CheckState(line->AdvanceIndicator());
    if (column == col_LN_FORDITOTT) return CheckState(line->VatDomesticReverseCharge());
    return {};
  }
  if (ARole != Qt::DisplayRole && ARole != Qt::EditRole) return {};
  const int account = LineAccountOfColumn(column);
  // Each account column returns the line's account for that column, or an invalid value when it is
  // empty.
  if (account >= 0) return AccountValue(LineAccount(*line, static_cast<TKontirLineAccount>(account)));
  const std::string& currency = FInvoice->CurrencyCode();
  switch (column) {
    case col_LN_DESCRIPTION:
      return Q(line->LineDescription());
    case col_LN_AFAKULCS:
      return Q(GetLineMarks(*FInvoice, *line).AfaKulcs);
    case col_LN_MENTES:
      return Q(GetLineMarks(*FInvoice, *line).Mentes);
    case col_LN_NETTO:
      return Q(FormatInvoiceAmount(line->LineNetAmount(), currency));
    case col_LN_AFA:
      return Q(FormatInvoiceAmount(line->LineVatAmount(), currency));
    case col_LN_BRUTTO:
      return Q(FormatInvoiceAmount(line->LineGrossAmount(), currency));
    case col_LN_INDEX:
      // The hidden column holds the group key when grouped and the row number otherwise; the form
      // reads it to find the focused line.
      return FGrouped ? QVariant(Q(FKeys[static_cast<size_t>(AIndex.row())])) : QVariant(AIndex.row());
    default:
      return {};
  }
}

bool TKontirLineModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  TCustomImportInvoiceLine* line = LineAt(AIndex.row());
  const int account = LineAccountOfColumn(AIndex.column());
  // CanEdit is checked again here, so a direct call on a grouped model or a locked cell is refused
  // as the view would be.
  if (!line || ARole != Qt::EditRole || account < 0 || !CanEdit(AIndex)) return false;
  const std::string text = LineAccountText(AValue);
  if (!IsAccountText(text)) return false;
  SetLineAccount(*line, static_cast<TKontirLineAccount>(account), Variant(text));
  emit dataChanged(AIndex, AIndex);
  if (OnEdited) OnEdited(AIndex.column());
  return true;
}
