// The save: the 38 slots of one report type, and the attributes of the entry each
// slot names, from the registry into a report-definition file.
//
// The lines go to a temporary file beside the target, which replaces the target in one
// step once it is complete: a save that fails half-way (a value of the wrong type, a
// full disk) leaves an existing file as it was rather than emptied or cut short.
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
    if (!fileName.empty()) {
        platform::TargetKind kind = platform::TargetKind::Missing;
        RaiseOnFailure(files_.ProbeWriteTarget(fileName, kind));
        if (kind != platform::TargetKind::Other) {
            RaiseOnFailure(files_.CreateTempFileBeside(fileName, temporaryName));
            writtenName = temporaryName;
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
    if (!temporaryName.empty()) {
        RaiseOnFailure(files_.ReplaceTarget(temporaryName, fileName));
        temporaryName.clear();
    }
}

}  // namespace tw
