// The check-box lists of zones and groups: a list view over a model that
// holds the entries' texts and ticks, so that a list of 200,000 zones costs
// two arrays rather than a widget item per entry, and ticking or clearing
// many entries at once is one change for the view.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace corvane {

class CheckListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Replaces the entries, all unticked.
  void SetEntries(const QStringList& texts);
  int Count() const { return static_cast<int>(texts_.size()); }
  const QString& Text(int row) const { return texts_[row]; }
  const QStringList& Texts() const { return texts_; }
  bool Ticked(int row) const { return ticks_[static_cast<size_t>(row)] != 0; }
  // Ticks or unticks one entry, or the given ones (rows out of range are
  // left alone), telling the view once.
  void SetTicked(int row, bool ticked);
  void SetTicked(const std::vector<int>& rows, bool ticked);
  void UntickAll();
  // The rows ticked, in order.
  std::vector<int> TickedRows() const;

 private:
  void TellChanged(int first, int last);

  QStringList texts_;
  std::vector<uint8_t> ticks_;
};

// A check-box list: every entry one line of the same height, the text cut
// to the list's width (ListEntryDelegate), a click anywhere on an entry
// toggling its tick.
class CheckList final : public QListView {
  Q_OBJECT

 public:
  explicit CheckList(QWidget* parent = nullptr);

  CheckListModel& Entries() const { return *model_; }
  // Where entry `row` is drawn, in the viewport's coordinates.
  QRect EntryRect(int row) const { return visualRect(model_->index(row)); }

 private:
  CheckListModel* model_;
};

}  // namespace corvane
