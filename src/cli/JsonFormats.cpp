/*
 * Turns unit, magic and menu records into JSON and builds their files back from JSON text. The
 * same fields:: visitors drive both directions: Dumping takes a record's fields and fills an
 * object, Building takes the field names and reads their values into the record. To build a file,
 * ParseJson makes a tree of the text, the JsonBuilders table picks the reader for the format, and
 * BuildRecord resets a block, fills it and writes its bytes. Problems in the JSON leave as
 * SchemaError, with a path that grows as Building objects and parser levels nest.
 */
#include "cli/JsonFormats.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "data/Cp949.h"
#include "data/FieldStreams.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/RecordFields.h"
#include "data/UnitFile.h"

namespace vud::cli {
namespace {

const char kHexDigits[] = "0123456789abcdef";

}  // namespace

Json TextFieldToJson(const char* field, std::size_t size) {
    // A string only when building it again gives back every byte: the text, at least one zero
    // byte, and only zero bytes after it. A field that its text fills wholly has no terminator.
    const std::size_t len = strnlen(field, size);
    // The four bytes 'A', 'B', 0, 0 give len 2 and pass. With 'A', 0, 'B', 0 len is 1 and the
    // later B fails the test, so the field becomes the hex string "41004200" and the B is not
    // lost.
    const bool zerosAfter =
        len < size && std::all_of(field + len, field + size, [](char c) { return c == 0; });
    if (zerosAfter) {
        const std::string_view bytes(field, len);
        if (auto text = Cp949ToUtf8(bytes)) {
            // Some bytes may decode and yet encode differently, so the text is converted back and
            // compared before it is trusted to stand for the field.
            if (Utf8ToCp949(*text) == bytes) return *text;
        }
    }
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        // char may be signed, and a negative value would index before the start of kHexDigits. As
        // unsigned, 0xB0 gives 11 and 0, which is "b0".
        auto b = static_cast<unsigned char>(field[i]);
        hex += kHexDigits[b >> 4];
        hex += kHexDigits[b & 15];
    }
    return Json{{"hex", hex}};
}

