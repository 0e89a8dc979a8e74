// Which temporary files a save's sweep removes: see leftovers.h.
#include "leftovers.h"

#include "folders.h"
#include "temp_names.h"
#include "temp_owner.h"

namespace tw::platform {

std::vector<std::string> AbandonedTempFiles(const std::string& folder, const std::string& head) {
    std::vector<FoundFile> found;
    FindFiles(folder, head + ".", ".tmp", found);  // what cannot be listed now waits
    const std::uint32_t thisComputer = ThisProcessAsOwner().computer;
    std::vector<std::string> abandoned;
    for (const FoundFile& file : found) {
        const LeftoverFacts facts{ParseTempLeaf(file.name, head), file.readOnly, file.ageSeconds};
        if (IsAbandoned(facts, thisComputer, ProcessRuns)) {
            abandoned.push_back(folder + file.name);
        }
    }
    return abandoned;
}

}  // namespace tw::platform
