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

std::u16string Win32RegistryStore::NameIdentity(std::string_view name) {
    const std::string_view seen = name.substr(0, name.find('\0'));
    if (seen.empty() || seen.size() > INT_MAX / 2) {
        return RegistryStore::NameIdentity(seen);  // none, or far beyond any registry name
    }
    const int size = static_cast<int>(seen.size());
    std::wstring wide(seen.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, seen.data(), size, wide.data(), size);
    std::wstring upper(static_cast<std::size_t>(length), L'\0');
    // The invariant locale: the registry's folding knows no language (no Turkish i).
    const int mapped =
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, upper.data(), length);
    upper.resize(static_cast<std::size_t>(mapped > 0 ? mapped : 0));
    return std::u16string(upper.begin(), upper.end());
}

}  // namespace tw
