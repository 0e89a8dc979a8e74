// What the save and the load of one report type share: their working fields.
#include "report_transfer.h"

namespace tw {

void ReportTransfer::BeginTransfer(ReportType type) {
    basePath_ = kSettingsRoot;
    propertiesAccessor_ = std::make_unique<RegistryAccessor>(store_);
    entryAccessor_ = std::make_unique<RegistryAccessor>(store_);
    typeSegment_ = TypeSegment(type);
    propertiesPath_ = basePath_ + typeSegment_ + std::string(kPropertiesKeyName);
}

void ReportTransfer::EndTransfer() noexcept {
    textFile_.Release();
    propertiesAccessor_.reset();
    entryAccessor_.reset();
}

}  // namespace tw
