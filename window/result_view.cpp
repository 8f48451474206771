/*
 * Turns a report text into tables on tabs. The text is indexed once by offsets into lines, cells
 * and blocks; a table model per block reads cells out of that shared index and formats them when a
 * view asks. Giving the dialog a new text only marks it stale: the tables are built at once if it
 * is visible, otherwise when it is next laid out or shown. A build fixes shading, column widths
 * and tab captions per table, and the legend then follows the current tab and the switch. Copying
 * goes back to the raw text, so separators and cuts made for display stay out of the clipboard.
 */
#include "result_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "aggregation/report_workbook.h"
#include "file_history.h"
#include "platform.h"
#include "window_placement.h"
#include "window_texts.h"

namespace corvane {
namespace {

// Rows whose cells set the column widths: the first ones, the last ones and
// some between, so that the widths are the same wherever the view stands.
constexpr int kWidthSampleRows = 200;
// No column is laid out wider than this; a longer heading is cut to fit
// and shows whole in its tooltip.
constexpr int kMaxColumnWidth = 320;
// Pixels added to the measured text before kMaxColumnWidth is applied, so the cap includes them.
constexpr int kCellPadding = 12;

// Returns row numbers in ascending order without repeats, at most kWidthSampleRows of them. For
// 1000 rows: 0 to 49, then 100 spread rows from 58 (50 + 900 * 1 / 101) to 941 (50 + 900 * 100 /
// 101), then 950 to 999.
std::vector<int> SampleRows(int rows) {
  std::vector<int> sample;
  if (rows <= kWidthSampleRows) {
    for (int r = 0; r < rows; ++r) sample.push_back(r);
    return sample;
  }
  const int ends = kWidthSampleRows / 4;
  for (int r = 0; r < ends; ++r) sample.push_back(r);
  const int between = kWidthSampleRows - 2 * ends;
  // The product is taken in 64 bits because k reaches 100, so that an int would overflow from some
  // 21 million rows. Dividing by between + 1 keeps the spread rows clear of the closing run.
  for (int k = 1; k <= between; ++k) sample.push_back(ends + static_cast<int>(static_cast<int64_t>(rows - 2 * ends) * k / (between + 1)));
  for (int r = rows - ends; r < rows; ++r) sample.push_back(r);
  return sample;
}

// Uses the same limit as ShownCell, so a text that is cut there has a tooltip; the empty string
// for shorter ones means no tooltip to Qt.
QString ElidedTooltip(QStringView text) {
  return text.size() > kShownCellChars ? text.toString() : QString();
}

// Paints the heading of the corner, above the row headings, where Qt's
// table leaves an empty button, and keeps the row headings wide enough to
// show it whole (the corner is as wide as they are).
class CornerHeading final : public QObject {
 public:
  // The corner owns this object, so it goes when the table does and needs no other owner. The
  // minimum width is capped at kMaxColumnWidth, which LayOutTable also sets as the row header's
  // maximum, so the two cannot contradict each other.
  CornerHeading(QAbstractButton* corner, QString text) : QObject(corner), corner_(corner), text_(std::move(text)) {
    corner->installEventFilter(this);
    corner->setToolTip(ElidedTooltip(text_));
    if (auto* table = qobject_cast<QTableView*>(corner->parentWidget())) {
      const QStyleOptionHeader option = Option();
      const int needed = corner->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), corner).width();
      table->verticalHeader()->setMinimumWidth(std::min(kMaxColumnWidth, needed));
    }
  }

 protected:
  // Returning true ends the handling of the paint event, so the button does not draw itself over
  // the heading. Other events pass through, which leaves clicking the corner as Qt has it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != corner_ || event->type() != QEvent::Paint) return false;
    QStylePainter painter(corner_);
    painter.drawControl(QStyle::CE_Header, Option());
    return true;
  }

 private:
  // Built afresh for the measurement and for each paint, so that a changed size, font or state of
  // the corner is taken up.
  QStyleOptionHeader Option() const {
    QStyleOptionHeader option;
    option.initFrom(corner_);
    option.rect = corner_->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = ShownCell(text_);
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return option;
  }

  QAbstractButton* corner_;
  QString text_;
};

