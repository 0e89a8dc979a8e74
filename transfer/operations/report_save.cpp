// The save: the 38 slots of one report type, and the attributes of the entry each
// slot names, from the registry into a report-definition file. The lines take the road
// of save_target.h: a failed save leaves an existing file as it was, and at every moment
// the file is the whole old one or the whole new one.
#include <new>

#include "exception.h"
#include "operations_messages.h"
#include "report_transfer.h"
#include "save_target.h"
#include "scope_exit.h"

namespace tw {

namespace {

std::string ReadWithDefault(RegistryAccessor& accessor, std::string_view name,
                            std::string_view fallback) {
    std::string text = accessor.ReadValue(std::string(name));
    return text.empty() ? std::string(fallback) : text;
}

}  // namespace

std::string DefaultsOnlyWarning(ReportType type) {
    return MessageWith(messages::kDefaultsOnlySaved, {OptionName(type)});
}

SaveResult ReportTransfer::Save(const std::string& fileName, ReportType type) {
    try {
        return SaveLines(fileName, type);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

SaveResult ReportTransfer::SaveLines(const std::string& fileName, ReportType type) {
    SaveTarget target(files_);
    BeginTransfer(type);
    const ScopeExit release([&] { EndTransfer(); });
    propertiesAccessor_->OpenKeyReadOnly(propertiesPath_);
    // A failed open raises nothing: the slots read empty and the defaults stand in.
    const SaveResult result{propertiesAccessor_->HasOpenKey()};

    target.Prepare(fileName);
    if (target.UsesTemporaryFile()) {
        textFile_.Bind(target.TemporaryName());
        textFile_.OpenForWriting(target.Held());
    } else {
        textFile_.Bind(fileName);
        textFile_.OpenForWriting();
    }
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
    target.PutInPlace();
    return result;
}

}  // namespace tw
