// The backups: their names, their folder, writing one and keeping the newest.
#include "report_backup.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "folders.h"
#include "report_transfer.h"

namespace tw {

namespace {

constexpr std::string_view kProgramFolder = "TW-ReportDef-Saver";
constexpr std::string_view kBackupFolder = "Sicherungen";
constexpr std::string_view kExtension = ".twr";
// "JJJJ-MM-TT_hh-mm-ss": digits where this has a 9.
constexpr std::string_view kStampShape = "9999-99-99_99-99-99";
// Numbers of more digits are never ours: they would take as many backups in one second.
constexpr std::size_t kMostNumberDigits = 18;
// Far more than one second can hold; beyond it the names are not looked at any longer.
constexpr unsigned long long kMostBackupsASecond = 100000;
constexpr platform::IoCode kFileExists = 80;  // Windows' ERROR_FILE_EXISTS

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

[[noreturn]] void RaiseFor(const std::string& what, const std::string& name, int code) {
    throw EBackupError(what + " " + Quoted(name) + ": " + EInOutError::MessageFor(code));
}

struct Backup {
    BackupStamp stamp;
    std::string name;
};

// The backups of `type` in `folder`; none where the folder is missing.
std::vector<Backup> BackupsIn(platform::FileSystem& files, const std::string& folder,
                              ReportType type, platform::IoCode& code) {
    std::vector<std::string> names;
    code = files.ListFiles(folder, names);
    if (code == 2 || code == 3) {
        code = 0;  // no folder yet: no backups
    }
    std::vector<Backup> backups;
    for (std::string& name : names) {
        if (auto stamp = ParseBackupFileName(name, type)) {
            backups.push_back(Backup{std::move(*stamp), std::move(name)});
        }
    }
    return backups;
}

// Newest first; sorted as pointers, which keeps the program small.
std::vector<const Backup*> NewestFirst(const std::vector<Backup>& backups) {
    std::vector<const Backup*> order;
    for (const Backup& backup : backups) {
        order.push_back(&backup);
    }
    std::sort(order.begin(), order.end(), [](const Backup* left, const Backup* right) {
        return IsNewer(left->stamp, right->stamp);
    });
    return order;
}

}  // namespace

std::string ApplicationDataFolder(const std::optional<std::string>& environment,
                                  const std::function<std::optional<std::string>()>& shellFolder) {
    if (environment && !environment->empty()) {
        return *environment;
    }
    if (std::optional<std::string> folder = shellFolder(); folder && !folder->empty()) {
        return *folder;
    }
    throw EBackupError(
        "Kein Ordner für Sicherungen: APPDATA fehlt, und Windows nennt keinen Ordner für "
        "Anwendungsdaten");
}

BackupPlace UserBackupPlace() {
    return BackupPlace{[] {
                           return ApplicationDataFolder(platform::EnvironmentVariable("APPDATA"),
                                                        platform::ShellAppDataFolder);
                       },
                       platform::LocalTimeNow};
}

std::string BackupFileName(ReportType type, const platform::LocalTime& time,
                           unsigned long long number) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    std::string name = std::string(OptionName(type)) + "_" + stamp;
    if (number > 1) {
        name += "_" + std::to_string(number);
    }
    return name + std::string(kExtension);
}

