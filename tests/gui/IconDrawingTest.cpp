// The window side of icon drawing: an image buffer shown in place, the double frame and the
// number label, read back pixel by pixel.
#include <QPainter>

#include "GuiTestSupport.h"
#include "IconTestSupport.h"
#include "icons/IconDrawing.h"

namespace vud::test {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

QImage Canvas(int width = 40, int height = 24) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

TEST(ShowDibBuffer, DrawsAnOddWidthBufferUnscaledAtItsPlace) {
    // 3 x 2 pixels: rows 8 bytes apart, the last two bytes of each row belong to no pixel.
    constexpr int w = 3, h = 2;
    ASSERT_EQ(DibStride(w), 8u);
    const std::uint16_t pixels[h][w] = {{0x7C00, 0x03E0, 0x001F}, {0x8000 | 0x7FFF, 0x0421, 0}};
    auto buffer = AllocDibBuffer(w, h);
    ClearDibBuffer(w, h, buffer.get(), 0xAB);  // the padding keeps this
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) buffer[static_cast<std::size_t>(y * 4 + x)] = pixels[y][x];

    QImage image = Canvas(8, 6);
    QPainter painter(&image);
    ShowDibBuffer(painter, 2, 3, w, h, buffer.get());
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = x >= 2 && x < 2 + w && y >= 3 && y < 3 + h;
            const QRgb expected = inside ? Shown555(pixels[y - 3][x - 2] & 0x7FFF) : kWhite;
            EXPECT_EQ(image.pixel(x, y), expected) << x << "," << y << " (bit 15 is no colour)";
        }
}

TEST(ShowDibBuffer, AnEmptyBufferDrawsNothing) {
    QImage image = Canvas(4, 4);
    QPainter painter(&image);
    ShowDibBuffer(painter, 0, 0, 0, 3, nullptr);
    ShowDibBuffer(painter, 0, 0, 3, 0, nullptr);
    painter.end();
    EXPECT_EQ(PixelsOf(image, kWhite).size(), 16u);
}

TEST(DrawDoubleFrame, TwoNestedOutlinesCornersIncluded) {
    QImage image = Canvas();
    QPainter painter(&image);
    painter.setPen(Qt::blue);  // the caller's pen survives
    DrawDoubleFrame(painter, 3, 2, 12, 9, 0x00FF00);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
    painter.end();
    EXPECT_EQ(PixelsOf(image, qRgb(0, 255, 0)),
              EdgePoints({QRect(QPoint(3, 2), QPoint(12, 9)), QRect(QPoint(4, 3), QPoint(11, 8))}));
    EXPECT_EQ(DoubleFrameRect(3, 2, 12, 9), QRect(QPoint(3, 2), QPoint(12, 9)));
}

struct LabelCase {
    int number;
    int right;  // of the red box, from x
};

TEST(DrawNumberLabel, RedBoxSevenPixelsPerCharacterPlusTwoOverAFilledTextCell) {
    for (const LabelCase c : {LabelCase{0, 9}, LabelCase{7, 9}, LabelCase{123, 23},
                              LabelCase{4999, 30}, LabelCase{-5, 16}}) {
        constexpr int x = 4, y = 5;
        QImage image = Canvas();
        QPainter painter(&image);
        DrawNumberLabel(painter, x, y, c.number, 0xFFFFFF, 0x800000);  // white on dark blue
        painter.end();
        const QRect box(QPoint(x, y), QPoint(x + c.right, y + 10));
        EXPECT_EQ(PixelsOf(image, qRgb(255, 0, 0)), EdgePoints({box})) << c.number;
        EXPECT_EQ(NumberLabelRect(x, y, c.number), box);

        // The text cell: 6 pixels per character from x + 1, 10 rows from y + 1 (the last under
        // the box's edge), all of it in the two colours or their mixes; nothing else drawn.
        const int characters = static_cast<int>(QString::number(c.number).size());
        const QRect cell(x + 1, y + 1, 6 * characters, 9);
        int text = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px) {
                const QRgb p = image.pixel(px, py);
                if (cell.contains(px, py)) {
                    EXPECT_EQ(qRed(p), qGreen(p)) << px << "," << py;
                    EXPECT_TRUE(qBlue(p) >= 128) << px << "," << py;
                    text += qRed(p) >= 128;  // text, mostly white (edges mixed)
                } else if (box.adjusted(1, 1, -1, -1).contains(px, py)) {
                    EXPECT_EQ(p, kWhite) << "inside the box, right of the cell " << px << "," << py;
                }
            }
        EXPECT_GE(text, 6 * characters) << "every character leaves some light pixels";
        // Outside the box nothing was touched.
        int outside = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                outside += !box.contains(px, py) && image.pixel(px, py) != kWhite;
        EXPECT_EQ(outside, 0) << c.number;
    }
}

}  // namespace
}  // namespace vud::test
