// The registry a test works on, with fixture helpers that bypass the accessor.
//
// Natively: a fresh in-memory store per TestRegistry. Under Wine: the real
// HKEY_CURRENT_USER of the test's throwaway prefix; the host's settings tree
// ("Software\VB and VBA Program Settings") and the program's own
// ("Software\TW-ReportDef-Saver") are removed when a TestRegistry is made and again when
// it goes, so every test starts from no settings at all.
//
// Paths are relative to HKEY_CURRENT_USER, as the product builds them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry_store.h"

namespace tw::test {

struct RawValue {
    std::uint32_t type = 0;
    std::string data;  // exactly the stored bytes, terminating NULs included
    bool operator==(const RawValue&) const = default;
};

// All of HKEY_CURRENT_USER: every key by its path ("" for the root itself, names as
// stored), with its values.
using RegistryDump = std::map<std::string, std::map<std::string, RawValue>>;

// What `actual` holds otherwise than `expected`, one line for each key or value.
std::vector<std::string> Differences(const RegistryDump& expected, const RegistryDump& actual);

// The keys in which `after` differs from `before` (a key added, removed, or with a
// value added, removed or changed) that are neither `key` nor below it.
std::vector<std::string> ChangesOutside(const RegistryDump& before, const RegistryDump& after,
                                        const std::string& key);

class TestRegistry {
  public:
    TestRegistry();
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;
    ~TestRegistry();

    // The store the product's accessors are given.
    RegistryStore& Store();

    // Creates the key (and its parents) and stores a value of any type.
    void SetRaw(const std::string& keyPath, const std::string& name, std::uint32_t type,
                std::string_view data);
    // A REG_SZ value holding `text` and one NUL, as the host writes them.
    void SetString(const std::string& keyPath, const std::string& name, std::string_view text);
    void CreateKey(const std::string& keyPath);

    std::optional<RawValue> GetRaw(const std::string& keyPath, const std::string& name);
    // The text of a REG_SZ value without its terminating NUL; nullopt when missing or
    // of another type.
    std::optional<std::string> GetString(const std::string& keyPath, const std::string& name);
    bool KeyExists(const std::string& keyPath);
    // Names as stored, in the registry's enumeration order.
    std::vector<std::string> ValueNames(const std::string& keyPath);
    std::vector<std::string> SubkeyNames(const std::string& keyPath);
    // Removes a value a test planted outside the host's settings tree.
    void RemoveValue(const std::string& keyPath, const std::string& name);

    // Every key and value below HKEY_CURRENT_USER, or from the key `keyPath` down.
    RegistryDump DumpAll(const std::string& keyPath = "");
    // Makes every key of `dump` (one of DumpAll) and stores every value in it, as a
    // killed program would have left them.
    void Restore(const RegistryDump& dump);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tw::test
