// The last report in view: its tables, each in a read-only view of its own
// with its first line and column held as headings, and buttons to copy the
// report again and to save it.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/formats/table_shading.h"

class QCheckBox;
class QStatusBar;
class QTabWidget;
class QTableView;

namespace corvane {

class Platform;

// A report text (cells separated by TAB, lines ending in CR LF) cut into
// cells without copying or formatting any: where each line and each cell
// starts. The lines fall into blocks, the report's tables, which empty lines
// separate.
class ReportCells {
 public:
  struct Block {
    size_t FirstLine = 0;
    size_t Lines = 0;
    int Columns = 0;  // the most cells of any of its lines
    QString Title;    // a compared report: the title of the block of the comparison it stands in
  };

  // `titles`: a compared report's block titles, in order; their lines
  // stand in no table.
  explicit ReportCells(QString text = QString(), const QStringList& titles = {});

  const QString& Text() const { return text_; }
  const std::vector<Block>& Blocks() const { return blocks_; }
  int CellCount(size_t line) const { return lines_[line].Cells; }
  // Cell `column` of `line`; empty past the line's last cell.
  QStringView Cell(size_t line, int column) const;

 private:
  struct Line {
    qsizetype Start = 0;
    qsizetype End = 0;  // before its CR LF
    int Cells = 0;
  };
  // Where the cells of `line` start, from the line's start; found the first
  // time a cell of the line is asked for.
  const std::vector<uint32_t>& CellStarts(size_t line) const;

  QString text_;
  std::vector<Line> lines_;
  mutable std::vector<std::vector<uint32_t>> cellStarts_;
  std::vector<Block> blocks_;
};

// The longest a heading or a cell is shown; longer ones end in "…", with
// the whole text in their tooltip.
inline constexpr qsizetype kShownCellChars = 200;

// A cell as the view shows it: a number with thousands separators in its
// whole part ("-1234567" as "-1,234,567", "1234.50" as "1,234.50"), its
// decimals as written; a text longer than kShownCellChars cut.
QString ShownCell(QStringView cell);
bool IsWholeNumber(QStringView cell);
// A number as reports write it: an optional minus sign, digits, and
// optionally a point and digits. The view sets these to the right.
bool IsPlainNumber(QStringView cell);

// One block of a report as a table. Its first line gives the column
// headings; with `rowHeadings`, cell 0 of each further line is that row's
// heading and cell 0 of the first line the corner's. Cells are formatted
// only as the view asks for them.
class CellBlockModel final : public QAbstractTableModel {
 public:
  CellBlockModel(std::shared_ptr<const ReportCells> cells, size_t block, bool rowHeadings, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  bool RowHeadings() const { return rowHeadings_; }
  // The cell as the report holds it, plain digits and all.
  QStringView RawCell(int row, int column) const;
  QStringView RawHeading(int section, Qt::Orientation orientation) const;
  QStringView Corner() const;
  // How many cells have been formatted for display so far: the view asks
  // only for those it shows.
  uint64_t FormattedCells() const { return formatted_; }

  // Shades the numbers by `shade`, short of the 計 row and column, over the
  // range of a sample of the cells (the first, the last and some between
  // of both rows and columns: a value beyond it takes its end's colour).
  void SetShading(Shading shade);
  const Shading& Shade() const { return shade_; }
  const ShadeRange& Range() const { return range_; }
  // Shown or not, by the view's switch.
  void SetShadingShown(bool shown);

 private:
  std::shared_ptr<const ReportCells> cells_;
  ReportCells::Block block_;
  bool rowHeadings_;
  mutable uint64_t formatted_ = 0;
  Shading shade_;
  ShadeRange range_;
  bool shadingShown_ = true;
  int totalRow_ = -1, totalColumn_ = -1;  // the 計 row and column, when there are
};

// The scale of the current table's shading: its colours, with the least,
// middle and most values under them.
class ShadeLegend final : public QWidget {
 public:
  explicit ShadeLegend(QWidget* parent = nullptr);
  void SetScale(const Shading& shade, const ShadeRange& range);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Shading shade_;
  QString labels_[3];
};

class ResultView final : public QDialog {
 public:
  // `save` writes a report to a file the user chooses (the window's one
  // save path); `platform` must outlive the view.
  ResultView(Platform& platform, std::function<void(const QString&)> save, QWidget* parent);

  // Shows `text`, replacing what was shown; `rowHeadings` says whether its
  // lines begin with a heading cell (a data set's name, a row's label). A
  // hidden view takes the text and lays it out only when it is shown again.
  // `titles`: those of a compared report's blocks, which begin the captions
  // of their tables' tabs.
  // `shaded`: the OD table or a comparison, whose tables are shaded by
  // value while the switch 「色分け」 is on.
  void SetReport(const QString& text, bool rowHeadings, const QStringList& titles = {}, bool shaded = false);
  const QString& Report() const { return text_; }
  // Lays out the text it was last given, when it has not yet.
  void LayOut() {
    if (stale_) Rebuild();
  }
  // The tables shown, one per block of the report.
  std::vector<QTableView*> Tables() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Rebuild();
  // The selected cells of the current table as TAB text, plain digits.
  void CopySelection();
  // The switch and the legend as the current table and the switch stand.
  void ShowShading();

  Platform& platform_;
  std::function<void(const QString&)> save_;
  QString text_;
  bool rowHeadings_ = true;
  QStringList titles_;
  bool shaded_ = false;
  bool stale_ = false;
  QCheckBox* shading_ = nullptr;
  ShadeLegend* legend_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QStatusBar* status_ = nullptr;
  QWidget* buttons_ = nullptr;
  bool sized_ = false;
};

}  // namespace corvane
