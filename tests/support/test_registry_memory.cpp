// The native test registry: a fresh in-memory store for every TestRegistry, so no test
// sees another's keys and there is nothing to remove.
#include <gtest/gtest.h>

#include "memory_registry_store.h"
#include "test_registry.h"

namespace tw::test {

// Each platform's source defines its own Impl, so the header needs to know neither store.
struct TestRegistry::Impl {
    MemoryRegistryStore store;
};

TestRegistry::TestRegistry() : impl_(std::make_unique<Impl>()) {}

// Defaulted here and not in the header because unique_ptr can delete an Impl only where the type
// is complete.
TestRegistry::~TestRegistry() = default;

RegistryStore& TestRegistry::Store() {
    return impl_->store;
}

void TestRegistry::SetRaw(const std::string& keyPath, const std::string& name, std::uint32_t type,
                          std::string_view data) {
    // The null first argument makes the path count from the root. A refused path gives a null key,
    // which the next line tests before using it.
    const std::unique_ptr<RegistryKey> key = impl_->store.CreateKey(nullptr, keyPath);
    if (!key || !key->SetValue(name, type, data)) {
        ADD_FAILURE() << "test registry: cannot store '" << name << "' in " << keyPath;
    }
}

void TestRegistry::CreateKey(const std::string& keyPath) {
    if (!impl_->store.CreateKey(nullptr, keyPath)) {
        ADD_FAILURE() << "test registry: cannot create " << keyPath;
    }
}

std::optional<RawValue> TestRegistry::GetRaw(const std::string& keyPath, const std::string& name) {
    const std::unique_ptr<RegistryKey> key =
        impl_->store.OpenKey(nullptr, keyPath, RegistryStore::Access::Read);
    RawValue value;
    std::uint32_t size = 0;
    // The order matters: QueryValueInfo fills in the type and the size that FetchValue is then
    // given. A missing key, a missing value and a failed fetch all end in nullopt without a test
    // failure, so tests can ask for values that may not exist.
    if (!key || !key->QueryValueInfo(name, value.type, size) ||
        key->FetchValue(name, size, value.data) != RegistryKey::Fetch::Fetched) {
        return std::nullopt;
    }
    return value;
}

bool TestRegistry::KeyExists(const std::string& keyPath) {
    return impl_->store.OpenKey(nullptr, keyPath, RegistryStore::Access::Read) != nullptr;
}

std::vector<std::string> TestRegistry::ValueNames(const std::string& keyPath) {
    return impl_->store.ValueNames(keyPath);
}

std::vector<std::string> TestRegistry::SubkeyNames(const std::string& keyPath) {
    return impl_->store.SubkeyNames(keyPath);
}

void TestRegistry::RemoveValue(const std::string& keyPath, const std::string& name) {
    if (!impl_->store.RemoveValue(keyPath, name)) {
        ADD_FAILURE() << "test registry: no value '" << name << "' in " << keyPath;
    }
}

RegistryDump TestRegistry::DumpAll(const std::string& keyPath) {
    RegistryDump dump;
    for (const auto& [path, values] : impl_->store.Snapshot()) {
        // Keeps the key itself and what lies below it: for "A", the path "A\B" passes and "AB"
        // does not. This comparison is by exact case, unlike the store's own lookups, so `keyPath`
        // must be spelled as stored.
        if (!keyPath.empty() && path != keyPath && path.rfind(keyPath + "\\", 0) != 0) {
            continue;
        }
        // Makes the entry even when the key has no values, so that Differences and Restore see
        // empty keys too.
        auto& dumped = dump[path];
        for (const auto& [name, value] : values) {
            dumped.emplace(name, RawValue{value.type, value.data});
        }
    }
    return dump;
}

}  // namespace tw::test