// Columns whose cells set the shading's range, as SampleRows does for rows.
constexpr int kShadeSampleColumns = 400;

// Takes every step-th column and adds the last if the step missed it. 1000 columns give step 2, so
// 0, 2 up to 998, then 999. The step is rounded down, so the sample can exceed
// kShadeSampleColumns: 799 columns still have step 1 and are all taken.
std::vector<int> SampleColumns(int columns) {
  std::vector<int> sample;
  const int step = std::max(1, columns / kShadeSampleColumns);
  for (int c = 0; c < columns; c += step) sample.push_back(c);
  if (columns > 0 && sample.back() != columns - 1) sample.push_back(columns - 1);
  return sample;
}

// An exact match: a heading that merely contains the character counts as an ordinary one.
bool IsTotal(QStringView heading) { return heading == u"計"; }

// A cell's number, for the shading; nothing for a text (「－」 and names).
std::optional<double> CellNumber(QStringView cell) {
  bool ok = false;
  const double value = cell.toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

QColor ToQColor(const ShadeColour& colour) { return QColor(colour.R, colour.G, colour.B); }

// A value of the legend: whole numbers with separators, others with the
// ratio's three decimals.
QString LegendNumber(double value) {
  // The bound of 1e15 is tested before the cast, since converting a double outside the range of
  // qint64 is undefined. 1234567 becomes "1,234,567" and 0.5 becomes "0.500".
  if (value == std::floor(value) && std::abs(value) < 1e15) return ShownCell(QString::number(static_cast<qint64>(value)));
  return QString::number(value, 'f', 3);
}

// Lays out one table: compact rows of one height, and column widths from a
// sample of its rows and from its headings, measured once.
void LayOutTable(QTableView* table, const CellBlockModel& model) {
  // The table must already have its model set, because the header has no sections to resize before
  // that. Widths are measured with the fonts the table has now; a later change of font does not
  // measure them again.
  const QFontMetrics cells(table->font());
  const QFontMetrics headings(table->horizontalHeader()->font());
  const int rowHeight = cells.height() + 4;
  QHeaderView* rowsHeader = table->verticalHeader();
  rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
  rowsHeader->setMinimumSectionSize(rowHeight);
  rowsHeader->setDefaultSectionSize(rowHeight);
  rowsHeader->setMaximumWidth(kMaxColumnWidth);
  rowsHeader->setVisible(model.RowHeadings());

  const std::vector<int> sample = SampleRows(model.rowCount());
  std::vector<int> widths(static_cast<size_t>(model.columnCount()));
  std::map<int, int> uses;
  for (int c = 0; c < model.columnCount(); ++c) {
    // The longest text of the sample stands for the column: its cells
    // differ in length far more than in the width of their characters.
    QStringView longest;
    for (int r : sample) {
      const QStringView cell = model.RawCell(r, c);
      if (cell.size() > longest.size()) longest = cell;
    }
    // Measures the shown form, so thousands separators and the cut at kShownCellChars are in the
    // width. With no rows `longest` stays empty and the heading alone decides. A cell of 50 and a
    // heading of 80 pixels give 80 + 12 = 92.
    const int cellWidth = cells.horizontalAdvance(ShownCell(longest));
    const int headingWidth = headings.horizontalAdvance(ShownCell(model.RawHeading(c, Qt::Horizontal)));
    const int width = std::min(kMaxColumnWidth, std::max(cellWidth, headingWidth) + kCellPadding);
    widths[static_cast<size_t>(c)] = width;
    ++uses[width];
  }
  QHeaderView* columnsHeader = table->horizontalHeader();
  columnsHeader->setSectionResizeMode(QHeaderView::Interactive);
  // Lowers the header's minimum to 24 pixels, or leaves a smaller one, so that columns of short
  // numbers can keep their narrow measured width.
  columnsHeader->setMinimumSectionSize(std::min(columnsHeader->minimumSectionSize(), 24));
  // Without columns there is no most common width, and max_element would return the end of the
  // map, which must not be dereferenced.
  if (uses.empty()) return;
  // The most common width as the default: only the others are set one by one.
  const int common = std::max_element(uses.begin(), uses.end(), [](const auto& a, const auto& b) {
                       return a.second < b.second;
                     })->first;
  // The default comes first because setting it resizes the existing sections and would undo widths
  // set before it. When two widths are equally common the narrower one wins, as the map is ordered
  // by width and max_element returns the first.
  columnsHeader->setDefaultSectionSize(common);
  for (int c = 0; c < model.columnCount(); ++c) {
    if (widths[static_cast<size_t>(c)] != common) columnsHeader->resizeSection(c, widths[static_cast<size_t>(c)]);
  }
}

}  // namespace

