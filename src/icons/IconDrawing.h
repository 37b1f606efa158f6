#pragma once
// The window side of drawing icons: an image buffer (data/DibBuffer.h) shown unscaled, the
// two-pixel frame around an icon and the boxed number label on it. Qt draws only in paint events,
// so every routine draws with the painter of the paint event it is called from, in that painter's
// coordinates, and leaves the painter's pen, brush, font and modes as it found them.
//
// One icon is drawn with ShowIcon, the icon picker's and the Button page's one recipe.

#include <cstdint>
#include <memory>

#include <QColor>
#include <QRect>

#include "data/DibBuffer.h"

class QPainter;

namespace vud {

struct SpriteFrame;

inline QColor ToQColor(ColorRef c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                  static_cast<int>(c >> 16 & 0xFF));
}

// Draws the buffer's width x height pixels with their top-left corner at (x, y), unscaled. The
// buffer is read in place as 5-5-5 pixels DibStride(width) bytes apart; bit 15 is not a colour.
void ShowDibBuffer(QPainter& painter, int x, int y, int width, int height,
                   const std::uint16_t* buffer);

// An icon of width x height with its top-left corner at (x, y), as the picker and the Button page
// show it: its packed streams over black (DrawIconOverBlack), shown unscaled. buffer, when given,
// is used when it is there and made when it is not (icons of one size share one).
void ShowIcon(QPainter& painter, int x, int y, int width, int height, const SpriteFrame& frame,
              std::unique_ptr<std::uint16_t[]>* buffer = nullptr);

// Two nested one-pixel outlines: the pixels of the rectangle's edges from (left, top) to
// (right, bottom), both corners included, and those of the rectangle one pixel inside.
void DrawDoubleFrame(QPainter& painter, int left, int top, int right, int bottom, ColorRef colour);
// The pixels DrawDoubleFrame covers.
inline QRect DoubleFrameRect(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The number in decimal, its characters 6 pixels apart in a cell 10 pixels high at (x + 1, y + 1)
// in the text colour on the background colour, and a red outline from (x, y) to
// (x + 7n + 2, y + 10), n being the number of characters.
void DrawNumberLabel(QPainter& painter, int x, int y, int number, ColorRef textColour,
                     ColorRef backColour);
// The pixels DrawNumberLabel covers.
QRect NumberLabelRect(int x, int y, int number);

}  // namespace vud
