// The CP949 helpers on any bytes, and the text rule of the JSON form: any field's bytes, dumped
// and built again through JSON text, come back unchanged.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "cli/JsonFormats.h"
#include "data/Cp949.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Cp949ToUtf8(text);
    Utf8ToCp949(text);
    Cp949ByteCount(text);
    FieldToUtf8(text.data(), text.size());

    // A field as large as the input (1 to 256 bytes), filled by the input.
    const std::size_t fieldSize = std::min<std::size_t>(std::max<std::size_t>(size, 1), 256);
    std::vector<char> field(fieldSize, 0);
    std::memcpy(field.data(), text.data(), std::min(size, fieldSize));
    const cli::Json dumped = cli::TextFieldToJson(field.data(), field.size());
    std::vector<char> rebuilt(fieldSize, 0x55);
    try {
        cli::TextFieldFromJson(cli::ParseJson(dumped.dump()), "field", rebuilt.data(),
                               rebuilt.size());
    } catch (const cli::SchemaError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::Fail("a dumped text field builds again");
    }
    fuzz::Check(rebuilt == field, "a text field comes back byte for byte");

    // The input as UTF-8 text stored into a field: all or nothing, within the field.
    std::vector<char> small(std::max<std::size_t>(1, size % 64), 0x55);
    const std::vector<char> before = small;
    if (SetFieldFromUtf8(small.data(), small.size(), text))
        fuzz::Check(std::memchr(small.data(), 0, small.size()) != nullptr,
                    "a stored text is terminated");
    else
        fuzz::Check(small == before, "a text that does not fit leaves the field as it was");
    return 0;
}
