#include "memory_registry_store.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

namespace tw {

namespace {

// Limits of the registry as reached through the ANSI functions under Wine: the path
// is converted in a buffer of 260 characters; the server takes key names up to 256
// characters and value names up to 16383.
constexpr std::size_t kMaxPathLength = 260;
constexpr std::size_t kMaxKeyNameLength = 256;
constexpr std::size_t kMaxValueNameLength = 16383;

// Windows-1252 bytes 0x80-0x9F as Unicode (the undefined ones map to themselves).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character a name byte compares as: its Unicode lower case, as the registry
// compares names.
char16_t FoldedCharacter(unsigned char byte) {
    const char16_t unicode = (byte >= 0x80 && byte <= 0x9F) ? kCp1252High[byte - 0x80] : byte;
    if ((unicode >= u'A' && unicode <= u'Z') ||
        (unicode >= 0x00C0 && unicode <= 0x00DE && unicode != 0x00D7)) {
        return static_cast<char16_t>(unicode + 0x20);
    }
    switch (unicode) {
        case 0x0152:
            return 0x0153;  // Œ
        case 0x0160:
            return 0x0161;  // Š
        case 0x017D:
            return 0x017E;  // Ž
        case 0x0178:
            return 0x00FF;  // Ÿ
        default:
            return unicode;
    }
}

struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const {
        const std::size_t common = std::min(left.size(), right.size());
        for (std::size_t i = 0; i < common; ++i) {
            const char16_t l = FoldedCharacter(static_cast<unsigned char>(left[i]));
            const char16_t r = FoldedCharacter(static_cast<unsigned char>(right[i]));
            if (l != r) {
                return l < r;
            }
        }
        return left.size() < right.size();
    }
};

// What Wine's ANSI functions make of a name or path: a C string, whose length is then
// kept in 16 bits, so that a text of 65,536 bytes or more is cut to its length modulo
// 65,536. The accessor must never let a text that long reach a store.
std::string_view AsWineSeesIt(const std::string& text) {
    const std::string_view cString(text.c_str());
    return cString.substr(0, cString.size() % 65536);
}

using StoredValue = MemoryRegistryValue;

}  // namespace

struct MemoryRegistryNode {
    std::map<std::string, std::shared_ptr<MemoryRegistryNode>, NameLess> subkeys;
    std::map<std::string, StoredValue, NameLess> values;
};

namespace {

using Node = MemoryRegistryNode;

class MemoryKey final : public RegistryKey {
  public:
    MemoryKey(std::shared_ptr<Node> node, bool writable)
        : node_(std::move(node)), writable_(writable) {}

    const std::shared_ptr<Node>& KeyNode() const { return node_; }

    bool QueryValueInfo(const std::string& name, std::uint32_t& type,
                        std::uint32_t& size) override {
        const StoredValue* value = Find(name);
        if (value == nullptr) {
            return false;
        }
        type = value->type;
        size = static_cast<std::uint32_t>(value->data.size());
        return true;
    }

    Fetch FetchValue(const std::string& name, std::uint32_t size, std::string& data) override {
        const StoredValue* value = Find(name);
        // A buffer too small for the data is refused (ERROR_MORE_DATA), never filled
        // in part.
        if (value == nullptr) {
            return Fetch::Failed;
        }
        if (value->data.size() > size) {
            return Fetch::TooSmall;
        }
        data = value->data;
        return Fetch::Fetched;
    }

    bool SetValue(const std::string& name, std::uint32_t type, std::string_view data) override {
        const std::string_view stored = AsWineSeesIt(name);
        if (!writable_ || stored.size() > kMaxValueNameLength || data.size() > UINT32_MAX) {
            return false;
        }
        // An existing value keeps the name it was first stored with.
        if (auto found = node_->values.find(stored); found != node_->values.end()) {
            found->second = StoredValue{type, std::string(data)};
        } else {
            node_->values.emplace(std::string(stored), StoredValue{type, std::string(data)});
        }
        return true;
    }

    // The store keeps every value as the bytes it was given: those are exact.
    ValueRead ReadStoredValue(const std::string& name, RegistryData& value) override {
        const StoredValue* stored = Find(name);
        if (stored == nullptr) {
            return ValueRead::Missing;
        }
        value = RegistryData{stored->type, stored->data};
        return ValueRead::Read;
    }

    bool SetStoredValue(const std::string& name, const RegistryData& value) override {
        return SetValue(name, value.type, value.data);
    }

    Removal DeleteValue(const std::string& name) override {
        if (!writable_) {
            return Removal::Failed;
        }
        const auto found = node_->values.find(AsWineSeesIt(name));
        if (found == node_->values.end()) {
            return Removal::Missing;
        }
        node_->values.erase(found);
        return Removal::Removed;
    }

  private:
    const StoredValue* Find(const std::string& name) const {
        const auto found = node_->values.find(AsWineSeesIt(name));
        return found == node_->values.end() ? nullptr : &found->second;
    }

    std::shared_ptr<Node> node_;
    bool writable_;
};

// Walks `path` below `start`, creating missing keys when `create` is set. Null when
// the path is refused (then `refused` is set, where given) or (without `create`) a key on
// the way does not exist.
std::shared_ptr<Node> Walk(std::shared_ptr<Node> start, const std::string& path, bool create,
                           bool* refused = nullptr) {
    const auto refuse = [refused] {
        if (refused != nullptr) {
            *refused = true;
        }
        return nullptr;
    };
    const std::string_view rest = AsWineSeesIt(path);
    if (rest.size() > kMaxPathLength || (!rest.empty() && rest.front() == '\\')) {
        return refuse();
    }
    std::shared_ptr<Node> node = std::move(start);
    std::size_t begin = 0;
    while (begin < rest.size()) {
        std::size_t end = rest.find('\\', begin);
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        const std::string_view name = rest.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty()) {
            continue;  // a doubled or trailing backslash
        }
        if (name.size() > kMaxKeyNameLength) {
            return refuse();  // keys created in front of it stay, as in the registry
        }
        auto found = node->subkeys.find(name);
        if (found == node->subkeys.end()) {
            if (!create) {
                return nullptr;
            }
            found = node->subkeys.emplace(std::string(name), std::make_shared<Node>()).first;
        }
        node = found->second;
    }
    return node;
}

