#pragma once
// Writes icon files (MenuIcon.ure) in the format the loader reads: the exact inverse of
// SpriteGroupList::LoadSpriteFile, with rows coded as transparent, fill and literal runs. The
// editor never writes this file; tests use the writer for fixtures and `vudcli demo` for its
// sample icons.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "data/ReadReport.h"

namespace vud {

// One icon: width x height 5-5-5 pixels and opacities of its group's size, rows without gaps.
// Pixels under opacity 0 are not stored (they load as 0); missing values count as transparent.
struct SpriteImage {
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
};

// One group: its size, its icons and the header fields the editor stores without reading.
struct SpriteGroupImages {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<SpriteImage> frames;
    // Table entries; the group's table length is the longest of the four, the others padded
    // with 0. At most 200 entries are written.
    std::vector<std::uint16_t> tableA, tableB, tableC;
    std::vector<std::uint8_t> tableD;
    std::array<std::uint16_t, 4> infoWords{};
    std::array<std::uint8_t, 20> blockA{}, blockB{};
    std::array<std::uint8_t, 40> blockC{};
};

// The compressed words of one frame: per row the row word, the runs and the end word 0xFFFF.
std::vector<std::uint16_t> EncodeSpriteRle(const std::uint16_t* pixels, const std::uint8_t* alpha,
                                           int width, int height);

// The whole file. At most 200 groups and 200 frames per group are written.
std::vector<std::uint8_t> EncodeSpriteFile(std::span<const SpriteGroupImages> groups);
SaveResult SaveSpriteFile(const std::filesystem::path& path,
                          std::span<const SpriteGroupImages> groups);

}  // namespace vud
