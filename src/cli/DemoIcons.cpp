// Icons for the sample icon file, drawn in floating point with anti-aliased and soft edges, then
// reduced to 5-5-5 pixels with 8-bit opacities.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/DemoData.h"

namespace vud::cli {
namespace {

// Draws the sample icons and packs them into sprite groups. MakeDemoIcons walks a table of group
// plans and hands each to MakeDemoIconGroup, which calls DrawIcon once per frame and then fills
// the group's header tables. DrawIcon paints onto a floating-point Canvas in layers: glow, body,
// text. Later layers cover earlier ones, so the order of the calls decides the picture. Shapes
// come from signed distance functions, negative inside, which DrawShape turns into soft coverage.
// Canvas::ToImage reduces the result to 16-bit pixels and 8-bit opacities at the very end.
struct Vec {
    float x, y;
};
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, float s) {
    return {a.x * s, a.y * s};
}
float Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}

struct Colour {
    float r, g, b;
};

// Gives a at t = 0 and b at t = 1. t is not clamped here; DrawShape clamps it before the call.
Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Hue in degrees, zero or more; fmod wraps values past 360, which DrawIcon relies on when it adds
// 180 to a hue. Saturation and value run from 0 to 1. For example h = 90, s = 1, v = 1 gives
// sector 1.5, c = 1, x = 0.5, m = 0, and so the colour (0.5, 1, 0).
Colour Hsv(float h, float s, float v) {
    h = std::fmod(h, 360.0f) / 60.0f;
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
    Colour out{0, 0, 0};
    switch (static_cast<int>(h)) {
        case 0:
            out = {c, x, 0};
            break;
        case 1:
            out = {x, c, 0};
            break;
        case 2:
            out = {0, c, x};
            break;
        case 3:
            out = {0, x, c};
            break;
        case 4:
            out = {x, 0, c};
            break;
        // Sector 5, from 300 degrees up to 360.
        default:
            out = {c, 0, x};
            break;
    }
    return {out.r + m, out.g + m, out.b + m};
}

// Straight (not premultiplied) colour and opacity per pixel, painted with "over".
class Canvas {
public:
    // Every pixel starts with opacity 0, so whatever is not painted stays transparent.
    Canvas(int w, int h)
        : w_(w),
          h_(h),
          c_(static_cast<std::size_t>(w * h), {0, 0, 0}),
          a_(static_cast<std::size_t>(w * h), 0.0f) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Coordinates outside the canvas are ignored, so callers may draw past the edges. Half-opaque
    // white over opaque black gives da = 0.5 and out = 1, and so a mid grey of 0.5 that is still
    // opaque.
    void Paint(int x, int y, Colour c, float alpha) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
        const std::size_t i = static_cast<std::size_t>(y * w_ + x);
        alpha = std::min(alpha, 1.0f);
        const float da = a_[i] * (1 - alpha);
        // Greater than zero because alpha is, so the divisions below hold even on an untouched
        // pixel.
        const float out = alpha + da;
        c_[i] = {(c.r * alpha + c_[i].r * da) / out, (c.g * alpha + c_[i].g * da) / out,
                 (c.b * alpha + c_[i].b * da) / out};
        a_[i] = out;
    }

    // Rows follow each other from the top without padding, pixels and opacities in step. Red lands
    // in bits 10 to 14, green in 5 to 9, blue in 0 to 4: the colour (1, 0.5, 0) becomes 31, 16, 0,
    // or 32256.
    SpriteImage ToImage() const {
        SpriteImage image;
        for (std::size_t i = 0; i < a_.size(); ++i) {
            const auto q = [](float v, float max) {
                return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * max));
            };
            const unsigned a = q(a_[i], 255);
            image.alpha.push_back(static_cast<std::uint8_t>(a));
            // A pixel whose opacity rounds to 0 gets the pixel value 0 too, so no trace of its
            // colour remains.
            image.pixels.push_back(a == 0 ? 0
                                          : static_cast<std::uint16_t>(q(c_[i].r, 31) << 10 |
                                                                       q(c_[i].g, 31) << 5 |
                                                                       q(c_[i].b, 31)));
        }
        return image;
    }

