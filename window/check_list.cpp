/*
 * Serves rows of text with a tick each to a list view, from two parallel arrays indexed by row. A
 * tick set through the view arrives in setData and takes the same path as one set by code: the
 * array is changed first, then TellChanged signals the span of rows affected. SetEntries resets
 * the whole model instead, as the number of rows may change.
 */
#include "check_list.h"

#include <algorithm>

#include "window_widgets.h"

namespace corvane {

int CheckListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return QVariant();
  switch (role) {
    case Qt::DisplayRole: return texts_[index.row()];
    case Qt::CheckStateRole: return Ticked(index.row()) ? Qt::Checked : Qt::Unchecked;
    default: return QVariant();
  }
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= Count()) return false;
  // Any state other than Qt::Checked, a partial one included, unticks the entry.
  SetTicked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

void CheckListModel::SetEntries(const QStringList& texts) {
  // Both arrays change inside the reset, so the view never reads a row that has a text but no
  // tick.
  beginResetModel();
  texts_ = texts;
  ticks_.assign(static_cast<size_t>(texts_.size()), 0);
  endResetModel();
}

void CheckListModel::TellChanged(int first, int last) {
  if (first <= last) emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

void CheckListModel::SetTicked(int row, bool ticked) {
  if (row < 0 || row >= Count() || Ticked(row) == ticked) return;
  ticks_[static_cast<size_t>(row)] = ticked ? 1 : 0;
  TellChanged(row, row);
}

void CheckListModel::SetTicked(const std::vector<int>& rows, bool ticked) {
  // An empty span to begin with: if no row changes, first stays above last and TellChanged sends
  // nothing. Rows 7 and 2 give the span 2 to 7, untouched rows between them included.
  int first = Count(), last = -1;
  for (const int row : rows) {
    if (row < 0 || row >= Count() || Ticked(row) == ticked) continue;
    ticks_[static_cast<size_t>(row)] = ticked ? 1 : 0;
    first = std::min(first, row);
    last = std::max(last, row);
  }
  TellChanged(first, last);
}

void CheckListModel::UntickAll() {
  // Searching for 1 is enough, as the setters store only 0 or 1.
  const auto firstTicked = std::find(ticks_.begin(), ticks_.end(), uint8_t{1});
  if (firstTicked == ticks_.end()) return;
  const auto lastTicked = std::find(ticks_.rbegin(), ticks_.rend(), uint8_t{1});
  const int first = static_cast<int>(firstTicked - ticks_.begin());
  // For ticks 0 1 0 1 0 the reverse search stops one step in, so 4 - 1 gives row 3.
  const int last = static_cast<int>(ticks_.rend() - lastTicked) - 1;
  std::fill(ticks_.begin(), ticks_.end(), uint8_t{0});
  TellChanged(first, last);
}

std::vector<int> CheckListModel::TickedRows() const {
  std::vector<int> rows;
  for (size_t i = 0; i < ticks_.size(); ++i) {
    if (ticks_[i] != 0) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

CheckList::CheckList(QWidget* parent) : QListView(parent), model_(new CheckListModel(this)) {
  setModel(model_);
  // One height for every entry: the view then lays out 200,000 entries
  // without asking each for its size.
  setUniformItemSizes(true);
  // Only the tick shows an entry's state: no selection highlight.
  setSelectionMode(QAbstractItemView::NoSelection);
  setItemDelegate(new ListEntryDelegate(this, true));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace corvane
