// /compare's core: the lines it prints for a load, and the proof that they are what a
// load then really changes (or, where it says the load fails, that it fails and changes
// nothing). The proof runs /compare and then the load itself over many
// generated files and registry states and holds the lines against a dump of the
// registry before and after the load: natively against the in-memory registry, a
// handful under Wine against the real one.
#include "load_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "exception.h"
#include "layout_steps.h"
#include "line_helpers.h"
#include "record_scratch.h"
#include "report_transfer.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

using namespace std::string_literals;
using test::kSettings;
using test::Line;
using test::RawValue;
using test::TestRegistry;

// What /compare tells for one file: its lines, and the load's message where it fails.
struct Comparison {
    std::vector<std::string> lines;
    std::string error;
};

// Lines told before a throw survive it, since CompareLoad appends them to a vector that lives
// outside the try block. A caller thus sees a failure as a non-empty error beside whatever lines
// came first: the row with the 300 K's expects eight lines and a message.
Comparison Compare(TestRegistry& registry, const std::string& file, ReportType type) {
    Comparison comparison;
    try {
        CompareLoad(registry.Store(), platform::SystemFiles(), file, type, comparison.lines);
    } catch (const Exception& e) {
        comparison.error = e.Message();
    }
    return comparison;
}

// ---------------------------------------------------------------------------------
// The quoting: no text can end the quotes or the line early.

TEST(QuotedTextTest, EscapesWhatCouldBreakTheLineAndNothingElse) {
    // The text with a NUL needs the s suffix: built from a plain literal, it would end at the NUL,
    // and the case would test "nul" instead of the escape \x00.
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", "\"\""},
        {"Arial", "\"Arial\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\x\\", "\"C:\\\\x\\\\\""},
        {"\r\n\t", "\"\\r\\n\\t\""},
        {"nul\0x"s, "\"nul\\x00x\""},
        {"\x01\x1F\x7F", "\"\\x01\\x1F\\x7F\""},
        {"\x1B[31m", "\"\\x1B[31m\""},
        // Windows-1252 characters stay as they are, as in every text of ours.
        {"\xE4\xF6\xFC\xDF\x80\xA0\xFF", "\"\xE4\xF6\xFC\xDF\x80\xA0\xFF\""},
        {" ,;'", "\" ,;'\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuotedText(c.text), c.quoted) << c.quoted;
    }
}

// ---------------------------------------------------------------------------------
// The lines for small, readable layouts.

const std::string kTable = kSettings + "Table";
const std::string kProperties = kTable + "\\Properties";

// One row of the table below. The members with defaults stand last, so that a row for a table load
// that succeeds can stop after its lines.
struct CompareCase {
    const char* what;
    std::vector<std::tuple<std::string, std::string, RawValue>> registry;  // key, name, value
    std::string file;
    std::vector<std::string> lines;
    std::string error{};  // the load's message, where it fails
    ReportType type = ReportType::Table;
    bool propertiesKey = true;
};

// The data of a RawValue is the raw bytes, terminator included. The NUL matters: a stored "Nr."
// without it is a different value from the one the load writes, so the row for that case expects
// the line "Nr." -> "Nr.".
RawValue Sz(const std::string& text) {
    return {kRegSz, text + '\0'};
}

// The load makes two things of this line: slot "0" with the text "Nummer-1", which is the second
// and third field joined by "-", and the key "Nummer" with Bold "1", Caption "Nr.", ColWidth "4",
// Font "Arial" and FontSize "8".
const std::string kNummerLine = Line({"0", "Nummer", "1", "1", "Nr.", "4", "Arial", "8"});

// Exactly the six values that a load of kNummerLine leaves, so that a row can start from a state
// in which loading that line changes nothing. The two must be edited together.
std::vector<std::tuple<std::string, std::string, RawValue>> NummerInRegistry() {
    return {
        {kProperties, "0", Sz("Nummer-1")},          {kTable + "\\Nummer", "Bold", Sz("1")},
        {kTable + "\\Nummer", "Caption", Sz("Nr.")}, {kTable + "\\Nummer", "ColWidth", Sz("4")},
        {kTable + "\\Nummer", "Font", Sz("Arial")},  {kTable + "\\Nummer", "FontSize", Sz("8")}};
}

