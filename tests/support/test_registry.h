// The registry a test works on, with fixture helpers that bypass the accessor.
//
// Natively: a fresh in-memory store per TestRegistry. Under Wine: the real
// HKEY_CURRENT_USER of the test's throwaway prefix; the host's settings tree
// ("Software\VB and VBA Program Settings") is removed when a TestRegistry is made and
// again when it goes, so every test starts from no settings at all.
//
// Paths are relative to HKEY_CURRENT_USER, as the product builds them.
#pragma once

#include <cstdint>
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

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tw::test
