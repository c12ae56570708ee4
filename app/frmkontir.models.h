#pragma once

// The invoice and line grids of the account-assignment window: table models over the invoice list that
// read the invoice objects and write the user's edits straight back into them.

#include <QAbstractTableModel>
#include <QDate>
#include <functional>
#include <string>
#include <vector>

#include "converter.h"
#include "frmkontir.rules.h"

enum TKontirInvoiceColumn : int {
  col_INV_SMALLBUSINESS,
  col_INV_SELFBILLING,
  col_INV_CASHACCOUNTING,
  col_INV_SZAMLASZAM,
  col_INV_PARTNER,
  col_INV_FKVSZ,
  col_INV_PAYMENTMETHOD,
  col_INV_KELTE,
  col_INV_TELJIDO,
  col_INV_FIZHAT,
  col_INV_NETTO,
  col_INV_AFA,
  col_INV_BRUTTO,
  col_INV_NODATA,
  col_INV_INDEX,
  col_INV_COUNT
};

// The line grid and the group grid have the same columns; the last one holds the line's index or the
// group's key.
enum TKontirLineColumn : int {
  col_LN_ELOLEG,
  col_LN_FORDITOTT,
  col_LN_DESCRIPTION,
  col_LN_FKVSZ_NETTO,
  col_LN_FKVSZ_AFA_FIZETENDO,
  col_LN_FKVSZ_AFA_VISSZA,
  col_LN_FKVSZ_AFA_FORD,
  col_LN_AFAKULCS,
  col_LN_MENTES,
  col_LN_NETTO,
  col_LN_AFA,
  col_LN_BRUTTO,
  col_LN_INDEX,
  col_LN_COUNT
};
inline constexpr int col_GRLN_KEY = col_LN_INDEX;

// The account of an account column, or -1 for another column.
int LineAccountOfColumn(int AColumn);
bool IsVatAccountColumn(int AColumn);

QDate ToQDate(TDate ADate);
TDate FromQDate(const QDate& ADate);

class TKontirInvoiceModel : public QAbstractTableModel {
public:
  explicit TKontirInvoiceModel(QObject* AParent = nullptr) : QAbstractTableModel(AParent) {}

  // Shows these invoices (not owned); nullptr shows none.
  void SetInvoices(TImportInvoiceList* AInvoices);
  TImportInvoice* InvoiceAt(int ARow) const;

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  // Refuses an empty value.
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;

  // Called after an edit reached the invoice.
  std::function<void(int AColumn)> OnEdited;

private:
  TImportInvoiceList* FInvoices = nullptr;
};

class TKontirLineModel : public QAbstractTableModel {
public:
  // The group grid's model is read-only and shows the invoice's group lines.
  explicit TKontirLineModel(bool AGrouped, QObject* AParent = nullptr)
      : QAbstractTableModel(AParent), FGrouped(AGrouped) {}

  // The lines (or group lines, as they stand) of the invoice; nullptr shows none.
  void SetInvoice(TImportInvoice* AInvoice);
  TImportInvoice* Invoice() const { return FInvoice; }
  TCustomImportInvoiceLine* LineAt(int ARow) const;
  bool Grouped() const { return FGrouped; }
  // Whether the cell's account may be edited by the rules of the line.
  bool CanEdit(const QModelIndex& AIndex) const;

  // In the column's account of every row: AFrom Null matches every assigned account, otherwise the
  // equal ones; matching rows get ATo. Answers how many changed.
  int ReplaceAccounts(int AColumn, const Variant& AFrom, const Variant& ATo);

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;

  std::function<void(int AColumn)> OnEdited;

private:
  bool FGrouped;
  TImportInvoice* FInvoice = nullptr;
  std::vector<TCustomImportInvoiceLine*> FLines;
  std::vector<std::string> FKeys;
};
