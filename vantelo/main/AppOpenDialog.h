#pragma once
// Which dialog the main screen shows when it opens: the accessory promotion to users of the paper
// diffuser at every sixth opening, otherwise the refer-a-friend invitation at openings that are
// multiples of "referAFriendModulo" (5, then 10, then 20 for good). At most one per run, and none
// before the walkthrough was seen.
#include <cstdint>

#include "vantelo/measure/Diffuser.h"

namespace vantelo {

class AppOpenDialog {
public:
    AppOpenDialog() = delete;

    enum class Choice { none, accessoryPromotion, referAFriend };

    static Choice choice(bool alreadyShown, bool walkthroughSeen, Diffuser diffuser, std::int64_t appOpenCount,
                         std::int64_t referAFriendModulo);
    // A stored modulo that is 0 or negative counts as 5 (a negative one could never match, and
    // the remainder by -1 of the lowest count is undefined).
    static std::int64_t usableModulo(std::int64_t stored);
    // The modulo after an invitation was shown: doubled while at most 19.
    static std::int64_t nextModulo(std::int64_t modulo);
};

}  // namespace vantelo