// Two passes: the first cuts the text into lines and counts their cells, the second groups lines
// into blocks. "a\tb", an empty line and "c" give lines of 2, 0 and 1 cells, hence two blocks.
// Offsets are into text_, not the moved-from parameter, and a CR LF at the very end adds no
// further empty line.
ReportCells::ReportCells(QString text, const QStringList& titles) : text_(std::move(text)) {
  const QStringView all(text_);
  qsizetype start = 0;
  while (start < all.size()) {
    // Lines end at CR LF only: a lone CR or LF stays in its cell, as the
    // report wrote it.
    qsizetype end = start;
    while (true) {
      end = all.indexOf(u'\r', end);
      if (end < 0 || (end + 1 < all.size() && all[end + 1] == u'\n')) break;
      ++end;
    }
    // The last line may lack its CR LF; it then ends with the text, and end + 2 below lies past
    // the size, which stops the loop.
    if (end < 0) end = all.size();
    const QStringView line = all.sliced(start, end - start);
    const int cells = line.isEmpty() ? 0 : static_cast<int>(std::count(line.begin(), line.end(), u'\t')) + 1;
    lines_.push_back({start, end, cells});
    start = end + 2;
  }
  // One empty list per line means "not looked for yet". The outer vector is not resized after
  // this, so references that CellStarts returns stay valid for the object's life.
  cellStarts_.resize(lines_.size());
  // Blocks: the runs of lines that hold a cell. A title line of a compared
  // report (a line of one cell that starts the text or follows an empty
  // line, and holds the next title) belongs to no block; it names the
  // blocks after it.
  QString title;
  qsizetype nextTitle = 0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].Cells == 0) continue;
    const Line& at = lines_[i];
    // Titles are matched strictly in order, each at most once: nextTitle moves on only when its
    // title is met. The same words further down, or in a line with more cells, are therefore
    // ordinary content.
    if (nextTitle < titles.size() && at.Cells == 1 && (i == 0 || lines_[i - 1].Cells == 0) &&
        all.sliced(at.Start, at.End - at.Start) == titles[nextTitle]) {
      title = titles[nextTitle++];
      continue;
    }
    if (blocks_.empty() || blocks_.back().FirstLine + blocks_.back().Lines != i) blocks_.push_back({i, 0, 0, title});
    ++blocks_.back().Lines;
    blocks_.back().Columns = std::max(blocks_.back().Columns, lines_[i].Cells);
  }
}

// Fills the list on first use, though const, so one ReportCells must not be read from two threads
// at once without a lock. A line with cells has at least the start 0, so an empty list cannot be
// mistaken for a finished one. Call it only for lines that hold cells.
const std::vector<uint32_t>& ReportCells::CellStarts(size_t line) const {
  std::vector<uint32_t>& starts = cellStarts_[line];
  if (starts.empty()) {
    const Line& at = lines_[line];
    const QStringView text = QStringView(text_).sliced(at.Start, at.End - at.Start);
    starts.reserve(static_cast<size_t>(at.Cells));
    starts.push_back(0);
    for (qsizetype tab = text.indexOf(u'\t'); tab >= 0; tab = text.indexOf(u'\t', tab + 1)) {
      starts.push_back(static_cast<uint32_t>(tab + 1));
    }
  }
  return starts;
}

