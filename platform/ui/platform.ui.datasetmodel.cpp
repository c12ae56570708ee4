/*
 * Presents a data set as a flat Qt table and keeps it in step by observing that data set.
 * ReadFields caches the field types and row count, and data, flags and the row mapping read those
 * caches. While a sort column is set, FOrder maps model rows to data set rows. Cell values turn
 * from TValue into regional display text or typed edit values, and setData converts back through
 * the data set's Edit and Post. The observer callbacks turn resets, inserts, deletes and changes
 * into Qt's begin/end notifications, so views and persistent indexes follow.
 */
#include "platform.ui.datasetmodel.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform.text.format.h"
#include "platform.text.formatsettings.h"
#include "platform.types.datetimeformat.h"

namespace platform::ui {

using platform::sqlite::TFieldType;
using platform::sqlite::TValue;

namespace {

// Day fractions become milliseconds with this, so a time of day runs from 0 to kMSecsPerDay - 1.
constexpr qint64 kMSecsPerDay = 86400000;

// Day 0 of the numbering, so 1.5 is the next day at 12:00; a function-local static is built on
// first use.
const QDate& DayZero() {
  static const QDate zero(1899, 12, 30);
  return zero;
}

bool IsDateType(TFieldType AType) {
  return AType == TFieldType::ftDate || AType == TFieldType::ftTime || AType == TFieldType::ftDateTime ||
         AType == TFieldType::ftTimeStamp;
}

bool IsIntegerType(TFieldType AType) {
  return AType == TFieldType::ftSmallint || AType == TFieldType::ftInteger ||
         AType == TFieldType::ftLargeint || AType == TFieldType::ftAutoInc;
}

bool IsFloatType(TFieldType AType) {
  return AType == TFieldType::ftFloat || AType == TFieldType::ftCurrency || AType == TFieldType::ftBCD;
}

bool IsNumber(const TValue& AValue) {
  return AValue.Kind() == TValue::TKind::Integer || AValue.Kind() == TValue::TKind::Float;
}

QString TextOf(std::string_view AText) {
  return QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size()));
}

// A date field's value as days: a number as it is, a text in the form SQLite keeps dates in.
bool TryDaysOf(const TValue& AValue, double& ADays) {
  if (IsNumber(AValue)) {
    ADays = AValue.AsFloat();
    return true;
  }
  if (AValue.Kind() != TValue::TKind::Text) return false;
  const QString text = TextOf(AValue.TextView());
  // The first ten characters must form an ISO date, and a text of exactly ten characters gives
  // midnight.
  const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
  if (!date.isValid()) return false;
  QTime time(0, 0);
  if (text.size() > 10) {
    const QString rest = text.mid(11);
    // After the separator at index 10, a rest longer than eight characters must carry
    // milliseconds. So a 23-character text is read as HH:mm:ss.zzz and a 19-character one as
    // HH:mm:ss.
    time = QTime::fromString(rest, rest.size() > 8 ? "HH:mm:ss.zzz" : "HH:mm:ss");
    if (!time.isValid() || (text[10] != ' ' && text[10] != 'T')) return false;
  }
  // Read as UTC so no local offset shifts the day count.
  ADays = DaysOfDateTime(QDateTime(date, time, Qt::UTC));
  return true;
}

QVariant DisplayOf(TFieldType AType, const TValue& AValue) {
  double days = 0;
  // A date field whose value is neither a number nor a readable date text falls through to the
  // generic cases below.
  if (IsDateType(AType) && TryDaysOf(AValue, days)) {
    if (AType == TFieldType::ftDate) return QString::fromStdString(platform::types::DateToStr(days));
    if (AType == TFieldType::ftTime) return QString::fromStdString(platform::types::TimeToStr(days));
    return QString::fromStdString(platform::types::DateTimeToStr(days));
  }
  if (IsNumber(AValue)) {
    const auto& settings = platform::text::FormatSettings();
    // Currency and BCD get the regional currency decimals and separators, whether SQLite stored an
    // integer or a float.
    if (AType == TFieldType::ftCurrency || AType == TFieldType::ftBCD)
      return QString::fromStdString(
          platform::text::FloatToStrFixed(AValue.AsFloat(), settings.CurrencyDecimals,
                                          settings.DecimalSeparator, settings.ThousandSeparator));
    if (AValue.Kind() == TValue::TKind::Integer) return QString::number(AValue.AsInteger());
    return QString::fromStdString(platform::text::FloatToStr(AValue.AsFloat()));
  }
  if (AValue.Kind() == TValue::TKind::Text) return TextOf(AValue.TextView());
  return {};  // bytes have no text
}

