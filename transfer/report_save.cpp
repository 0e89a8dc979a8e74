// The save: the 38 slots of one report type, and the attributes of the entry each
// slot names, from the registry into a report-definition file.
//
// The lines go to a temporary file named after the target, beside it, which takes the
// target's place in one step once it is complete (keeping the target's attributes,
// security and creation time): a save that fails half-way (a value of the wrong type,
// a full disk) leaves an existing file as it was rather than emptied or cut short.
// Where that road is blocked but a plain write of the target works, the finished
// temporary file is copied into the target in place instead:
//   - the target's folder takes no new file, or its name leaves no room for the
//     temporary file's: the temporary file goes to the system's temporary folder;
//   - the target cannot be replaced (another program holds it open without letting it
//     be deleted, or this user may change it but not replace it);
//   - the target has more than one name (hard links): in place, every name sees the
//     new bytes.
// Only a failure while copying in place can leave the target short; every failure
// before (registry, temporary file) leaves it untouched.
#include "exception.h"
#include "report_transfer.h"
#include "scope_exit.h"

namespace tw {

namespace {

std::string ReadWithDefault(RegistryAccessor& accessor, std::string_view name,
                            std::string_view fallback) {
    std::string text = accessor.ReadValue(std::string(name));
    return text.empty() ? std::string(fallback) : text;
}

void RaiseOnFailure(platform::IoCode code) {
    if (code != 0) {
        throw EInOutError(code);
    }
}

}  // namespace

void ReportTransfer::Save(const std::string& fileName, ReportType type) {
    basePath_ = kSettingsRoot;
    propertiesAccessor_ = std::make_unique<RegistryAccessor>(store_);
    entryAccessor_ = std::make_unique<RegistryAccessor>(store_);
    std::string temporaryName;  // empty once it has become the target, or when none is used
    const ScopeExit release([&] {
        textFile_.Release();
        if (!temporaryName.empty()) {
            files_.RemoveFileQuietly(temporaryName);
        }
        propertiesAccessor_.reset();
        entryAccessor_.reset();
    });

    typeSegment_ = TypeSegment(type);
    propertiesPath_ = basePath_ + typeSegment_ + std::string(kPropertiesKeyName);
    propertiesAccessor_->OpenKeyReadOnly(propertiesPath_);

    // The target is checked as opening it for writing would check it, with the same
    // codes, but left untouched. Standard output (empty name) and devices are written
    // in place: there is nothing to replace.
    std::string writtenName = fileName;
    bool copyInPlace = false;
    if (!fileName.empty()) {
        platform::TargetKind kind = platform::TargetKind::Missing;
        RaiseOnFailure(files_.ProbeWriteTarget(fileName, kind));
        if (kind != platform::TargetKind::Other) {
            const platform::IoCode beside = files_.CreateTempFileBeside(fileName, temporaryName);
            if (beside != 0 && files_.CreateTempFileElsewhere(fileName, temporaryName) != 0) {
                RaiseOnFailure(beside);
            }
            writtenName = temporaryName;
            copyInPlace = beside != 0 || kind == platform::TargetKind::LinkedFile;
        }
    }
    textFile_.Bind(writtenName);
    textFile_.OpenForWriting();
    textFile_.IOTest();

    const std::string_view defaultFontSize = DefaultFontSize(type);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        entry_.Position = std::to_string(slot);
        entry_.PropertiesValue = propertiesAccessor_->ReadValue(entry_.Position);
        SplitSlotText(entry_.PropertiesValue, entry_.FieldKey, entry_.Flag);

        entryPath_ = basePath_ + typeSegment_ + entry_.FieldKey;
        entryAccessor_->OpenKeyReadOnly(entryPath_);
        entry_.Bold = ReadWithDefault(*entryAccessor_, kBoldValue, kDefaultBold);
        entry_.Caption = entryAccessor_->ReadValue(std::string(kCaptionValue));
        entry_.ColWidth = ReadWithDefault(*entryAccessor_, kColWidthValue, kDefaultColWidth);
        entry_.Font = ReadWithDefault(*entryAccessor_, kFontValue, kDefaultFont);
        entry_.FontSize = ReadWithDefault(*entryAccessor_, kFontSizeValue, defaultFontSize);
        entryAccessor_->CloseKey();

        WriteEntryLine(textFile_, entry_);
        textFile_.IOTest();
    }

    textFile_.Close();
    textFile_.IOTest();
    if (temporaryName.empty()) {
        return;
    }
    if (!copyInPlace && files_.ReplaceTarget(temporaryName, fileName) == 0) {
        temporaryName.clear();  // it is the target now
        return;
    }
    RaiseOnFailure(files_.CopyInPlace(temporaryName, fileName));
}

}  // namespace tw
