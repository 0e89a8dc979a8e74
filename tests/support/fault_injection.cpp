#include "fault_injection.h"

#include <utility>

namespace tw::test {
namespace {

constexpr platform::IoCode kMoreData = 234;  // ERROR_MORE_DATA

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points at a new
// CallKind without a text here. The "?" is left for a value outside the enumeration.
const char* NameOf(CallKind kind) {
    switch (kind) {
        case CallKind::OpenForReading:
            return "open for reading";
        case CallKind::OpenForWriting:
            return "open for writing";
        case CallKind::CreateNewFile:
            return "create a new file";
        case CallKind::OpenForUpdate:
            return "open for update";
        case CallKind::Read:
            return "read";
        case CallKind::Write:
            return "write";
        case CallKind::Close:
            return "close";
        case CallKind::Flush:
            return "flush";
        case CallKind::SeekToStart:
            return "seek to the start";
        case CallKind::SeekTo:
            return "seek";
        case CallKind::ProbeWriteTarget:
            return "probe the target";
        case CallKind::ResolveFinalName:
            return "resolve the final name";
        case CallKind::CreateTempFile:
            return "create a temporary file";
        case CallKind::CreateTempFileElsewhere:
            return "create a temporary file elsewhere";
        case CallKind::ReplaceTarget:
            return "replace the target";
        case CallKind::MoveReplacing:
            return "move replacing";
        case CallKind::ListFiles:
            return "list files";
        case CallKind::CreateFolder:
            return "create folder";
        case CallKind::NameExists:
            return "look up a name";
        case CallKind::OpenKey:
            return "open key";
        case CallKind::CreateKey:
            return "create key";
        case CallKind::LookUpKey:
            return "look up key";
        case CallKind::QueryValue:
            return "query value";
        case CallKind::FetchValue:
            return "fetch value";
        case CallKind::SetValue:
            return "set value";
        case CallKind::ReadStoredValue:
            return "read a value exactly";
        case CallKind::SetStoredValue:
            return "put a value back";
        case CallKind::DeleteValue:
            return "delete value";
        case CallKind::DeleteKey:
            return "delete key";
        case CallKind::FlushKey:
            return "flush key";
    }
    return "?";
}

// This rests on the order of CallKind: file kinds stand in front of OpenKey, registry kinds from
// OpenKey on. A new kind must be added on its own side of that border.
bool IsFileCall(CallKind kind) {
    return kind < CallKind::OpenKey;
}

// Clearing the record restarts the numbering, so `n` counts from this call on. Kinds given to
// FailEvery stay in force. An `n` of 0 arms nothing, because the first call already has number 1.
void FaultPlan::FailCall(std::size_t n, platform::IoCode code) {
    armedCall_ = n;
    armedCode_ = code;
    calls_.clear();
}

// Entries add up, and MustFail takes the first that matches, so a second code for the same kind
// has no effect until Disarm() has emptied the list. The record and the armed call stay as they
// are.
void FaultPlan::FailEvery(CallKind kind, platform::IoCode code) {
    alwaysFailing_.emplace_back(kind, code);
}

// The watcher stays in place; Watch with an empty function takes it away.
void FaultPlan::Disarm() {
    armedCall_ = 0;
    alwaysFailing_.clear();
    calls_.clear();
}

bool FaultPlan::MustFail(Call call) {
    // The watcher runs before the call is recorded or its fate decided, so it sees `failed` still
    // false and Calls() without this call.
    if (watcher_) {
        watcher_(call);
    }
    // A kind that always fails is looked for before the armed number. Such a call is recorded and
    // takes a number like the others, but its `failed` stays false, so the record marks only the
    // armed failure.
    for (const auto& [kind, code] : alwaysFailing_) {
        if (kind == call.kind) {
            lastCode_ = code;
            calls_.push_back(std::move(call));  // not the armed failure
            return true;
        }
    }
    // The number of a call is the size of the record before it, plus one. With call 3 armed and
    // two calls recorded, 2 + 1 matches and this one fails; the record then grows, so the match
    // does not come again until the record is cleared.
    call.failed = calls_.size() + 1 == armedCall_;
    lastCode_ = armedCode_;
    calls_.push_back(std::move(call));
    return calls_.back().failed;
}

// ---- Files ----

std::string OldNameOf(const std::string& target) {
    return target + ".replaced";
}

// Because of noexcept, an exception from the watcher, or from memory running out while the call is
// recorded, ends the program here. The registry wrappers call the plan directly and let such an
// exception through.
bool FaultyFileSystem::MustFail(CallKind kind, const std::string& subject) noexcept {
    return plan_.MustFail(Call{kind, subject});
}

std::string FaultyFileSystem::NameOf(const platform::FileHandle& file) const {
    const auto found = names_.find(file.Get());
    return found == names_.end() ? std::string() : found->second;
}

// Only a successful open that gave an owned handle enters the map, so borrowed streams do not
// count in OpenFiles(). The code is handed back unchanged, which lets the open methods wrap the
// inner call in this one.
platform::IoCode FaultyFileSystem::Opened(platform::IoCode code, const std::string& name,
                                          const platform::FileHandle& file) {
    if (code == 0 && file.IsOwned()) {
        names_[file.Get()] = name;
    }
    return code;
}

platform::IoCode FaultyFileSystem::OpenForReading(const std::string& name,
                                                  platform::FileHandle& file) {
    // On a planned failure the inner system is not called, so nothing is opened, `file` is left
    // alone and the map gets no entry. The other opens and creates work the same way.
    if (MustFail(CallKind::OpenForReading, name)) {
        return plan_.Code();
    }
    return Opened(inner_.OpenForReading(name, file), name, file);
}

platform::IoCode FaultyFileSystem::OpenForWriting(const std::string& name,
                                                  platform::FileHandle& file) {
    if (MustFail(CallKind::OpenForWriting, name)) {
        return plan_.Code();
    }
    return Opened(inner_.OpenForWriting(name, file), name, file);
}

platform::IoCode FaultyFileSystem::CreateNewFile(const std::string& name,
                                                 platform::FileHandle& file) {
    if (MustFail(CallKind::CreateNewFile, name)) {
        return plan_.Code();
    }
    return Opened(inner_.CreateNewFile(name, file), name, file);
}

platform::IoCode FaultyFileSystem::OpenForUpdate(const std::string& name,
                                                 platform::FileHandle& file) {
    if (MustFail(CallKind::OpenForUpdate, name)) {
        return plan_.Code();
    }
    return Opened(inner_.OpenForUpdate(name, file), name, file);
}

platform::IoCode FaultyFileSystem::Read(platform::FileHandle& file, char* buffer,
                                        std::size_t capacity, std::size_t& got) noexcept {
    if (MustFail(CallKind::Read, NameOf(file))) {
        // The caller gets a count of 0 with the failure, not a number left over from an earlier
        // read.
        got = 0;
        return plan_.Code();
    }
    return inner_.Read(file, buffer, capacity, got);
}

platform::IoCode FaultyFileSystem::Write(platform::FileHandle& file, const char* bytes,
                                         std::size_t count) noexcept {
    if (MustFail(CallKind::Write, NameOf(file))) {
        return plan_.Code();  // nothing written, as when the device has no room
    }
    return inner_.Write(file, bytes, count);
}

// A failed close still lets the handle go, as the systems do. Letting go of a borrowed
// stream closes nothing, and cannot fail.
platform::IoCode FaultyFileSystem::Close(platform::FileHandle& file) noexcept {
    // Borrowed streams go past the plan, so letting one go takes no call number and leaves no
    // record.
    if (!file.IsOwned()) {
        return inner_.Close(file);
    }
    const bool fail = MustFail(CallKind::Close, NameOf(file));
    // The name and the map entry are looked up by native handle, so both steps come before the
    // inner close, which lets that handle go. An entry left behind would keep OpenFiles() too
    // high.
    Forget(file.Get());
    const platform::IoCode code = inner_.Close(file);
    // The inner close has run in either case; a planned failure only replaces the code it
    // returned.
    return fail ? plan_.Code() : code;
}

platform::IoCode FaultyFileSystem::Flush(platform::FileHandle& file) noexcept {
    if (MustFail(CallKind::Flush, NameOf(file))) {
        return plan_.Code();
    }
    return inner_.Flush(file);
}

platform::IoCode FaultyFileSystem::SeekToStart(platform::FileHandle& file) noexcept {
    if (MustFail(CallKind::SeekToStart, NameOf(file))) {
        return plan_.Code();
    }
    return inner_.SeekToStart(file);
}

platform::IoCode FaultyFileSystem::SeekTo(platform::FileHandle& file,
                                          std::uint64_t offset) noexcept {
    if (MustFail(CallKind::SeekTo, NameOf(file))) {
        return plan_.Code();
    }
    return inner_.SeekTo(file, offset);
}

// On a planned failure `kind` stays as the caller passed it, and so do `chosen`, `names` and
// `exists` in the similar calls below.
platform::IoCode FaultyFileSystem::ProbeWriteTarget(const std::string& name,
                                                    platform::TargetKind& kind) {
    if (MustFail(CallKind::ProbeWriteTarget, name)) {
        return plan_.Code();
    }
    return inner_.ProbeWriteTarget(name, kind);
}

platform::IoCode FaultyFileSystem::ResolveFinalName(const std::string& name,
                                                    platform::SaveName& chosen) {
    if (MustFail(CallKind::ResolveFinalName, name)) {
        return plan_.Code();
    }
    return inner_.ResolveFinalName(name, chosen);
}

platform::IoCode FaultyFileSystem::CreateTempFileBeside(const std::string& target,
                                                        std::string& tempName,
                                                        platform::FileHandle& file) {
    if (MustFail(CallKind::CreateTempFile, target)) {
        return plan_.Code();
    }
    const platform::IoCode code = inner_.CreateTempFileBeside(target, tempName, file);
    // The create is recorded under the target's name, but the handle is mapped to the temporary
    // name, so later reads, writes and the close appear under that one. `tempName` is used only
    // after a success.
    return Opened(code, code == 0 ? tempName : std::string(), file);
}

platform::IoCode FaultyFileSystem::CreateTempFileElsewhere(const std::string& target,
                                                           std::string& tempName,
                                                           platform::FileHandle& file) {
    if (MustFail(CallKind::CreateTempFileElsewhere, target)) {
        return plan_.Code();
    }
    const platform::IoCode code = inner_.CreateTempFileElsewhere(target, tempName, file);
    return Opened(code, code == 0 ? tempName : std::string(), file);
}

platform::IoCode FaultyFileSystem::ReplaceTarget(platform::FileHandle& held,
                                                 const std::string& from, const std::string& to) {
    // Taken before anything can close `held`, because the map entry can be found only by this
    // value once the handle has been let go.
    const platform::FileHandle::Native heldNative = held.Get();
    if (MustFail(CallKind::ReplaceTarget, to)) {
        const platform::IoCode code = plan_.Code();
        // A replace that stops half-way has closed the new file (it opens it for itself)
        // and moved the old one out of the way.
        if (code == platform::kReplacementNotMoved ||
            code == platform::kReplacementNotMovedOldRenamed) {
            Forget(heldNative);
            inner_.Close(held);
            if (code == platform::kReplacementNotMoved) {
                inner_.RemoveFileQuietly(to);
            } else {
                inner_.MoveReplacing(to, OldNameOf(to));
            }
        }
        return code;
    }
    const platform::IoCode code = inner_.ReplaceTarget(held, from, to);
    // The inner replace may close the handle itself, without passing through Close above, so its
    // entry is dropped here. Where the handle is still held, the entry stays until the caller
    // closes it.
    if (!held.IsHeld()) {
        Forget(heldNative);  // the system's road closed it
    }
    return code;
}

platform::IoCode FaultyFileSystem::MoveReplacing(const std::string& from, const std::string& to) {
    // The record names only the destination; `from` does not appear in it.
    if (MustFail(CallKind::MoveReplacing, to)) {
        return plan_.Code();
    }
    return inner_.MoveReplacing(from, to);
}

platform::IoCode FaultyFileSystem::ListFiles(const std::string& folder,
                                             std::vector<std::string>& names) {
    if (MustFail(CallKind::ListFiles, folder)) {
        return plan_.Code();
    }
    return inner_.ListFiles(folder, names);
}

platform::IoCode FaultyFileSystem::CreateFolder(const std::string& name) {
    if (MustFail(CallKind::CreateFolder, name)) {
        return plan_.Code();
    }
    return inner_.CreateFolder(name);
}

platform::IoCode FaultyFileSystem::NameExists(const std::string& name, bool& exists) {
    if (MustFail(CallKind::NameExists, name)) {
        return plan_.Code();
    }
    return inner_.NameExists(name, exists);
}

// ---- Registry ----

class FaultyRegistryStore::Key final : public RegistryKey {
  public:
    // A Key is made only around an inner key that did open, and it counts itself in and out of
    // openKeys_. It also uses its owner for the plan, so the store must outlive the keys it gave
    // out.
    Key(FaultyRegistryStore& owner, std::unique_ptr<RegistryKey> key, std::string path)
        : owner_(owner), key_(std::move(key)), path_(std::move(path)) {
        ++owner_.openKeys_;
    }
    ~Key() override { --owner_.openKeys_; }