// Returns a view into text_, valid only while this object lives. Lines of a block may be shorter
// than its widest one; the range check turns their missing cells into empty views.
QStringView ReportCells::Cell(size_t line, int column) const {
  if (line >= lines_.size() || column < 0 || column >= lines_[line].Cells) return {};
  const Line& at = lines_[line];
  const std::vector<uint32_t>& starts = CellStarts(line);
  const qsizetype begin = at.Start + starts[static_cast<size_t>(column)];
  // A cell ends one character before the next one starts, which leaves out the TAB; the last runs
  // to the line's end. "ab\tc" has starts 0 and 3, so cell 0 is 0 to 2 and cell 1 begins at 3.
  const qsizetype end = static_cast<size_t>(column) + 1 < starts.size() ? at.Start + starts[static_cast<size_t>(column) + 1] - 1 : at.End;
  return QStringView(text_).sliced(begin, end - begin);
}

// Only ASCII digits count, so full-width digits make a text. An empty cell and a lone "-" are
// refused by the size check, which all_of would otherwise accept as having no wrong character.
bool IsWholeNumber(QStringView cell) {
  const qsizetype digits = cell.startsWith(u'-') ? 1 : 0;
  if (cell.size() == digits) return false;
  return std::all_of(cell.begin() + digits, cell.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Needs digits on both sides of the first point: "1.", ".5" and "-.5" are refused, and so is
// "1.2.3", whose fraction "2.3" holds a point.
bool IsPlainNumber(QStringView cell) {
  const qsizetype point = cell.indexOf(u'.');
  if (point < 0) return IsWholeNumber(cell);
  const QStringView fraction = cell.sliced(point + 1);
  return IsWholeNumber(cell.first(point)) && !fraction.isEmpty() &&
         std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString ShownCell(QStringView cell) {
  if (IsPlainNumber(cell)) {
    const qsizetype sign = cell.startsWith(u'-') ? 1 : 0;
    const qsizetype point = cell.indexOf(u'.');
    const qsizetype digits = (point < 0 ? cell.size() : point) - sign;
    if (digits <= 3) return cell.toString();
    QString shown;
    shown.reserve(cell.size() + digits / 3);
    shown += cell.first(sign);
    for (qsizetype i = 0; i < digits; ++i) {
      // Puts a comma where the digits still to come are a multiple of three. For "12345.60" there
      // are 5 whole digits, so only i = 2 gets one: "12,345.60". The sign is already written, so
      // no comma can follow it directly.
      if (i > 0 && (digits - i) % 3 == 0) shown += u',';
      shown += cell[sign + i];
    }
    shown += cell.sliced(sign + digits);  // the point and the decimals, if any
    return shown;
  }
  // Keeps one character fewer than the limit, so that the result with its "…" is exactly
  // kShownCellChars long. Plain numbers have returned above and are not cut.
  if (cell.size() > kShownCellChars) return cell.first(kShownCellChars - 1).toString() + u'…';
  return cell.toString();
}

// block_ is read through the member cells_, since the parameter has been moved from; this relies
// on cells_ being declared before block_. An index past the last block throws out_of_range.
CellBlockModel::CellBlockModel(std::shared_ptr<const ReportCells> cells, size_t block, bool rowHeadings, QObject* parent)
    : QAbstractTableModel(parent), cells_(std::move(cells)), block_(cells_->Blocks().at(block)), rowHeadings_(rowHeadings) {}

// The first line is the heading and not a row. The test for zero lines keeps the unsigned
// subtraction from wrapping round. A valid parent has no children, as Qt expects of a table.
int CellBlockModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || block_.Lines == 0 ? 0 : static_cast<int>(block_.Lines - 1);
}

int CellBlockModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return std::max(0, block_.Columns - (rowHeadings_ ? 1 : 0));
}

// Shifts past the heading line and, with row headings, past cell 0: row 0, column 0 is then cell 1
// of the block's second line.
QStringView CellBlockModel::RawCell(int row, int column) const {
  return cells_->Cell(block_.FirstLine + 1 + static_cast<size_t>(row), column + (rowHeadings_ ? 1 : 0));
}

QStringView CellBlockModel::RawHeading(int section, Qt::Orientation orientation) const {
  if (orientation == Qt::Horizontal) return cells_->Cell(block_.FirstLine, section + (rowHeadings_ ? 1 : 0));
  return rowHeadings_ ? cells_->Cell(block_.FirstLine + 1 + static_cast<size_t>(section), 0) : QStringView();
}

QStringView CellBlockModel::Corner() const {
  return rowHeadings_ ? cells_->Cell(block_.FirstLine, 0) : QStringView();
}

// Finds the total row and column first, which count only in the last position, and leaves them out
// of the sample because sums would stretch the range beyond the ordinary values. The whole runs
// inside a model reset, so an attached view reads everything again.
void CellBlockModel::SetShading(Shading shade) {
  beginResetModel();
  shade_ = shade;
  totalColumn_ = columnCount() > 0 && IsTotal(RawHeading(columnCount() - 1, Qt::Horizontal)) ? columnCount() - 1 : -1;
  totalRow_ = rowCount() > 0 && IsTotal(rowHeadings_ ? RawHeading(rowCount() - 1, Qt::Vertical) : RawCell(rowCount() - 1, 0))
                  ? rowCount() - 1
                  : -1;
  std::vector<double> values;
  if (shade_.Scale != ShadeScale::None) {
    for (int r : SampleRows(rowCount())) {
      if (r == totalRow_) continue;
      for (int c : SampleColumns(columnCount())) {
        if (c == totalColumn_) continue;
        if (const std::optional<double> value = CellNumber(RawCell(r, c))) values.push_back(*value);
      }
    }
  }
  // With no number in the sample there is no range to shade over, so the shading goes back to its
  // default; least and most below need at least one value.
  if (values.empty()) {
    shade_ = Shading();
  } else {
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    range_ = {*least, shade_.Centre, *most};
    // A given spread replaces the sampled ends by a range of equal ratios round the centre: centre
    // 1 and spread 2 give 0.5, 1 and 2.
    if (shade_.Spread > 0) range_ = {shade_.Centre / shade_.Spread, shade_.Centre, shade_.Centre * shade_.Spread};
    // Here the middle is the median of the sample: 5, 1, 9, 3, 7 give 5, and an even count gives
    // the upper of the two middle values. nth_element reorders the values, so least and most must
    // have been read through their iterators before it.
    if (shade_.Scale == ShadeScale::Sequential) {
      auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
      std::nth_element(values.begin(), middle, values.end());
      range_.Middle = *middle;
    }
  }
  endResetModel();
}

// Announces only the two colour roles, as texts and alignment do not change. An empty table is
// left out because it has no valid corner indexes to name.
void CellBlockModel::SetShadingShown(bool shown) {
  if (shown == shadingShown_) return;
  shadingShown_ = shown;
  if (rowCount() > 0 && columnCount() > 0) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
  }
}