// The field is written only after its value has passed the checks, so a throw leaves its old bytes
// in place.
void TextFieldFromJson(const Json& v, const std::string& where, char* field, std::size_t size) {
    if (v.is_string()) {
        auto bytes = Utf8ToCp949(v.get<std::string>());
        if (!bytes) throw SchemaError(where + ": text cannot be written in CP949");
        // The length counts CP949 bytes after conversion, not letters, and one byte is kept for
        // the terminator: a field of 4 bytes takes at most 3. A zero inside the text is refused
        // because the field's text would end there when read again. size must be at least 1, or
        // size - 1 wraps round.
        if (bytes->size() > size - 1 || bytes->find('\0') != std::string::npos)
            throw SchemaError(where + ": text longer than " + std::to_string(size - 1) + " bytes");
        // Clearing the whole field first supplies the terminator and leaves nothing of a longer
        // earlier text behind the new one.
        std::memset(field, 0, size);
        std::memcpy(field, bytes->data(), bytes->size());
        return;
    }
    // The hex form must be the object's only key. contains() has to come before v["hex"], since
    // indexing a const object needs a key that exists.
    if (v.is_object() && v.size() == 1 && v.contains("hex") && v["hex"].is_string()) {
        const std::string& hex = v["hex"].get_ref<const std::string&>();
        auto digit = [](char c) {
            // Capital letters are folded to small ones, so 'B' and 'b' both give 11. strchr also
            // finds the string's terminator when c is zero, which is why the next line tests c as
            // well as p.
            const char* p = std::strchr(kHexDigits, c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
            return (p && c) ? int(p - kHexDigits) : -1;
        };
        if (hex.size() == size * 2) {
            // The digits are decoded into a buffer first, so a bad digit halfway does not leave
            // the field half changed. "c7" gives 12 << 4 | 7, which is 0xC7.
            std::vector<char> bytes(size);
            bool ok = true;
            for (std::size_t i = 0; i < size && ok; ++i) {
                int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
                ok = hi >= 0 && lo >= 0;
                if (ok) bytes[i] = static_cast<char>(hi << 4 | lo);
            }
            if (ok) {
                std::memcpy(field, bytes.data(), size);
                return;
            }
        }
        // Reached both for a wrong number of digits and for a character that is no digit.
        throw SchemaError(where + ".hex: must be " + std::to_string(size * 2) +
                          " hexadecimal digits");
    }
    throw SchemaError(where + ": must be a string or {\"hex\": ...}");
}

namespace {

// Writes a record's fields into a JSON object.
struct Dumping {
    // Refers to an object the caller owns, which must outlive the visit. Json is ordered_json, so
    // keys come out in the order the visitor names them.
    Json& j;
    template <typename T>
    void value(const char* name, T x) {
        j[name] = x;
    }
    template <typename T, std::size_t N>
    void array(const char* name, const T (&xs)[N]) {
        Json a = Json::array();
        for (T x : xs) a.push_back(x);
        j[name] = std::move(a);
    }
    template <std::size_t N>
    void text(const char* name, const char (&field)[N]) {
        j[name] = TextFieldToJson(field, N);
    }
    void group(const char* name, const std::int32_t (&xs)[4]) { array(name, xs); }
    // A unit's counts are the lengths of its arrays.
    void count(const char*, std::int32_t, int) {}
    // Handled as an ordinary value: Dumping knows no version by which it could leave the key out.
    void notInVersion5(const char* name, std::int32_t x) { value(name, x); }
};

// Reads a record's fields from a JSON object and refuses keys it does not know.
class Building {
public:
    // path is put straight before each name, so it brings its own separator: "grades[2]." for a
    // record in an array, empty at the top. The JSON is held by reference and must outlive this
    // object.
    Building(const Json& j, std::string path) : j_(j), path_(std::move(path)) {
        if (!j_.is_object()) fail("", "must be an object");
    }

    template <typename T>
    void value(const char* name, T& x) {
        // T comes from the destination field, so the range check follows the field's own type.
        x = Integer<T>(at(name), path_ + name);
    }
    template <typename T, std::size_t N>
    void array(const char* name, T (&xs)[N]) {
        const Json& a = at(name);
        // The length must match exactly. Elements are stored one by one after this, so a bad one
        // leaves the earlier ones already written.
        if (!a.is_array() || a.size() != N)
            fail(name, "must be an array of " + std::to_string(N) + " integers");
        for (std::size_t i = 0; i < N; ++i)
            xs[i] = Integer<T>(a[i], path_ + name + "[" + std::to_string(i) + "]");
    }
    template <std::size_t N>
    void text(const char* name, char (&field)[N]) {
        TextFieldFromJson(at(name), path_ + name, field, N);
    }
    void group(const char* name, std::int32_t (&xs)[4]) { array(name, xs); }
    // Does not even mark the name as seen, so finish() refuses a JSON that gives a count as a key
    // of its own. The counts are set from the lengths that BuildItems and BuildList return.
    void count(const char*, std::int32_t&, int) {}
    void notInVersion5(const char* name, std::int32_t& x) { value(name, x); }

    // A key read by the caller itself.
    const Json& at(const char* name) {
        // Marks the key as known for finish(). There is no default for an absent key: whatever is
        // read through here must be present.
        seen_.insert(name);
        auto it = j_.find(name);
        if (it == j_.end()) fail(name, "missing");
        return *it;
    }
    // Accepts a key without reading its value or demanding that it be there.
    void allow(const char* name) { seen_.insert(name); }
    // Refuses any key that was not read.
    void finish() const {
        // Must run after the last read, because a key counts as known only once at() or allow()
        // has been given its name.
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            if (!seen_.count(it.key())) fail(it.key(), "unknown field");
        }
    }
    [[noreturn]] void fail(const std::string& name, const std::string& why) const {
        throw SchemaError(path_ + name + ": " + why);
    }
    const std::string& path() const { return path_; }

    template <typename T>
    static T Integer(const Json& v, const std::string& where) {
        // Numbers stored as unsigned and as signed are compared separately in 64 bits, so nothing
        // is cut down before the check. For a 32-bit signed T, 2147483647 passes and 2147483648
        // throws. A number written as 3.0 is stored as floating point and is refused too.
        if (v.is_number_integer()) {
            if (v.is_number_unsigned()) {
                auto u = v.get<std::uint64_t>();
                if (u <= std::uint64_t(std::numeric_limits<T>::max())) return T(u);
            } else {
                auto s = v.get<std::int64_t>();
                if (s >= std::int64_t(std::numeric_limits<T>::min()) &&
                    s <= std::int64_t(std::numeric_limits<T>::max()))
                    return T(s);
            }
        }
        throw SchemaError(where + ": must be an integer from " +
                          std::to_string(std::numeric_limits<T>::min()) + " to " +
                          std::to_string(std::numeric_limits<T>::max()));
    }

private:
    const Json& j_;
    std::string path_;
    std::set<std::string> seen_;
};

template <typename Item, typename Fn>
Json DumpItems(const Item* items, int count, int capacity, Fn visit) {
    Json a = Json::array();
    // The raw count comes from the record and may not fit the array, so it goes through WriteCount
    // with the capacity before it bounds the loop.
    int n = fields::WriteCount(count, capacity);
    for (int i = 0; i < n; ++i) {
        Json item = Json::object();
        // d writes into item by reference, so item may be moved into the array only after the
        // visit.
        Dumping d{item};
        visit(items[i], d);
        a.push_back(std::move(item));
    }
    return a;
}

// Reads an array of records; returns its length, which becomes the count.
template <typename Item, typename Fn>
int BuildItems(Building& parent, const char* name, Item* items, int capacity, Fn visit) {
    const Json& a = parent.at(name);
    // Checked before the loop because items has room for capacity records. An empty array is
    // accepted and gives a count of 0, but the key itself must be present.
    if (!a.is_array() || a.size() > std::size_t(capacity))
        parent.fail(name, "must be an array of at most " + std::to_string(capacity) + " objects");
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Each record gets its own Building, with its own set of seen keys and a path such as
        // "grades[2].", so an unknown key is caught in the record that holds it. Slots after the
        // last element keep what they held before.
        Building b(a[i], parent.path() + name + "[" + std::to_string(i) + "].");
        visit(items[i], b);
        b.finish();
    }
    return int(a.size());
}

