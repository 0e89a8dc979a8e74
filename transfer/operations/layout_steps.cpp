// A load and an undo made whole or not at all, and the recovery of a killed one.
#include "layout_steps.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <utility>

#include "load_plan.h"
#include "operations_messages.h"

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
    switch (step.how) {
        case RecoveredStep::How::Partial:
            if (step.action != RecordAction::Load) {
                return MessageWith(messages::kStepPartlyRecovered,
                                   {ActionName(step.action), step.reason, step.record});
            }
            return step.source.empty()
                       ? MessageWith(messages::kLoadFromStandardInputPartlyRecovered,
                                     {step.reason, step.record})
                       : MessageWith(messages::kLoadPartlyRecovered,
                                     {step.source, step.reason, step.record});
        case RecoveredStep::How::SetAside:
            return MessageWith(messages::kRecordSetAside, {step.reason, step.record});
        case RecoveredStep::How::Failed:
            if (step.record.empty()) {  // the folder itself could not be looked through
                return MessageWith(messages::kRecoveryNotChecked, {step.reason});
            }
            return MessageWith(messages::kStepNotRecovered, {type, step.reason});
        case RecoveredStep::How::PutBack:
            break;
    }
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
    try {
        records_.NewestFirst(ReportType::Table);  // the folder, listed once for all types
    } catch (const ERecordError& e) {
        RecoveredStep unchecked;
        unchecked.how = RecoveredStep::How::Failed;
        unchecked.reason = e.Message();
        recovered_ = {unchecked};
        return recovered_;
    }
    for (const ReportType type : kReportTypes) {
        try {
            if (std::optional<RecoveredStep> step = RecoverNewest(type)) {
                recovered.push_back(std::move(*step));
            }
        } catch (const Exception& e) {
            RecoveredStep failed;
            failed.type = type;
            failed.how = RecoveredStep::How::Failed;
            failed.record = records_.Folder();  // somewhere among the type's records
            failed.reason = e.Message();
            recovered.push_back(std::move(failed));
        }
    }
    recovered_ = recovered;
    return recovered;
}

// Only the newest record of a type that this computer wrote can be open: every step under
// the lock runs this first. A record that fails its checks is set aside and the one
// before is looked at; one put back whose removal failed is done with: it goes.
std::optional<RecoveredStep> LayoutSteps::RecoverNewest(ReportType type) {
    const platform::ProcessOrigin self = records_.Origin();
    for (const std::string& name : records_.NewestFirst(type)) {
        const RecordParser header = records_.Parse(name, true);
        if (header.Current() == RecordParser::Verdict::NotOurs) {
            continue;  // another program's file: never touched
        }
        if (!header.HeaderRead() || header.Current() != RecordParser::Verdict::Going) {
            return SetAside(name, type, header);
        }
        const UndoRecordHeader& read = header.Header();
        if (read.origin.computer != self.computer) {
            continue;  // another computer's registry: left alone
        }
        switch (read.state) {
            case RecordState::Finished:
            case RecordState::Partial:
                return std::nullopt;
            case RecordState::RolledBack:
                records_.Remove(lock_, name);
                continue;
            case RecordState::Open:
                break;
        }
        if (read.origin != self && records_.StillRunning(read.origin)) {
            continue;  // a step that still runs (without the lock): left to it
        }
        RecordParser whole = records_.Parse(name, false);
        if (whole.Current() != RecordParser::Verdict::Whole) {
            // Cut short while it was written: no registry write came after it.
            return SetAside(name, type, whole);
        }
        return PutBackKilled(name, type, whole);
    }
    return std::nullopt;
}

// Applied not at all: moved out of the way, so that it neither stands in the way of
// every later start nor is lost without a word.
RecoveredStep LayoutSteps::SetAside(const std::string& name, ReportType type,
                                    const RecordParser& record) {
    RecoveredStep step;
    step.type = type;
    step.how = RecoveredStep::How::SetAside;
    step.reason = RecordRefusal(name, record);
    step.record = records_.SetAside(lock_, name);
    return step;
}

// Brings every key and value of the record back, marks it put back and removes it. Where
// something cannot be put back, the record is marked partial, and no start applies it
// again over what the user has changed since.
RecoveredStep LayoutSteps::PutBackKilled(const std::string& name, ReportType type,
                                         RecordParser& record) {
    const UndoRecordHeader& header = record.Header();
    const ApplyOutcome back = PutBack(registry_, record.Entries());
    RecoveredStep step{type,
                       header.action,
                       header.source,
                       Relative(back.keysKept, type),
                       RecoveredStep::How::PutBack,
                       name,
                       {}};
    if (!FlushType(type)) {
        throw Exception(
            std::string(messages::kRegistryNotOnDisk));  // left open: the next start tries again
    }
    if (back.failure) {
        records_.Mark(lock_, name, RecordState::Partial);
        step.how = RecoveredStep::How::Partial;
        step.reason = *back.failure;
        return step;
    }
    records_.Mark(lock_, name, RecordState::RolledBack);
    records_.Remove(lock_, name);
    return step;
}

bool LayoutSteps::FlushType(ReportType type) noexcept {
    try {
        return registry_.FlushKey(TypeKeyPath(type));
    } catch (...) {
        return false;  // no memory for the key's name
    }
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
        const auto recovery =
            std::find_if(recovered_.begin(), recovered_.end(), [type](const RecoveredStep& step) {
                return step.type == type && (step.how == RecoveredStep::How::PutBack ||
                                             step.how == RecoveredStep::How::Partial);
            });
        if (recovery != recovered_.end()) {
            StepResult result;
            result.source = recovery->record;
            result.recovery = *recovery;
            return result;
        }
        const std::optional<std::string> newest = records_.NewestToUndo(type);
        if (!newest) {
            throw Exception(MessageWith(messages::kNoRecordForType, {OptionName(type)}));
        }
        std::vector<Change> changes;
        {
            const UndoRecord record = records_.Read(*newest);
            // A partial one too: the user asks to bring back what it holds once more.
            if ((record.header.state != RecordState::Finished &&
                 record.header.state != RecordState::Partial) ||
                record.header.type != type) {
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
        // On the disk before the record says finished: after a power loss, a record
        // marked finished over a layout the registry had not written yet could never be
        // put back.
        if (!FlushType(type)) {
            PutBackAfterMark(changes, *record, std::string(messages::kRegistryNotOnDisk));
        }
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
