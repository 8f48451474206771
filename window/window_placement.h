// Where windows open: always within the screen's available area (the part
// that task bars and docks leave), the smaller ones beside the main window
// rather than over its controls.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace corvane {

// The available area of the screen `window` is on (or the primary one).
QRect AvailableArea(const QWidget* window);
// The largest size `window` can take inside that area, its frame included;
// `window` may be null (a dialog without an owner).
QSize AvailableRoom(const QWidget* window);

// What the window manager adds around `window`: its frame as it stands
// once shown, else a title bar and borders as most draw them.
QSize FrameExtra(const QWidget* window);

// The size of a window whose contents want `wanted`, given `room`: the
// whole when it fits, else the room, less nothing more; when one side is
// cut, the other side gets `scrollBar` more (up to the room) for the bar
// that then shows across it.
QSize FittedSize(const QSize& wanted, const QSize& room, int scrollBar);

// The top-left corner of a frame of `frame` size centred in `area`, kept
// inside it from the top left when it is larger.
QPoint CentredPosition(const QRect& area, const QSize& frame);

// The top-left corner for a frame of `frame` size beside `main`'s frame:
// to its right where it fits, else to its left, else at the side with more
// room; always inside `area`.
QPoint BesidePosition(const QRect& main, const QSize& frame, const QRect& area);

// Moves the top-level `window` beside `main`, within the screen.
void PlaceBeside(QWidget* window, const QWidget* main);

}  // namespace corvane
