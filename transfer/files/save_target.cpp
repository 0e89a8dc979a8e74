#include "save_target.h"

#include <utility>
#include <vector>

#include "exception.h"
#include "scope_exit.h"

namespace tw {
namespace {

void RaiseOnFailure(platform::IoCode code) {
    if (code != 0) {
        throw EInOutError(code);
    }
}

// A copy in place moves this much per read and write.
constexpr std::size_t kCopyBlock = 64 * 1024;

}  // namespace

SaveTarget::~SaveTarget() {
    CloseHeld();
    if (!temporaryName_.empty()) {
        files_.RemoveFileQuietly(temporaryName_);
    }
}

void SaveTarget::Prepare(const std::string& fileName) {
    if (fileName.empty()) {
        return;
    }
    platform::TargetKind kind = platform::TargetKind::Missing;
    RaiseOnFailure(files_.ProbeWriteTarget(fileName, kind));
    if (kind == platform::TargetKind::Other) {
        return;
    }
    // Also for a missing target: it may be a symbolic link that leads nowhere yet.
    // Where the system cannot say, the name itself serves.
    platform::SaveName chosen{fileName, false};
    if (files_.ResolveFinalName(fileName, chosen) != 0) {
        chosen = {fileName, false};
    }
    target_ = std::move(chosen.name);
    files_.RemoveStaleTempFiles(target_);
    const platform::IoCode beside = files_.CreateTempFileBeside(target_, temporaryName_, held_);
    if (beside != 0 && files_.CreateTempFileElsewhere(target_, temporaryName_, held_) != 0) {
        temporaryName_.clear();
        RaiseOnFailure(beside);
    }
    copyInPlace_ = beside != 0 || kind == platform::TargetKind::LinkedFile || chosen.inPlace;
}

void SaveTarget::PutInPlace() {
    if (!UsesTemporaryFile()) {
        return;
    }
    RaiseOnFailure(files_.Flush(held_));
    if (!copyInPlace_) {
        const platform::IoCode replaced = files_.ReplaceTarget(held_, temporaryName_, target_);
        if (replaced == 0) {
            // The bytes are on the disk and under their name; closing can lose nothing.
            CloseHeld();
            temporaryName_.clear();
            return;
        }
        if (replaced == platform::kReplacementNotMoved ||
            replaced == platform::kReplacementNotMovedOldRenamed) {
            CloseHeld();
            const platform::IoCode moved = files_.MoveReplacing(temporaryName_, target_);
            const std::string kept = std::exchange(temporaryName_, {});
            if (moved != 0) {
                // The one complete copy, named in the message: read-only, so that no save's
                // sweep takes it for a leftover before the user has taken it. Where even
                // that fails, it is kept all the same.
                files_.MarkReadOnly(kept);
                throw EInOutError(moved, kept);
            }
            return;
        }
        // Not replaceable now: the bytes go in place.
    }
    CopyInPlace();
}

void SaveTarget::CopyInPlace() {
    platform::FileHandle reopened;  // where ReplaceTarget closed the held file
    const ScopeExit closeReopened([&] { files_.Close(reopened); });
    if (held_.IsHeld()) {
        RaiseOnFailure(files_.SeekToStart(held_));
    } else {
        RaiseOnFailure(files_.OpenForReading(temporaryName_, reopened));
    }
    platform::FileHandle& source = held_.IsHeld() ? held_ : reopened;

    platform::FileHandle target;
    const ScopeExit closeTarget([&] { files_.Close(target); });
    RaiseOnFailure(files_.OpenForWriting(target_, target));
    std::vector<char> block(kCopyBlock);
    for (;;) {
        std::size_t got = 0;
        RaiseOnFailure(files_.Read(source, block.data(), block.size(), got));
        if (got == 0) {
            break;
        }
        RaiseOnFailure(files_.Write(target, block.data(), got));
    }
    RaiseOnFailure(files_.Flush(target));
    RaiseOnFailure(files_.Close(target));
}

void SaveTarget::CloseHeld() noexcept {
    if (held_.IsHeld()) {
        files_.Close(held_);
    }
}

}  // namespace tw
