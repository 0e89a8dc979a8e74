// The Windows test registry: the real HKEY_CURRENT_USER of the test's throwaway Wine
// prefix, reached through advapi32 directly, so that a fault in the product's store
// cannot hide itself. The host's settings tree is removed before and after each test.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <type_traits>

#include "registry_store_win32.h"
#include "test_registry.h"

namespace tw::test {

namespace {

constexpr char kHostSettingsTree[] = "Software\\VB and VBA Program Settings";
// The program's own state (what /once applied), which a test starts without as well.
constexpr char kProgramTree[] = "Software\\TW-ReportDef-Saver";

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using OwnedKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

OwnedKey OpenForReading(const std::string& keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return OwnedKey(key);
}

OwnedKey Create(const std::string& keyPath) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "test registry: cannot create " << keyPath;
        return nullptr;
    }
    return OwnedKey(key);
}

void RemoveTree(const char* tree) {
    const LSTATUS status = RegDeleteTreeA(HKEY_CURRENT_USER, tree);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        ADD_FAILURE() << "test registry: cannot remove " << tree << ", error " << status;
    }
}

void RemoveHostSettingsTree() {
    RemoveTree(kHostSettingsTree);
    RemoveTree(kProgramTree);
}

}  // namespace

struct TestRegistry::Impl {
    Win32RegistryStore store;
};

TestRegistry::TestRegistry() : impl_(std::make_unique<Impl>()) {
    RemoveHostSettingsTree();
}

TestRegistry::~TestRegistry() {
    RemoveHostSettingsTree();
}

RegistryStore& TestRegistry::Store() {
    return impl_->store;
}

void TestRegistry::SetRaw(const std::string& keyPath, const std::string& name, std::uint32_t type,
                          std::string_view data) {
    const OwnedKey key = Create(keyPath);
    if (!key) {
        return;
    }
    // RegSetValueExA counts in a NUL found just behind string data that lacks one; a
    // non-NUL guard byte there makes it store exactly `data`.
    std::string guarded(data);
    guarded.push_back('\x01');
    const LSTATUS status = RegSetValueExA(key.get(), name.c_str(), 0, type,
                                          reinterpret_cast<const BYTE*>(guarded.data()),
                                          static_cast<DWORD>(data.size()));
    if (status != ERROR_SUCCESS) {
        ADD_FAILURE() << "test registry: cannot store '" << name << "' in " << keyPath << ", error "
                      << status;
    }
}

void TestRegistry::CreateKey(const std::string& keyPath) {
    Create(keyPath);
}

std::optional<RawValue> TestRegistry::GetRaw(const std::string& keyPath, const std::string& name) {
    const OwnedKey key = OpenForReading(keyPath);
    DWORD type = 0;
    DWORD size = 0;
    if (!key || RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
                    ERROR_SUCCESS) {
        return std::nullopt;
    }
    RawValue value{type, std::string(size, '\0')};
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(value.data.data()), &size) != ERROR_SUCCESS) {
        ADD_FAILURE() << "test registry: cannot fetch '" << name << "' in " << keyPath;
        return std::nullopt;
    }
    value.data.resize(size);
    return value;
}

bool TestRegistry::KeyExists(const std::string& keyPath) {
    return OpenForReading(keyPath) != nullptr;
}

namespace {

// Enumerates names with `enumerate(key, index, buffer, length)` until it runs out.
template <typename Enumerate>
std::vector<std::string> EnumerateNames(const std::string& keyPath, Enumerate enumerate) {
    std::vector<std::string> names;
    const OwnedKey key = OpenForReading(keyPath);
    if (!key) {
        return names;
    }
    std::string buffer(32768, '\0');  // longer than any key or value name
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        if (enumerate(key.get(), index, buffer.data(), &length) != ERROR_SUCCESS) {
            return names;
        }
        names.emplace_back(buffer.data(), length);
    }
}

}  // namespace

std::vector<std::string> TestRegistry::ValueNames(const std::string& keyPath) {
    return EnumerateNames(keyPath, [](HKEY key, DWORD index, char* name, DWORD* length) {
        return RegEnumValueA(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::string> TestRegistry::SubkeyNames(const std::string& keyPath) {
    return EnumerateNames(keyPath, [](HKEY key, DWORD index, char* name, DWORD* length) {
        return RegEnumKeyExA(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

void TestRegistry::RemoveValue(const std::string& keyPath, const std::string& name) {
    const OwnedKey key = Create(keyPath);
    if (!key || RegDeleteValueA(key.get(), name.c_str()) != ERROR_SUCCESS) {
        ADD_FAILURE() << "test registry: cannot remove '" << name << "' in " << keyPath;
    }
}

namespace {

// Adds the key `key` at `path` and everything below it, each key opened from its
// parent, so that no path is ever longer than one key name.
void DumpKey(HKEY key, const std::string& path, RegistryDump& dump) {
    auto& values = dump[path];
    std::string name(32768, '\0');  // longer than any key or value name
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueA(key, index, name.data(), &length, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS) {
            break;
        }
        RawValue value{type, std::string(size, '\0')};
        length = static_cast<DWORD>(name.size());
        RegEnumValueA(key, index, name.data(), &length, nullptr, nullptr,
                      reinterpret_cast<BYTE*>(value.data.data()), &size);
        value.data.resize(size);
        values.emplace(std::string(name.data(), length), std::move(value));
    }
    std::vector<std::string> children;
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumKeyExA(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        children.emplace_back(name.data(), length);
    }
    for (const std::string& child : children) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(key, child.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
            const OwnedKey owned(opened);
            DumpKey(owned.get(), path.empty() ? child : path + "\\" + child, dump);
        }
    }
}

}  // namespace

RegistryDump TestRegistry::DumpAll(const std::string& keyPath) {
    RegistryDump dump;
    if (keyPath.empty()) {
        DumpKey(HKEY_CURRENT_USER, "", dump);
    } else if (const OwnedKey key = OpenForReading(keyPath)) {
        DumpKey(key.get(), keyPath, dump);
    }
    return dump;
}

}  // namespace tw::test