// The expected lines hold the state before the load against the state after the whole file, not
// after each file line. In the row that sets a value back, the Titel line puts "Titel-1" into slot
// "0" and kNummerLine puts "Nummer-1" back, so the slot has no line, while the new key "Titel"
// still has its own. In the row with positions "A" and "a" both write one slot, told once, with
// the first spelling and the last text.
const CompareCase kCompareCases[] = {
    {"a file that holds what the registry holds changes nothing",
     NummerInRegistry(),
     kNummerLine,
     {}},
    {"an empty file changes nothing", {}, "", {}},
    {"a slot changed and an attribute that was missing",
     {{kProperties, "0", Sz("Nummer-0")},
      {kTable + "\\Nummer", "Bold", Sz("1")},
      {kTable + "\\Nummer", "Caption", Sz("Nr.")},
      {kTable + "\\Nummer", "ColWidth", Sz("4")},
      {kTable + "\\Nummer", "Font", Sz("Arial")}},
     kNummerLine,
     {"Wert \"Properties\" \"0\": \"Nummer-0\" -> \"Nummer-1\"",
      "Wert \"Nummer\" \"FontSize\": (fehlt) -> \"8\""}},
    {"a new key and its new parent, each once, before their values",
     {{kProperties, "5", Sz("x")}},
     Line({"1", "Neu\\Sub", "0", "1", "", "2", "Arial", "8"}) +
         Line({"2", "neu\\SUB", "0", "1", "", "2", "Arial", "8"}),
     {"Wert \"Properties\" \"1\": (fehlt) -> \"Neu\\\\Sub-0\"", "Schl\xFCssel \"Neu\": neu",
      "Schl\xFCssel \"Neu\\\\Sub\": neu", "Wert \"Neu\\\\Sub\" \"Bold\": (fehlt) -> \"1\"",
      "Wert \"Neu\\\\Sub\" \"Caption\": (fehlt) -> \"\"",
      "Wert \"Neu\\\\Sub\" \"ColWidth\": (fehlt) -> \"2\"",
      "Wert \"Neu\\\\Sub\" \"Font\": (fehlt) -> \"Arial\"",
      "Wert \"Neu\\\\Sub\" \"FontSize\": (fehlt) -> \"8\"",
      "Wert \"Properties\" \"2\": (fehlt) -> \"neu\\\\SUB-0\""}},
    {"a value that is not REG_SZ, and one whose text has no NUL",
     {{kProperties, "0", RawValue{kRegDword, "\x01\0\0\0"s}},
      {kTable + "\\Nummer", "Bold", RawValue{kRegExpandSz, "1\0"s}},
      {kTable + "\\Nummer", "Caption", RawValue{kRegSz, "Nr."}},
      {kTable + "\\Nummer", "ColWidth", Sz("4")},
      {kTable + "\\Nummer", "Font", Sz("Arial")},
      {kTable + "\\Nummer", "FontSize", Sz("8")}},
     kNummerLine,
     {"Wert \"Properties\" \"0\": (kein Text) -> \"Nummer-1\"",
      "Wert \"Nummer\" \"Bold\": (kein Text) -> \"1\"",
      "Wert \"Nummer\" \"Caption\": \"Nr.\" -> \"Nr.\""}},
    {"a value set and later set back is no change",
     NummerInRegistry(),
     Line({"0", "Titel", "1", "0", "Titel", "9", "Arial", "8"}) + kNummerLine,
     {"Schl\xFCssel \"Titel\": neu", "Wert \"Titel\" \"Bold\": (fehlt) -> \"0\"",
      "Wert \"Titel\" \"Caption\": (fehlt) -> \"Titel\"",
      "Wert \"Titel\" \"ColWidth\": (fehlt) -> \"9\"",
      "Wert \"Titel\" \"Font\": (fehlt) -> \"Arial\"",
      "Wert \"Titel\" \"FontSize\": (fehlt) -> \"8\""}},
    {"names are the registry's, in any case; the first spelling is shown",
     NummerInRegistry(),
     Line({"A", "NUMMER", "1", "1", "Nr.", "4", "Arial", "8"}) +
         Line({"a",
               "\xDC"
               "ber",
               "1", "1", "Nr.", "4", "Arial", "8"}) +
         Line({"0",
               "\xFC"
               "BER",
               "1", "1", "Nr.", "4", "Arial", "8"}),
     {"Wert \"Properties\" \"A\": (fehlt) -> \"\xDC"
      "ber-1\"",
      "Schl\xFCssel \"\xDC"
      "ber\": neu",
      "Wert \"\xDC"
      "ber\" \"Bold\": (fehlt) -> \"1\"",
      "Wert \"\xDC"
      "ber\" \"Caption\": (fehlt) -> \"Nr.\"",
      "Wert \"\xDC"
      "ber\" \"ColWidth\": (fehlt) -> \"4\"",
      "Wert \"\xDC"
      "ber\" \"Font\": (fehlt) -> \"Arial\"",
      "Wert \"\xDC"
      "ber\" \"FontSize\": (fehlt) -> \"8\"",
      "Wert \"Properties\" \"0\": \"Nummer-1\" -> \"\xFC"
      "BER-1\""}},
    {"texts that would break a line are escaped",
     {{kProperties, "0", Sz("a\"b")}},
     // A NUL ends the search for separators: only the last field can hold one.
     Line({"0", "", "\t", "\x7F", "zwei\nZeilen", "\\", "\xE4", "nul\0x"s}),
     {"Wert \"Properties\" \"0\": \"a\\\"b\" -> \"-\\t\"",
      "Wert \"\" \"Bold\": (fehlt) -> \"\\x7F\"",
      "Wert \"\" \"Caption\": (fehlt) -> \"zwei\\nZeilen\"",
      "Wert \"\" \"ColWidth\": (fehlt) -> \"\\\\\"", "Wert \"\" \"Font\": (fehlt) -> \"\xE4\"",
      "Wert \"\" \"FontSize\": (fehlt) -> \"nul\\x00x\""}},
    {"the list report writes no column width",
     {{kSettings + "List\\Properties", "0", Sz("Nummer-1")}},
     kNummerLine,
     {"Schl\xFCssel \"Nummer\": neu", "Wert \"Nummer\" \"Bold\": (fehlt) -> \"1\"",
      "Wert \"Nummer\" \"Caption\": (fehlt) -> \"Nr.\"",
      "Wert \"Nummer\" \"Font\": (fehlt) -> \"Arial\"",
      "Wert \"Nummer\" \"FontSize\": (fehlt) -> \"8\""},
     "",
     ReportType::List},
    // Short lines: the last field is FontSize, the missing ones are empty.
    {"a failing line: the changes before it are listed, its slot among them",
     NummerInRegistry(),
     Line({"1", "Titel", "1"}) + Line({"2", std::string(300, 'K'), "1"}) + kNummerLine,
     {"Wert \"Properties\" \"1\": (fehlt) -> \"Titel-\"", "Schl\xFCssel \"Titel\": neu",
      "Wert \"Titel\" \"Bold\": (fehlt) -> \"\"", "Wert \"Titel\" \"Caption\": (fehlt) -> \"\"",
      "Wert \"Titel\" \"ColWidth\": (fehlt) -> \"\"", "Wert \"Titel\" \"Font\": (fehlt) -> \"\"",
      "Wert \"Titel\" \"FontSize\": (fehlt) -> \"1\"",
      "Wert \"Properties\" \"2\": (fehlt) -> \"" + std::string(300, 'K') + "-\""},
     "Konnte Daten f\xFCr 'Bold' nicht setzen"},
    {"no properties key: the load fails before any change",
     {},
     kNummerLine,
     {},
     "Konnte Daten f\xFCr '0' nicht setzen",
     ReportType::Table,
     false},
};

