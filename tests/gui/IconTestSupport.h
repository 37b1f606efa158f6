#pragma once
// Icon lists for the picker and Grade page tests, and reading colours back from pictures.

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "data/DibBuffer.h"
#include "data/SpriteFile.h"
#include "data/SpriteWriter.h"

namespace vud::test {

struct GroupShape {
    int width, height, frames;
};

// Groups of icons of the given sizes whose frames have no pixels: each shows as a black cell.
inline void AddBlankIcons(SpriteGroupList& list, std::initializer_list<GroupShape> groups) {
    for (const GroupShape& shape : groups) {
        SpriteGroup* g = list.AppendSpriteGroup(std::make_unique<SpriteGroup>());
        g->width = static_cast<std::uint16_t>(shape.width);
        g->height = static_cast<std::uint16_t>(shape.height);
        g->frameCount = shape.frames;
        ++list.spriteGroupCount;
        for (int i = 0; i < shape.frames; ++i) {
            SpriteFrame* f = AppendSpriteFrame(*g, std::make_unique<SpriteFrame>());
            f->width = shape.width;
            f->height = shape.height;
        }
    }
}

// One group of opaque icons, each filled with its own 5-5-5 colour.
inline SpriteGroupImages SolidIcons(int width, int height,
                                    std::initializer_list<std::uint16_t> colours) {
    SpriteGroupImages g;
    g.width = static_cast<std::uint16_t>(width);
    g.height = static_cast<std::uint16_t>(height);
    for (std::uint16_t c : colours) {
        const auto n = static_cast<std::size_t>(width * height);
        g.frames.push_back({std::vector<std::uint16_t>(n, c), std::vector<std::uint8_t>(n, 255)});
    }
    return g;
}

// A 5-5-5 pixel as Qt shows it: each channel widened to 8 bits by repeating its top bits.
inline QRgb Shown555(std::uint16_t w) {
    auto widen = [](int c) { return c << 3 | c >> 2; };
    return qRgb(widen(w >> 10 & 31), widen(w >> 5 & 31), widen(w & 31));
}

inline QRgb Rgb(ColorRef c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                static_cast<int>(c >> 16 & 0xFF)) &
           0xFFFFFF;
}

// The pixels of an image that have the colour, as a list of points (for readable failures).
inline std::vector<QPoint> PixelsOf(const QImage& image, QRgb colour) {
    std::vector<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) points.emplace_back(x, y);
    return points;
}

// The points on the edges of the rectangles, corners included, row by row as PixelsOf lists them.
inline std::vector<QPoint> EdgePoints(std::initializer_list<QRect> rects) {
    QRect all;
    for (const QRect& r : rects) all |= r;
    std::vector<QPoint> points;
    for (int y = all.top(); y <= all.bottom(); ++y)
        for (int x = all.left(); x <= all.right(); ++x)
            for (const QRect& r : rects) {
                if (r.contains(x, y) &&
                    (x == r.left() || x == r.right() || y == r.top() || y == r.bottom())) {
                    points.emplace_back(x, y);
                    break;
                }
            }
    return points;
}

}  // namespace vud::test
