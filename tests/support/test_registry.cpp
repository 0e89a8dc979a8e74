// The parts of the test registry that read and write through the raw calls, alike on
// both platforms (test_registry_memory.cpp and test_registry_win32.cpp hold the rest).
#include "test_registry.h"

namespace tw::test {

namespace {

// Names compare without regard to ASCII case, as the registry compares them.
bool SameKeyOrBelow(const std::string& path, const std::string& key) {
    auto lower = [](std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return text;
    };
    const std::string p = lower(path);
    const std::string k = lower(key);
    return p == k || (p.size() > k.size() && p.compare(0, k.size(), k) == 0 && p[k.size()] == '\\');
}

}  // namespace

std::vector<std::string> ChangesOutside(const RegistryDump& before, const RegistryDump& after,
                                        const std::string& key) {
    std::vector<std::string> changed;
    auto note = [&](const std::string& path) {
        if (!SameKeyOrBelow(path, key)) {
            changed.push_back(path);
        }
    };
    for (const auto& [path, values] : before) {
        const auto found = after.find(path);
        if (found == after.end() || found->second != values) {
            note(path);
        }
    }
    for (const auto& [path, values] : after) {
        if (before.find(path) == before.end()) {
            note(path);
        }
    }
    return changed;
}

void TestRegistry::SetString(const std::string& keyPath, const std::string& name,
                             std::string_view text) {
    std::string data(text);
    data.push_back('\0');
    SetRaw(keyPath, name, kRegSz, data);
}

std::optional<std::string> TestRegistry::GetString(const std::string& keyPath,
                                                   const std::string& name) {
    std::optional<RawValue> value = GetRaw(keyPath, name);
    if (!value || value->type != kRegSz) {
        return std::nullopt;
    }
    if (!value->data.empty() && value->data.back() == '\0') {
        value->data.pop_back();
    }
    return value->data;
}

}  // namespace tw::test
