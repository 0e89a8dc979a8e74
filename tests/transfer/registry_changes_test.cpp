// The registry's exact layer and the changes made through it, run against the in-memory
// store natively and the real registry under Wine: a value read as the registry keeps it
// and written back is the same value, of any type and any bytes; a value and an empty key
// are removed, a key that holds anything never; and a run of changes in which one fails
// leaves the registry as before.
#include "registry_changes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "registry_limits.h"
#include "test_registry.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tw {
namespace {

using namespace std::string_literals;

const std::string kKey = "Software\\VB and VBA Program Settings\\Tarnwell\\2.0\\Settings\\Table\\X";
const std::string kHostTree = "Software\\VB and VBA Program Settings";

std::unique_ptr<RegistryKey> Open(test::TestRegistry& registry, const std::string& path) {
    return registry.Store().OpenKey(nullptr, path, RegistryStore::Access::Full);
}

TEST(RegistryExactContract, AValueReadAsKeptAndWrittenBackIsTheSameValue) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.push_back(static_cast<char>(byte));
    }
    const RegistryData values[] = {
        {kRegSz, "N\0r\0.\0\0\0"s},  // as the registry keeps text: UTF-16, with its NUL
        {kRegSz, "abc"s},            // odd, without a NUL
        {kRegSz, ""s},
        {kRegExpandSz, "%\0T\0%\0"s},
        {kRegMultiSz, "a\0\0\0b\0\0\0\0\0"s},
        {kRegDword, "\x07\0\0\0"s},
        {kRegBinary, everyByte},
        {kRegNone, "\x01"s},
    };
    test::TestRegistry registry;
    registry.CreateKey(kKey);
    const std::unique_ptr<RegistryKey> key = Open(registry, kKey);
    ASSERT_TRUE(key);
    for (const RegistryData& value : values) {
        SCOPED_TRACE("type " + std::to_string(value.type) + ", " +
                     std::to_string(value.data.size()) + " bytes");
        ASSERT_TRUE(key->SetStoredValue("Wert", value));
        RegistryData read;
        ASSERT_EQ(key->ReadStoredValue("Wert", read), ValueRead::Read);
        EXPECT_EQ(read, value);
    }
    // A text as the load writes it, read exactly and written back, reads as it was.
    key->SetValue("Text", kRegSz,
                  std::string_view("Gr\xF6\xDF"
                                   "e\x80\0"s));
    RegistryData kept;
    ASSERT_EQ(key->ReadStoredValue("TEXT", kept), ValueRead::Read);
    ASSERT_TRUE(key->SetStoredValue("Kopie", kept));
    EXPECT_EQ(registry.GetRaw(kKey, "Kopie"), registry.GetRaw(kKey, "Text"));

    RegistryData none;
    EXPECT_EQ(key->ReadStoredValue("Fehlt", none), ValueRead::Missing);
    EXPECT_EQ(key->DeleteValue("Text"), Removal::Removed);
    EXPECT_EQ(key->DeleteValue("Text"), Removal::Missing);
    EXPECT_EQ(registry.GetRaw(kKey, "Text"), std::nullopt);
}

// Only a key that holds nothing goes: one with a value or a key below it stays whole.
TEST(RegistryExactContract, OnlyAnEmptyKeyIsRemoved) {
    test::TestRegistry registry;
    registry.CreateKey(kKey + "\\Leer");
    registry.SetString(kKey + "\\MitWert", "Fremd", "x");
    registry.CreateKey(kKey + "\\MitSchluessel\\Unten");
    RegistryStore& store = registry.Store();
    EXPECT_EQ(store.DeleteEmptyKey(kKey + "\\Leer"), Removal::Removed);
    EXPECT_FALSE(registry.KeyExists(kKey + "\\Leer"));
    EXPECT_EQ(store.DeleteEmptyKey(kKey + "\\Leer"), Removal::Missing);
    EXPECT_EQ(store.DeleteEmptyKey(kKey + "\\Nie\\Da"), Removal::Missing);
    EXPECT_EQ(store.DeleteEmptyKey(kKey + "\\MitWert"), Removal::NotEmpty);
    EXPECT_EQ(registry.GetString(kKey + "\\MitWert", "Fremd"), "x");
    EXPECT_EQ(store.DeleteEmptyKey(kKey + "\\MitSchluessel"), Removal::NotEmpty);
    EXPECT_TRUE(registry.KeyExists(kKey + "\\MitSchluessel\\Unten"));
}

