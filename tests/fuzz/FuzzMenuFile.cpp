// The menu file reader, then the writer and the JSON form of what it read.
#include <memory>

#include "FuzzSupport.h"
#include "data/MenuFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    auto table = std::make_unique<MenuTable>();
    InitMenuTable(*table);
    DecodeMenuFile(fuzz::Bytes(data, size), *table);
    fuzz::Check(table->buttonCount >= 1 && table->buttonCount <= kMaxButtons,
                "buttonCount from 1 to the capacity");
    fuzz::ExpectJsonRoundTrip(cli::MenuToJson(*table, kMenuFileVersion), cli::JsonFileFormat::Menu,
                              EncodeMenuFile(*table));
    return 0;
}
