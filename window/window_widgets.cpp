/*
 * Paints a captioned frame, fits list entries to their list, shortens label texts and moves the
 * Tab stop within a group of options. In ListEntryDelegate, sizeHint caps an entry at the
 * viewport's width, helpEvent compares the uncapped width with the room given to decide on a
 * tooltip, and editorEvent widens the area that toggles a tick.
 */
#include "window_widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace corvane {

void CaptionFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  // At a font height of 16 the top line lies at y = 8. In a frame 100 wide the dark border reaches
  // x = 98 and its light copy x = 99, the last column; hence the two pixels taken off right and
  // bottom.
  const int lineY = metrics.height() / 2;
  // An etched line: a dark line with a light one just below and right.
  const QRect border = rect().adjusted(0, lineY, -2, -2);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(border);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(border.translated(1, 1));

  const QString caption = title();
  if (caption.isEmpty()) return;
  constexpr int kCaptionLeft = 7;
  constexpr int kCaptionPad = 2;
  const QRect captionRect(kCaptionLeft, 0, metrics.horizontalAdvance(caption) + 2 * kCaptionPad, metrics.height());
  // Filled after the border is drawn, so that the line breaks behind the caption instead of
  // running through it.
  painter.fillRect(captionRect, palette().color(QPalette::Window));
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(captionRect, Qt::AlignCenter, caption);
}

ListEntryDelegate::ListEntryDelegate(QAbstractItemView* view, bool tickAnywhere)
    : QStyledItemDelegate(view), view_(view), tickAnywhere_(tickAnywhere) {}

QSize ListEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // No wider than the list, so that the text is cut rather than scrolled.
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setWidth(std::min(size.width(), view_->viewport()->width()));
  return size;
}

bool ListEntryDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid()) return QStyledItemDelegate::helpEvent(event, view, option, index);
  // Asks the base class by name: this class's own sizeHint is capped and would not show that the
  // text was cut.
  const int needed = QStyledItemDelegate::sizeHint(option, index).width();
  if (needed > option.rect.width()) {
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
  } else {
    QToolTip::hideText();
  }
  return true;
}

bool ListEntryDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
  const bool checkable = (index.flags() & Qt::ItemIsUserCheckable) && (index.flags() & Qt::ItemIsEnabled);
  if (tickAnywhere_ && checkable && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
      const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
      // Returning here keeps the base class from handling the same release, which on the box
      // itself would toggle the tick back.
      return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void SetElidedText(QLabel* label, const QString& text, const QString& toolTip) {
  const QMargins margins = label->contentsMargins();
  // A negative indent, QLabel's default, counts as 0. A label 200 wide with no margins, a frame of
  // 1 and an indent of 4 leaves 200 - 2 - 8 = 190.
  const int room = label->width() - margins.left() - margins.right() - 2 * label->frameWidth() - 2 * std::max(label->indent(), 0);
  label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(room, 0)));
  label->setToolTip(toolTip);
}

void KeepTabStopOnSelected(QButtonGroup* options) {
  const auto update = [options] {
    for (QAbstractButton* option : options->buttons()) {
      // ClickFocus takes an option out of the Tab order but still lets the mouse focus it.
      option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
  };
  QObject::connect(options, &QButtonGroup::idToggled, options, update);
  update();
}

}  // namespace corvane