Change ValueChange(const std::string& key, const std::string& name, EntryState before,
                   const std::string& text) {
    return Change{key, name, std::move(before), EntryState{true, {kRegSz, text + '\0'}, false}};
}

// A run of changes whose fourth the registry refuses (a value name longer than it takes):
// what the first three made is put back, the key made removed, and the message is the
// load's for that value.
TEST(RegistryChangesTest, AChangeThatFailsPutsBackTheOnesBefore) {
    test::TestRegistry registry;
    registry.SetRaw(kKey, "Bold", kRegDword, "\x01\0\0\0"s);
    RegistryData bold;
    ASSERT_EQ(Open(registry, kKey)->ReadStoredValue("Bold", bold), ValueRead::Read);
    const test::RegistryDump before = registry.DumpAll(kHostTree);
    const std::string tooLong(kMaxRegistryValueName + 1, 'n');
    const std::vector<Change> changes = {
        ValueChange(kKey, "Bold", EntryState{true, bold, true}, "1"),
        Change{kKey + "\\Neu", std::nullopt, EntryState{}, EntryState{true, {}, true}},
        ValueChange(kKey + "\\Neu", "Caption", EntryState{}, "Neu"),
        ValueChange(kKey + "\\Neu", tooLong, EntryState{}, "x"),
        ValueChange(kKey + "\\Neu", "Font", EntryState{}, "Arial"),
    };
    const ApplyOutcome outcome = ApplyChanges(registry.Store(), changes);
    EXPECT_EQ(outcome.failure, "Konnte Daten f\xFCr '" + tooLong + "' nicht setzen");
    EXPECT_TRUE(outcome.putBack);
    EXPECT_EQ(test::Differences(before, registry.DumpAll(kHostTree)), std::vector<std::string>{});

    // As far as it goes: every other change is made.
    const ApplyOutcome asFar = ApplyChanges(registry.Store(), changes, ApplyMode::AsFarAsItGoes);
    EXPECT_EQ(asFar.failure, outcome.failure);
    EXPECT_EQ(registry.GetString(kKey + "\\Neu", "Font"), "Arial");
    EXPECT_EQ(registry.GetString(kKey, "Bold"), "1");
    // And put back, in reverse order, exactly.
    EXPECT_EQ(PutBack(registry.Store(), changes).failure, std::nullopt);
    EXPECT_EQ(test::Differences(before, registry.DumpAll(kHostTree)), std::vector<std::string>{});
}

#ifdef _WIN32
// A text with characters the ANSI code page lacks, written by another program through the
// wide functions, is kept and put back as it was: an ANSI read would have given "?".
TEST(RegistryExactContract, ATextTheCodePageLacksIsPutBackAsItWas) {
    test::TestRegistry registry;
    registry.CreateKey(kKey);
    const std::wstring text = L"\u0141\u00F3d\u017A \u20AC";
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_ALL_ACCESS, &raw),
              ERROR_SUCCESS);
    RegSetValueExW(raw, L"Caption", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    const std::unique_ptr<RegistryKey> key = Open(registry, kKey);
    RegistryData kept;
    ASSERT_EQ(key->ReadStoredValue("Caption", kept), ValueRead::Read);
    key->SetValue("Caption", kRegSz, std::string_view("neu\0", 4));
    ASSERT_TRUE(key->SetStoredValue("Caption", kept));
    wchar_t back[32] = {};
    DWORD size = sizeof back;
    ASSERT_EQ(
        RegQueryValueExW(raw, L"Caption", nullptr, nullptr, reinterpret_cast<BYTE*>(back), &size),
        ERROR_SUCCESS);
    RegCloseKey(raw);
    EXPECT_EQ(std::wstring(back), text);
    EXPECT_EQ(size, (text.size() + 1) * sizeof(wchar_t));
}
#endif

}  // namespace
}  // namespace tw