TEST(CompareLinesTest, TellWhatTheLoadWouldChangeAndChangeNothing) {
    for (const CompareCase& c : kCompareCases) {
        SCOPED_TRACE(c.what);
        TestRegistry registry;
        // The report's own key is there for all rows, so that the row without a Properties key
        // fails for want of that key alone.
        registry.CreateKey(kTable);
        if (c.propertiesKey) {
            registry.CreateKey(kProperties);
        }
        for (const auto& [key, name, value] : c.registry) {
            registry.SetRaw(key, name, value.type, value.data);
        }
        test::TempFolder folder;
        const std::string file = folder / "layout.twr";
        test::WriteFileBytes(file, c.file);
        // Taken after the set-up and before Compare, so that a difference found later can come
        // only from Compare.
        const test::RegistryDump before = registry.DumpAll();

        const Comparison comparison = Compare(registry, file, c.type);

        EXPECT_EQ(comparison.lines, c.lines);
        EXPECT_EQ(comparison.error, c.error);
        EXPECT_EQ(test::Differences(before, registry.DumpAll()), std::vector<std::string>{});
        // Comparing must leave nothing behind in the file's folder either, such as a temporary or
        // record file.
        EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"layout.twr"});
    }
}

// ---------------------------------------------------------------------------------
// The proof: /compare against what the load then does, over generated cases.

// A line read back: its key and value names and the two states, each "(fehlt)",
// "(kein Text)" or "=" and the text. Fails the test where the line is not one that
// ChangeLine writes, or a quoted text holds a byte that should have been escaped.
struct ReadBack {
    // The key is named as the line names it, relative to the report type's key. For a line about a
    // new key, value stays empty and so do both states.
    std::string key;
    std::optional<std::string> value;
    std::string before;
    std::string after;
};

