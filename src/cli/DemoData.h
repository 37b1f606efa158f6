#pragma once
// The sample working directory of `vudcli demo`: unit files, the menu file, the magic file and an
// icon file with icons drawn by the program itself.

#include <vector>

#include "data/SpriteWriter.h"

namespace vud::cli {

// Icon groups of several sizes (16x16 to 64x64, some of odd size), each icon a distinct shape and
// colour with its icon index (or a letter) drawn on it, soft transparent edges and glows.
std::vector<SpriteGroupImages> MakeDemoIcons();

// One group of `count` such icons of width x height, numbered from firstIconIndex; a big letter
// (or digit) in the middle of icons of 24 pixels and more.
SpriteGroupImages MakeDemoIconGroup(int width, int height, int count, int firstIconIndex,
                                    int groupIndex, bool letters);

}  // namespace vud::cli