private:
    int w_, h_;
    std::vector<Colour> c_;
    std::vector<float> a_;
};

// Signed distance from p to a polygon (negative inside).
float PolygonDistance(Vec p, const std::vector<Vec>& v) {
    // Distances stay squared until the return, which saves a root per edge. The polygon needs at
    // least one vertex, and no two neighbouring vertices may coincide, since each edge's squared
    // length is a divisor below.
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec e = v[j] - v[i], w = p - v[i];
        // From the nearest point of the edge to p. The clamp keeps that point between the two
        // ends, so beyond a corner the distance is taken to the corner itself.
        const Vec b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Each edge crossed by a horizontal ray from p flips the sign; an odd number of crossings
        // leaves it negative, which means inside. Testing both edge directions makes the order of
        // the vertices, clockwise or not, irrelevant.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Vertices run clockwise on screen from the top, since y grows downwards; turn is in radians. With
// n = 4, r = 1 and turn = 0 they are (0, -1), (1, 0), (0, 1), (-1, 0). An inner radius above zero
// doubles the points and puts the odd ones on it, which makes a star.
std::vector<Vec> RegularPolygon(int n, float r, float turn, float inner = 0) {
    std::vector<Vec> v;
    const int points = inner > 0 ? 2 * n : n;
    for (int i = 0; i < points; ++i) {
        const float angle = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        const float radius = inner > 0 && i % 2 ? inner : r;
        v.push_back({radius * std::sin(angle), -radius * std::cos(angle)});
    }
    return v;
}

// hx and hy are half the full size, rounding included: the box is shrunk by `round` and the
// distance then reduced by the same amount. For p = (10, 0), a 5 by 5 half size and round = 1, qx
// is 6, qy is -4 and the result is 5.
float BoxDistance(Vec p, float hx, float hy, float round) {
    const float qx = std::fabs(p.x) - hx + round, qy = std::fabs(p.y) - hy + round;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - round;
}

// Has to agree with the cases of ShapeDistance: DrawIcon takes its kind modulo this number, and
// kind 9 is the octagon in the default branch.
constexpr int kShapeCount = 10;

// Distance to shape `kind` of radius r around the origin.
float ShapeDistance(int kind, Vec p, float r) {
    switch (kind) {
        case 0:
            return std::hypot(p.x, p.y) - r;  // disc
        case 1:
            return BoxDistance(p, r * 0.85f, r * 0.85f, r * 0.3f);  // rounded square
        case 2:
            return PolygonDistance(p, RegularPolygon(4, r, 0));  // diamond
        case 3:
            return PolygonDistance(p, RegularPolygon(3, r * 1.1f, 0));  // triangle
        case 4:
            // A turn of 30 degrees puts corners at the left and right and flat sides at top and
            // bottom; the octagon's 22.5 degrees also gives it a flat top.
            return PolygonDistance(p, RegularPolygon(6, r, 0.5236f));  // hexagon
        case 5:
            return PolygonDistance(p, RegularPolygon(5, r * 1.1f, 0, r * 0.5f));  // star
        case 6:
            // A band around the circle of radius 0.72 r, 0.28 r to either side, so it reaches from
            // 0.44 r to r.
            return std::fabs(std::hypot(p.x, p.y) - r * 0.72f) - r * 0.28f;  // ring
        case 7:                                                              // cross
            // The smaller of two distances describes the union of both bars.
            return std::min(BoxDistance(p, r, r * 0.34f, 1), BoxDistance(p, r * 0.34f, r, 1));
        case 8:  // shield
            return PolygonDistance(p, {{-r * 0.85f, -r * 0.9f},
                                       {r * 0.85f, -r * 0.9f},
                                       {r * 0.85f, r * 0.1f},
                                       {0, r},
                                       {-r * 0.85f, r * 0.1f}});
        default:
            return PolygonDistance(p, RegularPolygon(8, r, 0.3927f));  // octagon
    }
}

// Fills the shape with a diagonal gradient; `soft` is the width of its edge in pixels.
void DrawShape(Canvas& c, int kind, float cx, float cy, float r, Colour light, Colour dark,
               float alpha, float soft) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Measured from the pixel's centre, hence the half.
            const Vec p{static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy};
            const float d = ShapeDistance(kind, p, r);
            // Half covered exactly on the outline. With soft = 1 a pixel is full at d = -0.5 and
            // empty at d = 0.5; with soft = 4 the fade runs from -2 to 2. soft must be above zero.
            const float cover = std::clamp(0.5f - d / soft, 0.0f, 1.0f);
            if (cover <= 0) continue;
            // Runs from 0 at the offset (-r, -r) to 1 at (r, r), so the light colour is at the
            // upper left.
            const float t = std::clamp((p.x + p.y) / (4 * r) + 0.5f, 0.0f, 1.0f);
            c.Paint(x, y, Mix(light, dark, t), alpha * cover);
        }
}

