/*
 * Turns a report text into a read-only grid and puts it in a dialog that can copy or save that
 * same text. ResultView::SetReport keeps the raw text for the two buttons and hands it to the
 * model, which splits it into rows and answers the table's requests cell by cell. The buttons go
 * back to the kept text rather than to the cells, so what is copied or saved is the report as it
 * came in.
 */
#include "result_view.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "platform.h"
#include "window_texts.h"

namespace corvane {
namespace {

// An optional minus followed by ASCII digits counts: "-12" matches, while "1.5", "+3", "1,000" and
// an empty cell do not and stay left-aligned.
bool IsWholeNumber(const QString& cell) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
  return number.match(cell).hasMatch();
}

}  // namespace

void ReportTableModel::SetReport(const QString& text) {
  beginResetModel();
  rows_.clear();
  columns_ = 0;
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // The split leaves an empty piece behind the final CR LF: "a\tb\r\n1\t2\r\n" gives three pieces
  // but two rows. An empty text gives one empty piece, so it ends as no rows and no columns.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // after the last line end
  for (const QString& line : lines) {
    rows_.push_back(line.split(u'\t'));
    // The widest line sets the column count; data() answers with empty text where a shorter line
    // has no cell.
    columns_ = std::max(columns_, static_cast<int>(rows_.back().size()));
  }
  endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const QStringList& cells = rows_[static_cast<size_t>(index.row())];
  const QString cell = index.column() < cells.size() ? cells[index.column()] : QString();
  switch (role) {
    case Qt::DisplayRole: return cell;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter | (IsWholeNumber(cell) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
      if (index.row() == 0) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    default: return {};
  }
}

ResultView::ResultView(Platform& platform, std::function<void(const QString&)> save, QWidget* parent)
    : QDialog(parent), platform_(platform), save_(std::move(save)) {
  setObjectName(QStringLiteral("resultView"));
  setWindowTitle(QString::fromUtf8(window_texts::kResultViewTitle));
  model_ = new ReportTableModel(this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("tblResult"));
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setVisible(false);
  table_->verticalHeader()->setVisible(false);
  table_->setSelectionMode(QAbstractItemView::ContiguousSelection);

  auto* buttons = new QDialogButtonBox(this);
  buttons_ = buttons;
  QPushButton* copy = buttons->addButton(QString::fromUtf8(window_texts::kCopy), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("cmdCopy"));
  QPushButton* saveButton = buttons->addButton(QString::fromUtf8(window_texts::kSave), QDialogButtonBox::ActionRole);
  saveButton->setObjectName(QStringLiteral("cmdSave"));
  QPushButton* close = buttons->addButton(QString::fromUtf8(window_texts::kClose), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("cmdClose"));
  // text_ is read at the click, so the button serves the latest report.
  connect(copy, &QPushButton::clicked, this, [this] { platform_.SetClipboardText(text_); });
  connect(saveButton, &QPushButton::clicked, this, [this] { save_(text_); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(buttons);
}

void ResultView::SetReport(const QString& text) {
  text_ = text;
  model_->SetReport(text);
  table_->resizeColumnsToContents();
  // A view that is already open keeps its present size.
  if (isVisible()) return;
  // Opened at the size of its table, within bounds: a small report needs no
  // large empty window, a large one scrolls.
  int width = 2 * table_->frameWidth();
  // Both headers are hidden, so cells and frame make up the table's size. The widths are right
  // only after resizeColumnsToContents() above.
  for (int c = 0; c < model_->columnCount(); ++c) width += table_->columnWidth(c);
  int height = 2 * table_->frameWidth();
  for (int r = 0; r < model_->rowCount(); ++r) height += table_->rowHeight(r);
  const QMargins margins = layout()->contentsMargins();
  const int chrome = margins.left() + margins.right() + table_->verticalScrollBar()->sizeHint().width();
  const int below = margins.top() + margins.bottom() + layout()->spacing() + buttons_->sizeHint().height() +
                    table_->horizontalScrollBar()->sizeHint().height();
  // A table 200 pixels wide with 40 of chrome gets the lower bound of 360; one of 1500 is held to
  // 900 and scrolls.
  resize(std::clamp(width + chrome, 360, 900), std::clamp(height + below, 180, 600));
}

}  // namespace corvane
