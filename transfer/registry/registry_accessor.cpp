// The registry accessor over a RegistryStore: path resolution, the current key, and
// the texts the host's string values hold.
#include "registry_accessor.h"

#include <string_view>
#include <utility>

#include "exception.h"
#include "registry_limits.h"
#include "registry_messages.h"

namespace tw {

namespace {

[[noreturn]] void RaiseNotSet(const std::string& name) {
    throw ERegistryException(MessageWith(messages::kCouldNotSetData, {name}));
}

// Resolves `path` and opens it with `open` (from-key, rest of path); on success the
// new key replaces `current`, on failure `current` stays as it was. A path the
// registry would not take whole fails here, as the registry fails a missing key.
template <typename OpenFunction>
bool OpenAndAdopt(std::unique_ptr<RegistryKey>& current, const std::string& path,
                  OpenFunction open) {
    // One leading backslash means "from the root"; everything else goes to the store
    // as it is, relative to the current key where there is one.
    RegistryKey* from = current.get();
    std::string rest = path;
    if (!rest.empty() && rest.front() == '\\') {
        rest.erase(0, 1);
        from = nullptr;
    }
    if (!RegistryTakesPath(rest)) {
        return false;
    }
    std::unique_ptr<RegistryKey> opened = open(from, rest);
    if (!opened) {
        return false;
    }
    // The old key may be the one the new key was opened from, so it goes only now.
    current = std::move(opened);
    return true;
}

}  // namespace

RegistryAccessor::RegistryAccessor(RegistryStore& store) : store_(store) {}

RegistryAccessor::~RegistryAccessor() = default;  // the key's owner closes it

bool RegistryAccessor::OpenKey(const std::string& path) {
    return OpenAndAdopt(currentKey_, path, [this](RegistryKey* from, const std::string& rest) {
        return store_.OpenKey(from, rest, RegistryStore::Access::Full);
    });
}

bool RegistryAccessor::OpenOrCreateKey(const std::string& path) {
    return OpenAndAdopt(currentKey_, path, [this](RegistryKey* from, const std::string& rest) {
        return store_.CreateKey(from, rest);
    });
}

bool RegistryAccessor::OpenKeyReadOnly(const std::string& path) {
    return OpenAndAdopt(currentKey_, path, [this](RegistryKey* from, const std::string& rest) {
        return store_.OpenKey(from, rest, RegistryStore::Access::Read);
    });
}

std::string RegistryAccessor::ReadValue(const std::string& name) {
    // A name too long for the registry is a value it cannot hold.
    if (!currentKey_ || !RegistryTakesValueName(name)) {
        return {};
    }
    std::string data;
    std::uint32_t type = kRegNone;
    const ValueRead read = ReadWholeValue(*currentKey_, name, type, data);
    if (read == ValueRead::Failed) {
        throw ERegistryException(MessageWith(messages::kCouldNotGetData, {name}));
    }
    // The size test comes before the type test: a value of any type without data reads
    // as empty text.
    if (read == ValueRead::Missing || data.empty()) {
        return {};
    }
    if (type != kRegSz && type != kRegExpandSz) {
        throw ERegistryException(MessageWith(messages::kInvalidDataType, {name}));
    }
    if (const auto nul = data.find('\0'); nul != std::string::npos) {
        data.resize(nul);
    }
    return data;
}

void RegistryAccessor::WriteValue(const std::string& name, const std::string& text) {
    if (!currentKey_ || !RegistryTakesValueName(name)) {
        RaiseNotSet(name);
    }
    // The text and the NUL that a std::string always keeps behind it: no copy, however
    // long the text.
    const std::string_view data(text.c_str(), text.size() + 1);
    if (!currentKey_->SetValue(name, kRegSz, data)) {
        RaiseNotSet(name);
    }
}

void RegistryAccessor::CloseKey() {
    currentKey_.reset();
}

}  // namespace tw