// Takes one quoted text off the front of rest and appends it, unescaped, to text. Appending
// matters: State puts "=" there first. After a false, rest and text may be half consumed, so
// callers must give up on the line.
bool Unquote(std::string_view& rest, std::string& text) {
    if (rest.empty() || rest.front() != '"') {
        return false;
    }
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() != '"') {
        // The cast keeps bytes from 0x80 up out of the control range: as a signed char, \xE4 would
        // be negative and so count as less than 0x20.
        const auto byte = static_cast<unsigned char>(rest.front());
        if (byte < 0x20 || byte == 0x7F) {
            return false;  // must have been escaped
        }
        if (byte != '\\') {
            text += rest.front();
            rest.remove_prefix(1);
            continue;
        }
        // A backslash as the last byte has nothing to escape; without this check rest[1] would
        // read past the end.
        if (rest.size() < 2) {
            return false;
        }
        const char escaped = rest[1];
        rest.remove_prefix(2);
        switch (escaped) {
            case '\\':
            case '"':
                text += escaped;
                break;
            case 'r':
                text += '\r';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'x': {
                // Exactly two upper-case digits count, as in \x1F, which gives the byte 31. The
                // substr may come back shorter near the end of the line, hence the size check;
                // after both checks stoi cannot throw.
                const std::string hex(rest.substr(0, 2));
                if (hex.size() != 2 || hex.find_first_not_of("0123456789ABCDEF") != hex.npos) {
                    return false;
                }
                text += static_cast<char>(std::stoi(hex, nullptr, 16));
                rest.remove_prefix(2);
                break;
            }
            default:
                return false;
        }
    }
    // The loop ends at a closing quote or at the end of the line; the latter means the quotes were
    // left open.
    if (rest.empty()) {
        return false;
    }
    rest.remove_prefix(1);
    return true;
}

// On a mismatch rest stays as it was, so ReadLine can try "Schl\xFCssel " first and then "Wert "
// on the same text.
bool Consume(std::string_view& rest, std::string_view word) {
    if (!rest.starts_with(word)) {
        return false;
    }
    rest.remove_prefix(word.size());
    return true;
}

// The two words begin with a bracket and a text with a quote, so they cannot be mixed up. The "="
// keeps them apart in the result too: a value whose text is (fehlt) reads back as "=(fehlt)", a
// missing value as "(fehlt)".
bool State(std::string_view& rest, std::string& state) {
    for (const std::string_view word : {"(fehlt)", "(kein Text)"}) {
        if (rest.starts_with(word)) {
            state = word;
            rest.remove_prefix(word.size());
            return true;
        }
    }
    state = "=";
    return Unquote(rest, state);
}

std::optional<ReadBack> ReadLine(std::string_view line) {
    ReadBack read;
    if (Consume(line, "Schl\xFCssel ")) {
        // The rest must equal ": neu" to the last byte, so that anything trailing makes the line
        // invalid.
        return Unquote(line, read.key) && line == ": neu" ? std::optional(read) : std::nullopt;
    }
    // The optional must hold a string before Unquote can fill it through *read.value.
    read.value.emplace();
    // The order of the && chain is the grammar of the line, since each step takes its part off the
    // front and the first failure stops the rest. Wert "Nummer" "FontSize": (fehlt) -> "8" gives
    // the key Nummer, the value FontSize and the states "(fehlt)" and "=8". The final empty()
    // refuses trailing text.
    const bool whole = Consume(line, "Wert ") && Unquote(line, read.key) && Consume(line, " ") &&
                       Unquote(line, *read.value) && Consume(line, ": ") &&
                       State(line, read.before) && Consume(line, " -> ") &&
                       State(line, read.after) && line.empty();
    return whole ? std::optional(read) : std::nullopt;
}

// A key or value by its identity in the registry, with both states: so that lines and
// dumps, which spell names as they were first written and as they are stored, meet.
using Identity = std::u16string;
// Both sides of the proof are brought to this form: the lines through ReadLine, the dumps through
// ChangedBetween. A new key has no value and empty states.
struct Observed {
    Identity key;
    std::optional<Identity> value;
    std::string before;
    std::string after;
    // An order over all four members, so that two lists with the same changes are equal once
    // sorted. A key without a value sorts before the values of that key.
    bool operator<(const Observed& other) const {
        return std::tie(key, value, before, after) <
               std::tie(other.key, other.value, other.before, other.after);
    }
    bool operator==(const Observed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Observed& observed) {
    // Narrowing the characters can lose some of them, which is harmless here: the result is only
    // shown in failure messages, not compared.
    std::string key(observed.key.begin(), observed.key.end());
    out << "[" << key << "]";
    if (observed.value) {
        out << " '" << std::string(observed.value->begin(), observed.value->end()) << "' "
            << observed.before.substr(0, 40) << " -> " << observed.after.substr(0, 40);
    } else {
        out << " new";
    }
    return out;
}

// The identity of a path of key names joined by backslashes (empty names skipped).
Identity PathIdentity(RegistryStore& store, std::string_view path) {
    // Goes name by name, because NameIdentity takes single names and the separators must stay
    // recognisable for FirstWrite. Skipping empty names makes "\Lead" equal to "Lead" and
    // "NEU\sub\" equal to the two names NEU and sub; an empty path gives an empty identity.
    Identity identity;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('\\', begin);
        end = end == std::string_view::npos ? path.size() : end;
        if (end > begin) {
            identity.append(identity.empty() ? u"" : u"\\")
                .append(store.NameIdentity(path.substr(begin, end - begin)));
        }
        // For the last name end is path.size(), so begin becomes one more than that and the loop
        // ends.
        begin = end + 1;
    }
    return identity;
}

