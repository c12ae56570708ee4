// A grid over 10,000 invoice lines: filling it, sorting it and scrolling through it, our grid view over
// the data-set model beside a plain QTreeView over a QStandardItemModel holding the same cells.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "platform.sqlite.dataset.h"
#include "platform.text.format.h"
#include "platform.types.datetimeformat.h"
#include "platform.ui.datasetmodel.h"
#include "platform.ui.gridview.h"

namespace {

using platform::sqlite::TDataSet;
using platform::sqlite::TFieldDef;
using platform::sqlite::TFieldType;
using platform::sqlite::TValue;

// Ten thousand rows, grouped four to an invoice in Lines(), so the invoice indices run from 0 to
// 2,499.
constexpr int kLines = 10000;
// NETTO's position in LineFields() and the Net item's position in TPlainGrid::Fill; both sorts use
// it, so it must follow those two orders.
constexpr int kNetColumn = 5;

// One invoice line as both grids receive it; Net is UnitPrice times Quantity, and Vat and Gross
// follow from Net at the fixed Rate of 0.27.
struct TLine {
  std::string Number;
  int Line;
  std::string Name;
  double Quantity;
  double UnitPrice, Net, Rate, Vat, Gross;
  double Delivered;
};

// Invoice lines with unique net amounts, so both sorts agree on the order.
const std::vector<TLine>& Lines() {
  // Built once on the first call and shared by both grids and every benchmark, so each fill reads
  // the same values.
  static const std::vector<TLine> lines = [] {
    std::vector<TLine> result;
    for (int i = 0; i < kLines; ++i) {
      const int invoice = i / 4, line = i % 4 + 1;
      // Quantity cycles through 1 to 13; i = 2 gives 14 % 13 + 1 = 2.
      const double quantity = 1 + (i * 7) % 13;
      // 7919 shares no factor with 10,000, so i * 7919 % 10,000 reaches each value from 0 to 9,999
      // exactly once and no two nets are equal; i = 1 gives 79,190.25.
      const double net = ((i * 7919) % kLines) * 10.0 + 0.25;
      char number[32];
      // The invoice index is zero-padded to five digits, which fits the highest, 2,499.
      std::snprintf(number, sizeof number, "SZ-2025/%05d", invoice);
      // The name's number comes from i * 31 % 977, so it takes at most 977 values and names repeat
      // across the 10,000 lines.
      result.push_back({number, line, "TÉTEL " + std::to_string((i * 31) % 977), quantity, net / quantity,
                        net, 0.27, net * 0.27, net * 1.27, 45658.0 + invoice % 365});
    }
    return result;
  }();
  return lines;
}

// Ten field definitions in TLine's order; a field's index is its model column, and it matches the
// values array in TOurGrid::Fill and the item order in TPlainGrid::Fill.
std::vector<TFieldDef> LineFields() {
  return {{"SZAMLASZAM", TFieldType::ftString, 30}, {"SORSZAM", TFieldType::ftInteger},
          {"MEGNEVEZES", TFieldType::ftString, 80}, {"MENNYISEG", TFieldType::ftFloat},
          {"EGYSEGAR", TFieldType::ftCurrency},     {"NETTO", TFieldType::ftCurrency},
          {"AFAKULCS", TFieldType::ftFloat},        {"AFA", TFieldType::ftCurrency},
          {"BRUTTO", TFieldType::ftCurrency},       {"TELJIDO", TFieldType::ftDate}};
}

// Ours: a memory table, its model and the grid view.
struct TOurGrid {
  // Members are destroyed in reverse order, so the view goes before the model and the model goes
  // before the table it was given.
  TDataSet Table;
  platform::ui::DataSetModel Model;
  platform::ui::GridView View;
  // The field definitions must be set before CreateDataSet, and the table must be created before
  // the model receives it.
  TOurGrid() {
    Table.FieldDefs = LineFields();
    Table.CreateDataSet();
    Model.SetDataSet(&Table);
    Model.SetReadOnly(true);
    View.setModel(&Model);
    View.resize(1000, 700);
  }
  void Fill() {
    for (const TLine& l : Lines()) {
      Table.Append();
      const TValue values[] = {l.Number, l.Line, l.Name, l.Quantity, l.UnitPrice,
                               l.Net,    l.Rate, l.Vat,  l.Gross,    l.Delivered};
      // Index f follows LineFields(), so the values array must keep that order; a reordered entry
      // would put values under the wrong column and CheckSameCells would fail.
      for (int f = 0; f < 10; ++f) Table.Fields(f).SetValue(values[f]);
      Table.Post();
    }
  }
};

// Currency is formatted with the decimals and separators from FormatSettings(), so the plain
// grid's text can equal the data-set model's in the currency columns, which CheckSameCells
// requires.
QString Amount(double AValue) {
  const auto& settings = platform::text::FormatSettings();
  return QString::fromStdString(platform::text::FloatToStrFixed(
      AValue, settings.CurrencyDecimals, settings.DecimalSeparator, settings.ThousandSeparator));
}

// Quantities and rates, the ftFloat fields, go through FloatToStr so that their text can match in
// the same way.
QString Number(double AValue) {
  return QString::fromStdString(platform::text::FloatToStr(AValue));
}

// The peer: the same texts in standard items, the typed value beside each for sorting.
struct TPlainGrid {
  // Declared before View, so the view is destroyed first.
  QStandardItemModel Model;
  QTreeView View;
  TPlainGrid() {
    // Sorting reads the typed value that Item() stores under Qt::UserRole; a sort on the display
    // text would put 10.25 before 9.25.
    Model.setSortRole(Qt::UserRole);
    View.setModel(&Model);
    // Lets the view take every row's height from one row instead of measuring each row.
    View.setUniformRowHeights(true);
    View.setRootIsDecorated(false);
    View.resize(1000, 700);
  }
  // appendRow hands the new item to the model, which owns it from then on.
  static QStandardItem* Item(const QString& AText, const QVariant& AValue) {
    auto* item = new QStandardItem(AText);
    item->setData(AValue, Qt::UserRole);
    return item;
  }
  void Fill() {
    Model.setColumnCount(10);
    for (const TLine& l : Lines()) {
      const QString number = QString::fromStdString(l.Number), name = QString::fromStdString(l.Name);
      Model.appendRow({Item(number, number), Item(QString::number(l.Line), l.Line), Item(name, name),
                       Item(Number(l.Quantity), l.Quantity), Item(Amount(l.UnitPrice), l.UnitPrice),
                       Item(Amount(l.Net), l.Net), Item(Number(l.Rate), l.Rate), Item(Amount(l.Vat), l.Vat),
                       Item(Amount(l.Gross), l.Gross),
                       Item(QString::fromStdString(platform::types::DateToStr(l.Delivered)), l.Delivered)});
    }
  }
};

// Compares display-role text cell by cell; a size mismatch returns false without printing, while
// the first differing cell is printed to stderr before false is returned.
bool SameCells(const QAbstractItemModel& AOurs, const QAbstractItemModel& APlain) {
  if (AOurs.rowCount() != APlain.rowCount() || AOurs.columnCount() != APlain.columnCount()) return false;
  for (int row = 0; row < AOurs.rowCount(); ++row)
    for (int column = 0; column < AOurs.columnCount(); ++column)
      if (AOurs.index(row, column).data().toString() != APlain.index(row, column).data().toString()) {
        std::fprintf(stderr, "row %d column %d: \"%s\" and \"%s\"\n", row, column,
                     qPrintable(AOurs.index(row, column).data().toString()),
                     qPrintable(APlain.index(row, column).data().toString()));
        return false;
      }
  return true;
}

// Page by page from the top to the bottom, each page painted.
void ScrollThrough(QTreeView& AView) {
  QScrollBar* bar = AView.verticalScrollBar();
  // The step is at least 1, so a zero page step cannot stall the loop; with a maximum of 1,400 and
  // a page step of 700 the values are 0, 700 and 1,400.
  for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
    bar->setValue(value);
    // repaint paints at once, unlike update, so each page's painting falls inside the timed
    // iteration.
    AView.viewport()->repaint();
  }
}

