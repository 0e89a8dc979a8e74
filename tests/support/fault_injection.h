// Stand-ins between the core and its files and registry that fail a chosen call.
//
// The file and registry calls of one operation share one numbering (a FaultPlan),
// which records every call and can be armed to fail call N: a file call with a chosen
// code, a registry call as the registry refuses one. Both stand-ins count what is open
// through them, so a test can see that an operation leaves no file handle and no key
// open on any path, and the record of a run without failures tells what the calls in
// front of call N did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"
#include "registry_store.h"

namespace tw::test {

enum class CallKind {
    // Files
    OpenForReading,
    OpenForWriting,
    CreateNewFile,
    OpenForUpdate,
    Read,
    Write,
    Close,
    Flush,
    SeekToStart,
    SeekTo,
    ProbeWriteTarget,
    ResolveFinalName,
    CreateTempFile,
    CreateTempFileElsewhere,
    ReplaceTarget,
    MoveReplacing,
    ListFiles,
    CreateFolder,
    NameExists,
    // Registry
    OpenKey,
    CreateKey,
    LookUpKey,
    QueryValue,
    FetchValue,
    SetValue,
    ReadStoredValue,
    SetStoredValue,
    DeleteValue,
    DeleteKey,
    FlushKey,
};

const char* NameOf(CallKind kind);
bool IsFileCall(CallKind kind);

struct Call {
    Call(CallKind kind, std::string subject, std::string key = {}, std::uint32_t type = 0,
         std::string data = {})
        : kind(kind),
          subject(std::move(subject)),
          key(std::move(key)),
          type(type),
          data(std::move(data)) {}

    CallKind kind;
    std::string subject;     // the file (for calls on an open file, the name it was opened
                             // by), the key's path from the root, or the value's name
    std::string key;         // for value calls: the path of the key from the root
    std::uint32_t type = 0;  // for SetValue: what it stores
    std::string data;
    bool failed = false;  // failed on purpose
};

class FaultPlan {
  public:
    // Call `n` (counting from 1) fails; a file call returns `code`. The record of
    // calls starts afresh. Where the failing call is a ReplaceTarget with one of the
    // codes of a replace that stopped half-way, the files are left as the system leaves
    // them: for 1176 the target is gone, for 1177 it lies under another name
    // (OldNameOf), and either way the temporary file is closed. A failing FetchValue
    // with code 234 (ERROR_MORE_DATA) reports data that grew meanwhile.
    void FailCall(std::size_t n, platform::IoCode code);
    // Besides: every call of `kind` fails with `code`, until Disarm(); for sending an
    // operation down another road.
    void FailEvery(CallKind kind, platform::IoCode code);
    // Every call succeeds; the record of calls starts afresh.
    void Disarm();
    // Besides: `watcher` sees each call before it is made (or fails), for taking the state
    // that a kill at that moment would leave; none: no watcher.
    void Watch(std::function<void(const Call&)> watcher) { watcher_ = std::move(watcher); }

    // For the stand-ins: records the call; true where it must fail.
    bool MustFail(Call call);
    // The code the file call that must fail gives.
    platform::IoCode Code() const noexcept { return lastCode_; }

    const std::vector<Call>& Calls() const noexcept { return calls_; }