// Puts a raw value into the same words that State reads from a line, so the two can be compared as
// strings.
std::string StateOf(const std::optional<RawValue>& value) {
    if (!value) {
        return "(fehlt)";
    }
    // Only REG_SZ counts as text; a REG_EXPAND_SZ is "(kein Text)" although it holds characters.
    if (value->type != kRegSz) {
        return "(kein Text)";
    }
    std::string text = value->data;
    // Takes off one NUL at most. "Nr." with and without its terminator both become "=Nr.", while a
    // NUL inside the text stays.
    if (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return "=" + text;
}

// What the load changed below the report type's key, from the dumps before and after it.
std::vector<Observed> ChangedBetween(RegistryStore& store, const test::RegistryDump& before,
                                     const test::RegistryDump& after, const std::string& typeKey) {
    std::vector<Observed> changed;
    for (const auto& [path, values] : after) {
        // The added backslash keeps out a sibling whose name merely begins like the type's key,
        // which a bare prefix test would let in.
        if (path != typeKey && !path.starts_with(typeKey + "\\")) {
            continue;
        }
        const Identity key = PathIdentity(store, path);
        const auto was = before.find(path);
        if (was == before.end()) {
            // A new key gives an entry of its own, and the loop below then adds its values as
            // missing before, since was is still before.end().
            changed.push_back({key, std::nullopt, "", ""});
        }
        for (const auto& [name, value] : values) {
            std::optional<RawValue> old;
            if (was != before.end()) {
                if (const auto found = was->second.find(name); found != was->second.end()) {
                    old = found->second;
                }
            }
            // Compares type and raw bytes rather than the words of StateOf. A value that merely
            // gains its NUL is thus a change with "=Nr." on both sides, as /compare tells it. An
            // empty old differs from any value.
            if (old != value) {
                changed.push_back({key, store.NameIdentity(name), StateOf(old), StateOf(value)});
            }
        }
    }
    std::sort(changed.begin(), changed.end());
    return changed;
}

// The load's writes in their order, as identities: "K" and the key for each key it opens
// or creates for writing, "V" and key and value for each value it sets.
class WriteLog final : public RegistryStore {
  public:
    // Stands between LayoutSteps and the store and passes the calls on. It holds the store by
    // reference and its keys refer back to it, so the store must outlive the log, and the log its
    // keys.
    explicit WriteLog(RegistryStore& store) : store_(store) {}

    std::unique_ptr<RegistryKey> OpenKey(RegistryKey* from, const std::string& path,
                                         Access access) override {
        // Opening adds no event of its own; the key is wrapped so that a later SetValue on it is
        // logged.
        return Wrap(store_.OpenKey(from, path, access), path);
    }
    std::unique_ptr<RegistryKey> CreateKey(RegistryKey* from, const std::string& path) override {
        // The event is added after the call and only if a key came back, so a refused create
        // leaves no trace. The identity is made from path alone, without from; it meets the
        // identities in the test only if path is the full path.
        auto key = Wrap(store_.CreateKey(from, path), path);
        if (key) {
            events.push_back(u"K" + PathIdentity(store_, AsSeen(path)));
        }
        return key;
    }
    // The prefix "-" keeps steps that take something back apart from the "K" and "V" that
    // FirstWrite looks for. They are logged before the call and whatever its outcome, so a failed
    // load that wrote and undid it still shows in events.
    Removal DeleteEmptyKey(const std::string& path) override {
        events.push_back(u"-K" + PathIdentity(store_, AsSeen(path)));
        return store_.DeleteEmptyKey(path);
    }
    KeyLookup LookUpKey(RegistryKey* from, const std::string& path) override {
        return store_.LookUpKey(from, path);
    }
    std::u16string NameIdentity(std::string_view name) override {
        return store_.NameIdentity(name);
    }

    std::vector<Identity> events;

  private:
    // Cuts a path at its first NUL, where a C string ends: "Nu\0ll" becomes "Nu". Without a NUL,
    // find gives npos and substr keeps the whole. The view points into text, which must outlive
    // it.
    static std::string_view AsSeen(const std::string& text) {
        return std::string_view(text).substr(0, text.find('\0'));
    }

    class Key final : public RegistryKey {
      public:
        Key(WriteLog& log, std::unique_ptr<RegistryKey> key, Identity identity)
            : log_(log), key_(std::move(key)), identity_(std::move(identity)) {}
        bool QueryValueInfo(const std::string& name, std::uint32_t& type,
                            std::uint32_t& size) override {
            return key_->QueryValueInfo(name, type, size);
        }
        Fetch FetchValue(const std::string& name, std::uint32_t size, std::string& data) override {
            return key_->FetchValue(name, size, data);
        }
        // Logged only when the store took the value, so the position in events is that of a write
        // that happened. The "|" parts the key's identity from the value's, in the form FirstWrite
        // builds.
        bool SetValue(const std::string& name, std::uint32_t type, std::string_view data) override {
            const bool set = key_->SetValue(name, type, data);
            if (set) {
                log_.events.push_back(u"V" + identity_ + u"|" + log_.store_.NameIdentity(name));
            }
            return set;
        }
        ValueRead ReadStoredValue(const std::string& name, RegistryData& value) override {
            return key_->ReadStoredValue(name, value);
        }
        // Unlike SetValue, this gets the "-" of a step back and is logged before its outcome is
        // known.
        bool SetStoredValue(const std::string& name, const RegistryData& value) override {
            log_.events.push_back(u"-V" + identity_ + u"|" + log_.store_.NameIdentity(name));
            return key_->SetStoredValue(name, value);
        }
        Removal DeleteValue(const std::string& name) override {
            log_.events.push_back(u"-V" + identity_ + u"|" + log_.store_.NameIdentity(name));
            return key_->DeleteValue(name);
        }

      private:
        WriteLog& log_;
        std::unique_ptr<RegistryKey> key_;
        Identity identity_;
    };

    // A null key must stay null: wrapped, it would look to the load like a key that had been
    // opened.
    std::unique_ptr<RegistryKey> Wrap(std::unique_ptr<RegistryKey> key, const std::string& path) {
        return key ? std::make_unique<Key>(*this, std::move(key),
                                           PathIdentity(store_, AsSeen(path)))
                   : nullptr;
    }

    RegistryStore& store_;
};

// Where in the load's writes a change happened first: a value at its first set, a key
// at the first create of it or of a key below it.
std::size_t FirstWrite(const std::vector<Identity>& events, const Observed& change) {
    // Returns events.size() when nothing matches. Two values that are both missing from the log
    // then get equal positions and fail the order check in the proof instead of passing it.
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Identity& event = events[i];
        // For a key, the event may name the key itself or one below it, since a single create of
        // "Neu\Sub" also makes "Neu". The length test allows for the leading "K"; the backslash
        // test keeps "Neu" from matching a key such as "Neuer".
        if (change.value
                ? event == u"V" + change.key + u"|" + *change.value
                : event.starts_with(u"K" + change.key) && (event.size() == change.key.size() + 1 ||
                                                           event[change.key.size() + 1] == u'\\')) {
            return i;
        }
    }
    return events.size();
}

