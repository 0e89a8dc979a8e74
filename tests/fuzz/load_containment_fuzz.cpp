// The whole load on any file, into any report type, against the in-memory registry
// (which cuts long names as Wine does): every key it creates and every value it writes
// lies in the chosen type's key or below it; no file handle and no key stays open; and
// a save of the same type afterwards succeeds or stops with one of its own messages.
//
// Input: the first byte chooses the report type (modulo 3); the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exception.h"
#include "fault_injection.h"
#include "memory_registry_store.h"
#include "report_transfer.h"

namespace {

const std::string kSettings = "Software\\VB and VBA Program Settings\\Tarnwell\\2.0\\Settings\\";

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

struct ScratchFile {
    explicit ScratchFile(const char* pattern) : name(pattern) {
        const int fd = mkstemp(name.data());
        Check(fd >= 0, "a scratch file");
        close(fd);
    }
    ~ScratchFile() { unlink(name.c_str()); }
    std::string name;
};

bool SameKeyOrBelow(const std::string& path, const std::string& key) {
    return path == key || (path.size() > key.size() && path.compare(0, key.size(), key) == 0 &&
                           path[key.size()] == '\\');
}

// Keys of `after` that are new or hold other values than in `before`, and keys of
// `before` that are gone, must all be `key` or lie below it.
bool ChangedOnlyIn(const tw::MemoryRegistrySnapshot& before,
                   const tw::MemoryRegistrySnapshot& after, const std::string& key) {
    auto same = [](const auto& left, const auto& right) {
        if (left.size() != right.size()) {
            return false;
        }
        for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
            if (l->first != r->first || l->second.type != r->second.type ||
                l->second.data != r->second.data) {
                return false;
            }
        }
        return true;
    };
    for (const auto& [path, values] : after) {
        const auto found = before.find(path);
        if ((found == before.end() || !same(found->second, values)) && !SameKeyOrBelow(path, key)) {
            return false;
        }
    }
    for (const auto& [path, values] : before) {
        if (after.find(path) == after.end() && !SameKeyOrBelow(path, key)) {
            return false;
        }
    }
    return true;
}

// The messages are compared in front of their umlauts: clang, which builds this tree,
// keeps the product's texts in UTF-8 rather than Windows-1252.
bool IsRegistryMessage(const std::string& message) {
    return message.rfind("Konnte Daten f", 0) == 0;
}

bool IsSaveMessage(const std::string& message) {
    for (const char* start : {"Ung", "Konnte Daten f"}) {
        if (message.rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile source("/tmp/tw-load-fuzz-in-XXXXXX");
    static const ScratchFile target("/tmp/tw-load-fuzz-out-XXXXXX");
    if (size == 0) {
        return 0;
    }
    const auto type = static_cast<tw::ReportType>(data[0] % 3);
    if (FILE* out = std::fopen(source.name.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
    } else {
        Check(false, "writing the input file");
    }

    // Every type's properties key, and values in the keys a cut path could reach.
    tw::MemoryRegistryStore registry;
    for (const char* typeName : {"Table", "List", "Comic"}) {
        registry.CreateKey(nullptr, kSettings + typeName + "\\Properties");
    }
    for (const std::string key : {"", "Software", "Software\\VB and VBA Program Settings"}) {
        registry.CreateKey(nullptr, key)->SetValue("Bold", tw::kRegSz, std::string("1", 2));
    }
    const tw::MemoryRegistrySnapshot before = registry.Snapshot();

    tw::test::FaultPlan plan;  // never armed: it only counts what is open
    tw::test::FaultyRegistryStore store(registry, plan);
    tw::test::FaultyFileSystem files(tw::platform::SystemFiles(), plan);
    tw::ReportTransfer transfer(store, files);
    try {
        transfer.Load(source.name, type);
    } catch (const tw::ERegistryException& e) {
        Check(IsRegistryMessage(e.Message()), "the load's registry message");
    }
    Check(store.OpenKeys() == 0 && files.OpenFiles() == 0, "nothing left open by the load");

    std::string typeKey = kSettings + std::string(tw::TypeSegment(type));
    typeKey.pop_back();  // the key itself, without its backslash
    Check(ChangedOnlyIn(before, registry.Snapshot(), typeKey), "writes only below the type key");

    plan.Disarm();
    try {
        transfer.Save(target.name, type);
    } catch (const tw::Exception& e) {
        Check(IsSaveMessage(e.Message()), "the save's message");
    }
    Check(store.OpenKeys() == 0 && files.OpenFiles() == 0, "nothing left open by the save");
    return 0;
}