  private:
    std::size_t armedCall_ = 0;  // 0: none
    platform::IoCode armedCode_ = 0;
    platform::IoCode lastCode_ = 0;
    std::vector<std::pair<CallKind, platform::IoCode>> alwaysFailing_;
    std::vector<Call> calls_;
    std::function<void(const Call&)> watcher_;
};

// Where a replace that stopped with 1177 leaves the old target.
std::string OldNameOf(const std::string& target);

class FaultyFileSystem final : public platform::FileSystem {
  public:
    FaultyFileSystem(platform::FileSystem& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

    // Files opened or created through this and not yet closed.
    int OpenFiles() const noexcept { return static_cast<int>(names_.size()); }

    platform::IoCode OpenForReading(const std::string& name, platform::FileHandle& file) override;
    platform::IoCode OpenForWriting(const std::string& name, platform::FileHandle& file) override;
    platform::IoCode CreateNewFile(const std::string& name, platform::FileHandle& file) override;
    platform::IoCode OpenForUpdate(const std::string& name, platform::FileHandle& file) override;
    platform::FileHandle StandardInput() override { return inner_.StandardInput(); }
    platform::FileHandle StandardOutput() override { return inner_.StandardOutput(); }
    bool HasStandardOutput() override { return inner_.HasStandardOutput(); }
    bool IsConsole(const platform::FileHandle& file) noexcept override {
        return inner_.IsConsole(file);
    }
    platform::IoCode Read(platform::FileHandle& file, char* buffer, std::size_t capacity,
                          std::size_t& got) noexcept override;
    platform::IoCode Write(platform::FileHandle& file, const char* bytes,
                           std::size_t count) noexcept override;
    platform::IoCode Close(platform::FileHandle& file) noexcept override;
    platform::IoCode Flush(platform::FileHandle& file) noexcept override;
    platform::IoCode SeekToStart(platform::FileHandle& file) noexcept override;
    platform::IoCode SeekTo(platform::FileHandle& file, std::uint64_t offset) noexcept override;
    platform::IoCode ProbeWriteTarget(const std::string& name, platform::TargetKind& kind) override;
    platform::IoCode ResolveFinalName(const std::string& name, platform::SaveName& chosen) override;
    void RemoveStaleTempFiles(const std::string& target) override {
        inner_.RemoveStaleTempFiles(target);
    }
    platform::IoCode CreateTempFileBeside(const std::string& target, std::string& tempName,
                                          platform::FileHandle& file) override;
    platform::IoCode CreateTempFileElsewhere(const std::string& target, std::string& tempName,
                                             platform::FileHandle& file) override;
    platform::IoCode ReplaceTarget(platform::FileHandle& held, const std::string& from,
                                   const std::string& to) override;
    platform::IoCode MoveReplacing(const std::string& from, const std::string& to) override;
    void RemoveFileQuietly(const std::string& name) override { inner_.RemoveFileQuietly(name); }
    platform::IoCode MarkReadOnly(const std::string& name) override {
        return inner_.MarkReadOnly(name);
    }
    platform::IoCode ListFiles(const std::string& folder, std::vector<std::string>& names) override;
    platform::IoCode CreateFolder(const std::string& name) override;
    platform::IoCode NameExists(const std::string& name, bool& exists) override;

  private:
    bool MustFail(CallKind kind, const std::string& subject) noexcept;
    // The name an open file was opened by ("" for a standard stream).
    std::string NameOf(const platform::FileHandle& file) const;
    // Counts a file that an open or create gave out.
    platform::IoCode Opened(platform::IoCode code, const std::string& name,
                            const platform::FileHandle& file);
    void Forget(platform::FileHandle::Native native) noexcept { names_.erase(native); }

    platform::FileSystem& inner_;
    FaultPlan& plan_;
    std::map<platform::FileHandle::Native, std::string> names_;  // the files open
};

class FaultyRegistryStore final : public RegistryStore {
  public:
    FaultyRegistryStore(RegistryStore& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

    // Keys opened or created through this that are still open.
    int OpenKeys() const noexcept { return openKeys_; }

    std::unique_ptr<RegistryKey> OpenKey(RegistryKey* from, const std::string& path,
                                         Access access) override;
    std::unique_ptr<RegistryKey> CreateKey(RegistryKey* from, const std::string& path) override;
    Removal DeleteEmptyKey(const std::string& path) override;
    // Refused where it fails, as the registry answers a lookup that fails otherwise than
    // by a missing key.
    KeyLookup LookUpKey(RegistryKey* from, const std::string& path) override;
    bool FlushKey(const std::string& path) override;
    std::u16string NameIdentity(std::string_view name) override {
        return inner_.NameIdentity(name);
    }

  private:
    class Key;
    std::unique_ptr<RegistryKey> Open(CallKind kind, RegistryKey* from, const std::string& path,
                                      Access access);

    RegistryStore& inner_;
    FaultPlan& plan_;
    int openKeys_ = 0;
};

}  // namespace tw::test