Json DumpList(const std::int32_t* entries, int count) {
    return Json(
        std::vector<std::int32_t>(entries, entries + fields::WriteCount(count, kMaxListEntries)));
}

int BuildList(Building& parent, const char* name, std::int32_t* entries) {
    const Json& a = parent.at(name);
    // The length is checked before anything is stored. Entries after the new length are left as
    // they were.
    if (!a.is_array() || a.size() > std::size_t(kMaxListEntries))
        parent.fail(name, "must be an array of at most 1000 integers");
    for (std::size_t i = 0; i < a.size(); ++i)
        entries[i] = Building::Integer<std::int32_t>(
            a[i], parent.path() + name + "[" + std::to_string(i) + "]");
    return int(a.size());
}

// Called before the other reads, so JSON meant for another kind of file is reported as that and
// not as a missing field.
void CheckFormat(Building& b, const char* format) {
    const Json& f = b.at("format");
    if (!f.is_string() || f.get<std::string>() != format)
        b.fail("format", std::string("must be \"") + format + "\"");
    // The dump writes a version, but building does not use it: the key may be absent or hold
    // anything.
    b.allow("version");
}

}  // namespace

// The order of the statements is the order of the keys in the dump. Only grades, levels and list
// entries within their counts are written.
Json UnitToJson(const CharacterRecord& r, int version) {
    Json j = {{"format", "vud"}, {"version", version}};
    Dumping d{j};
    fields::VisitUnitCommon(r, d);
    j["grades"] = DumpItems(r.grades, r.numberOfGrade, kMaxGrades,
                            [](const GradeRecord& g, Dumping& v) { fields::VisitGrade(g, v); });
    j["levels"] = DumpItems(r.levels, r.numberOfLevel, kMaxLevels,
                            [](const LevelRecord& l, Dumping& v) { fields::VisitLevel(l, v); });
    d.array("commandReserved", r.commandReserved);
    j["commandButtonIndex"] = DumpList(r.commandButtonIndex, r.commandCount);
    d.array("subMenuReserved", r.subMenuReserved);
    j["subMenuButtonIndex"] = DumpList(r.subMenuButtonIndex, r.subMenuCount);
    return j;
}

