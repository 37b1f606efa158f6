#pragma once
// The icon file (MenuIcon.ure): groups of run-length compressed 16-bit icons. Every frame is
// decoded once at load time and kept as a packed pixel stream and a packed opacity stream.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "data/ReadReport.h"

namespace vud {

inline constexpr int kMaxSpriteTable = 200;
inline constexpr int kMaxSpriteFrames = 200;
inline constexpr char kSpriteFileName[] = "MenuIcon.ure";

struct SpriteFrame {
    std::int32_t x = 0, y = 0;  // position in a picker's scroll area, set by the picker's layout
    std::int32_t width = 0, height = 0;
    std::int32_t packedPixelWords = 0;
    std::int32_t packedAlphaBytes = 0;
    std::unique_ptr<std::uint8_t[]> packedAlpha;
    std::unique_ptr<std::uint16_t[]> packedPixels;
    SpriteFrame* prev = nullptr;
    SpriteFrame* next = nullptr;
};

struct SpriteGroup {
    std::int32_t index = 0;
    std::int32_t frameCount = 0;
    std::int32_t tableLength = 0;
    std::uint16_t tableA[kMaxSpriteTable] = {};
    std::uint16_t tableB[kMaxSpriteTable] = {};
    std::uint16_t tableC[kMaxSpriteTable] = {};
    std::uint8_t tableD[kMaxSpriteTable] = {};
    std::uint8_t blockA[20] = {};
    std::uint8_t blockB[20] = {};
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t infoWords[4] = {};
    std::uint8_t blockC[40] = {};
    SpriteFrame* firstFrame = nullptr;
    SpriteFrame* lastFrame = nullptr;
    SpriteGroup* prev = nullptr;
    SpriteGroup* next = nullptr;
};

// The main window's group list, in file order.
class SpriteGroupList {
public:
    SpriteGroupList() = default;
    ~SpriteGroupList() { FreeSpriteGroups(); }
    SpriteGroupList(const SpriteGroupList&) = delete;
    SpriteGroupList& operator=(const SpriteGroupList&) = delete;

    ReadReport LoadSpriteFile(const std::filesystem::path& path);
    void FreeSpriteGroups();

    std::int32_t spriteGroupCount = 0;
    SpriteGroup* firstGroup = nullptr;
    SpriteGroup* lastGroup = nullptr;
};

}  // namespace vud
