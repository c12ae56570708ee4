#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <string>
#include <vector>

#include "platform.sqlite.dataset.h"

namespace platform::ui {

// A date-time as days since 1899-12-30 and back; the time of day counts from midnight whatever the
// sign of the days, and no time zone applies.
QDateTime DateTimeOfDays(double ADays);
double DaysOfDateTime(const QDateTime& ADateTime);
// The days of a QDate, QTime (on day zero) or QDateTime; false for any other value.
bool TryDaysOfVariant(const QVariant& AValue, double& ADays);

// A table over a data set that holds all its rows: one column per field, the field's display label as
// its header text and its field name as the header's Qt::UserRole data. The display role gives the text
// in the regional forms, the edit role the typed value (dates as QDate, QDateTime or QTime), and a
// Null cell gives an invalid QVariant in every role. Rows follow the data set as it opens, refreshes,
// appends, posts and deletes. Sorting orders the model's rows only; the data set keeps its order.
// The data set must outlive the model or be replaced by SetDataSet(nullptr) first.
class DataSetModel : public QAbstractTableModel, private platform::sqlite::IDataSetObserver {
public:
  explicit DataSetModel(platform::sqlite::TDataSet* ADataSet = nullptr, QObject* AParent = nullptr);
  ~DataSetModel() override;
  DataSetModel(const DataSetModel&) = delete;
  DataSetModel& operator=(const DataSetModel&) = delete;

  platform::sqlite::TDataSet* DataSet() const noexcept { return FDataSet; }
  void SetDataSet(platform::sqlite::TDataSet* ADataSet);
  // A read-only model offers no cell for editing.
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; }
  // The data set's row shown in a model row, and the model row of a data set's row.
  int DataSetRow(int ARow) const;
  int ModelRow(int ADataSetRow) const;
  // Why the data set refused the last edit through setData.
  const std::string& LastError() const noexcept { return FLastError; }

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  // A column outside the fields takes the sorting away.
  void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

private:
  void DataSetReset() override;
  void RowInserted(int ARow) override;
  void RowDeleted(int ARow) override;
  void RowChanged(int ARow) override;
  void CurrentRowChanged(int) override {}
  void StateChanged(platform::sqlite::TDataSetState) override {}

  void ReadFields();
  bool Sorted() const noexcept { return FSortColumn >= 0; }
  // Whether a data set's row comes before another in the model's order.
  bool Before(int ADataSetRow, int AOtherRow) const;
  void SortRows();

  platform::sqlite::TDataSet* FDataSet = nullptr;
  std::vector<platform::sqlite::TFieldType> FTypes;
  int FRowCount = 0;
  bool FReadOnly = false;
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  // The data set's rows in model order while sorted; empty (the data set's own order) otherwise.
  std::vector<int> FOrder;
  std::string FLastError;
};

}  // namespace platform::ui