QVariant CellBlockModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const QStringView cell = RawCell(index.row(), index.column());
  if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
    // Totals stay uncoloured: they were not part of the range and would mostly land at its end.
    if (!shadingShown_ || shade_.Scale == ShadeScale::None || index.row() == totalRow_ || index.column() == totalColumn_) {
      return {};
    }
    const std::optional<double> value = CellNumber(cell);
    if (!value) return {};
    const ShadeColour colour = ShadeOf(shade_.Scale, range_, *value);
    if (role == Qt::BackgroundRole) return ToQColor(colour);
    // The text colour is chosen from the background just computed, so both roles must use the same
    // range and value to fit together.
    return QColor(LightTextOn(colour) ? Qt::white : Qt::black);
  }
  switch (role) {
    case Qt::DisplayRole: ++formatted_; return ShownCell(cell);
    case Qt::ToolTipRole: return ElidedTooltip(cell);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter | (IsPlainNumber(cell) ? Qt::AlignRight : Qt::AlignLeft));
    default: return {};
  }
}

QVariant CellBlockModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Without row headings the base class answers with its running row numbers; LayOutTable hides
  // that header anyway.
  if (orientation == Qt::Vertical && !rowHeadings_) return QAbstractTableModel::headerData(section, orientation, role);
  const QStringView heading = RawHeading(section, orientation);
  switch (role) {
    case Qt::DisplayRole: return ShownCell(heading);
    case Qt::ToolTipRole: return ElidedTooltip(heading);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
  }
}