std::optional<BackupStamp> ParseBackupFileName(std::string_view name, ReportType type) {
    const std::string prefix = std::string(OptionName(type)) + "_";
    if (name.size() < prefix.size() + kStampShape.size() + kExtension.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - kExtension.size()) != kExtension) {
        return std::nullopt;
    }
    const std::string_view dateTime = name.substr(prefix.size(), kStampShape.size());
    for (std::size_t i = 0; i < kStampShape.size(); ++i) {
        if (kStampShape[i] == '9' ? !IsDigit(dateTime[i]) : dateTime[i] != kStampShape[i]) {
            return std::nullopt;
        }
    }
    BackupStamp stamp{std::string(dateTime), 1};
    std::string_view suffix = name.substr(prefix.size() + kStampShape.size());
    suffix.remove_suffix(kExtension.size());
    if (suffix.empty()) {
        return stamp;
    }
    // "_n": n from 2 on, as a number is written (no leading zero).
    const std::string_view digits = suffix.substr(1);
    if (suffix[0] != '_' || digits.empty() || digits.size() > kMostNumberDigits ||
        digits[0] == '0' || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
        return std::nullopt;
    }
    stamp.number = 0;
    for (const char digit : digits) {
        stamp.number = stamp.number * 10 + static_cast<unsigned>(digit - '0');
    }
    if (stamp.number < 2) {
        return std::nullopt;
    }
    return stamp;
}

bool IsNewer(const BackupStamp& candidate, const BackupStamp& than) {
    return candidate.dateTime != than.dateTime ? candidate.dateTime > than.dateTime
                                               : candidate.number > than.number;
}

ReportBackups::ReportBackups(RegistryStore& store, platform::FileSystem& files, BackupPlace place)
    : store_(store), files_(files), place_(std::move(place)) {}

std::string ReportBackups::Folder() {
    return platform::JoinPath(platform::JoinPath(place_.applicationData(), kProgramFolder),
                              kBackupFolder);
}

std::string ReportBackups::Take(ReportType type) {
    const std::string programFolder = platform::JoinPath(place_.applicationData(), kProgramFolder);
    const std::string folder = platform::JoinPath(programFolder, kBackupFolder);
    for (const std::string& each : {programFolder, folder}) {
        if (const platform::IoCode code = files_.CreateFolder(each); code != 0) {
            RaiseFor("Ordner für Sicherungen", each, code);
        }
    }

    const platform::LocalTime now = place_.now();
    std::string name;
    for (unsigned long long number = 1;; ++number) {
        name = platform::JoinPath(folder, BackupFileName(type, now, number));
        bool taken = false;
        if (const platform::IoCode code = files_.NameExists(name, taken); code != 0) {
            RaiseFor("Sicherung", name, code);
        }
        if (!taken) {
            break;
        }
        if (number == kMostBackupsASecond) {
            RaiseFor("Sicherung", name, kFileExists);  // a folder that says every name is taken
        }
    }
    try {
        // A transfer of its own: the load's has its file open.
        ReportTransfer(store_, files_).Save(name, type);
    } catch (const Exception& e) {
        throw EBackupError("Sicherung " + Quoted(name) + ": " + e.Message());
    }
    RemoveBeyondNewest(folder, type, name);
    return name;
}

void ReportBackups::TakeQuietly(ReportType type) noexcept {
    try {
        Take(type);
    } catch (...) {
        // The load goes on without its backup.
    }
}

std::optional<std::string> ReportBackups::Newest(ReportType type) {
    const std::string folder = Folder();
    platform::IoCode code = 0;
    const std::vector<Backup> backups = BackupsIn(files_, folder, type, code);
    if (code != 0) {
        RaiseFor("Ordner für Sicherungen", folder, code);
    }
    if (backups.empty()) {
        return std::nullopt;
    }
    return platform::JoinPath(folder, NewestFirst(backups).front()->name);
}

// The backup just written stays whatever its name says (a clock put back can give it an
// older one than those before it); of the others the newest stay up to 20 in all. What
// cannot be removed or listed now is left for the next backup.
void ReportBackups::RemoveBeyondNewest(const std::string& folder, ReportType type,
                                       const std::string& kept) {
    platform::IoCode code = 0;
    const std::vector<Backup> backups = BackupsIn(files_, folder, type, code);
    std::size_t others = 0;
    for (const Backup* backup : NewestFirst(backups)) {
        const std::string name = platform::JoinPath(folder, backup->name);
        if (name != kept && ++others >= kBackupsKept) {
            files_.RemoveFileQuietly(name);
        }
    }
}

}  // namespace tw
