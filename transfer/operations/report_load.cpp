// The load: every line of a report-definition file into the registry, as one slot of
// the chosen report type and the attributes of the entry key it names. Each line is in
// the registry before the next is read, and nothing is undone after a failure: the
// host reads its settings value by value.
#include <new>

#include "exception.h"
#include "report_definition.h"
#include "report_transfer.h"
#include "scope_exit.h"

namespace tw {

std::size_t ReportTransfer::Load(const std::string& fileName, ReportType type,
                                 const std::function<void()>& beforeFirstWrite) {
    try {
        return LoadLines(fileName, type, beforeFirstWrite, EntryLines::Any);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

std::size_t ReportTransfer::LoadDefinition(const std::string& fileName, ReportType type) {
    try {
        return LoadLines(fileName, type, {}, EntryLines::AtLeastOne);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

std::size_t ReportTransfer::LoadLines(const std::string& fileName, ReportType type,
                                      const std::function<void()>& beforeFirstWrite,
                                      EntryLines entryLines) {
    BeginTransfer(type);
    const ScopeExit release([&] { EndTransfer(); });
    // Never created: without the key the first slot write fails, before anything else
    // of the file reaches the registry.
    propertiesAccessor_->OpenKey(propertiesPath_);

    textFile_.Bind(fileName);
    textFile_.OpenForReading();
    textFile_.IOTest();

    std::size_t lines = 0;
    bool entryLineRead = entryLines == EntryLines::Any;  // none needed there
    for (;;) {
        const bool atEnd = textFile_.EndOfFile();
        textFile_.IOTest();
        if (atEnd) {
            break;
        }
        {
            // A line longer than the read buffer is gathered here, and let go before the
            // writes: the registry converts each text it is given to UTF-16, two bytes a
            // byte, and the line need not lie in memory beside the entry and that copy.
            std::string longLine;
            const std::string_view line = textFile_.ReadLine(longLine);
            textFile_.IOTest();
            entryLineRead = entryLineRead || IsEntryLine(line);
            ParseEntryLine(line, entry_);
        }

        if (lines == 0 && beforeFirstWrite && propertiesAccessor_->HasOpenKey()) {
            beforeFirstWrite();
        }
        try {
            StoreEntry(type);
        } catch (const Exception&) {
            // A file of junk fails here (an empty value name, a missing properties key)
            // before its end: it is told as what it is, unless an entry line follows.
            if (!entryLineRead && !EntryLineFollows()) {
                throw ENotReportDefinition(fileName);
            }
            throw;
        }
        ++lines;
    }

    textFile_.Close();
    textFile_.IOTest();
    if (!entryLineRead && lines > 0) {
        throw ENotReportDefinition(fileName);
    }
    return lines;
}

void ReportTransfer::StoreEntry(ReportType type) {
    propertiesAccessor_->WriteValue(entry_.Position, entry_.PropertiesValue);
    entryPath_.assign(basePath_).append(typeSegment_).append(entry_.FieldKey);
    entryAccessor_->OpenOrCreateKey(entryPath_);
    entryAccessor_->WriteValue(std::string(kBoldValue), entry_.Bold);
    entryAccessor_->WriteValue(std::string(kCaptionValue), entry_.Caption);
    if (type == ReportType::Table) {
        entryAccessor_->WriteValue(std::string(kColWidthValue), entry_.ColWidth);
    }
    entryAccessor_->WriteValue(std::string(kFontValue), entry_.Font);
    entryAccessor_->WriteValue(std::string(kFontSizeValue), entry_.FontSize);
    entryAccessor_->CloseKey();
}

bool ReportTransfer::EntryLineFollows() {
    try {
        std::string longLine;
        for (;;) {
            const bool atEnd = textFile_.EndOfFile();
            textFile_.IOTest();
            if (atEnd) {
                return false;
            }
            const std::string_view line = textFile_.ReadLine(longLine);
            textFile_.IOTest();
            if (IsEntryLine(line)) {
                return true;
            }
        }
    } catch (const EInOutError&) {
        return true;  // the write's failure stands
    }
}

}  // namespace tw