// 5x7 letters and digits, 3x5 digits.
const char* Glyph5x7(char ch) {
    // Each string is one glyph of 35 characters, seven rows of five from the top, with '#' for a
    // set pixel.
    static const char* const letters[26] = {
        " ### #   ##   #######   ##   ##   #", "#### #   ##   ##### #   ##   ##### ",
        " ### #   ##    #    #    #   # ### ", "#### #   ##   ##   ##   ##   ##### ",
        "######    #    #### #    #    #####", "######    #    #### #    #    #    ",
        " ### #   ##    # ####   ##   # ####", "#   ##   ##   #######   ##   ##   #",
        " ###   #    #    #    #    #   ### ", "  ###   #    #    #    # #  #  ##  ",
        "#   ##  # # #  ##   # #  #  # #   #", "#    #    #    #    #    #    #####",
        "#   ### ### # ## # ##   ##   ##   #", "#   ##   ###  ## # ##  ###   ##   #",
        " ### #   ##   ##   ##   ##   # ### ", "#### #   ##   ##### #    #    #    ",
        " ### #   ##   ##   ## # ##  #  ## #", "#### #   ##   ##### # #  #  # #   #",
        " #####    #     ###     #    ##### ", "#####  #    #    #    #    #    #  ",
        "#   ##   ##   ##   ##   ##   # ### ", "#   ##   ##   ##   ##   # # #   #  ",
        "#   ##   ##   ## # ## # ## # # # # ", "#   ##   # # #   #   # # #   ##   #",
        "#   ##   # # #   #    #    #    #  ", "#####    #   #   #   #   #    #####",
    };
    static const char* const digits[10] = {
        " ### #   ##  ### # ###  ##   # ### ", "  #   ##    #    #    #    #   ### ",
        " ### #   #    #   #   #   #   #####", "#####   #   #     #     ##   # ### ",
        "   #   ##  # # #  # #####   #    # ", "######    ####     #    ##   # ### ",
        "  ##  #   #    #### #   ##   # ### ", "#####    #   #   #   #    #    #   ",
        " ### #   ##   # ### #   ##   # ### ", " ### #   ##   # ####    #   #  ##  ",
    };
    // Capitals and digits only; other characters give null, which DrawText skips.
    if (ch >= 'A' && ch <= 'Z') return letters[ch - 'A'];
    if (ch >= '0' && ch <= '9') return digits[ch - '0'];
    return nullptr;
}

const char* Glyph3x5(char ch) {
    static const char* const digits[10] = {
        "#### ## ## ####", " # ##  #  # ###", "###  #####  ###", "###  ####  ####",
        "# ## ####  #  #", "####  ###  ####", "####  #### ####", "###  #  #  #  #",
        "#### ##### ####", "#### ####  ####",
    };
    return ch >= '0' && ch <= '9' ? digits[ch - '0'] : nullptr;
}

