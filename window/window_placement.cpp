#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace corvane {
namespace {

// What a window manager adds around a window that has not been shown yet,
// whose frame is not known: a title bar and thin borders.
constexpr int kGuessedTitle = 32;
constexpr int kGuessedBorder = 4;

}  // namespace

QSize FrameExtra(const QWidget* window) {
  if (window != nullptr && (window->isVisible() || window->testAttribute(Qt::WA_WState_Created))) {
    const QSize extra = window->frameGeometry().size() - window->geometry().size();
    if (!extra.isEmpty()) return extra;
  }
  return QSize(2 * kGuessedBorder, kGuessedTitle + kGuessedBorder);
}

QSize FittedSize(const QSize& wanted, const QSize& room, int scrollBar) {
  QSize size = wanted.boundedTo(room);
  if (wanted.width() > room.width()) size.setHeight(std::min(room.height(), wanted.height() + scrollBar));
  if (wanted.height() > room.height()) size.setWidth(std::min(room.width(), wanted.width() + scrollBar));
  return size;
}

QPoint CentredPosition(const QRect& area, const QSize& frame) {
  return QPoint(area.left() + std::max(0, (area.width() - frame.width()) / 2),
                area.top() + std::max(0, (area.height() - frame.height()) / 2));
}

QRect AvailableArea(const QWidget* window) {
  const QScreen* screen = window != nullptr ? window->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize AvailableRoom(const QWidget* window) { return AvailableArea(window).size() - FrameExtra(window); }

QPoint BesidePosition(const QRect& main, const QSize& frame, const QRect& area) {
  constexpr int kGap = 8;
  const int right = main.right() + 1 + kGap;
  const int left = main.left() - kGap - frame.width();
  int x = 0;
  if (right + frame.width() <= area.right() + 1) {
    x = right;
  } else if (left >= area.left()) {
    x = left;
  } else {
    // Neither side has room: the side with more of it, overlapping the
    // main window as little as can be.
    x = area.right() + 1 - main.right() >= main.left() - area.left() ? area.right() + 1 - frame.width() : area.left();
  }
  x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
  const int y = std::clamp(main.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
  return QPoint(x, y);
}

void PlaceBeside(QWidget* window, const QWidget* main) {
  const QRect area = AvailableArea(main);
  const QSize extra = FrameExtra(window);
  // Where neither side has room for it, a window that can be narrower
  // becomes as wide as the wider side allows, rather than cover the main
  // window's controls.
  const QRect beside = main->frameGeometry();
  constexpr int kGap = 8;
  const int sideRoom = std::max(area.right() - beside.right() - kGap, beside.left() - area.left() - kGap) - extra.width();
  if (window->width() > sideRoom && sideRoom >= window->minimumSizeHint().width()) {
    window->resize(sideRoom, window->height());
  }
  const QSize frame = window->size() + extra;
  window->move(BesidePosition(main->frameGeometry(), frame, area));
}

}  // namespace corvane
