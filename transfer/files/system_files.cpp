// SystemFiles(): the FileSystem of the program, straight onto the platform's calls.
#include "file_system.h"
#include "folders.h"

namespace tw::platform {
namespace {

// Hands each FileSystem call to the free function of tw::platform that does the work, with the
// arguments as they came, and returns its result unchanged; Close alone goes to the handle itself.
// No code is translated and no call retried here, so a caller sees exactly the platform's IoCode
// and keeps any needed order of calls itself. SystemFiles gives out the one object, which a user
// such as SaveTarget holds as a FileSystem reference.
class OperatingSystemFiles final : public FileSystem {
  public:
    IoCode OpenForReading(const std::string& name, FileHandle& file) override {
        return OpenFileForReading(name, file);
    }
    IoCode OpenForWriting(const std::string& name, FileHandle& file) override {
        return OpenFileForWriting(name, file);
    }
    IoCode CreateNewFile(const std::string& name, FileHandle& file) override {
        // The qualification is needed: inside the class the bare name finds this member, which
        // hides the free function, so the call would recurse without end. The three open functions
        // have names of their own and go without.
        return platform::CreateNewFile(name, file);
    }
    IoCode OpenForUpdate(const std::string& name, FileHandle& file) override {
        return OpenFileForUpdate(name, file);
    }
    FileHandle StandardInput() override { return platform::StandardInput(); }
    FileHandle StandardOutput() override { return platform::StandardOutput(); }
    bool HasStandardOutput() override { return platform::HasStandardOutput(); }
    bool IsConsole(const FileHandle& file) noexcept override { return platform::IsConsole(file); }

    IoCode Read(FileHandle& file, char* buffer, std::size_t capacity,
                std::size_t& got) noexcept override {
        return platform::Read(file, buffer, capacity, got);
    }
    // Unlike Read with `got`, no count comes back: the code is all the caller learns.
    IoCode Write(FileHandle& file, const char* bytes, std::size_t count) noexcept override {
        return platform::Write(file, bytes, count);
    }
    IoCode Close(FileHandle& file) noexcept override { return file.Close(); }

    IoCode ProbeWriteTarget(const std::string& name, TargetKind& kind) override {
        return platform::ProbeWriteTarget(name, kind);
    }
    IoCode ResolveFinalName(const std::string& name, SaveName& chosen) override {
        return platform::ResolveFinalName(name, chosen);
    }
    // Returns nothing, as RemoveFileQuietly does, so a caller cannot tell from the call whether a
    // file stayed.
    void RemoveStaleTempFiles(const std::string& target) override {
        platform::RemoveStaleTempFiles(target);
    }
    IoCode CreateTempFileBeside(const std::string& target, std::string& tempName,
                                FileHandle& file) override {
        return platform::CreateTempFileBeside(target, tempName, file);
    }
    IoCode CreateTempFileElsewhere(const std::string& target, std::string& tempName,
                                   FileHandle& file) override {
        return platform::CreateTempFileElsewhere(target, tempName, file);
    }
    IoCode Flush(FileHandle& file) noexcept override { return platform::Flush(file); }
    IoCode SeekToStart(FileHandle& file) noexcept override { return platform::SeekToStart(file); }
    IoCode SeekTo(FileHandle& file, std::uint64_t offset) noexcept override {
        return platform::SeekTo(file, offset);
    }
    IoCode ReplaceTarget(FileHandle& held, const std::string& from,
                         const std::string& to) override {
        return platform::ReplaceTarget(held, from, to);
    }
    IoCode MoveReplacing(const std::string& from, const std::string& to) override {
        return platform::MoveReplacing(from, to);
    }
    void RemoveFileQuietly(const std::string& name) override { platform::RemoveFileQuietly(name); }
    IoCode MarkReadOnly(const std::string& name) override { return platform::MarkReadOnly(name); }

    IoCode ListFiles(const std::string& folder, std::vector<std::string>& names) override {
        return platform::ListFiles(folder, names);
    }
    IoCode CreateFolder(const std::string& name) override { return platform::CreateFolder(name); }
    IoCode NameExists(const std::string& name, bool& exists) override {
        return platform::NameExists(name, exists);
    }
};

}  // namespace

FileSystem& SystemFiles() noexcept {
    // Built at the first call, and only once even when threads race for it, so it is ready for
    // callers that run during static initialisation too.
    static OperatingSystemFiles files;  // holds no state of its own
    return files;
}

}  // namespace tw::platform