// Each iteration constructs, fills and destroys a whole grid, so setup and teardown are timed
// together with the fill.
void BM_Fill_Ours(benchmark::State& AState) {
  for (auto _ : AState) {
    TOurGrid grid;
    grid.Fill();
    benchmark::DoNotOptimize(grid.Model.rowCount());
  }
}
BENCHMARK(BM_Fill_Ours)->Unit(benchmark::kMillisecond);

void BM_Fill_QStandardItemModel(benchmark::State& AState) {
  for (auto _ : AState) {
    TPlainGrid grid;
    grid.Fill();
    benchmark::DoNotOptimize(grid.Model.rowCount());
  }
}
BENCHMARK(BM_Fill_QStandardItemModel)->Unit(benchmark::kMillisecond);

template <typename TGrid>
void Sort(benchmark::State& AState) {
  // Filled once, outside the timed loop, so only the sorts are timed.
  TGrid grid;
  grid.Fill();
  int column = 0;
  for (auto _ : AState) {
    // Net amounts up and down, then the invoice numbers: each sort starts from another order.
    const int which = column++ % 3;
    grid.Model.sort(which == 2 ? 0 : kNetColumn, which == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
}
void BM_Sort_Ours(benchmark::State& AState) {
  Sort<TOurGrid>(AState);
}
void BM_Sort_QStandardItemModel(benchmark::State& AState) {
  Sort<TPlainGrid>(AState);
}
BENCHMARK(BM_Sort_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_QStandardItemModel)->Unit(benchmark::kMillisecond);

template <typename TGrid>
void Scroll(benchmark::State& AState) {
  TGrid grid;
  grid.Fill();
  // Shown on the offscreen platform that main selects, then events are processed up to 20 times
  // until the window reports that it is exposed.
  grid.View.show();
  // The window must be exposed, or a repaint paints nothing.
  for (int i = 0; i < 20 && !grid.View.windowHandle()->isExposed(); ++i) QApplication::processEvents();
  if (!grid.View.windowHandle()->isExposed()) AState.SkipWithError("the window is not exposed");
  for (auto _ : AState) ScrollThrough(grid.View);
  // Pages per pass, counted as ScrollThrough steps through them: a maximum of 1,400 and a page
  // step of 700 give 1,400 / 700 + 1 = 3.
  AState.counters["pages"] = static_cast<double>(
      grid.View.verticalScrollBar()->maximum() / std::max(1, grid.View.verticalScrollBar()->pageStep()) + 1);
}
void BM_Scroll_Ours(benchmark::State& AState) {
  Scroll<TOurGrid>(AState);
}
void BM_Scroll_QStandardItemModel(benchmark::State& AState) {
  Scroll<TPlainGrid>(AState);
}
BENCHMARK(BM_Scroll_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll_QStandardItemModel)->Unit(benchmark::kMillisecond);

// Both grids must show the same cells, filled and sorted, before anything is timed.
bool CheckSameCells() {
  // Both grids are filled and compared, then both are sorted ascending by net, the default order
  // of sort, and compared again.
  TOurGrid ours;
  TPlainGrid plain;
  ours.Fill();
  plain.Fill();
  if (!SameCells(ours.Model, plain.Model)) return false;
  ours.Model.sort(kNetColumn);
  plain.Model.sort(kNetColumn);
  return SameCells(ours.Model, plain.Model);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is constructed, because the platform plugin is chosen at that point.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Runs before the benchmark library parses its arguments, so a mismatch ends the process with 1
  // whichever benchmarks were requested.
  if (!CheckSameCells()) {
    std::fprintf(stderr, "the two grids show different cells\n");
    return 1;
  }
  // QApplication takes argc by reference and removes the Qt options it recognizes, so only the
  // remaining arguments reach the benchmark library.
  benchmark::Initialize(&argc, argv);
  // Any argument that neither Qt nor the library recognizes ends the run with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