ShadeLegend::ShadeLegend(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("legendShading"));
}

// The labels are set before sizeHint is asked, because it measures them; the other way round the
// minimum size would be that of the previous table.
void ShadeLegend::SetScale(const Shading& shade, const ShadeRange& range) {
  shade_ = shade;
  labels_[0] = LegendNumber(range.Least);
  labels_[1] = LegendNumber(range.Middle);
  labels_[2] = LegendNumber(range.Most);
  setToolTip(labels_[0] + QStringLiteral(" … ") + labels_[1] + QStringLiteral(" … ") + labels_[2]);
  // Never squeezed by the buttons beside it: its three numbers stay apart.
  setMinimumSize(sizeHint());
  updateGeometry();
  update();
}

// Leaves six digit widths of air between the labels, with at least 180 pixels in all: labels of 60
// each and a digit of 8 give 180 + 48 = 228. The 12 pixels of height are for the bar of 8 and the
// gaps.
QSize ShadeLegend::sizeHint() const {
  const QFontMetrics metrics(font());
  int labels = 0;
  for (const QString& label : labels_) labels += metrics.horizontalAdvance(label);
  return {std::max(180, labels + 3 * metrics.horizontalAdvance(u'0') * 2), metrics.height() + 12};
}

void ShadeLegend::paintEvent(QPaintEvent*) {
  if (shade_.Scale == ShadeScale::None) return;
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const QRect bar(0, 0, width(), 8);
  QLinearGradient gradient(bar.topLeft(), bar.topRight());
  const ShadeColour* colours = ScaleColours(shade_.Scale);
  // Dividing by 2.0 places the colours at 0, 0.5 and 1; whole-number division would put the second
  // at 0. The middle value thus stands at half the bar whatever its distance from the ends,
  // matching its centred label.
  for (int k = 0; k < 3; ++k) gradient.setColorAt(k / 2.0, ToQColor(colours[k]));
  painter.fillRect(bar, gradient);
  painter.setPen(palette().color(QPalette::Mid));
  // A one-pixel pen draws a rectangle's right and lower edges one pixel outside its size, hence
  // the adjustment.
  painter.drawRect(bar.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect text(0, bar.bottom() + 2, width(), metrics.height());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, labels_[0]);
  painter.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, labels_[1]);
  painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, labels_[2]);
}

