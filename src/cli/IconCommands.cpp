// vudcli's icon file parts: the JSON dump of MenuIcon.ure and `vudcli icons`.

#include <QImage>
#include <QString>

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "cli/Cli.h"
#include "data/DibBuffer.h"
#include "data/SpriteFile.h"

namespace vud::cli {
namespace {

// Turns a sprite file into JSON for the dump, and writes its icons as PNG files. DumpSpriteFile
// walks the loaded list of groups and their frames and copies fields into ordered JSON, with byte
// blocks and packed streams as hex text. RunIconsCommand loads the same kind of list, visits each
// icon, and saves it either with its opacity or blended over black. Icons without usable pixels
// pass through LeftOutIcons, which gathers runs of them into single messages and remembers for the
// exit code that there were some.
std::string Hex(const std::uint8_t* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// The 16-bit words of a packed pixel stream, each little-endian.
std::string HexWords(const std::uint16_t* words, std::size_t n) {
    // The bytes are put in order by hand, so the text does not depend on the machine's own byte
    // order: the word 0x1234 becomes "3412".
    std::string bytes;
    bytes.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes += static_cast<char>(words[i] & 0xFF);
        bytes += static_cast<char>(words[i] >> 8);
    }
    return Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Starts from an explicit array, so that n = 0 gives [] and not null.
template <typename T>
nlohmann::ordered_json Entries(const T* table, int n) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (int i = 0; i < n; ++i) a.push_back(table[i]);
    return a;
}

// A 5-bit channel as 8 bits, the high bits repeated in the low ones.
int Expand5(int v) {
    // Maps the full range onto the full range: 0 stays 0, 16 becomes 128 | 4 = 132 and 31 becomes
    // 255. A plain shift would end at 248, and white would come out grey.
    return (v << 3) | (v >> 2);
}

constexpr char kIconsUsage[] = "usage: vudcli icons [--over-black] FILE.ure OUTDIR\n";

// Icons that get no PNG, reported one line per run of consecutive icons left out for the same
// reason, so that a damaged file's thousands of empty frames make a few lines.
class LeftOutIcons {
public:
    LeftOutIcons(std::string file, std::ostream& err) : file_(std::move(file)), err_(err) {}
    void Add(int index, const std::string& why) {
        // A run goes on only with the same reason and the very next index. After icons 5, 6 and 7,
        // icon 9 prints "icons 5 to 7" and starts a new run.
        if (count_ > 0 && (why != why_ || index != first_ + count_)) Flush();
        if (count_ == 0) {
            first_ = index;
            why_ = why;
        }
        ++count_;
        // Flush leaves this set, so Any() still answers for the whole file at the end.
        any_ = true;
    }
    // Does nothing without a pending run, so it may be called before every icon that is written.
    // The last run appears only if the owner calls it once more after the last icon.
    void Flush() {
        if (count_ == 0) return;
        if (count_ == 1) {
            PrintLine(err_, file_ + ": icon " + std::to_string(first_) + ": " + why_ +
                                "; no PNG written");
        } else {
            PrintLine(err_, file_ + ": icons " + std::to_string(first_) + " to " +
                                std::to_string(first_ + count_ - 1) + ": " + why_ +
                                "; no PNGs written");
        }
        count_ = 0;
    }
    bool Any() const { return any_; }

private:
    std::string file_;
    // Kept as a reference, so the stream has to outlive this object.
    std::ostream& err_;
    int first_ = 0, count_ = 0;
    std::string why_;
    bool any_ = false;
};

}  // namespace

// report is set in every case. A file that cannot be opened gives a null JSON value, and the
// reason is in the report. `frames` adds the packed streams themselves; their lengths are there
// either way.
nlohmann::ordered_json DumpSpriteFile(const std::filesystem::path& path, bool frames,
                                      ReadReport& report) {
    SpriteGroupList list;
    report = list.LoadSpriteFile(path);
    if (!report.opened) return nlohmann::ordered_json();

    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    // Not reset between groups: a first group of 64 frames makes the second one start at 64.
    int iconIndex = 0;
    for (const SpriteGroup* g = list.firstGroup; g; g = g->next) {
        nlohmann::ordered_json group;
        group["index"] = g->index;
        group["frameCount"] = g->frameCount;
        group["tableLength"] = g->tableLength;
        group["width"] = g->width;
        group["height"] = g->height;
        group["infoWords"] = Entries(g->infoWords, 4);
        group["tableA"] = Entries(g->tableA, g->tableLength);
        group["tableB"] = Entries(g->tableB, g->tableLength);
        group["tableC"] = Entries(g->tableC, g->tableLength);
        group["tableD"] = Entries(g->tableD, g->tableLength);
        // sizeof gives the block's length only while the blocks are arrays inside the group; for a
        // pointer it would give the size of the pointer.
        group["blockA"] = Hex(g->blockA, sizeof g->blockA);
        group["blockB"] = Hex(g->blockB, sizeof g->blockB);
        group["blockC"] = Hex(g->blockC, sizeof g->blockC);
        nlohmann::ordered_json frameList = nlohmann::ordered_json::array();
        for (const SpriteFrame* f = g->firstFrame; f; f = f->next) {
            nlohmann::ordered_json frame;
            frame["iconIndex"] = iconIndex++;
            frame["packedPixelWords"] = f->packedPixelWords;
            frame["packedAlphaBytes"] = f->packedAlphaBytes;
            if (frames) {
                // A frame whose stream is absent gets an empty string, while its length field
                // still shows the count held in the frame.
                frame["packedPixels"] =
                    f->packedPixels ? HexWords(f->packedPixels.get(),
                                               static_cast<std::size_t>(f->packedPixelWords))
                                    : std::string();
                frame["packedAlpha"] =
                    f->packedAlpha
                        ? Hex(f->packedAlpha.get(), static_cast<std::size_t>(f->packedAlphaBytes))
                        : std::string();
            }
            frameList.push_back(std::move(frame));
        }
        group["frames"] = std::move(frameList);
        groups.push_back(std::move(group));
    }
    nlohmann::ordered_json json;
    json["format"] = "ure";
    json["groups"] = std::move(groups);
    return json;
}

// Returns kExitOk when every icon got its PNG, kExitFindings when some were left out, and
// kExitError for wrong arguments, a file that cannot be opened, or a folder or picture that cannot
// be written.
int RunIconsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const CommandArgs split = SplitCommandArgs(args, "--over-black");
    if (split.help) {
        out << kIconsUsage;
        return kExitOk;
    }
    if (split.words.size() != 2) {
        err << kIconsUsage;
        return kExitError;
    }
    const bool overBlack = split.flag;
    const std::filesystem::path file = split.words[0], outDir = split.words[1];
    SpriteGroupList list;
    const ReadReport report = list.LoadSpriteFile(file);
    if (!report.opened) {
        PrintLine(err, file.string() + ": cannot open: " + report.openError);
        return kExitError;
    }
    for (const auto& issue : report.issues) PrintLine(err, file.string() + ": " + issue.message);
    std::error_code ec;
    // A folder that exists already is no error; files in it with the same names are overwritten.
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        PrintLine(err, outDir.string() + ": cannot create: " + ec.message());
        return kExitError;
    }

    int written = 0;
    bool failed = false;
    LeftOutIcons leftOut(file.string(), err);
    // Declared outside the callback so that their memory is reused from icon to icon.
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
    ForEachSpriteIcon(list.firstGroup, [&](int index, const SpriteGroup&, SpriteFrame& frame) {
        const int w = frame.width, h = frame.height;
        // Tested first, because the image and the index arithmetic below need both sizes above
        // zero.
        if (w <= 0 || h <= 0) {
            leftOut.Add(index, "no pixels (" + std::to_string(w) + "x" + std::to_string(h) + ")");
            return true;
        }
        if (!frame.packedPixels || !frame.packedAlpha) {
            leftOut.Add(index, "not kept by the loader (damaged or too large)");
            return true;
        }
        // Prints the pending run now, so that its message comes ahead of a possible write error
        // for this icon.
        leftOut.Flush();
        QImage image;
        if (overBlack) {
            // What the picker shows: the frame blitted over a buffer cleared to black.
            image = QImage(w, h, QImage::Format_RGB888);
            auto buffer = AllocDibBuffer(w, h);
            DrawIconOverBlack(w, h, frame.packedPixels.get(), frame.packedAlpha.get(),
                              buffer.get());
            // The buffer's rows are padded to a multiple of four bytes, as in any DIB, so the step
            // between rows can exceed w: 45 pixels take 92 bytes, or 46 words.
            const std::size_t strideWords = DibStride(w) / 2;
            for (int y = 0; y < h; ++y) {
                uchar* line = image.scanLine(y);
                for (int x = 0; x < w; ++x) {
                    const std::uint16_t p = buffer[strideWords * static_cast<std::size_t>(y) +
                                                   static_cast<std::size_t>(x)];
                    line[3 * x] = static_cast<uchar>(Expand5((p >> 10) & 31));
                    line[3 * x + 1] = static_cast<uchar>(Expand5((p >> 5) & 31));
                    line[3 * x + 2] = static_cast<uchar>(Expand5(p & 31));
                }
            }
        } else {
            // This format holds colours not multiplied by opacity, so colour and alpha can be
            // stored as they were unpacked.
            image = QImage(w, h, QImage::Format_RGBA8888);
            UnpackSpriteFrame(frame, pixels, alpha);
            for (int y = 0; y < h; ++y) {
                uchar* line = image.scanLine(y);
                for (int x = 0; x < w; ++x) {
                    // Unlike the DIB buffer, the unpacked arrays have no padding, so a row is
                    // exactly w entries long.
                    const std::size_t i =
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(x);
                    line[4 * x] = static_cast<uchar>(Expand5((pixels[i] >> 10) & 31));
                    line[4 * x + 1] = static_cast<uchar>(Expand5((pixels[i] >> 5) & 31));
                    line[4 * x + 2] = static_cast<uchar>(Expand5(pixels[i] & 31));
                    line[4 * x + 3] = alpha[i];
                }
            }
        }
        // Zero padding keeps the names in index order up to 9999: icon 7 is 0007.png. Larger
        // indices simply get more digits.
        const std::filesystem::path name =
            outDir / QString::asprintf("%04d.png", index).toStdString();
        if (!image.save(QString::fromStdString(name.string()), "PNG")) {
            PrintLine(err, name.string() + ": cannot write");
            failed = true;
            return false;
        }
        ++written;
        return true;
    });
    // A run that reaches the last icon has nothing after it to print it, so it is printed here.
    leftOut.Flush();
    if (failed) return kExitError;
    PrintLine(out, std::to_string(written) + " icons written to " + outDir.string());
    // Any() counts left-out icons, not loader issues; a file with warnings whose icons were all
    // written still gives kExitOk.
    return leftOut.Any() ? kExitFindings : kExitOk;
}

}  // namespace vud::cli
