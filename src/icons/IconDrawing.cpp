#include "icons/IconDrawing.h"

#include "data/SpriteFile.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vud {

namespace {

constexpr int kCharPitch = 6;              // the label font's character width
constexpr int kCellHeight = 10;            // and its cell height
constexpr ColorRef kLabelBoxColour = 255;  // pure red
constexpr char kLabelChars[] = "0123456789-";

// The label font "바탕체" (a Korean serif face) as installed here.
QFont LabelFont() {
    QFont font(QStringLiteral("NanumMyeongjo"));
    font.setPixelSize(kCellHeight);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::Serif);
    // Unhinted outlines keep the digits' shapes at this size ("1" stays a one, not an "l").
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The label's characters drawn once per pair of colours, each in its own cell, so that a label
// is a few copies of cells.
struct LabelGlyphs {
    ColorRef text, back;
    QImage cells;  // one cell per character of kLabelChars, side by side
};

// How much of each pixel the characters cover, 0-255, drawn once.
const QImage& GlyphCoverage() {
    static const QImage coverage = [] {
        constexpr int count = sizeof kLabelChars - 1;
        QImage image(kCharPitch * count, kCellHeight, QImage::Format_Grayscale8);
        image.fill(0);
        QPainter p(&image);
        p.setFont(LabelFont());
        p.setPen(Qt::white);
        for (int i = 0; i < count; ++i) {
            p.drawText(QRect(i * kCharPitch, 0, kCharPitch, kCellHeight), Qt::AlignCenter,
                       QString(QLatin1Char(kLabelChars[i])));
        }
        return image;
    }();
    return coverage;
}

const QImage& GlyphCells(ColorRef text, ColorRef back) {
    static std::vector<LabelGlyphs> cache;
    for (const LabelGlyphs& g : cache) {
        if (g.text == text && g.back == back) return g.cells;
    }
    // The thin strokes of a serif face this small are mostly partly covered pixels: coverage is
    // doubled so that the strokes show in the text colour itself.
    const QImage& coverage = GlyphCoverage();
    QImage cells(coverage.size(), QImage::Format_RGB32);
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) {
            const auto c = std::min(255u, 2u * coverage.constScanLine(y)[x]);
            const ColorRef mixed = MixColour(text, back, c);
            cells.setPixel(x, y, ToQColor(mixed).rgb());
        }
    if (cache.size() >= 16) cache.erase(cache.begin());  // a few pairs are ever used
    cache.push_back({text, back, std::move(cells)});
    return cache.back().cells;
}

// An outline through the pixels of the edges of (left, top)-(right, bottom), corners included.
void Outline(QPainter& painter, int left, int top, int right, int bottom) {
    painter.drawRect(left, top, right - left, bottom - top);
}

}  // namespace

void ShowDibBuffer(QPainter& painter, int x, int y, int width, int height,
                   const std::uint16_t* buffer) {
    if (!buffer || width <= 0 || height <= 0) return;
    // Read in place: the image only wraps the buffer for the time of this call.
    const QImage image(reinterpret_cast<const uchar*>(buffer), width, height,
                       static_cast<qsizetype>(DibStride(width)), QImage::Format_RGB555);
    painter.drawImage(QPoint(x, y), image);
}

void DrawDoubleFrame(QPainter& painter, int left, int top, int right, int bottom, ColorRef colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ToQColor(colour), 1));
    painter.setBrush(Qt::NoBrush);
    Outline(painter, left, top, right, bottom);
    Outline(painter, left + 1, top + 1, right - 1, bottom - 1);
    painter.restore();
}

QRect NumberLabelRect(int x, int y, int number) {
    int n = number < 0 ? 2 : 1;  // characters of "%d"
    for (long long rest = std::llabs(number); rest >= 10; rest /= 10) ++n;
    return QRect(QPoint(x, y), QPoint(x + 7 * n + 2, y + kCellHeight));
}

void DrawNumberLabel(QPainter& painter, int x, int y, int number, ColorRef textColour,
                     ColorRef backColour) {
    const QString text = QString::number(number);
    const QImage& cells = GlyphCells(textColour, backColour);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i].toLatin1();
        const int glyph = c == '-' ? 10 : c - '0';
        painter.drawImage(QPoint(x + 1 + kCharPitch * static_cast<int>(i), y + 1), cells,
                          QRect(glyph * kCharPitch, 0, kCharPitch, kCellHeight));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ToQColor(kLabelBoxColour), 1));
    painter.setBrush(Qt::NoBrush);
    const QRect box = NumberLabelRect(x, y, number);
    Outline(painter, box.left(), box.top(), box.right(), box.bottom());
    painter.restore();
}

void ShowIcon(QPainter& painter, int x, int y, int width, int height, const SpriteFrame& frame,
              std::unique_ptr<std::uint16_t[]>* buffer) {
    std::unique_ptr<std::uint16_t[]> own;
    std::unique_ptr<std::uint16_t[]>& pixels = buffer ? *buffer : own;
    if (!pixels) pixels = AllocDibBuffer(width, height);
    DrawIconOverBlack(width, height, frame.packedPixels.get(), frame.packedAlpha.get(),
                      pixels.get());
    ShowDibBuffer(painter, x, y, width, height, pixels.get());
}

}  // namespace vud