// Draws text with a one-pixel dark outline; `small` uses the 3x5 digits.
void DrawText(Canvas& c, const std::string& text, int x0, int y0, int scale, bool small, Colour ink,
              Colour outline) {
    const int gw = small ? 3 : 5, gh = small ? 5 : 7;
    // One empty column, scaled too, separates the characters.
    const int advance = (gw + 1) * scale;
    std::vector<std::pair<int, int>> on;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char* g = small ? Glyph3x5(text[k]) : Glyph5x7(text[k]);
        // An unknown character still takes up its cell, because positions are computed from k.
        if (!g) continue;
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx)
                if (g[gy * gw + gx] == '#')
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            on.emplace_back(x0 + static_cast<int>(k) * advance + gx * scale + sx,
                                            y0 + gy * scale + sy);
    }
    // The outline of the whole text goes down before any ink. Done pixel by pixel, the outline of
    // one pixel would cover the ink of its neighbour.
    for (auto [x, y] : on)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) c.Paint(x + dx, y + dy, outline, 1);
    for (auto [x, y] : on) c.Paint(x, y, ink, 1);
}

// The last character has no gap after it, hence the subtraction: "12" in small digits at scale 1
// is 2 * 4 - 1 = 7 pixels wide. The outline is not counted.
int TextWidth(const std::string& text, int scale, bool small) {
    return static_cast<int>(text.size()) * ((small ? 4 : 6) * scale) - scale;
}

// DrawIcon reads the size and `letters`; `count` matters to the functions that build groups.
struct GroupPlan {
    int width, height, count;
    bool letters;  // a big letter in the middle (otherwise a big digit)
};

SpriteImage DrawIcon(const GroupPlan& plan, int indexInGroup, int iconIndex, int groupIndex) {
    const int w = plan.width, h = plan.height;
    Canvas c(w, h);
    // Neighbouring icons get different shapes, and each group starts three shapes further on: icon
    // 4 of group 2 is (4 + 6) % 10 = 0, a disc.
    const int kind = (indexInGroup + groupIndex * 3) % kShapeCount;
    // 47 and 360 share no factor, so hues within a group repeat only after 360 icons.
    const float hue = static_cast<float>((iconIndex * 47 + groupIndex * 13) % 360);
    const Colour light = Hsv(hue, 0.45f, 1.0f), dark = Hsv(hue + 20, 0.9f, 0.55f);
    const float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    // Leaves a margin around the body: 13.44 pixels of a 16-pixel half side in a 32x32 icon.
    const float r = static_cast<float>(std::min(w, h)) * 0.42f;

    // A soft glow behind every third icon, a half-transparent body on every fifth.
    if (indexInGroup % 3 == 0)
        DrawShape(c, 0, cx, cy, r * 1.08f, Hsv(hue + 180, 0.5f, 1), Hsv(hue + 180, 0.7f, 1), 0.7f,
                  std::max(2.0f, r / 2.5f));
    const float body = indexInGroup % 5 == 4 ? 0.6f : 1.0f;
    // Icons with a glow get a smaller body, or it would hide most of the glow.
    DrawShape(c, kind, cx, cy, indexInGroup % 3 == 0 ? r * 0.85f : r, light, dark, body, 1.0f);

    const Colour white{1, 1, 1}, black{0.05f, 0.05f, 0.1f};
    const std::string number = std::to_string(iconIndex);
    if (std::min(w, h) < 24) {
        // Small icons carry only their index.
        const std::string shown = number.substr(number.size() > 3 ? number.size() - 3 : 0);
        // At most the last three digits are shown, 11 pixels wide or 13 with the outline, which
        // fits a 16-pixel icon; index 1234 would read 234.
        DrawText(c, shown, (w - TextWidth(shown, 1, true)) / 2, (h - 5) / 2, 1, true, white, black);
        return c.ToImage();
    }
    // Goes by the shorter side: 64x64 gets a mark 21 pixels high, 45x45 one of 14, 36x27 one of 7.
    const int scale = std::min(w, h) >= 56 ? 3 : std::min(w, h) >= 40 ? 2 : 1;
    const std::string mark(1, plan.letters ? static_cast<char>('A' + iconIndex % 26)
                                           : static_cast<char>('0' + iconIndex % 10));
    // Centred, then raised by one glyph pixel to leave room for the plate below.
    DrawText(c, mark, (w - TextWidth(mark, scale, false)) / 2, (h - 7 * scale) / 2 - scale, scale,
             false, white, black);
    // The icon index in the lower right corner on an opaque plate.
    const int tw = TextWidth(number, 1, true);
    // Seven rows hold the five of the digits and a margin of one pixel above and below. It is
    // painted after the mark so that the number stays readable where they meet.
    for (int y = h - 7; y < h; ++y)
        for (int x = w - tw - 2; x < w; ++x) c.Paint(x, y, {0.1f, 0.1f, 0.18f}, 1);
    // The outline has the plate's colour and fills exactly its margin, so it does not show.
    DrawText(c, number, w - tw - 1, h - 6, 1, true, {1, 0.95f, 0.4f}, {0.1f, 0.1f, 0.18f});
    return c.ToImage();
}

}  // namespace

