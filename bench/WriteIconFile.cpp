// Writes an icon file of many icons for the start-up comparison: groups of 200 icons of 32 x 32 in
// the style of `vudcli demo` (the icon benchmark's large file). Past 40,000 icons the file has
// more groups than the editor reads.
//
//   write_icon_file COUNT FILE.ure

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/DemoData.h"
#include "data/SpriteWriter.h"

int main(int argc, char** argv) {
    const int count = argc == 3 ? std::atoi(argv[1]) : 0;
    // Up to 250 groups: the editor reads the first 200 (40,000 icons) and says so.
    if (count <= 0 || count > 250 * 200) {
        std::fputs("usage: write_icon_file COUNT FILE.ure (COUNT from 1 to 50000)\n", stderr);
        return 2;
    }
    if (count > 200 * 200)
        std::fputs(
            "write_icon_file: an icon file holds at most 40000 icons (200 groups of 200); "
            "the file has 40000\n",
            stderr);
    std::vector<vud::SpriteGroupImages> groups;
    for (int first = 0, g = 0; first < count; first += 200, ++g)
        groups.push_back(vud::cli::MakeDemoIconGroup(32, 32, std::min(200, count - first), first, g,
                                                     g % 2 == 0));
    const vud::SaveResult saved = vud::SaveSpriteFile(argv[2], groups);
    if (!saved) {
        std::fprintf(stderr, "write_icon_file: %s: %s\n", argv[2], saved.error.c_str());
        return 1;
    }
    return 0;
}