    // The inner store knows only its own keys, so Open and LookUpKey pass this one on instead of
    // the wrapper.
    RegistryKey* Inner() const { return key_.get(); }
    const std::string& Path() const { return path_; }

    bool QueryValueInfo(const std::string& name, std::uint32_t& type,
                        std::uint32_t& size) override {
        // A planned failure stops the && before the inner key is asked, so `type` and `size` are
        // not written. The setters below rely on the same order to leave the stored value
        // untouched.
        return !owner_.plan_.MustFail(Call{CallKind::QueryValue, name, path_}) &&
               key_->QueryValueInfo(name, type, size);
    }
    Fetch FetchValue(const std::string& name, std::uint32_t size, std::string& data) override {
        if (owner_.plan_.MustFail(Call{CallKind::FetchValue, name, path_})) {
            // The planned code picks the kind of failure: 234 reads as data that no longer fits
            // the size asked for, another code as a plain failure. The other calls on a key fail
            // alike for every code.
            return owner_.plan_.Code() == kMoreData ? Fetch::TooSmall : Fetch::Failed;
        }
        return key_->FetchValue(name, size, data);
    }
    bool SetValue(const std::string& name, std::uint32_t type, std::string_view data) override {
        // The type and a copy of the data go into the record even when the call fails, so a test
        // can see what would have been stored.
        return !owner_.plan_.MustFail(
                   Call{CallKind::SetValue, name, path_, type, std::string(data)}) &&
               key_->SetValue(name, type, data);
    }
    ValueRead ReadStoredValue(const std::string& name, RegistryData& value) override {
        if (owner_.plan_.MustFail(Call{CallKind::ReadStoredValue, name, path_})) {
            return ValueRead::Failed;
        }
        return key_->ReadStoredValue(name, value);
    }
    bool SetStoredValue(const std::string& name, const RegistryData& value) override {
        return !owner_.plan_.MustFail(
                   Call{CallKind::SetStoredValue, name, path_, value.type, value.data}) &&
               key_->SetStoredValue(name, value);
    }
    Removal DeleteValue(const std::string& name) override {
        if (owner_.plan_.MustFail(Call{CallKind::DeleteValue, name, path_})) {
            return Removal::Failed;
        }
        return key_->DeleteValue(name);
    }