QVariant EditOf(TFieldType AType, const TValue& AValue) {
  double days = 0;
  if (IsDateType(AType) && TryDaysOf(AValue, days)) {
    const QDateTime value = DateTimeOfDays(days);
    if (AType == TFieldType::ftDate) return value.date();
    if (AType == TFieldType::ftTime) return value.time();
    return value;
  }
  // A boolean stored as a number is true for any non-zero value.
  if (AType == TFieldType::ftBoolean && IsNumber(AValue)) return AValue.AsFloat() != 0;
  // Float-typed fields give a double even for a stored integer, so 5 in a currency column edits as
  // 5.0.
  if (IsFloatType(AType) && IsNumber(AValue)) return AValue.AsFloat();
  switch (AValue.Kind()) {
    case TValue::TKind::Integer:
      return static_cast<qlonglong>(AValue.AsInteger());
    case TValue::TKind::Float:
      return AValue.AsFloat();
    case TValue::TKind::Text:
      return TextOf(AValue.TextView());
    case TValue::TKind::Blob: {
      const platform::sqlite::TBlob bytes = AValue.AsBlob();
      return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    case TValue::TKind::Null:
      break;
  }
  return {};
}

}  // namespace

QDateTime DateTimeOfDays(double ADays) {
  // The fraction counts from midnight whatever the sign. For example, -1.25 gives whole -1 (the
  // day before day zero) and 0.25 of a day, 06:00.
  const double whole = std::trunc(ADays);
  // Clamped so a fraction that rounds up to a full day stays a valid time. For example,
  // 0.9999999999 rounds to 86400000 ms and is held at 23:59:59.999.
  const qint64 msecs =
      std::min<qint64>(std::llround(std::fabs(ADays - whole) * kMSecsPerDay), kMSecsPerDay - 1);
  return QDateTime(DayZero().addDays(static_cast<qint64>(whole)),
                   QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), Qt::UTC);
}

double DaysOfDateTime(const QDateTime& ADateTime) {
  const double days = static_cast<double>(DayZero().daysTo(ADateTime.date()));
  const double time = static_cast<double>(ADateTime.time().msecsSinceStartOfDay()) / kMSecsPerDay;
  // For a negative day the time is subtracted, so day -1 at 06:00 gives -1.25 again, mirroring
  // DateTimeOfDays.
  return days < 0 ? days - time : days + time;
}

bool TryDaysOfVariant(const QVariant& AValue, double& ADays) {
  switch (AValue.metaType().id()) {
    case QMetaType::QDate:
      ADays = DaysOfDateTime(QDateTime(AValue.toDate(), QTime(0, 0), Qt::UTC));
      return true;
    case QMetaType::QTime:
      // A bare time lands on day zero, so 06:00 gives 0.25.
      ADays = DaysOfDateTime(QDateTime(DayZero(), AValue.toTime(), Qt::UTC));
      return true;
    case QMetaType::QDateTime:
      ADays = DaysOfDateTime(AValue.toDateTime());
      return true;
    default:
      return false;
  }
}

DataSetModel::DataSetModel(platform::sqlite::TDataSet* ADataSet, QObject* AParent)
    : QAbstractTableModel(AParent) {
  // SetDataSet registers the model as observer and resets it, so a null data set gives an empty
  // table.
  SetDataSet(ADataSet);
}

DataSetModel::~DataSetModel() {
  if (FDataSet) FDataSet->RemoveObserver(this);
}

void DataSetModel::SetDataSet(platform::sqlite::TDataSet* ADataSet) {
  if (FDataSet) FDataSet->RemoveObserver(this);
  FDataSet = ADataSet;
  if (FDataSet) FDataSet->AddObserver(this);
  // The reset runs even for a null data set and rebuilds columns, rows and the sort order.
  DataSetReset();
}

int DataSetModel::DataSetRow(int ARow) const {
  if (ARow < 0 || ARow >= FRowCount) return -1;
  // Rows out of range give -1; while unsorted, model and data set rows coincide.
  return Sorted() ? FOrder[static_cast<std::size_t>(ARow)] : ARow;
}

int DataSetModel::ModelRow(int ADataSetRow) const {
  if (ADataSetRow < 0 || ADataSetRow >= FRowCount) return -1;
  if (!Sorted()) return ADataSetRow;
  // A linear search; FOrder holds each data set row once, so every row in range is found.
  return static_cast<int>(std::find(FOrder.begin(), FOrder.end(), ADataSetRow) - FOrder.begin());
}

int DataSetModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : FRowCount;
}

int DataSetModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : static_cast<int>(FTypes.size());
}

