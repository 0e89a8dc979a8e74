// What /once keeps: for each report type, the SHA-256 of the layout file's content that
// it applied last, so that the same content is applied to a user only once and a new
// one again. Kept in HKEY_CURRENT_USER beside the layouts it describes, so that it roams
// with them (a folder in %APPDATA% may be redirected where the registry is not):
//   HKCU\Software\TW-ReportDef-Saver\Einmal, a REG_SZ value per report type named as the
//   window names it ("Tabelle", "Liste", "Einzel-Comic"), 64 lower-case hex digits.
// A missing value means "not yet".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"
#include "registry_store.h"
#include "report_settings.h"

namespace tw {

inline constexpr std::string_view kAppliedOnceKey = "Software\\TW-ReportDef-Saver\\Einmal";

// The layout file of /once, opened sharing it with readers only and held until this
// goes: from its digest to the end of its load nobody can write or replace it, so that
// the digest is of exactly the bytes the load reads. Raises EInOutError where it cannot
// be opened or read, as the load itself would.
class HeldLayoutFile {
  public:
    HeldLayoutFile(platform::FileSystem& files, const std::string& fileName);
    HeldLayoutFile(const HeldLayoutFile&) = delete;
    HeldLayoutFile& operator=(const HeldLayoutFile&) = delete;
    ~HeldLayoutFile();
    // The SHA-256 (hex) of its bytes.
    const std::string& Digest() const noexcept { return digest_; }

  private:
    platform::FileSystem& files_;
    platform::FileHandle file_;
    std::string digest_;
};

// The SHA-256 (hex) of the bytes of `fileName`, the file closed again on every path.
std::string LayoutFileDigest(platform::FileSystem& files, const std::string& fileName);

// The digest /once recorded for `type`; none where there is none, or where the value
// cannot be read as text (then the file is applied again, as without /once).
std::optional<std::string> AppliedDigest(RegistryStore& registry, ReportType type);

// Records `digest` for `type`, making the key and those above it where missing, and has
// the registry write the key to the disk. Raises ERegistryException ("Konnte Daten für
// 'Tabelle' nicht setzen") where the registry refuses.
void RecordAppliedDigest(RegistryStore& registry, ReportType type, const std::string& digest);

}  // namespace tw
