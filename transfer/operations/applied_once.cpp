// The digests of /once.
#include "applied_once.h"

#include <array>

#include "exception.h"
#include "registry_messages.h"
#include "scope_exit.h"
#include "sha256.h"

namespace tw {

HeldLayoutFile::HeldLayoutFile(platform::FileSystem& files, const std::string& fileName)
    : files_(files) {
    if (const platform::IoCode code = files_.OpenForReading(fileName, file_); code != 0) {
        throw EInOutError(code);
    }
    // A constructor that throws never gets its destructor run, so this guard closes the file
    // instead. An empty digest_ marks the failure: it is set last, and once it is set the file
    // stays held.
    const ScopeExit closedOnFailure([this] {
        if (digest_.empty()) {
            files_.Close(file_);
        }
    });
    std::string bytes;
    std::array<char, 65536> buffer{};
    for (;;) {
        std::size_t got = 0;
        if (const platform::IoCode code = files_.Read(file_, buffer.data(), buffer.size(), got);
            code != 0) {
            throw EInOutError(code);
        }
        // A successful read of 0 bytes is the end of the file; an empty file thus gets the digest
        // of no bytes.
        if (got == 0) {
            break;
        }
        bytes.append(buffer.data(), got);
    }
    digest_ = Sha256Hex(bytes);
}

HeldLayoutFile::~HeldLayoutFile() {
    if (file_.IsHeld()) {
        files_.Close(file_);
    }
}

std::string LayoutFileDigest(platform::FileSystem& files, const std::string& fileName) {
    // The digest is copied into the result before the temporary goes and closes the file.
    return HeldLayoutFile(files, fileName).Digest();
}

std::optional<std::string> AppliedDigest(RegistryStore& registry, ReportType type) {
    const std::unique_ptr<RegistryKey> key =
        registry.OpenKey(nullptr, std::string(kAppliedOnceKey), RegistryStore::Access::Read);
    if (!key) {
        return std::nullopt;
    }
    std::uint32_t valueType = kRegNone;
    std::string data;
    if (ReadWholeValue(*key, std::string(OptionName(type)), valueType, data) != ValueRead::Read ||
        valueType != kRegSz) {
        return std::nullopt;
    }
    // The stored text counts its NUL: 64 digits come back as 65 bytes and are cut to 64, so that
    // they compare equal to a fresh digest.
    if (const auto nul = data.find('\0'); nul != std::string::npos) {
        data.resize(nul);
    }
    return data;
}

void RecordAppliedDigest(RegistryStore& registry, ReportType type, const std::string& digest) {
    const std::string name(OptionName(type));
    const std::unique_ptr<RegistryKey> key =
        registry.CreateKey(nullptr, std::string(kAppliedOnceKey));
    // The digest and its NUL, as a REG_SZ value is kept.
    if (!key || !key->SetValue(name, kRegSz, std::string_view(digest.c_str(), digest.size() + 1)) ||
        !registry.FlushKey(std::string(kAppliedOnceKey))) {
        // A failed flush ends here too, although SetValue has succeeded by then: after this
        // exception the new digest may already be readable.
        throw ERegistryException(MessageWith(messages::kCouldNotSetData, {name}));
    }
}

}  // namespace tw