// Fills the record in place, so after a throw it is partly filled and should be thrown away. The
// order of the reads decides which of several problems is reported.
void UnitFromJson(const Json& json, CharacterRecord& r) {
    Building b(json, "");
    CheckFormat(b, "vud");
    fields::VisitUnitCommon(r, b);
    // The count follows the array: three objects under "grades" set numberOfGrade to 3, whatever
    // the record held before.
    r.numberOfGrade = BuildItems(b, "grades", r.grades, kMaxGrades,
                                 [](GradeRecord& g, Building& v) { fields::VisitGrade(g, v); });
    r.numberOfLevel = BuildItems(b, "levels", r.levels, kMaxLevels,
                                 [](LevelRecord& l, Building& v) { fields::VisitLevel(l, v); });
    b.array("commandReserved", r.commandReserved);
    r.commandCount = BuildList(b, "commandButtonIndex", r.commandButtonIndex);
    b.array("subMenuReserved", r.subMenuReserved);
    r.subMenuCount = BuildList(b, "subMenuButtonIndex", r.subMenuButtonIndex);
    // Comes last, since a key that is still unread at this point is refused as unknown.
    b.finish();
}

Json MuaToJson(const MuaTable& t, int version) {
    Json j = {{"format", "jtp"}, {"version", version}};
    j["magicEntries"] =
        DumpItems(t.magicEntries, t.magicCount, kMaxMagicEntries,
                  [](const MagicEntry& e, Dumping& v) { fields::VisitMagicEntry(e, v); });
    j["upgradeEntries"] =
        DumpItems(t.upgradeEntries, t.upgradeCount, kMaxUpgradeEntries,
                  [](const UpgradeEntry& e, Dumping& v) { fields::VisitUpgradeEntry(e, v); });
    j["abilityEntries"] =
        DumpItems(t.abilityEntries, t.abilityCount, kMaxAbilityEntries,
                  [](const AbilityEntry& e, Dumping& v) { fields::VisitAbilityEntry(e, v); });
    j["objectTypeRecords"] =
        DumpItems(t.objectTypeRecords, t.objectTypeCount, kMaxObjectTypeRecords,
                  [](const ObjectTypeRecord& o, Dumping& v) { fields::VisitObjectType(o, v); });
    return j;
}

// Each of the four counts is taken from its array, and all four arrays must be present, even if
// empty.
void MuaFromJson(const Json& json, MuaTable& t) {
    Building b(json, "");
    CheckFormat(b, "jtp");
    t.magicCount = BuildItems(b, "magicEntries", t.magicEntries, kMaxMagicEntries,
                              [](MagicEntry& e, Building& v) { fields::VisitMagicEntry(e, v); });
    t.upgradeCount =
        BuildItems(b, "upgradeEntries", t.upgradeEntries, kMaxUpgradeEntries,
                   [](UpgradeEntry& e, Building& v) { fields::VisitUpgradeEntry(e, v); });
    t.abilityCount =
        BuildItems(b, "abilityEntries", t.abilityEntries, kMaxAbilityEntries,
                   [](AbilityEntry& e, Building& v) { fields::VisitAbilityEntry(e, v); });
    t.objectTypeCount =
        BuildItems(b, "objectTypeRecords", t.objectTypeRecords, kMaxObjectTypeRecords,
                   [](ObjectTypeRecord& o, Building& v) { fields::VisitObjectType(o, v); });
    b.finish();
}

Json MenuToJson(const MenuTable& t, int version) {
    Json j = {{"format", "wbx"}, {"version", version}};
    Dumping d{j};
    // Reserved values are dumped as well, because MenuFromJson demands them and puts them back in
    // the record.
    d.array("reserved", t.reserved);
    j["buttons"] = DumpItems(t.buttons, t.buttonCount, kMaxButtons,
                             [](const MenuButton& m, Dumping& v) { fields::VisitButton(m, v); });
    return j;
}

void MenuFromJson(const Json& json, MenuTable& t) {
    Building b(json, "");
    CheckFormat(b, "wbx");
    b.array("reserved", t.reserved);
    t.buttonCount = BuildItems(b, "buttons", t.buttons, kMaxButtons,
                               [](MenuButton& m, Building& v) { fields::VisitButton(m, v); });
    b.finish();
}