// Frames are numbered from firstIconIndex without gaps, so consecutive groups need the next free
// index passed in, as MakeDemoIcons does.
SpriteGroupImages MakeDemoIconGroup(int width, int height, int count, int firstIconIndex,
                                    int groupIndex, bool letters) {
    const GroupPlan plan{width, height, count, letters};
    SpriteGroupImages g;
    g.width = static_cast<std::uint16_t>(width);
    g.height = static_cast<std::uint16_t>(height);
    for (int i = 0; i < count; ++i)
        g.frames.push_back(DrawIcon(plan, i, firstIconIndex + i, groupIndex));
    // The header fields the editor keeps without reading: plausible per-frame tables.
    for (int i = 0; i < std::min(count, 200); ++i) {
        // The four tables are filled together and keep equal lengths. They stop at 200 entries, so
        // a larger group has more frames than table entries.
        g.tableA.push_back(static_cast<std::uint16_t>(i));
        g.tableB.push_back(static_cast<std::uint16_t>(100 + 10 * (i % 4)));
        g.tableC.push_back(static_cast<std::uint16_t>(width / 2));
        g.tableD.push_back(static_cast<std::uint8_t>(i % 8));
    }
    g.infoWords = {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                   static_cast<std::uint16_t>(count), 0};
    const std::string label = "icons " + std::to_string(groupIndex);
    // std::copy does not check for room: blockA has to be at least as long as the label, 7
    // characters for "icons 3". No terminator is added.
    std::copy(label.begin(), label.end(), g.blockA.begin());
    return g;
}

std::vector<SpriteGroupImages> MakeDemoIcons() {
    static const GroupPlan plans[] = {
        {32, 32, 64, true}, {16, 16, 48, false}, {64, 64, 32, true}, {24, 24, 48, false},
        {48, 48, 40, true}, {36, 27, 36, false}, {45, 45, 24, true},
    };
    std::vector<SpriteGroupImages> groups;
    int iconIndex = 0;
    int groupIndex = 0;
    // Icon numbers run on through all groups: 0 to 63 in the first, 64 to 111 in the second, and
    // so on. This is the same count that DumpSpriteFile makes, so the number drawn on an icon is
    // its iconIndex in the dump.
    for (const GroupPlan& plan : plans) {
        groups.push_back(MakeDemoIconGroup(plan.width, plan.height, plan.count, iconIndex,
                                           groupIndex++, plan.letters));
        iconIndex += plan.count;
    }
    return groups;
}

}  // namespace vud::cli
