// Which name a save replaces: see save_name.h.
#include "save_name.h"

namespace tw::platform {

// Decides from the gathered facts alone; the first rule that matches wins.
SaveName ChooseSaveName(const std::string& given, const TargetFacts& facts) {
    const bool named = facts.finalName.has_value() && !facts.finalIsGiven;
    // Must come before the link test, which a link under Wine fails.
    if (facts.underWine) {
        return {named ? *facts.finalName : given, false};
    }
    if (!facts.symbolicLink) {
        return {given, false};
    }
    // With a limit of 259, a 259-character name still passes and 260 goes in place.
    if (!facts.finalName || facts.finalName->size() > facts.longestName) {
        return {given, true};
    }
    return {named ? *facts.finalName : given, false};
}

}  // namespace tw::platform
