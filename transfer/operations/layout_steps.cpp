// A load and an undo made whole or not at all, and the recovery of a killed one.
#include "layout_steps.h"

#include <array>
#include <memory>
#include <new>
#include <utility>

#include "load_plan.h"
#include "operations_messages.h"
#include "quoted.h"

namespace tw {
namespace {

std::vector<std::string> Relative(const std::vector<std::string>& keys, ReportType type) {
    std::vector<std::string> relative;
    for (const std::string& key : keys) {
        relative.push_back(RelativeKeyPath(key, type));
    }
    return relative;
}

// The message of a step whose failed write could not be put back in full either.
std::string NotPutBack(const std::string& failure, const std::string& putBackFailure,
                       const std::optional<std::string>& record) {
    if (record) {
        return MessageWith(messages::kNotPutBackRecordKept, {failure, putBackFailure, *record});
    }
    return MessageWith(messages::kNotPutBackPartlyChanged, {failure, putBackFailure});
}

}  // namespace

std::string RecoveredStepMessage(const RecoveredStep& step) {
    const std::string_view type = OptionName(step.type);
    if (step.action != RecordAction::Load) {
        return MessageWith(messages::kStepRecovered, {ActionName(step.action), type});
    }
    return step.source.empty() ? MessageWith(messages::kLoadFromStandardInputRecovered, {type})
                               : MessageWith(messages::kLoadRecovered, {step.source, type});
}

std::string KeptKeyMessage(const std::string& relativeKey) {
    return MessageWith(messages::kKeyKept, {relativeKey});
}

LayoutSteps::LayoutSteps(const InstanceLock& lock, RegistryStore& registry,
                         platform::FileSystem& files, UndoRecords& records)
    : lock_(lock), registry_(registry), files_(files), records_(records) {}

std::vector<RecoveredStep> LayoutSteps::RecoverKilledSteps() {
    try {
        records_.Folder();
    } catch (const ERecordError&) {
        return {};  // no folder, so no record either
    }
    std::vector<RecoveredStep> recovered;
    for (const ReportType type : kReportTypes) {
        if (std::optional<RecoveredStep> step = RecoverNewest(type)) {
            recovered.push_back(std::move(*step));
        }
    }
    return recovered;
}

// Only the newest record of a type can be open: every step under the lock runs this
// first. One cut short while it was written had no write after it, and one put back
// whose removal failed is done with: both go, and the one before is looked at.
std::optional<RecoveredStep> LayoutSteps::RecoverNewest(ReportType type) {
    for (const std::string& name : records_.NewestFirst(type)) {
        RecordParser header;
        records_.Parse(name, header, true);
        if (header.Current() == RecordParser::Verdict::NotOurs) {
            return std::nullopt;  // never touched
        }
        const bool headerWhole =
            header.HeaderRead() && header.Current() != RecordParser::Verdict::Broken;
        if (headerWhole && header.Header().state == RecordState::Finished) {
            return std::nullopt;
        }
        if (headerWhole && header.Header().state == RecordState::Open) {
            RecordParser whole;
            records_.Parse(name, whole, false);
            if (whole.Current() == RecordParser::Verdict::Whole) {
                return PutBackKilled(name, type, whole);
            }
        }
        records_.Remove(lock_, name);
    }
    return std::nullopt;
}

// Brings every key and value of the record back, marks it put back and removes it. Where
// that fails, the record stays open for the next start.
RecoveredStep LayoutSteps::PutBackKilled(const std::string& name, ReportType type,
                                         RecordParser& record) {
    const UndoRecordHeader& header = record.Header();
    const ApplyOutcome back = PutBack(registry_, record.Entries());
    if (back.failure) {
        throw Exception(MessageWith(messages::kKilledStepNotPutBack,
                                    {ActionName(header.action), *back.failure, name}));
    }
    records_.Mark(lock_, name, RecordState::RolledBack);
    records_.Remove(lock_, name);
    return RecoveredStep{type, header.action, header.source, Relative(back.keysKept, type)};
}

StepResult LayoutSteps::Load(const std::string& fileName, ReportType type, RecordPolicy policy,
                             PropertiesKey propertiesKey) {
    try {
        const LoadPlan plan = PlanLoad(registry_, files_, fileName, type, propertiesKey);
        StepResult result = Make(type, RecordAction::Load, fileName, plan.changes, policy);
        result.lines = plan.lines;
        return result;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();  // before the first write, or after all are made and marked
    }
}

StepResult LayoutSteps::Undo(ReportType type, RecordPolicy policy) {
    try {
        const std::optional<std::string> newest = records_.NewestToUndo(type);
        if (!newest) {
            throw Exception(MessageWith(messages::kNoRecordForType, {OptionName(type)}));
        }
        std::vector<Change> changes;
        {
            const UndoRecord record = records_.Read(*newest);
            if (record.header.state != RecordState::Finished || record.header.type != type) {
                throw ERecordError(MessageWith(messages::kRecordIncomplete, {*newest}));
            }
            changes = PlanUndo(registry_, record.entries);
        }
        return Make(type, RecordAction::Undo, *newest, changes, policy);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

StepResult LayoutSteps::Make(ReportType type, RecordAction action, const std::string& source,
                             const std::vector<Change>& changes, RecordPolicy policy) {
    StepResult result;
    result.source = source;
    result.changes = changes.size();
    if (changes.empty()) {
        return result;  // nothing to write, nothing to keep
    }
    std::unique_ptr<OpenRecord> record;
    if (policy != RecordPolicy::InMemory) {
        try {
            record = records_.Create(lock_, type, action, source, changes);
            result.record = record->Name();
        } catch (const ERecordError& e) {
            throw ERecordNotKept(e.Message());
        }
    }

    const ApplyOutcome outcome = ApplyChanges(registry_, changes);
    if (outcome.failure) {
        if (!outcome.putBack) {
            // The record stays open: the next start puts back what it can.
            throw EStepFailed(NotPutBack(*outcome.failure, *outcome.putBackFailure, result.record),
                              false);
        }
        if (record) {
            Drop(*record);
        }
        throw EStepFailed(*outcome.failure, true);
    }
    if (record) {
        try {
            record->Mark(RecordState::Finished);
        } catch (const ERecordError& e) {
            PutBackAfterMark(changes, *record, e.Message());
        }
        record.reset();
        records_.Prune(lock_, type);
    }
    try {
        result.keysKept = Relative(outcome.keysKept, type);
    } catch (const std::bad_alloc&) {
        // The step is made and marked: only the notes of kept keys are lost.
    }
    return result;
}

// A record that does not say finished would have the next start take the step back,
// whatever came after: it is taken back now, and the step fails.
void LayoutSteps::PutBackAfterMark(const std::vector<Change>& changes, OpenRecord& record,
                                   const std::string& reason) {
    const ApplyOutcome back = PutBack(registry_, changes);
    if (back.failure) {
        throw EStepFailed(NotPutBack(reason, *back.failure, record.Name()), false);
    }
    Drop(record);
    throw EStepFailed(reason, true);
}

// The record of a step put back: marked so, in case it cannot be removed, closed and
// removed.
void LayoutSteps::Drop(OpenRecord& record) noexcept {
    try {
        record.Mark(RecordState::RolledBack);
    } catch (...) {
        // Still open: the next start puts back what is back already, and removes it.
    }
    record.Close();
    try {
        records_.Remove(lock_, record.Name());
    } catch (...) {
        // As above.
    }
}

}  // namespace tw
