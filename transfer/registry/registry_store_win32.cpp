#include "registry_store_win32.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

namespace tw {

namespace {

bool IsStringType(std::uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// An ANSI name or path as the ANSI functions take it (up to its first NUL), in UTF-16 by
// the ANSI code page, as they convert it: the wide functions then reach the same key or
// value. Names and paths here are held to the registry's limits, far below INT_MAX.
std::wstring Wide(std::string_view ansi) {
    const std::string_view seen = ansi.substr(0, ansi.find('\0'));
    if (seen.empty() || seen.size() > INT_MAX / 2) {
        return {};
    }
    const int size = static_cast<int>(seen.size());
    std::wstring wide(seen.size(), L'\0');  // never more characters than bytes
    const int length = MultiByteToWideChar(CP_ACP, 0, seen.data(), size, wide.data(), size);
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return wide;
}

Removal RemovalFor(LSTATUS status) {
    switch (status) {
        case ERROR_SUCCESS:
            return Removal::Removed;
        case ERROR_FILE_NOT_FOUND:
            return Removal::Missing;
        default:
            return Removal::Failed;
    }
}

class Win32RegistryKey final : public RegistryKey {
  public:
    Win32RegistryKey() = default;
    Win32RegistryKey(const Win32RegistryKey&) = delete;
    Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;
    ~Win32RegistryKey() override {
        // An empty path opened from the root gives back the predefined handle itself,
        // which is not ours to close.
        if (handle_ != nullptr && handle_ != HKEY_CURRENT_USER) {
            RegCloseKey(handle_);
        }
    }

    HKEY Handle() const { return handle_; }
    void Attach(HKEY handle) { handle_ = handle; }

    bool QueryValueInfo(const std::string& name, std::uint32_t& type,
                        std::uint32_t& size) override {
        DWORD queriedType = 0;
        DWORD queriedSize = 0;
        if (RegQueryValueExA(handle_, name.c_str(), nullptr, &queriedType, nullptr, &queriedSize) !=
            ERROR_SUCCESS) {
            return false;
        }
        type = queriedType;
        size = queriedSize;
        return true;
    }

    Fetch FetchValue(const std::string& name, std::uint32_t size, std::string& data) override {
        std::string buffer(size, '\0');
        DWORD fetched = size;
        const LSTATUS status = RegQueryValueExA(handle_, name.c_str(), nullptr, nullptr,
                                                reinterpret_cast<BYTE*>(buffer.data()), &fetched);
        if (status != ERROR_SUCCESS) {
            return status == ERROR_MORE_DATA ? Fetch::TooSmall : Fetch::Failed;
        }
        buffer.resize(fetched);
        data = std::move(buffer);
        return Fetch::Fetched;
    }

    bool SetValue(const std::string& name, std::uint32_t type, std::string_view data) override {
        if (data.size() > MAXDWORD) {
            return false;
        }
        // RegSetValueExA counts in a NUL that lies just behind string data that does not
        // end in one, reading past the caller's data. A copy with a non-NUL guard byte
        // behind it keeps the read inside our memory and the stored bytes exact.
        std::string guarded;
        if (IsStringType(type) && !data.empty() && data.back() != '\0') {
            guarded.assign(data);
            guarded.push_back('\x01');
            data = std::string_view(guarded.data(), data.size());
        }
        return RegSetValueExA(handle_, name.c_str(), 0, type,
                              reinterpret_cast<const BYTE*>(data.data()),
                              static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    }

    ValueRead ReadStoredValue(const std::string& name, RegistryData& value) override {
        const std::wstring wide = Wide(name);
        // Asked again where another program made the value grow between the two calls.
        constexpr int kAttempts = 5;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            DWORD type = 0;
            DWORD size = 0;
            LSTATUS status =
                RegQueryValueExW(handle_, wide.c_str(), nullptr, &type, nullptr, &size);
            if (status != ERROR_SUCCESS) {
                return status == ERROR_FILE_NOT_FOUND ? ValueRead::Missing : ValueRead::Failed;
            }
            // A buffer of exactly the size: the call then writes nothing behind the data.
            std::string data(size, '\0');
            DWORD fetched = size;
            status = RegQueryValueExW(handle_, wide.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &fetched);
            if (status == ERROR_MORE_DATA) {
                continue;
            }
            if (status != ERROR_SUCCESS) {
                return status == ERROR_FILE_NOT_FOUND ? ValueRead::Missing : ValueRead::Failed;
            }
            data.resize(fetched);
            value = RegistryData{type, std::move(data)};
            return ValueRead::Read;
        }
        return ValueRead::Failed;
    }

    bool SetStoredValue(const std::string& name, const RegistryData& value) override {
        if (value.data.size() > MAXDWORD - 4) {
            return false;
        }
        // RegSetValueExW counts in a NUL character that lies just behind string data that
        // does not end in one, and Wine looks at the character in front of the last whole
        // one, which for one byte lies in front of the data: non-NUL guard bytes on both
        // sides keep both reads inside our memory and the stored bytes exact.
        std::string guarded;
        const BYTE* bytes = reinterpret_cast<const BYTE*>(value.data.data());
        if (IsStringType(value.type)) {
            guarded.reserve(value.data.size() + 4);
            guarded.append("\x01\x01").append(value.data).append("\x01\x01");
            bytes = reinterpret_cast<const BYTE*>(guarded.data() + 2);
        }
        return RegSetValueExW(handle_, Wide(name).c_str(), 0, value.type, bytes,
                              static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
    }

    Removal DeleteValue(const std::string& name) override {
        return RemovalFor(RegDeleteValueW(handle_, Wide(name).c_str()));
    }

  private:
    HKEY handle_ = nullptr;
};

HKEY StartHandle(RegistryKey* from) {
    if (from == nullptr) {
        return HKEY_CURRENT_USER;
    }
    const auto* key = dynamic_cast<Win32RegistryKey*>(from);
    return key == nullptr ? nullptr : key->Handle();
}

}  // namespace

std::unique_ptr<RegistryKey> Win32RegistryStore::OpenKey(RegistryKey* from, const std::string& path,
                                                         Access access) {
    const HKEY start = StartHandle(from);
    if (start == nullptr) {
        return nullptr;
    }
    const REGSAM rights = access == Access::Full ? KEY_ALL_ACCESS : KEY_READ;
    auto key = std::make_unique<Win32RegistryKey>();  // allocated first: attaching cannot fail
    HKEY opened = nullptr;
    if (RegOpenKeyExA(start, path.c_str(), 0, rights, &opened) != ERROR_SUCCESS) {
        return nullptr;
    }
    key->Attach(opened);
    return key;
}

std::unique_ptr<RegistryKey> Win32RegistryStore::CreateKey(RegistryKey* from,
                                                           const std::string& path) {
    const HKEY start = StartHandle(from);
    if (start == nullptr) {
        return nullptr;
    }
    auto key = std::make_unique<Win32RegistryKey>();  // allocated first: attaching cannot fail
    HKEY opened = nullptr;
    if (RegCreateKeyExA(start, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &opened, nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    key->Attach(opened);
    return key;
}

KeyLookup Win32RegistryStore::LookUpKey(RegistryKey* from, const std::string& path) {
    const HKEY start = StartHandle(from);
    if (start == nullptr) {
        return KeyLookup::Refused;
    }
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExA(start, path.c_str(), 0, KEY_READ, &opened);
    if (status == ERROR_SUCCESS) {
        Win32RegistryKey owner;  // closes it
        owner.Attach(opened);
        return KeyLookup::Found;
    }
    return status == ERROR_FILE_NOT_FOUND ? KeyLookup::Missing : KeyLookup::Refused;
}

bool Win32RegistryStore::FlushKey(const std::string& path) {
    std::wstring wide = Wide(path);
    for (;;) {
        if (wide.empty()) {
            return RegFlushKey(HKEY_CURRENT_USER) == ERROR_SUCCESS;
        }
        HKEY opened = nullptr;
        const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_READ, &opened);
        if (status == ERROR_SUCCESS) {
            Win32RegistryKey owner;  // closes it
            owner.Attach(opened);
            return RegFlushKey(opened) == ERROR_SUCCESS;
        }
        if (status != ERROR_FILE_NOT_FOUND) {
            return false;
        }
        const std::size_t slash = wide.rfind(L'\\');
        wide.resize(slash == std::wstring::npos ? 0 : slash);  // the key above
    }
}

Removal Win32RegistryStore::DeleteEmptyKey(const std::string& path) {
    const std::wstring wide = Wide(path);
    if (wide.empty()) {
        return Removal::Failed;  // never the root
    }
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_READ, &opened);
    if (status != ERROR_SUCCESS) {
        return RemovalFor(status);
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    {
        Win32RegistryKey owner;  // closes it before the key goes
        owner.Attach(opened);
        if (RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            return Removal::Failed;
        }
    }
    // RegDeleteKeyW would take a key with values along; only an empty one goes.
    if (subkeys != 0 || values != 0) {
        return Removal::NotEmpty;
    }
    return RemovalFor(RegDeleteKeyW(HKEY_CURRENT_USER, wide.c_str()));
}

std::u16string Win32RegistryStore::NameIdentity(std::string_view name) {
    const std::wstring wide = Wide(name);
    if (wide.empty()) {
        return RegistryStore::NameIdentity(name);  // none, or far beyond any registry name
    }
    const int length = static_cast<int>(wide.size());
    std::wstring upper(wide.size(), L'\0');
    // The invariant locale: the registry's folding knows no language (no Turkish i).
    const int mapped =
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, upper.data(), length);
    upper.resize(static_cast<std::size_t>(mapped > 0 ? mapped : 0));
    return std::u16string(upper.begin(), upper.end());
}

}  // namespace tw