namespace {

// Follows the parser through the JSON text, so that an error names the field it happened in, and
// refuses nesting deeper than kMaxJsonDepth.
class JsonPath {
public:
    bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                // The parser gives the outermost object or array depth 0, so with a limit of 32
                // the 32nd level is accepted and the 33th throws.
                if (depth >= kMaxJsonDepth)
                    throw SchemaError(Where() + "nesting deeper than " +
                                      std::to_string(kMaxJsonDepth) + " levels");
                levels_.push_back({event == Json::parse_event_t::array_start, {}, 0});
                break;
            case Json::parse_event_t::key:
                if (!levels_.empty() && parsed.is_string())
                    levels_.back().key = parsed.get<std::string>();
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                // The closed level goes first, then control falls through, because the object or
                // array that just ended is itself an element of the array around it. After two
                // objects in "grades" have closed, done is 2 and the next one is named grades[2].
                if (!levels_.empty()) levels_.pop_back();
                [[fallthrough]];
            case Json::parse_event_t::value:
                // Counting after an element ends makes done the index of the element being read.
                // Objects need no count, as their latest key names the place.
                if (!levels_.empty() && levels_.back().array) ++levels_.back().done;
                break;
        }
        return true;
    }

    // "grades[2].hitPoint: ", or nothing outside any object or array.
    std::string Where() const {
        std::string path;
        for (const Level& level : levels_) {
            if (level.array)
                path += "[" + std::to_string(level.done) + "]";
            else if (!level.key.empty())
                path += (path.empty() ? "" : ".") + level.key;
        }
        return path.empty() ? path : path + ": ";
    }

private:
    struct Level {
        bool array;
        std::string key;   // the object's latest key
        std::size_t done;  // the array's elements read so far
    };
    // One entry for each object or array still open, outermost first.
    std::vector<Level> levels_;
};

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string ParserMessage(const Json::exception& e) {
    std::string message = e.what();
    if (!message.empty() && message.front() == '[') {
        const std::size_t end = message.find("] ");
        if (end != std::string::npos) message.erase(0, end + 2);
    }
    return message;
}

}  // namespace

Json ParseJson(std::string_view text) {
    JsonPath path;
    try {
        // The parser takes its callback by value. Without std::ref it would fill a copy, and path
        // would still be empty when the handler asks where the error was.
        return Json::parse(text.begin(), text.end(), std::ref(path));
    } catch (const Json::exception& e) {
        // Only the library's exceptions are caught here. The SchemaError that JsonPath throws for
        // deep nesting passes through, as it already names its place.
        throw SchemaError(path.Where() + "not valid JSON: " + ParserMessage(e));
    }
}

namespace {

template <typename Block>
std::vector<std::uint8_t> BuildRecord(const RecordFormat<Block>& format, const Json& json,
                                      void (*fromJson)(const Json&, Block&)) {
    // The block holds its arrays at full capacity, so it is put on the heap. Reset must come
    // before fromJson, which leaves slots the JSON does not mention untouched.
    auto block = std::make_unique<Block>();
    format.Reset(*block);
    fromJson(json, *block);
    return format.Write(*block);
}

// The JSON form of each record format, and how its file is built from it.
struct JsonBuilder {
    // A reference and not a copy, because BuilderFor recognises a format by its address.
    const FileFormat& format;
    std::vector<std::uint8_t> (*build)(const Json& json);
};

std::span<const JsonBuilder> JsonBuilders() {
    // Static because the returned span only points at the rows. A format becomes buildable by
    // getting a row here.
    static const JsonBuilder rows[] = {
        {UnitFormat(), [](const Json& j) { return BuildRecord(UnitFormat(), j, UnitFromJson); }},
        {MuaFormat(), [](const Json& j) { return BuildRecord(MuaFormat(), j, MuaFromJson); }},
        {MenuFormat(), [](const Json& j) { return BuildRecord(MenuFormat(), j, MenuFromJson); }},
    };
    return rows;
}

const JsonBuilder* BuilderFor(const FileFormat& format) {
    for (const JsonBuilder& row : JsonBuilders())
        if (&row.format == &format) return &row;
    return nullptr;
}

}  // namespace

bool BuildsFromJson(const FileFormat& format) {
    return BuilderFor(format) != nullptr;
}

std::vector<std::uint8_t> BuildFileFromJson(std::string_view text, const FileFormat& format) {
    const JsonBuilder* builder = BuilderFor(format);
    // Tested before the text is parsed, so an unsupported format is reported even when the text is
    // not valid JSON.
    if (!builder) throw SchemaError(std::string(format.name()) + " files are not built from JSON");
    return builder->build(ParseJson(text));
}

}  // namespace vud::cli