// ---- The generated cases.

struct Pools {
    // Pairs that differ only in case, such as "a" and "A", let two lines of a file meet in one
    // slot, so that the later one changes or sets back what the earlier one wrote.
    std::vector<std::string> positions = {"0", "1", "2", "a", "A", "\xC4", "\xE4", "0\0x"s, ""};
    // "Properties" is here so that a line's attributes can land among the slots. Some literals are
    // split because a hex escape takes all hex digits after it: written in one piece, "\xDC" would
    // swallow the "be" of "bersetzer".
    std::vector<std::string> fieldKeys = {"Nummer",
                                          "NUMMER",
                                          "Titel",
                                          "Neu",
                                          "neu",
                                          "Neu\\Sub",
                                          "NEU\\sub\\",
                                          "\\Lead",
                                          "Properties",
                                          "",
                                          "\xDC"
                                          "bersetzer",
                                          "\xFC"
                                          "BERSETZER",
                                          "Stra\xDF"
                                          "e",
                                          "STRASSE",
                                          "Nu\0ll"s,
                                          std::string(190, 'k')};
    // Beyond what the registry takes: a path over 260 characters under Wine (and in the
    // in-memory registry), a key name over 255, a value name over 16,383.
    std::vector<std::string> overLongKeys = {std::string(200, 'k'), std::string(256, 'n')};
    std::string overLongPosition = std::string(16384, 'p');
    std::vector<std::string> flags = {"0", "1", ""};
    std::vector<std::string> texts = {
        "",         "0",        "1",        "Arial",           "8", "a\"b\\c", "tab\there",
        "lf\nhere", "nul\0in"s, "\x7F\x01", "\xE4\xF6\xFC\x80"};
    // "BOLD" and "fontsize" must be found as the attributes the load writes in another spelling.
    // "Other" is not among those attributes.
    std::vector<std::string> valueNames = {"Bold", "BOLD",     "Caption", "ColWidth",
                                           "Font", "fontsize", "Other"};
};

// Draws all random choices of a case from one generator, so a seed named in a failure message
// brings the same case back. An added, removed or moved draw shifts the ones after it and so
// changes the cases behind the seeds.
class CaseMaker {
  public:
    explicit CaseMaker(std::uint32_t seed) : random_(seed) {}

    inline static const Pools pools;

    template <typename T>
    const T& Pick(const std::vector<T>& pool) {
        // The pool must not be empty, or this divides by zero. The reference stays valid because
        // the pools are static.
        return pool[random_() % pool.size()];
    }
    bool OneIn(unsigned n) { return random_() % n == 0; }
    unsigned Below(unsigned n) { return random_() % n; }

