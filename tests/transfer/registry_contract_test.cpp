// The registry accessor's contract, run against the in-memory store natively and the
// real registry of the test prefix under Wine. Where the two could differ, the rows
// pin what the real registry does through the ANSI functions, observed under Wine 8
// with code page 1252, and the in-memory store follows it. A row whose name begins
// with "Wine_" pins a behaviour of Wine's that Windows may not share (Windows, for
// one, takes paths over 260 characters); the product relies on none of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "exception.h"
#include "registry_accessor.h"
#include "report_settings.h"
#include "test_registry.h"

namespace tw {
namespace {

using test::RawValue;
using test::TestRegistry;

const std::string kSettings(kSettingsRoot);
const std::string kTypeKey = kSettings + "Table";
const std::string kTypePath = kTypeKey + "\\";  // as the product builds it
const std::string kEntryKey = kTypePath + "Entry";
const std::string kSubKey = kEntryKey + "\\Sub";
const std::string kPropertiesKey = kTypePath + "Properties";

// Text with its embedded NULs, without the literal's own terminator.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

std::string EveryByteButNul() {
    std::string bytes;
    for (int byte = 1; byte <= 0xFF; ++byte) {
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

std::string NotSet(const std::string& name) {
    return "Konnte Daten für '" + name + "' nicht setzen";
}

// The message of the ERegistryException that `action` raises; empty when it raises none.
std::string RaisedMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const ERegistryException& error) {
        return error.Message();
    }
    return {};
}

// ---------------------------------------------------------------------------------
// Reading: what a stored value of each type and size reads as.

struct ReadCase {
    const char* label;
    std::string storedName;
    std::uint32_t type;
    std::string data;
    std::string readName;
    std::string text;   // what the read gives
    std::string error;  // or the message it raises
};

const ReadCase kReadCases[] = {
    {"MissingValueIsEmpty", "Other", kRegSz, Bytes("x\0"), "Bold", "", ""},
    {"String", "Font", kRegSz, Bytes("Arial\0"), "Font", "Arial", ""},
    {"StringOfOneNulIsEmpty", "Caption", kRegSz, Bytes("\0"), "Caption", "", ""},
    {"StringWithoutDataIsEmpty", "Caption", kRegSz, "", "Caption", "", ""},
    // The size test comes before the type test: no data, no type error.
    {"BinaryWithoutDataIsEmpty", "Bold", kRegBinary, "", "Bold", "", ""},
    {"DwordWithoutDataIsEmpty", "Bold", kRegDword, "", "Bold", "", ""},
    {"DwordIsRefused", "FontSize", kRegDword, Bytes("\x08\0\0\0"), "FontSize", "",
     "Ungültiger Datentyp für 'FontSize'"},
    {"BinaryIsRefused", "Bold", kRegBinary, Bytes("1\0"), "Bold", "",
     "Ungültiger Datentyp für 'Bold'"},
    {"MultiStringIsRefused", "Font", kRegMultiSz, Bytes("a\0b\0\0"), "Font", "",
     "Ungültiger Datentyp für 'Font'"},
    {"NoneWithDataIsRefused", "Font", kRegNone, Bytes("a\0"), "Font", "",
     "Ungültiger Datentyp für 'Font'"},
    {"NulInTheMiddleEndsTheText", "Caption", kRegSz, Bytes("ab\0cd\0"), "Caption", "ab", ""},
    {"StringWithoutNulIsAllOfIt", "Caption", kRegSz, Bytes("abc"), "Caption", "abc", ""},
    {"ExpandStringStaysUnexpanded", "Font", kRegExpandSz, Bytes("%PATH%x\0"), "Font", "%PATH%x",
     ""},
    // Under Wine the registry holds UTF-16; the ANSI functions give back the same bytes,
    // the five that code page 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) too.
    {"Wine_EveryByteComesBackUnchanged", "Caption", kRegSz, EveryByteButNul() + '\0', "Caption",
     EveryByteButNul(), ""},
    {"EmptyNameIsTheUnnamedValue", "", kRegSz, Bytes("-\0"), "", "-", ""},
    {"NamesIgnoreAsciiCase", "Bold", kRegSz, Bytes("1\0"), "BOLD", "1", ""},
    // Wine folds the Windows-1252 letters with a case partner: À-Þ/à-þ (not ×/÷),
    // Š/š, Œ/œ, Ž/ž, Ÿ/ÿ ...
    {"Wine_NamesIgnoreWindows1252Case", "Überschrift ŠŒŽŸ", kRegSz, Bytes("1\0"),
     "überschrift šœžÿ", "1", ""},
    // ... but not ß, which has no single upper-case letter.
    {"Wine_SharpSIsNotSS", "Maß", kRegSz, Bytes("1\0"), "MASS", "", ""},
    // The ANSI functions take names as C strings.
    {"NameEndsAtItsFirstNul", "Bold", kRegSz, Bytes("1\0"), Bytes("Bold\0x"), "1", ""},
    // A name the registry would cut short reads as missing, not as the value it would be
    // cut to ("v" under Wine).
    {"ValueNameOf65537BytesIsMissingNotCut", "v", kRegSz, Bytes("1\0"), std::string(65537, 'v'), "",
     ""},
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.label;
}

class RegistryReadContract : public testing::TestWithParam<ReadCase> {};

TEST_P(RegistryReadContract, ReadValue) {
    const ReadCase& c = GetParam();
    TestRegistry registry;
    registry.SetRaw(kEntryKey, c.storedName, c.type, c.data);
    ASSERT_EQ(registry.GetRaw(kEntryKey, c.storedName), (RawValue{c.type, c.data}));
    RegistryAccessor accessor(registry.Store());
    ASSERT_TRUE(accessor.OpenKeyReadOnly(kEntryKey));

    std::string text = "(raised)";
    EXPECT_EQ(RaisedMessage([&] { text = accessor.ReadValue(c.readName); }), c.error);
    if (c.error.empty()) {
        EXPECT_EQ(text, c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryReadContract, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------
// Writing: the bytes that land in the registry, and which names the key then holds.

struct WriteCase {
    const char* label;
    std::optional<std::pair<std::string, RawValue>> before;  // a value stored first
    std::string name;
    std::string text;
    std::string lookupName;          // where the written value is looked for
    std::optional<RawValue> stored;  // what is found there
    std::vector<std::string> names;  // the key's value names afterwards
    std::string error;               // the message the write raises, if it does
};

std::pair<std::string, RawValue> Stored(const std::string& name, std::uint32_t type,
                                        const std::string& data) {
    return {name, RawValue{type, data}};
}

const std::string kLongestValueName(16383, 'v');
const std::string kTooLongValueName(16384, 'v');
const std::string kValueName65537(65537, 'v');

// clang-format off
const WriteCase kWriteCases[] = {
    {"StringWithOneNul", {},
     "Bold", "1", "Bold", RawValue{kRegSz, Bytes("1\0")}, {"Bold"}, ""},
    {"EmptyTextIsOneNul", {},
     "Caption", "", "Caption", RawValue{kRegSz, Bytes("\0")}, {"Caption"}, ""},
    {"EmptyNameIsTheUnnamedValue", {},
     "", "-", "", RawValue{kRegSz, Bytes("-\0")}, {""}, ""},
    {"EveryByteGoesInUnchanged", {},
     "Caption", EveryByteButNul(), "Caption", RawValue{kRegSz, EveryByteButNul() + '\0'},
     {"Caption"}, ""},
    {"NulInTheTextIsStored", {},
     "Caption", Bytes("a\0b"), "Caption", RawValue{kRegSz, Bytes("a\0b\0")}, {"Caption"}, ""},
    {"ReplacesAValueOfAnotherType", Stored("FontSize", kRegDword, Bytes("\x08\0\0\0")),
     "FontSize", "8", "FontSize", RawValue{kRegSz, Bytes("8\0")}, {"FontSize"}, ""},
    // Wine keeps a name in the case it was first stored with.
    {"Wine_OtherCaseReplacesAndKeepsTheFirstName", Stored("Bold", kRegSz, Bytes("0\0")),
     "BOLD", "1", "Bold", RawValue{kRegSz, Bytes("1\0")}, {"Bold"}, ""},
    {"Wine_Windows1252CaseReplaces", Stored("Größe", kRegSz, Bytes("8\0")),
     "GRÖßE", "9", "größe", RawValue{kRegSz, Bytes("9\0")}, {"Größe"}, ""},
    {"BackslashIsPartOfAValueName", {},
     "a\\b", "1", "a\\b", RawValue{kRegSz, Bytes("1\0")}, {"a\\b"}, ""},
    {"NameEndsAtItsFirstNul", {},
     Bytes("Bold\0x"), "1", "Bold", RawValue{kRegSz, Bytes("1\0")}, {"Bold"}, ""},
    // Wine takes value names up to 16383 characters and refuses longer ones
    // (ERROR_INVALID_PARAMETER).
    {"LongestValueName", {},
     kLongestValueName, "1", kLongestValueName, RawValue{kRegSz, Bytes("1\0")},
     {kLongestValueName}, ""},
    {"TooLongValueNameIsRefused", {},
     kTooLongValueName, "1", kTooLongValueName, std::nullopt, {}, NotSet(kTooLongValueName)},
    // Cut to its length modulo 65,536, as Wine cuts it, this name would be stored as "v".
    {"ValueNameOf65537BytesIsRefusedNotCut", {},
     kValueName65537, "1", "v", std::nullopt, {}, NotSet(kValueName65537)},
};
// clang-format on

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.label;
}

class RegistryWriteContract : public testing::TestWithParam<WriteCase> {};

TEST_P(RegistryWriteContract, WriteValue) {
    const WriteCase& c = GetParam();
    TestRegistry registry;
    registry.CreateKey(kEntryKey);
    if (c.before) {
        registry.SetRaw(kEntryKey, c.before->first, c.before->second.type, c.before->second.data);
    }
    RegistryAccessor accessor(registry.Store());
    ASSERT_TRUE(accessor.OpenKey(kEntryKey));

    EXPECT_EQ(RaisedMessage([&] { accessor.WriteValue(c.name, c.text); }), c.error);
    EXPECT_EQ(registry.GetRaw(kEntryKey, c.lookupName), c.stored);
    EXPECT_EQ(registry.ValueNames(kEntryKey), c.names);
    EXPECT_TRUE(registry.SubkeyNames(kEntryKey).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryWriteContract, testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------
// Opening: which key a path names, what is created, and what the accessor holds after.
// Every row starts from the keys Table, Table\Entry, Table\Entry\Sub and
// Table\Properties, each holding a value "Id" with its own path.

enum class Open { Key, OrCreate, ReadOnly };

struct OpenStep {
    Open how;
    std::string path;
    bool opens;
};

struct OpenCase {
    const char* label;
    std::vector<OpenStep> steps;
    std::optional<std::string> current;  // the accessor's key afterwards; none when empty
    bool writable;
    std::vector<std::string> existing;                    // keys that exist afterwards
    std::vector<std::string> absent;                      // keys that do not
    std::optional<std::vector<std::string>> typeSubkeys;  // Table's subkeys afterwards
};

const std::vector<std::string> kTypeSubkeys = {"Entry", "Properties"};
const std::string kKeyName256(256, 'k');
// A path below the type key of exactly `length` bytes, of key names of 200 characters,
// so that only the whole path's length can be refused.
std::string PathOfLength(std::size_t length) {
    std::string path = kTypePath;
    while (path.size() < length) {
        path.append(std::min<std::size_t>(length - path.size(), 200), 'c');
        if (path.size() < length) {
            path += '\\';
        }
    }
    return path;
}
// SettingsRoot + "Table\" + FieldKey: 260 characters, the longest path Wine takes.
const std::string kPath260 = kTypePath + std::string(260 - kTypePath.size(), 'p');

// clang-format off
const OpenCase kOpenCases[] = {
    {"OpenExisting",
     {{Open::Key, kEntryKey, true}},
     kEntryKey, true, {}, {}, {}},
    {"ReadOnlyExistingRefusesWrites",
     {{Open::ReadOnly, kEntryKey, true}},
     kEntryKey, false, {}, {}, {}},
    {"OpenMissingFailsAndCreatesNothing",
     {{Open::Key, kTypePath + "Missing", false}},
     std::nullopt, false, {}, {kTypePath + "Missing"}, kTypeSubkeys},
    {"ReadOnlyMissingFails",
     {{Open::ReadOnly, kTypePath + "Missing", false}},
     std::nullopt, false, {}, {kTypePath + "Missing"}, {}},
    {"OpenOrCreateMissing",
     {{Open::OrCreate, kTypePath + "New", true}},
     kTypePath + "New", true, {}, {}, {}},
    {"OpenOrCreateMakesTheKeysOnTheWay",
     {{Open::OrCreate, kTypePath + "Deep\\er\\Key", true}},
     kTypePath + "Deep\\er\\Key", true, {kTypePath + "Deep", kTypePath + "Deep\\er"}, {}, {}},
    {"OpenOrCreateBelowAMissingTypeKey",
     {{Open::OrCreate, kSettings + "List\\Entry", true}},
     kSettings + "List\\Entry", true, {kSettings + "List"}, {}, {}},
    // Wine skips a trailing backslash: "...\Table\" names "...\Table" for all three
    // opens, and open-or-create adds no key to it.
    {"Wine_TrailingBackslashOpensTheKeyItself",
     {{Open::Key, kTypePath, true}},
     kTypeKey, true, {}, {}, {}},
    {"Wine_TrailingBackslashReadOnly",
     {{Open::ReadOnly, kTypePath, true}},
     kTypeKey, false, {}, {}, {}},
    {"Wine_TrailingBackslashOpenOrCreateAddsNoKey",
     {{Open::OrCreate, kTypePath, true}},
     kTypeKey, true, {}, {}, kTypeSubkeys},
    {"Wine_TrailingBackslashOnAMissingKeyFails",
     {{Open::Key, kTypePath + "Missing\\", false}},
     std::nullopt, false, {}, {}, kTypeSubkeys},
    // Wine skips empty components: a doubled backslash counts as one.
    {"Wine_DoubledBackslashIsOne",
     {{Open::Key, kTypePath + "\\Entry", true}},
     kEntryKey, true, {}, {}, {}},
    {"Wine_DoubledBackslashOpenOrCreate",
     {{Open::OrCreate, kTypePath + "\\New\\\\", true}},
     kTypePath + "New", true, {}, {}, std::vector<std::string>{"Entry", "New", "Properties"}},
    // Wine gives an empty path the key it starts from, as a new handle with the rights
    // asked for, also where that key was opened read-only.
    {"EmptyPathReopensTheCurrentKey",
     {{Open::ReadOnly, kEntryKey, true}, {Open::Key, "", true}},
     kEntryKey, true, {}, {}, {}},
    {"EmptyPathOpenOrCreateReopensTheCurrentKey",
     {{Open::Key, kEntryKey, true}, {Open::OrCreate, "", true}},
     kEntryKey, true, {}, {}, {}},
    {"LeadingBackslashIsTakenFromTheRootWhileAKeyIsOpen",
     {{Open::Key, kEntryKey, true}, {Open::Key, "\\" + kPropertiesKey, true}},
     kPropertiesKey, true, {}, {}, {}},
    {"RelativePathIsTakenFromTheCurrentKey",
     {{Open::Key, kEntryKey, true}, {Open::ReadOnly, "Sub", true}},
     kSubKey, false, {}, {}, {}},
    {"FailedOpenKeepsTheCurrentKey",
     {{Open::Key, kEntryKey, true}, {Open::Key, kPropertiesKey, false}},
     kEntryKey, true, {}, {kEntryKey + "\\" + kPropertiesKey}, {}},
    // Only one leading backslash goes: the store gets the second, and Wine refuses a
    // path that begins with one (ERROR_BAD_PATHNAME), for opens and creates alike.
    {"Wine_SecondLeadingBackslashIsRefused",
     {{Open::ReadOnly, kEntryKey, true},
      {Open::OrCreate, "\\\\" + kTypePath + "New", false},
      {Open::Key, "\\\\" + kPropertiesKey, false}},
     kEntryKey, false, {}, {kTypePath + "New"}, kTypeSubkeys},
    {"PropertiesAsFieldKeyIsThePropertiesKey",
     {{Open::OrCreate, kTypePath + "Properties", true}},
     kPropertiesKey, true, {}, {}, kTypeSubkeys},
    {"KeyNamesIgnoreCase",
     {{Open::Key, "software\\vb and vba program settings\\TARNWELL\\2.0\\settings\\table\\ENTRY",
       true}},
     kEntryKey, true, {}, {}, {}},
    {"OpenOrCreateInOtherCaseKeepsTheStoredName",
     {{Open::OrCreate, kSettings + "TABLE\\entry", true}},
     kEntryKey, true, {}, {}, kTypeSubkeys},
    {"Wine_KeyNamesIgnoreWindows1252Case",
     {{Open::OrCreate, kTypePath + "Übersicht", true},
      {Open::OrCreate, "\\" + kTypePath + "üBERSICHT", true}},
     kTypePath + "Übersicht", true, {}, {},
     std::vector<std::string>{"Entry", "Properties", "Übersicht"}},
    // The accessor refuses a key name over 255 characters, as Windows documents the
    // limit, before anything is created (Wine itself would take 256 and create the
    // keys in front of a longer one).
    {"KeyNameOver255CharactersIsRefusedBeforeAnyKeyIsMade",
     {{Open::Key, kTypeKey, true},
      {Open::OrCreate, "M\\" + kKeyName256, false},
      {Open::OrCreate, "M\\" + kKeyName256 + "\\N", false}},
     kTypeKey, true, {}, {kTypePath + "M"}, {}},
    // Wine's ANSI functions convert a path in a buffer of 260 characters and refuse a
    // longer one (ERROR_MORE_DATA) before anything is created, existing key or not.
    {"Wine_PathOf260CharactersIsTaken",
     {{Open::OrCreate, kPath260, true}},
     kPath260, true, {}, {}, {}},
    {"Wine_PathOver260CharactersIsRefused",
     {{Open::OrCreate, kPath260, true},
      {Open::Key, "\\" + kPath260 + "\\", false},
      {Open::OrCreate, "\\" + kTypePath + "Long\\" + kPath260, false}},
     kPath260, true, {}, {kTypePath + "Long"}, {}},
    // Cut to its length modulo 65,536, as Wine cuts it, a path below the type key of
    // 65,536 bytes would name HKEY_CURRENT_USER itself, one of 65,544 bytes "Software",
    // one of 65,536 + 65 bytes the type key. The accessor refuses every path over
    // 32,766 bytes before the registry sees it, whatever its key names.
    {"PathCutToTheRootIsRefused",
     {{Open::OrCreate, PathOfLength(65536), false}, {Open::Key, PathOfLength(65536), false}},
     std::nullopt, false, {}, {}, kTypeSubkeys},
    {"PathCutToSoftwareIsRefused",
     {{Open::OrCreate, PathOfLength(65544), false}, {Open::ReadOnly, PathOfLength(65544), false}},
     std::nullopt, false, {}, {}, kTypeSubkeys},
    {"PathCutToTheTypeKeyIsRefused",
     {{Open::OrCreate, PathOfLength(65536 + kTypePath.size()), false}},
     std::nullopt, false, {}, {}, kTypeSubkeys},
    {"PathOf1MiBIsRefused",
     {{Open::OrCreate, PathOfLength(1 << 20), false}},
     std::nullopt, false, {}, {}, kTypeSubkeys},
    // Wine lets a key opened read-only create and open keys below it with full access.
    {"Wine_OpenOrCreateBelowAReadOnlyKey",
     {{Open::ReadOnly, kEntryKey, true}, {Open::OrCreate, "Child", true}},
     kEntryKey + "\\Child", true, {}, {}, {}},
};
// clang-format on

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.label;
}

class RegistryOpenContract : public testing::TestWithParam<OpenCase> {};

bool RunOpen(RegistryAccessor& accessor, const OpenStep& step) {
    switch (step.how) {
        case Open::Key:
            return accessor.OpenKey(step.path);
        case Open::OrCreate:
            return accessor.OpenOrCreateKey(step.path);
        case Open::ReadOnly:
            return accessor.OpenKeyReadOnly(step.path);
    }
    return false;
}

TEST_P(RegistryOpenContract, Opens) {
    const OpenCase& c = GetParam();
    TestRegistry registry;
    for (const std::string& key : {kTypeKey, kEntryKey, kSubKey, kPropertiesKey}) {
        registry.SetString(key, "Id", key);
    }
    RegistryAccessor accessor(registry.Store());

    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        EXPECT_EQ(RunOpen(accessor, c.steps[i]), c.steps[i].opens) << "step " << i;
    }

    EXPECT_EQ(accessor.HasOpenKey(), c.current.has_value());
    EXPECT_EQ(accessor.ReadValue("Id"),
              c.current ? registry.GetString(*c.current, "Id").value_or("") : "");
    const std::string error = RaisedMessage([&] { accessor.WriteValue("Bold", "1"); });
    if (c.current && c.writable) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(registry.GetString(*c.current, "Bold"), "1");
    } else {
        EXPECT_EQ(error, NotSet("Bold"));
    }
    for (const std::string& key : c.existing) {
        EXPECT_TRUE(registry.KeyExists(key)) << key;
    }
    for (const std::string& key : c.absent) {
        EXPECT_FALSE(registry.KeyExists(key)) << key;
    }
    if (c.typeSubkeys) {
        EXPECT_EQ(registry.SubkeyNames(kTypeKey), *c.typeSubkeys);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryOpenContract, testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------
// The accessor's life: keys closed when replaced, closed and released; what an open
// key sees of changes made beside it.

// Hands out the store's own keys wrapped, to count the keys alive and to let a test
// change the registry between the size query and the fetch of a read.
class ObservedStore final : public RegistryStore {
  public:
    explicit ObservedStore(RegistryStore& store) : store_(store) {}

    int KeysAlive() const { return keysAlive_; }
    void BetweenQueryAndFetch(std::function<void()> action) {
        betweenQueryAndFetch_ = std::move(action);
    }

    std::unique_ptr<RegistryKey> OpenKey(RegistryKey* from, const std::string& path,
                                         Access access) override {
        return Wrap(store_.OpenKey(Unwrap(from), path, access));
    }
    std::unique_ptr<RegistryKey> CreateKey(RegistryKey* from, const std::string& path) override {
        return Wrap(store_.CreateKey(Unwrap(from), path));
    }
    Removal DeleteEmptyKey(const std::string& path) override { return store_.DeleteEmptyKey(path); }

  private:
    class Key final : public RegistryKey {
      public:
        Key(ObservedStore& owner, std::unique_ptr<RegistryKey> key)
            : owner_(owner), key_(std::move(key)) {
            ++owner_.keysAlive_;
        }
        ~Key() override { --owner_.keysAlive_; }
        RegistryKey* Inner() const { return key_.get(); }

        bool QueryValueInfo(const std::string& name, std::uint32_t& type,
                            std::uint32_t& size) override {
            const bool found = key_->QueryValueInfo(name, type, size);
            if (owner_.betweenQueryAndFetch_) {
                owner_.betweenQueryAndFetch_();
            }
            return found;
        }
        Fetch FetchValue(const std::string& name, std::uint32_t size, std::string& data) override {
            return key_->FetchValue(name, size, data);
        }
        bool SetValue(const std::string& name, std::uint32_t type, std::string_view data) override {
            return key_->SetValue(name, type, data);
        }
        ValueRead ReadStoredValue(const std::string& name, RegistryData& value) override {
            return key_->ReadStoredValue(name, value);
        }
        bool SetStoredValue(const std::string& name, const RegistryData& value) override {
            return key_->SetStoredValue(name, value);
        }
        Removal DeleteValue(const std::string& name) override { return key_->DeleteValue(name); }

      private:
        ObservedStore& owner_;
        std::unique_ptr<RegistryKey> key_;
    };

    std::unique_ptr<RegistryKey> Wrap(std::unique_ptr<RegistryKey> key) {
        return key ? std::make_unique<Key>(*this, std::move(key)) : nullptr;
    }
    static RegistryKey* Unwrap(RegistryKey* key) {
        return key == nullptr ? nullptr : static_cast<Key*>(key)->Inner();
    }

    RegistryStore& store_;
    int keysAlive_ = 0;
    std::function<void()> betweenQueryAndFetch_;
};

class RegistryAccessorContract : public testing::Test {
  protected:
    RegistryAccessorContract() { registry_.SetString(kEntryKey, "Bold", "1"); }

    TestRegistry registry_;
    ObservedStore store_{registry_.Store()};
};

TEST_F(RegistryAccessorContract, EachSuccessfulOpenClosesTheKeyItReplaces) {
    RegistryAccessor accessor(store_);
    EXPECT_TRUE(accessor.OpenKey(kEntryKey));
    EXPECT_TRUE(accessor.OpenOrCreateKey("Sub"));
    EXPECT_TRUE(accessor.OpenKeyReadOnly("\\" + kEntryKey));
    EXPECT_FALSE(accessor.OpenKey("Missing"));
    EXPECT_EQ(store_.KeysAlive(), 1);
    EXPECT_EQ(accessor.ReadValue("Bold"), "1");
}

TEST_F(RegistryAccessorContract, CloseKeyClosesAndLeavesNoKeyOpen) {
    RegistryAccessor accessor(store_);
    accessor.CloseKey();  // none open: nothing happens
    ASSERT_TRUE(accessor.OpenKey(kEntryKey));
    accessor.CloseKey();
    EXPECT_EQ(store_.KeysAlive(), 0);
    EXPECT_FALSE(accessor.HasOpenKey());
    EXPECT_EQ(accessor.ReadValue("Bold"), "");
    // The message is Windows-1252: "für" holds the byte 0xFC.
    EXPECT_EQ(RaisedMessage([&] { accessor.WriteValue("Bold", "0"); }),
              "Konnte Daten f\xFCr 'Bold' nicht setzen");
    accessor.CloseKey();
    EXPECT_FALSE(accessor.HasOpenKey());
}

TEST_F(RegistryAccessorContract, ReleaseClosesTheKeyAndKeepsWhatWasWritten) {
    {
        RegistryAccessor accessor(store_);
        ASSERT_TRUE(accessor.OpenKey(kEntryKey));
        accessor.WriteValue("Bold", "0");
    }
    EXPECT_EQ(store_.KeysAlive(), 0);
    RegistryAccessor later(store_);
    ASSERT_TRUE(later.OpenKey(kEntryKey));
    EXPECT_EQ(later.ReadValue("Bold"), "0");
    later.WriteValue("Bold", "1");
    EXPECT_EQ(registry_.GetString(kEntryKey, "Bold"), "1");
}

// Wine gives an empty path from the root HKEY_CURRENT_USER itself; so does a lone
// backslash, which the accessor turns into an empty path from the root.
TEST_F(RegistryAccessorContract, EmptyPathFromTheRootOpensTheRoot) {
    for (const std::string rootPath : {"", "\\"}) {
        RegistryAccessor accessor(store_);
        ASSERT_TRUE(accessor.OpenKeyReadOnly(rootPath)) << "'" << rootPath << "'";
        EXPECT_TRUE(accessor.HasOpenKey());
        // The root is now the current key: a path without a leading backslash starts there.
        EXPECT_TRUE(accessor.OpenKeyReadOnly(kEntryKey));
        EXPECT_EQ(accessor.ReadValue("Bold"), "1");
    }
    EXPECT_EQ(store_.KeysAlive(), 0);
}

// A path from HKEY_CURRENT_USER below the type key cannot hold a key name this long
// (see PathOver260CharactersIsRefused), so the name is reached from the type key.
TEST_F(RegistryAccessorContract, KeyNameOf255CharactersIsTaken) {
    const std::string name(255, 'k');
    RegistryAccessor accessor(store_);
    ASSERT_TRUE(accessor.OpenKey(kTypeKey));
    ASSERT_TRUE(accessor.OpenOrCreateKey(name));
    accessor.WriteValue("Bold", "1");
    ASSERT_TRUE(accessor.OpenKeyReadOnly("\\" + kTypeKey));
    ASSERT_TRUE(accessor.OpenKeyReadOnly(name));
    EXPECT_EQ(accessor.ReadValue("Bold"), "1");
    EXPECT_EQ(registry_.SubkeyNames(kTypeKey), (std::vector<std::string>{"Entry", name}));
}

// Nothing is cached: an open key reads what was stored beside it after it was opened.
TEST_F(RegistryAccessorContract, OpenKeySeesValuesStoredMeanwhile) {
    RegistryAccessor reader(store_);
    ASSERT_TRUE(reader.OpenKeyReadOnly(kEntryKey));
    RegistryAccessor writer(store_);
    ASSERT_TRUE(writer.OpenOrCreateKey(kEntryKey));
    writer.WriteValue("Font", "Arial");
    registry_.SetString(kEntryKey, "Bold", "0");
    EXPECT_EQ(reader.ReadValue("Font"), "Arial");
    EXPECT_EQ(reader.ReadValue("Bold"), "0");
}

// The host may change a value between the size query and the fetch of a read. A value
// that grew is asked for again, as it stands then; one that grows at every query is
// given up after a few.
struct ChangedValueCase {
    const char* label;
    std::string newText;
    bool growsAtEveryQuery;
    std::string text;
    std::string error;
};

void PrintTo(const ChangedValueCase& c, std::ostream* out) {
    *out << c.label;
}

class RegistryChangedValueContract : public RegistryAccessorContract,
                                     public testing::WithParamInterface<ChangedValueCase> {};

const ChangedValueCase kChangedValueCases[] = {
    {"GrownValueIsAskedForAgain", "Comic Sans MS", false, "Comic Sans MS", ""},
    {"ValueThatKeepsGrowingIsGivenUp", "Comic Sans MS", true, "",
     "Konnte Daten für 'Font' nicht holen"},
    {"ShrunkValueGivesItsNewText", "A", false, "A", ""},
};

TEST_P(RegistryChangedValueContract, ReadValue) {
    const ChangedValueCase& c = GetParam();
    registry_.SetString(kEntryKey, "Font", "Arial");
    RegistryAccessor accessor(store_);
    ASSERT_TRUE(accessor.OpenKeyReadOnly(kEntryKey));
    std::string stored = c.newText;
    store_.BetweenQueryAndFetch([&] {
        registry_.SetString(kEntryKey, "Font", stored);
        if (c.growsAtEveryQuery) {
            stored += '+';
        }
    });

    std::string text = "(raised)";
    EXPECT_EQ(RaisedMessage([&] { text = accessor.ReadValue("Font"); }), c.error);
    if (c.error.empty()) {
        EXPECT_EQ(text, c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryChangedValueContract, testing::ValuesIn(kChangedValueCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------
// What a store tells without changing anything: whether a key is there, missing or
// refused, and which names are the same. A rehearsal of a load (/compare) stands on
// these answers being the registry's own.

TEST(RegistryLookUpContract, TellsFoundMissingAndRefusedAsOpensAndCreatesFindThem) {
    const struct {
        const char* label;
        std::string path;
        KeyLookup lookup;
    } cases[] = {
        {"an existing key", kEntryKey, KeyLookup::Found},
        {"in another case", kSettings + "TABLE\\entry", KeyLookup::Found},
        {"doubled and trailing backslashes", kTypePath + "\\Entry\\", KeyLookup::Found},
        {"up to its first NUL", kEntryKey + Bytes("\0\\Missing"), KeyLookup::Found},
        {"a missing key", kTypePath + "Missing", KeyLookup::Missing},
        {"below a missing key", kTypePath + "Missing\\Sub", KeyLookup::Missing},
        {"Wine_PathOf260Characters", kPath260, KeyLookup::Missing},
        {"Wine_PathOver260Characters", kPath260 + "x", KeyLookup::Refused},
        {"Wine_ExistingKeyByAPathOver260Characters", kTypePath + std::string(200, '\\') + "Entry",
         KeyLookup::Refused},
    };
    TestRegistry registry;
    registry.CreateKey(kEntryKey);
    RegistryStore& store = registry.Store();
    const test::RegistryDump before = registry.DumpAll();
    for (const auto& c : cases) {
        EXPECT_EQ(store.LookUpKey(nullptr, c.path), c.lookup) << c.label;
    }
    const std::unique_ptr<RegistryKey> typeKey =
        store.OpenKey(nullptr, kTypeKey, RegistryStore::Access::Read);
    ASSERT_TRUE(typeKey);
    EXPECT_EQ(store.LookUpKey(typeKey.get(), "entry"), KeyLookup::Found);
    EXPECT_EQ(store.LookUpKey(typeKey.get(), "Missing"), KeyLookup::Missing);
    EXPECT_EQ(test::Differences(before, registry.DumpAll()), std::vector<std::string>{});

    // What each answer means: a refused path cannot be created, a missing one can.
    for (const auto& c : cases) {
        EXPECT_EQ(store.CreateKey(nullptr, c.path) != nullptr, c.lookup != KeyLookup::Refused)
            << c.label;
    }
}

TEST(RegistryNameContract, NamesOfTheSameIdentityNameTheSameValue) {
    const struct {
        std::string stored;
        std::string other;
    } pairs[] = {
        {"Bold", "BOLD"},
        {"Bold", Bytes("Bold\0x")},
        {"Bold", "Bold "},
        {"\xDC"
         "berschrift \x8A\x8C\x8E\x9F",
         "\xFC"
         "BERSCHRIFT \x9A\x9C\x9E\xFF"},
        {"Ma\xDF", "MASS"},
        {"\xD7", "\xF7"},  // × and ÷: no letters
        {"\xB5", "M"},     // µ: its capital is Greek, not in the code page
        {"", Bytes("\0")},
    };
    TestRegistry registry;
    RegistryStore& store = registry.Store();
    for (const auto& [stored, other] : pairs) {
        registry.SetString(kEntryKey, stored, "1");
        const bool sameInTheRegistry = registry.GetRaw(kEntryKey, other).has_value();
        EXPECT_EQ(store.NameIdentity(stored) == store.NameIdentity(other), sameInTheRegistry)
            << stored << " / " << other;
        registry.RemoveValue(kEntryKey, stored);
    }
}

// Wine enumerates names sorted without regard to case, by the Unicode characters of
// their lower case: "[" and "_" before letters, ß (U+00DF) before ÿ and € (U+20AC).
TEST(RegistryOrderContract, NamesEnumerateInTheRegistrysOrder) {
    TestRegistry registry;
    const std::vector<std::string> stored = {"b",  "A", "[", "_", "c", "B2", "a1",
                                             "10", "9", "€", "ß", "ÿ", "Ä"};
    for (const std::string& name : stored) {
        registry.SetString(kEntryKey, name, "");
        registry.CreateKey(kEntryKey + "\\" + name);
    }
    registry.SetString(kEntryKey, "", "");
    const std::vector<std::string> order = {"10", "9", "[", "_", "A", "a1", "b",
                                            "B2", "c", "ß", "Ä", "ÿ", "€"};
    std::vector<std::string> valueOrder = {""};
    valueOrder.insert(valueOrder.end(), order.begin(), order.end());
    EXPECT_EQ(registry.ValueNames(kEntryKey), valueOrder);
    EXPECT_EQ(registry.SubkeyNames(kEntryKey), order);
}

}  // namespace
}  // namespace tw