  private:
    FaultyRegistryStore& owner_;
    std::unique_ptr<RegistryKey> key_;
    std::string path_;  // from the root, as the opens named it
};

std::unique_ptr<RegistryKey> FaultyRegistryStore::Open(CallKind kind, RegistryKey* from,
                                                       const std::string& path, Access access) {
    // The cast is unchecked: `from` must be null or a key that a FaultyRegistryStore gave out, not
    // one taken from the inner store.
    const auto* fromKey = static_cast<Key*>(from);
    // The record needs the path from the root, while the caller gives one relative to `from`. A
    // key at "A\B" with path "C" gives "A\B\C", with an empty path "A\B"; without a key the path
    // is taken as it stands.
    const std::string fullPath =
        fromKey == nullptr ? path
                           : (path.empty() ? fromKey->Path() : fromKey->Path() + "\\" + path);
    // A planned failure gives null, the same answer as an inner open that fails; the armed code is
    // not passed on.
    if (plan_.MustFail(Call{kind, fullPath})) {
        return nullptr;
    }
    RegistryKey* innerFrom = fromKey == nullptr ? nullptr : fromKey->Inner();
    // The inner store gets the relative path with its own key, not the full path built for the
    // record. `access` matters only for OpenKey, as CreateKey takes none.
    std::unique_ptr<RegistryKey> key = kind == CallKind::CreateKey
                                           ? inner_.CreateKey(innerFrom, path)
                                           : inner_.OpenKey(innerFrom, path, access);
    return key ? std::make_unique<Key>(*this, std::move(key), fullPath) : nullptr;
}

std::unique_ptr<RegistryKey> FaultyRegistryStore::OpenKey(RegistryKey* from,
                                                          const std::string& path, Access access) {
    return Open(CallKind::OpenKey, from, path, access);
}

std::unique_ptr<RegistryKey> FaultyRegistryStore::CreateKey(RegistryKey* from,
                                                            const std::string& path) {
    return Open(CallKind::CreateKey, from, path, Access::Full);
}

KeyLookup FaultyRegistryStore::LookUpKey(RegistryKey* from, const std::string& path) {
    const auto* fromKey = static_cast<Key*>(from);
    const std::string fullPath =
        fromKey == nullptr ? path
                           : (path.empty() ? fromKey->Path() : fromKey->Path() + "\\" + path);
    // A lookup hands out no key, so openKeys_ does not change. The planned answer is Refused, so a
    // test can tell it from a key that is missing.
    if (plan_.MustFail(Call{CallKind::LookUpKey, fullPath})) {
        return KeyLookup::Refused;
    }
    return inner_.LookUpKey(fromKey == nullptr ? nullptr : fromKey->Inner(), path);
}

bool FaultyRegistryStore::FlushKey(const std::string& path) {
    if (plan_.MustFail(Call{CallKind::FlushKey, path})) {
        return false;
    }
    return inner_.FlushKey(path);
}

Removal FaultyRegistryStore::DeleteEmptyKey(const std::string& path) {
    // Recorded as DeleteKey with the path as given, which is already from the root since there is
    // no starting key. On a planned failure the key stays in the inner store.
    if (plan_.MustFail(Call{CallKind::DeleteKey, path})) {
        return Removal::Failed;
    }
    return inner_.DeleteEmptyKey(path);
}

}  // namespace tw::test