    RawValue Value() {
        const std::string& text = Pick(pools.texts);
        // Four of the eight outcomes are plain REG_SZ with its NUL; the other four are one each of
        // the odd forms.
        switch (Below(8)) {
            case 0:
                return {kRegDword, std::string(4, static_cast<char>(Below(3)))};
            case 1:
                return {kRegExpandSz, text + '\0'};
            case 2:
                return {kRegSz, text};  // without its NUL
            case 3:
                return {kRegBinary, text};
            default:
                return {kRegSz, text + '\0'};
        }
    }

    // About one key in twelve is too long for the registry. These, the over-long positions and the
    // cases without a Properties key provide the loads that fail.
    std::string FieldKey() { return OneIn(12) ? Pick(pools.overLongKeys) : Pick(pools.fieldKeys); }

    std::string EntryLine() {
        std::vector<std::string> fields = {
            OneIn(40) ? pools.overLongPosition : Pick(pools.positions), FieldKey(),
            Pick(pools.flags)};
        for (int i = 0; i < 5; ++i) {
            fields.push_back(Pick(pools.texts));
        }
        // Three fields are drawn above and five texts added, which makes eight. A short line keeps
        // 3 + 0 to 3 + 4, so three to seven, and thus still has its position, key and flag.
        fields.resize(OneIn(6) ? 3 + Below(5) : 8);  // now and then a short line
        return Line(fields);
    }

  private:
    std::mt19937 random_;
};

// Keys the registry holds before a case; none of them too long for it.
std::string StoredKeyName(CaseMaker& maker) {
    // Draws again until the name can stand behind the type's key as a stored key. The loop ends
    // because the pool holds plain names such as "Nummer".
    std::string name;
    do {
        name = maker.Pick(maker.pools.fieldKeys);
    } while (name.find('\0') != std::string::npos || name.empty() || name.front() == '\\');
    return name;
}

struct GeneratedCase {
    ReportType type;
    std::string file;
    std::vector<std::tuple<std::string, std::string, RawValue>> registry;
    bool propertiesKey;
};

GeneratedCase MakeCase(std::uint32_t seed) {
    CaseMaker maker(seed);
    GeneratedCase c;
    // Relies on 0, 1 and 2 being the values of ReportType.
    c.type = static_cast<ReportType>(maker.Below(3));
    // TypeSegment ends in a separator, so names are appended directly here, while the test cuts
    // that last character off to get the key's own path.
    const std::string typeKey = kSettings + std::string(TypeSegment(c.type));
    // False means that the test does not create the key itself. The loop over other keys can still
    // draw "Properties" as a name and put values under it, so such a case need not fail.
    c.propertiesKey = !maker.OneIn(15);
    if (c.propertiesKey) {
        // The count is drawn once, as the start of a loop that runs down; in the loop's condition
        // it would be drawn again on each round.
        for (unsigned i = maker.Below(4); i > 0; --i) {
            c.registry.emplace_back(typeKey + "Properties", maker.Pick(maker.pools.positions),
                                    maker.Value());
        }
    }
    for (unsigned i = maker.Below(4); i > 0; --i) {
        const std::string key = typeKey + StoredKeyName(maker);
        for (unsigned j = 1 + maker.Below(4); j > 0; --j) {
            c.registry.emplace_back(key, maker.Pick(maker.pools.valueNames), maker.Value());
        }
    }
    // Zero to five lines; with zero the file is empty, which is a valid load without changes.
    for (unsigned i = maker.Below(6); i > 0; --i) {
        c.file += maker.EntryLine();
    }
    return c;
}