ResultView::ResultView(Platform& platform, std::function<void(const QString&)> save, QWidget* parent)
    : QDialog(parent), platform_(platform), save_(std::move(save)) {
  setObjectName(QStringLiteral("resultView"));
  setWindowTitle(QString::fromUtf8(window_texts::kResultViewTitle));
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("tabResults"));
  // A report with a single table shows no tab bar; Rebuild counts its height only for more than
  // one tab.
  tabs_->setTabBarAutoHide(true);
  tabs_->setDocumentMode(true);

  auto* buttons = new QDialogButtonBox(this);
  buttons_ = buttons;
  QPushButton* copy = buttons->addButton(QString::fromUtf8(window_texts::kCopy), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("cmdCopy"));
  QPushButton* saveButton = buttons->addButton(QString::fromUtf8(window_texts::kSave), QDialogButtonBox::ActionRole);
  saveButton->setObjectName(QStringLiteral("cmdSave"));
  QPushButton* close = buttons->addButton(QString::fromUtf8(window_texts::kClose), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("cmdClose"));
  status_ = new QStatusBar(this);
  status_->setObjectName(QStringLiteral("statusResult"));
  status_->setSizeGripEnabled(true);
  connect(copy, &QPushButton::clicked, this, [this] {
    platform_.SetClipboardText(text_);
    status_->showMessage(QString::fromUtf8(window_texts::kCopied));
  });
  connect(saveButton, &QPushButton::clicked, this, [this] { save_(text_); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Ctrl+C copies the chosen cells as the report holds them.
  auto* copyCells = new QAction(this);
  copyCells->setShortcut(QKeySequence::Copy);
  // The shortcut has to work while the focus is in a table, which is a child of this dialog, but
  // not in other windows.
  copyCells->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copyCells, &QAction::triggered, this, &ResultView::CopySelection);
  addAction(copyCells);

  // The shading's switch, kept between runs, and its legend beside it.
  shading_ = new QCheckBox(QString::fromUtf8(window_texts::kShading), this);
  shading_->setObjectName(QStringLiteral("chkShading"));
  // Set before the signal is connected, so that loading the stored state does not write it back.
  shading_->setChecked(FileHistory().ShadingShown());
  legend_ = new ShadeLegend(this);
  connect(shading_, &QCheckBox::toggled, this, [this](bool on) {
    FileHistory().NoteShadingShown(on);
    // The cast holds because Rebuild gives its tables no other kind of model.
    for (QTableView* table : Tables()) static_cast<CellBlockModel*>(table->model())->SetShadingShown(on);
    ShowShading();
  });
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { ShowShading(); });
  auto* row = new QHBoxLayout;
  row->addWidget(shading_);
  row->addWidget(legend_);
  row->addStretch();
  row->addWidget(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(row);
  layout->addWidget(status_);
  layout->setContentsMargins(layout->contentsMargins().left(), layout->contentsMargins().top(),
                             layout->contentsMargins().right(), 0);
}

std::vector<QTableView*> ResultView::Tables() const {
  std::vector<QTableView*> tables;
  for (int i = 0; i < tabs_->count(); ++i) tables.push_back(qobject_cast<QTableView*>(tabs_->widget(i)));
  return tables;
}

// Everything Rebuild reads is stored before it can run. While the view is hidden, several reports
// in a row cost only the last one's layout.
void ResultView::SetReport(const QString& text, bool rowHeadings, const QStringList& titles, bool shaded) {
  text_ = text;
  rowHeadings_ = rowHeadings;
  titles_ = titles;
  shaded_ = shaded;
  stale_ = true;
  if (isVisible()) Rebuild();
}

void ResultView::showEvent(QShowEvent* event) {
  LayOut();
  QDialog::showEvent(event);
}

