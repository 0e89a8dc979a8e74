// The backups that a load takes of the layout it is about to change, and that /undo
// loads back. A backup is what Speichern of that report type writes at that moment,
// written by the same save, into
//   <application data>\TW-ReportDef-Saver\Sicherungen\<Typ>_<JJJJ-MM-TT>_<hh-mm-ss>.twr
// <Typ> being the window's name of the type (Tabelle, Liste, Einzel-Comic) and the time
// the local one; "_2", "_3" ... stand behind it where that name is taken. Newest means:
// by the date and time in the name, then by the number behind it as a number (none
// counts as 1, "_10" comes after "_2"). After each backup the newest 20 of its type are
// kept; only files whose names follow the pattern for that type are ever removed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backup_folder.h"
#include "exception.h"
#include "file_system.h"
#include "registry_store.h"
#include "report_settings.h"

namespace tw {

// A backup that could not be written or looked up; the message names the file or folder
// and the reason.
class EBackupError : public Exception {
  public:
    using Exception::Exception;
};

inline constexpr std::size_t kBackupsKept = 20;

// Where the backups lie and what time it is. The program's are the user's
// application-data folder and the local clock (UserBackupPlace); a test points them at a
// scratch folder and a clock of its own.
struct BackupPlace {
    // The folder below which TW-ReportDef-Saver\Sicherungen lies (it must exist); asked
    // at each backup or look-up, never before. Raises EBackupError where there is none.
    std::function<std::string()> applicationData;
    std::function<platform::LocalTime()> now;
};

// The application-data folder: APPDATA from the environment; where that is missing or
// empty, the one `shellFolder` gives (the shell, loaded only then). Raises EBackupError
// where neither names one.
std::string ApplicationDataFolder(const std::optional<std::string>& environment,
                                  const std::function<std::optional<std::string>()>& shellFolder);

BackupPlace UserBackupPlace();

// What a backup's name tells: its date and time as they stand in it, and its number.
struct BackupStamp {
    std::string dateTime;          // "2024-05-01_10-00-00"
    unsigned long long number{1};  // 1 where the name has none
};

std::string BackupFileName(ReportType type, const platform::LocalTime& time,
                           unsigned long long number);
// The stamp of a name that follows the pattern for `type`; none for any other name.
std::optional<BackupStamp> ParseBackupFileName(std::string_view name, ReportType type);
bool IsNewer(const BackupStamp& candidate, const BackupStamp& than);

class ReportBackups {
  public:
    // `store` and `files` are those of the load, and outlive this.
    ReportBackups(RegistryStore& store, platform::FileSystem& files, BackupPlace place);

    // Writes a backup of `type` (folders made as needed), then removes that type's
    // backups beyond the newest 20. Returns the backup's full name. Raises EBackupError
    // naming the reason; nothing is left of a backup that failed.
    std::string Take(ReportType type);
    // The same for the window, which has no message for a backup that fails: it is let go.
    void TakeQuietly(ReportType type) noexcept;

    // The full name of the newest backup of `type`; none where there is none.
    std::optional<std::string> Newest(ReportType type);

  private:
    // TW-ReportDef-Saver\Sicherungen below the application-data folder.
    std::string Folder();
    void RemoveBeyondNewest(const std::string& folder, ReportType type, const std::string& kept);

    RegistryStore& store_;
    platform::FileSystem& files_;
    BackupPlace place_;
};

}  // namespace tw
