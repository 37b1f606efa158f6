// The format objects: which one a path's extension names, in any letter case, and what each
// says of itself.
#include <gtest/gtest.h>

#include <string>

#include "data/FileFormat.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/UnitFile.h"

namespace vud::test {
namespace {

// The test compares addresses, so FormatOfPath must return the very object that UnitFormat() and
// its siblings refer to. Only the last extension counts, and a name such as ".vud" or "vud" has
// none.
TEST(FileFormatTest, AFormatIsFoundByItsExtensionInAnyLetterCase) {
    const struct {
        const char* path;
        const FileFormat* format;
    } cases[] = {
        {"H_Peasant.vud", &UnitFormat()}, {"dir.x/H_Peasant.VUD", &UnitFormat()},
        {"QovMUA.jtp", &MuaFormat()},     {"QOVMUA.JTP", &MuaFormat()},
        {"QovButton.Wbx", &MenuFormat()}, {"MenuIcon.ure", &IconFormat()},
        {"notes.txt", nullptr},           {"vud", nullptr},
        {"H_Peasant.vud.bak", nullptr},   {".vud", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatOfPath(c.path), c.format) << c.path;
}

TEST(FileFormatTest, EachFormatNamesItselfAndItsNewestVersion) {
    const struct {
        const FileFormat& format;
        std::string name, fixed;
        std::int32_t newest;
    } cases[] = {
        {UnitFormat(), "vud", "", kUnitFileVersion},
        {MuaFormat(), "jtp", kMuaFileName, kMuaFileVersion},
        {MenuFormat(), "wbx", kMenuFileName, kMenuFileVersion},
        {IconFormat(), "ure", "MenuIcon.ure", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.format.name(), c.name);
        // fixedName() is null for a format without a fixed file name. It is turned into "" here
        // because comparing a null pointer with a std::string is undefined.
        EXPECT_EQ(c.format.fixedName() ? c.format.fixedName() : "", c.fixed);
        EXPECT_EQ(c.format.newestVersion(), c.newest);
        // extension() has to carry its own dot: "x" plus ".vud" gives "x.vud", while "xvud" would
        // name no format.
        EXPECT_EQ(FormatOfPath(std::string("x") + c.format.extension()), &c.format);
    }
    // A format added to AllFormats() needs its own row above.
    EXPECT_EQ(AllFormats().size(), 4u);
}

}  // namespace
}  // namespace vud::test