std::string Printable(const std::string& bytes) {
    std::string shown;
    // The cut at 2000 bytes keeps an over-long position of 16,384 characters from flooding the
    // message. A NUL is shown as <0>.
    for (const char c : bytes.substr(0, 2000)) {
        shown += (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
                     ? "<" + std::to_string(static_cast<unsigned char>(c)) + ">"
                     : std::string(1, c);
    }
    return shown;
}

#ifdef _WIN32
constexpr std::uint32_t kGeneratedCases = 12;  // the real registry: a handful
#else
constexpr std::uint32_t kGeneratedCases = 600;
#endif

// The load here is the program's: whole or not at all, after its rehearsal. Where the
// comparison says it fails (a name the registry refuses), it fails alike and leaves the
// registry as it was; a value that is not text is overwritten like any other.
TEST(LoadComparisonProof, CompareTellsExactlyWhatTheLoadThenChanges) {
    test::TempFolder folder;
    const std::string file = folder / "layout.twr";
    test::RecordScratch scratch;
    // These two counters guard the generator: if a change to the pools no longer led to failing
    // loads or to values that are not text, the proof would still pass but show less.
    std::size_t failedLoads = 0;
    std::size_t textlessOverwritten = 0;
    for (std::uint32_t seed = 1; seed <= kGeneratedCases; ++seed) {
        const GeneratedCase c = MakeCase(seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", type " + std::string(OptionName(c.type)) +
                     ", file: " + Printable(c.file));
        TestRegistry registry;
        RegistryStore& store = registry.Store();
        // Without the trailing separator this equals the path of the key in the dumps, as
        // ChangedBetween needs.
        const std::string typeKey =
            kSettings + std::string(TypeSegment(c.type)).substr(0, TypeSegment(c.type).size() - 1);
        registry.CreateKey(typeKey);
        if (c.propertiesKey) {
            registry.CreateKey(typeKey + "\\Properties");
        }
        for (const auto& [key, name, value] : c.registry) {
            registry.SetRaw(key, name, value.type, value.data);
        }
        test::WriteFileBytes(file, c.file);
        const test::RegistryDump before = registry.DumpAll();

        const Comparison comparison = Compare(registry, file, c.type);
        // Fatal, because the dump taken before the comparison also serves as the state before the
        // load, which holds only if Compare changed nothing.
        ASSERT_EQ(test::Differences(before, registry.DumpAll()), std::vector<std::string>{})
            << "compare changed the registry";

        // Wrapped around the store after the comparison, so that events holds the load's writes
        // alone.
        WriteLog log(store);
        std::string loadError;
        try {
            InstanceLock lock(scratch.LockName(), 0);
            UndoRecords records(platform::SystemFiles(), scratch.Place());
            LayoutSteps(lock, log, platform::SystemFiles(), records)
                .Load(file, c.type, RecordPolicy::InMemory);
        } catch (const Exception& e) {
            loadError = e.Message();
        }
        // Covers success too: both are empty then. A failure told by one side only makes them
        // differ.
        EXPECT_EQ(comparison.error, loadError);
        if (!loadError.empty()) {
            ++failedLoads;
            EXPECT_EQ(test::Differences(before, registry.DumpAll()), std::vector<std::string>{})
                << "a failed load changed the registry";
            // Stricter than the equal dumps above, which would also hold for a load that wrote and
            // then took it all back.
            EXPECT_TRUE(log.events.empty()) << "a failed load wrote";
        }
        for (const std::string& line : comparison.lines) {
            textlessOverwritten += line.find(": (kein Text) -> ") != std::string::npos ? 1 : 0;
        }

        // The same changes, each once, where the load was made; every line is one of ours.
        std::vector<Observed> told;
        for (const std::string& line : comparison.lines) {
            const std::optional<ReadBack> read = ReadLine(line);
            // Checked for failing loads as well, whose lines are not compared with the dumps. It
            // must be fatal, as read is dereferenced next.
            ASSERT_TRUE(read) << "not a change line: " << Printable(line);
            // Lines name keys relative to the type's key, dumps by their full path. An empty key
            // name gives the type's key itself, since PathIdentity skips empty names.
            const Identity key = PathIdentity(store, typeKey + "\\" + read->key);
            told.push_back(read->value ? Observed{key, store.NameIdentity(*read->value),
                                                  read->before, read->after}
                                       : Observed{key, std::nullopt, "", ""});
        }
        if (loadError.empty()) {
            // Sorts a copy, because the order of told is still needed for the check of the first
            // writes below.
            std::vector<Observed> toldSorted = told;
            std::sort(toldSorted.begin(), toldSorted.end());
            const test::RegistryDump after = registry.DumpAll();
            // A change told twice fails here as well, since it makes the list longer than what the
            // dumps show.
            ASSERT_EQ(toldSorted, ChangedBetween(store, before, after, typeKey));
            EXPECT_EQ(test::ChangesOutside(before, after, typeKey), std::vector<std::string>{});

            // In the order of their first writes; a new key before the key below it.
            for (std::size_t i = 1; i < told.size(); ++i) {
                const std::size_t previous = FirstWrite(log.events, told[i - 1]);
                const std::size_t current = FirstWrite(log.events, told[i]);
                // Comparing neighbours is enough to prove the whole order. Equal positions are
                // allowed only for two new keys made by one create, as "Neu" and "Neu\Sub" are,
                // and then the shorter path must come first.
                EXPECT_TRUE(previous < current ||
                            (previous == current && !told[i].value && !told[i - 1].value &&
                             told[i - 1].key.size() < told[i].key.size()))
                    << told[i - 1] << " before " << told[i];
            }
        }
        if (HasFatalFailure() || HasNonfatalFailure()) {
            return;  // one failing case tells enough
        }
    }
    // Holds for the 600 native cases and is skipped for the 12 under Windows.
    if (kGeneratedCases >= 100) {  // a handful may hold neither
        EXPECT_GT(failedLoads, 0u) << "no case failed";
        EXPECT_GT(textlessOverwritten, 0u) << "no case overwrote a value that is not text";
    }
}

}  // namespace
}  // namespace tw