void ResultView::Rebuild() {
  stale_ = false;
  const bool opening = !isVisible();
  // Remembered before the tabs go, since removing them changes the current index; it is restored
  // below if the new report has that many tables.
  const int current = tabs_->currentIndex();
  while (tabs_->count() > 0) {
    QWidget* page = tabs_->widget(0);
    // The page leaves the tabs before it is deleted, because a change of the current tab calls
    // ShowShading, which must find a live table or none.
    tabs_->removeTab(0);
    delete page;
  }
  // The models share this one index, and the last of them to be deleted frees it. Each model is a
  // child of its table and goes with the page.
  const auto cells = std::make_shared<const ReportCells>(text_, titles_);
  for (size_t b = 0; b < cells->Blocks().size(); ++b) {
    auto* table = new QTableView;
    table->setObjectName(QStringLiteral("tblResult(%1)").arg(b));
    auto* model = new CellBlockModel(cells, b, rowHeadings_, table);
    model->SetShading(TableShading(shaded_, cells->Blocks()[b].Title.toStdString()));
    model->SetShadingShown(shading_->isChecked());
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keeps the selection to one rectangle, which CopySelection relies on when it takes only the
    // first range.
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->setWordWrap(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->setHighlightSections(false);
    LayOutTable(table, *model);
    if (auto* corner = table->findChild<QAbstractButton*>(); corner != nullptr && !model->Corner().isEmpty()) {
      new CornerHeading(corner, model->Corner().toString());
    }
    // A compared report's tab begins with its block's title.
    const QString corner = model->Corner().toString();
    const QString& title = cells->Blocks()[b].Title;
    QString caption = corner.isEmpty() ? QString::fromUtf8(window_texts::kResultTable).arg(b + 1) : ShownCell(corner);
    if (!title.isEmpty()) caption = corner.isEmpty() ? title : title + u' ' + caption;
    // The model must be set by now: adding the first tab makes it current, and ShowShading reads
    // its model at once.
    tabs_->addTab(table, caption);
  }
  if (current > 0 && current < tabs_->count()) tabs_->setCurrentIndex(current);
  ShowShading();
  // A view that is already visible keeps the size the user gave it.
  if (!opening || tabs_->count() == 0) return;

  // Opened at the size of its first table, within bounds and the screen: a
  // small report needs no large empty window, a large one scrolls.
  const QTableView* table = Tables().front();
  int width = 2 * table->frameWidth() + (table->verticalHeader()->isVisible() ? table->verticalHeader()->sizeHint().width() : 0);
  // Stops adding at 2000 pixels, since the width is clamped to 900 below and a table may have very
  // many columns; the rows are capped at 100 for the same reason.
  for (int c = 0; c < table->model()->columnCount() && width < 2000; ++c) width += table->columnWidth(c);
  const int rows = table->model()->rowCount();
  const int height = 2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height() +
                     std::min(rows, 100) * table->verticalHeader()->defaultSectionSize();
  const QMargins margins = layout()->contentsMargins();
  const int chrome = margins.left() + margins.right() + table->verticalScrollBar()->sizeHint().width();
  const int below = margins.top() + margins.bottom() + 2 * layout()->spacing() + buttons_->sizeHint().height() +
                    status_->sizeHint().height() + table->horizontalScrollBar()->sizeHint().height() +
                    (tabs_->count() > 1 ? tabs_->tabBar()->sizeHint().height() : 0);
  const QSize wanted(std::clamp(width + chrome, 360, 900), std::clamp(height + below, 180, 600));
  // The room on the screen is applied last and so wins over the lower bounds of 360 and 180.
  resize(wanted.boundedTo(AvailableRoom(this)));
}

// The switch depends on the report, the legend on the current table too: a table without numbers
// in a shaded report keeps the switch but hides the legend. With no tabs the model is null and the
// legend is hidden.
void ResultView::ShowShading() {
  const auto* table = qobject_cast<QTableView*>(tabs_->currentWidget());
  const auto* model = table != nullptr ? static_cast<const CellBlockModel*>(table->model()) : nullptr;
  const bool shaded = model != nullptr && model->Shade().Scale != ShadeScale::None;
  shading_->setVisible(shaded_);
  legend_->setVisible(shaded && shading_->isChecked());
  if (shaded) legend_->SetScale(model->Shade(), model->Range());
}

void ResultView::CopySelection() {
  auto* table = qobject_cast<QTableView*>(tabs_->currentWidget());
  if (table == nullptr || !table->selectionModel()->hasSelection()) return;
  const auto* model = static_cast<const CellBlockModel*>(table->model());
  const QItemSelectionRange range = table->selectionModel()->selection().front();
  QString text;
  for (int r = range.top(); r <= range.bottom(); ++r) {
    for (int c = range.left(); c <= range.right(); ++c) {
      if (c > range.left()) text += u'\t';
      // Raw cells keep a number free of separators, so "1,234" on screen is copied as "1234".
      // Cells missing at the end of a short line come out empty, which keeps the columns aligned.
      text += model->RawCell(r, c);
    }
    text += QStringLiteral("\r\n");
  }
  platform_.SetClipboardText(text);
  status_->showMessage(QString::fromUtf8(window_texts::kCopied));
}

}  // namespace corvane
