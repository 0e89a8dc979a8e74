// The parts of the test registry that read and write through the raw calls, alike on
// both platforms (test_registry_memory.cpp and test_registry_win32.cpp hold the rest).
#include "test_registry.h"

namespace tw::test {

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
