// The parts of the test registry that read and write through the raw calls, alike on
// both platforms (test_registry_memory.cpp and test_registry_win32.cpp hold the rest).
#include "test_registry.h"

namespace tw::test {

namespace {

// Names compare without regard to ASCII case, as the registry compares them.
bool SameKeyOrBelow(const std::string& path, const std::string& key) {
    // Takes its argument by value, so the caller's string keeps its case.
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
    // The backslash check keeps siblings with a common beginning apart: for the key
    // "Software\App", the path "Software\App\X" is below it, but "Software\AppData" is not, as its
    // character at index 12 is 'D'.
    return p == k || (p.size() > k.size() && p.compare(0, k.size(), k) == 0 && p[k.size()] == '\\');
}

}  // namespace

namespace {

// Makes a value fit for one line of a failure message: a NUL is written as \0 and data past 60
// bytes is cut to "...". Type 1 with the bytes "ab" and a NUL gives: type 1 'ab\0'.
std::string Shown(const std::optional<RawValue>& value) {
    if (!value) {
        return "none";
    }
    std::string shown = "type " + std::to_string(value->type) + " '";
    for (const char c : value->data.substr(0, 60)) {
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    }
    return shown + (value->data.size() > 60 ? "...'" : "'");
}

}  // namespace

std::vector<std::string> Differences(const RegistryDump& expected, const RegistryDump& actual) {
    std::vector<std::string> found;
    // Serves as a sorted set of the keys from both dumps; the bool is not read. The result
    // therefore comes in path order, whichever side a key is on.
    std::map<std::string, bool> keys;
    for (const auto& entry : expected) {
        keys[entry.first] = true;
    }
    for (const auto& entry : actual) {
        keys[entry.first] = true;
    }
    for (const auto& [key, unused] : keys) {
        const auto wanted = expected.find(key);
        const auto got = actual.find(key);
        // A key on one side only gets a single line, and its values are not listed. The `continue`
        // also keeps the end iterator from being dereferenced below.
        if (wanted == expected.end() || got == actual.end()) {
            found.push_back("key " + key + (got == actual.end() ? " missing" : " not expected"));
            continue;
        }
        std::map<std::string, bool> names;
        for (const auto& value : wanted->second) {
            names[value.first] = true;
        }
        for (const auto& value : got->second) {
            names[value.first] = true;
        }
        for (const auto& [name, alsoUnused] : names) {
            // A missing value becomes nullopt, so it still differs from a value that is present
            // but has no data.
            auto at = [&name](const std::map<std::string, RawValue>& values) {
                const auto value = values.find(name);
                return value == values.end() ? std::nullopt
                                             : std::optional<RawValue>(value->second);
            };
            const auto expectedValue = at(wanted->second);
            const auto actualValue = at(got->second);
            if (expectedValue != actualValue) {
                found.push_back(key + " '" + name + "': expected " + Shown(expectedValue) +
                                ", got " + Shown(actualValue));
            }
        }
    }
    return found;
}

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
        // Comparing the whole maps catches a value added, removed or changed in type or data, and
        // names the key once.
        if (found == after.end() || found->second != values) {
            note(path);
        }
    }
    // Keys in both dumps were compared above, so this pass looks only for new ones and no path is
    // noted twice.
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
    // The NUL is part of the stored data: "ab" is stored as three bytes.
    data.push_back('\0');
    SetRaw(keyPath, name, kRegSz, data);
}

// Adds and overwrites only: keys and values already there but not in `dump` stay, so an exact copy
// needs an empty registry to start from.
void TestRegistry::Restore(const RegistryDump& dump) {
    for (const auto& [path, values] : dump) {
        if (path.empty()) {
            continue;  // the root is always there
        }
        // Needed for keys without values, for which the loop below never calls SetRaw.
        CreateKey(path);
        for (const auto& [name, value] : values) {
            SetRaw(path, name, value.type, value.data);
        }
    }
}

std::optional<std::string> TestRegistry::GetString(const std::string& keyPath,
                                                   const std::string& name) {
    std::optional<RawValue> value = GetRaw(keyPath, name);
    if (!value || value->type != kRegSz) {
        return std::nullopt;
    }
    // Only one NUL is taken off, undoing SetString: the data "ab\0\0" keeps its first NUL, and
    // data stored without one comes back whole.
    if (!value->data.empty() && value->data.back() == '\0') {
        value->data.pop_back();
    }
    return value->data;
}

}  // namespace tw::test