QVariant DataSetModel::data(const QModelIndex& AIndex, int ARole) const {
  // Bounds come from the cached FRowCount and FTypes, which change only through ReadFields and the
  // observer callbacks.
  if (!AIndex.isValid() || AIndex.row() >= FRowCount || AIndex.column() >= columnCount()) return {};
  const TFieldType type = FTypes[static_cast<std::size_t>(AIndex.column())];
  if (ARole == Qt::TextAlignmentRole)
    return IsIntegerType(type) || IsFloatType(type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                    : QVariant();
  if (ARole != Qt::DisplayRole && ARole != Qt::EditRole && ARole != Qt::CheckStateRole) return {};
  const TValue& value = FDataSet->RowValue(DataSetRow(AIndex.row()), AIndex.column());
  if (value.IsNull()) return {};
  if (type == TFieldType::ftBoolean) {
    // Boolean cells show through the check-state role and have no display text; the edit role
    // still gives a bool.
    if (ARole == Qt::CheckStateRole) return value.AsFloat() != 0 ? Qt::Checked : Qt::Unchecked;
    return ARole == Qt::EditRole ? EditOf(type, value) : QVariant();  // the check box shows it
  }
  if (ARole == Qt::CheckStateRole) return {};
  return ARole == Qt::DisplayRole ? DisplayOf(type, value) : EditOf(type, value);
}

bool DataSetModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  // flags already rejects invalid indexes, read-only models and read-only or calculated fields. So
  // nothing below runs for them.
  if (!(flags(AIndex) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) ||
      (ARole != Qt::EditRole && ARole != Qt::CheckStateRole))
    return false;
  platform::sqlite::TField& field = FDataSet->Fields(AIndex.column());
  TValue value;
  std::string text;
  bool isText = false;
  double days = 0;
  // The variant's type picks the TValue: check state to 0 or 1, invalid or null to Null, dates to
  // day numbers, then bool, floating point, bytes and integers. A QString is kept out of the
  // integer case, so text, including numbers in regional form, reaches the field's SetAsString.
  if (ARole == Qt::CheckStateRole)
    value = std::int64_t{AValue.toInt() == Qt::Checked ? 1 : 0};
  else if (!AValue.isValid() || AValue.isNull())
    value = TValue();
  else if (TryDaysOfVariant(AValue, days))
    value = days;
  else if (AValue.metaType().id() == QMetaType::Bool)
    value = std::int64_t{AValue.toBool() ? 1 : 0};
  else if (AValue.metaType().id() == QMetaType::Double || AValue.metaType().id() == QMetaType::Float)
    value = AValue.toDouble();
  else if (AValue.metaType().id() == QMetaType::QByteArray) {
    const QByteArray bytes = AValue.toByteArray();
    value = platform::sqlite::TBlob(bytes.begin(), bytes.end());
  } else if (AValue.canConvert<qlonglong>() && AValue.metaType().id() != QMetaType::QString)
    value = static_cast<std::int64_t>(AValue.toLongLong());
  else {
    text = AValue.toString().toStdString();
    isText = true;
  }
  try {
    // Moves to the edited row, then edits and posts. The post reaches the observer callbacks, so a
    // sorted model may move the row.
    FDataSet->SetRecNo(DataSetRow(AIndex.row()));
    FDataSet->Edit();
    // A text goes through the field, which reads numbers in the regional form.
    if (isText)
      field.SetAsString(text);
    else
      field.SetValue(std::move(value));
    FDataSet->Post();
  } catch (const std::exception& error) {
    // The message is kept for LastError, a data set still active is cancelled out of its edit, and
    // the view gets false.
    FLastError = error.what();
    if (FDataSet->Active()) FDataSet->Cancel();
    return false;
  }
  FLastError.clear();
  return true;
}

