// Small widgets and helpers that make the window's controls look and behave
// as a planner expects of a desktop tool; none of them holds program state.
#pragma once

#include <QGroupBox>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QButtonGroup;
class QLabel;

namespace corvane {

// A frame drawn as a frame: an etched border whose top line runs through
// the middle of the caption, so the contents placed below the caption keep
// their margin from the line.
class CaptionFrame final : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The entries of a list fit its width: a long one is cut with "…" and shows
// its whole text as a tooltip. In a check-box list (`tickAnywhere`) a click
// anywhere on an entry toggles its tick, not only a click on the small box.
class ListEntryDelegate final : public QStyledItemDelegate {
 public:
  ListEntryDelegate(QAbstractItemView* view, bool tickAnywhere);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  QAbstractItemView* view_;
  bool tickAnywhere_;
};

// Shows `text` in `label`, cut in the middle with "…" when it is wider than
// the label, with `toolTip` as its tooltip.
void SetElidedText(QLabel* label, const QString& text, const QString& toolTip);

// Of an exclusive pair of options only the selected one is a Tab stop, so
// that Tab enters the pair at the selected option; the arrow keys move
// between them.
void KeepTabStopOnSelected(QButtonGroup* options);

}  // namespace corvane