template <typename Map>
std::vector<std::string> NamesOf(const Map& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    return names;
}

// The key a store call starts from: the root, or the node of a key of this store.
std::shared_ptr<Node> StartNode(RegistryKey* from, const std::shared_ptr<Node>& root) {
    if (from == nullptr) {
        return root;
    }
    const auto* key = dynamic_cast<MemoryKey*>(from);
    return key == nullptr ? nullptr : key->KeyNode();
}

std::unique_ptr<RegistryKey> OpenHandle(RegistryKey* from, const std::shared_ptr<Node>& root,
                                        const std::string& path, bool create, bool writable) {
    std::shared_ptr<Node> start = StartNode(from, root);
    std::shared_ptr<Node> node = start ? Walk(std::move(start), path, create) : nullptr;
    if (!node) {
        return nullptr;
    }
    return std::make_unique<MemoryKey>(std::move(node), writable);
}

}  // namespace

MemoryRegistryStore::MemoryRegistryStore() : root_(std::make_shared<Node>()) {}

MemoryRegistryStore::~MemoryRegistryStore() = default;

std::unique_ptr<RegistryKey> MemoryRegistryStore::OpenKey(RegistryKey* from,
                                                          const std::string& path, Access access) {
    return OpenHandle(from, root_, path, false, access == Access::Full);
}

std::unique_ptr<RegistryKey> MemoryRegistryStore::CreateKey(RegistryKey* from,
                                                            const std::string& path) {
    return OpenHandle(from, root_, path, true, true);
}

Removal MemoryRegistryStore::DeleteEmptyKey(const std::string& path) {
    const std::string_view seen = AsWineSeesIt(path);
    const std::size_t end = seen.find_last_not_of('\\');
    if (end == std::string_view::npos) {
        return Removal::Failed;  // never the root
    }
    const std::size_t separator = seen.find_last_of('\\', end);
    const std::string parentPath(separator == std::string_view::npos ? std::string_view()
                                                                     : seen.substr(0, separator));
    const std::string_view name =
        seen.substr(separator == std::string_view::npos ? 0 : separator + 1,
                    end - (separator == std::string_view::npos ? 0 : separator + 1) + 1);
    bool refused = false;
    const std::shared_ptr<Node> parent = Walk(root_, parentPath, false, &refused);
    if (!parent) {
        return refused ? Removal::Failed : Removal::Missing;
    }
    const auto found = parent->subkeys.find(name);
    if (found == parent->subkeys.end()) {
        return Removal::Missing;
    }
    if (!found->second->values.empty() || !found->second->subkeys.empty()) {
        return Removal::NotEmpty;
    }
    parent->subkeys.erase(found);
    return Removal::Removed;
}

KeyLookup MemoryRegistryStore::LookUpKey(RegistryKey* from, const std::string& path) {
    std::shared_ptr<Node> start = StartNode(from, root_);
    if (!start) {
        return KeyLookup::Refused;
    }
    bool refused = false;
    if (Walk(std::move(start), path, false, &refused)) {
        return KeyLookup::Found;
    }
    return refused ? KeyLookup::Refused : KeyLookup::Missing;
}

std::u16string MemoryRegistryStore::NameIdentity(std::string_view name) {
    const std::string whole(name);
    std::u16string identity;
    for (const char c : AsWineSeesIt(whole)) {
        identity.push_back(FoldedCharacter(static_cast<unsigned char>(c)));
    }
    return identity;
}

std::vector<std::string> MemoryRegistryStore::ValueNames(const std::string& path) {
    const std::shared_ptr<Node> node = Walk(root_, path, false);
    return node ? NamesOf(node->values) : std::vector<std::string>{};
}

std::vector<std::string> MemoryRegistryStore::SubkeyNames(const std::string& path) {
    const std::shared_ptr<Node> node = Walk(root_, path, false);
    return node ? NamesOf(node->subkeys) : std::vector<std::string>{};
}

namespace {

void AddToSnapshot(const Node& node, const std::string& path, MemoryRegistrySnapshot& snapshot) {
    auto& values = snapshot[path];
    for (const auto& [name, value] : node.values) {
        values.emplace(name, MemoryRegistryValue{value.type, value.data});
    }
    for (const auto& [name, child] : node.subkeys) {
        AddToSnapshot(*child, path.empty() ? name : path + "\\" + name, snapshot);
    }
}

}  // namespace

MemoryRegistrySnapshot MemoryRegistryStore::Snapshot() const {
    MemoryRegistrySnapshot snapshot;
    AddToSnapshot(*root_, "", snapshot);
    return snapshot;
}

bool MemoryRegistryStore::RemoveValue(const std::string& path, const std::string& name) {
    const std::shared_ptr<Node> node = Walk(root_, path, false);
    if (!node) {
        return false;
    }
    const auto found = node->values.find(AsWineSeesIt(name));
    if (found == node->values.end()) {
        return false;
    }
    node->values.erase(found);
    return true;
}

}  // namespace tw