QVariant DataSetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= columnCount())
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
  const platform::sqlite::TField& field = FDataSet->Fields(ASection);
  if (ARole == Qt::DisplayRole) return QString::fromStdString(field.DisplayLabel());
  if (ARole == Qt::UserRole) return QString::fromStdString(field.FieldName());
  return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& AIndex) const {
  if (!AIndex.isValid() || AIndex.column() >= columnCount()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  const platform::sqlite::TField& field = FDataSet->Fields(AIndex.column());
  if (FReadOnly || field.ReadOnly() || field.Calculated()) return result;
  // Boolean fields change through the check box, every other field through an editor.
  return result | (field.DataType() == TFieldType::ftBoolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

void DataSetModel::sort(int AColumn, Qt::SortOrder AOrder) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Persistent indexes are remembered by data set row, since their model rows are about to change.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& index : before) rows.push_back(DataSetRow(index.row()));
  FSortColumn = AColumn >= 0 && AColumn < columnCount() ? AColumn : -1;
  FSortOrder = AOrder;
  SortRows();
  // The model rows of the data set's rows, to move the views' remembered cells along.
  std::vector<int> positions(static_cast<std::size_t>(FRowCount));
  // Inverse of FOrder: if data set row 3 now shows in model row 0, positions[3] is 0.
  for (int row = 0; row < FRowCount; ++row) positions[static_cast<std::size_t>(DataSetRow(row))] = row;
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i)
    after << index(positions[static_cast<std::size_t>(rows[static_cast<std::size_t>(i)])],
                   before[i].column());
  // Each persistent index moves to the model row now showing its data set row, keeping its column.
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool DataSetModel::Before(int ADataSetRow, int AOtherRow) const {
  const int order = platform::sqlite::CompareValues(FDataSet->RowValue(ADataSetRow, FSortColumn),
                                                    FDataSet->RowValue(AOtherRow, FSortColumn));
  // Equal values come before each other in neither order, so stable sorting keeps the data set's
  // order among ties.
  return FSortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

void DataSetModel::SortRows() {
  FOrder.clear();
  if (!Sorted()) return;
  FOrder.resize(static_cast<std::size_t>(FRowCount));
  for (int row = 0; row < FRowCount; ++row) FOrder[static_cast<std::size_t>(row)] = row;
  // Starts from the data set's order and sorts stably. While sorted, FOrder stays ordered by
  // Before, which the binary searches in RowInserted and RowChanged need.
  std::stable_sort(FOrder.begin(), FOrder.end(), [this](int a, int b) { return Before(a, b); });
}

void DataSetModel::ReadFields() {
  FTypes.clear();
  FRowCount = 0;
  if (!FDataSet || !FDataSet->Active()) return;
  for (int i = 0; i < FDataSet->FieldCount(); ++i) FTypes.push_back(FDataSet->Fields(i).DataType());
  FRowCount = FDataSet->RecordCount();
}

void DataSetModel::DataSetReset() {
  beginResetModel();
  ReadFields();
  // A sort column beyond the new fields is dropped, which leaves the data set's order.
  if (FSortColumn >= columnCount()) FSortColumn = -1;
  SortRows();
  endResetModel();
}

void DataSetModel::RowInserted(int ARow) {
  // While unsorted, the new data set row is also the new model row.
  if (!Sorted()) {
    beginInsertRows({}, ARow, ARow);
    ++FRowCount;
    endInsertRows();
    return;
  }
  // Data set rows at or after the insertion point moved down one, so their entries are renumbered
  // first. For example, FOrder [2, 0, 1] with a row inserted at 1 becomes [3, 0, 2] before row 1
  // is placed.
  for (int& row : FOrder)
    if (row >= ARow) ++row;
  // After the rows it does not come before, as the data set places a posted row.
  const auto place =
      std::upper_bound(FOrder.begin(), FOrder.end(), ARow, [this](int a, int b) { return Before(a, b); });
  const int position = static_cast<int>(place - FOrder.begin());
  beginInsertRows({}, position, position);
  FOrder.insert(FOrder.begin() + position, ARow);
  ++FRowCount;
  endInsertRows();
}

void DataSetModel::RowDeleted(int ARow) {
  // The model row is found before FOrder changes; a row the model does not know is ignored.
  const int position = ModelRow(ARow);
  if (position < 0) return;
  beginRemoveRows({}, position, position);
  if (Sorted()) {
    FOrder.erase(FOrder.begin() + position);
    // Data set rows after the deleted one moved up by one.
    for (int& row : FOrder)
      if (row > ARow) --row;
  }
  --FRowCount;
  endRemoveRows();
}

void DataSetModel::RowChanged(int ARow) {
  int position = ModelRow(ARow);
  if (position < 0) return;
  if (Sorted()) {
    // The row is taken out and its new place is searched among the others, which stay ordered.
    std::vector<int> rest = FOrder;
    rest.erase(rest.begin() + position);
    const auto place =
        std::upper_bound(rest.begin(), rest.end(), ARow, [this](int a, int b) { return Before(a, b); });
    const int target = static_cast<int>(place - rest.begin());
    if (target != position) {
      // Qt counts the destination before the move. Moving down from 1 to place 3 among the others
      // puts the row before old row 4, hence target + 1.
      beginMoveRows({}, position, position, {}, target > position ? target + 1 : target);
      rest.insert(rest.begin() + target, ARow);
      FOrder = std::move(rest);
      endMoveRows();
      position = target;
    }
  }
  // Every column of the row is reported changed, at its place after any move.
  emit dataChanged(index(position, 0), index(position, columnCount() - 1));
}

}  // namespace platform::ui
