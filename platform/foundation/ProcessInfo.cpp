/*
 * Keeps the launch arguments and the reported system version in one static created on first use;
 * hasArgument matches exactly.
 */
#include "platform/foundation/ProcessInfo.h"

#include <algorithm>

namespace foundation {

ProcessInfo& ProcessInfo::processInfo() {
    static ProcessInfo info;
    return info;
}

bool ProcessInfo::hasArgument(const std::string& argument) const {
    return std::find(arguments_.begin(), arguments_.end(), argument) != arguments_.end();
}

}  // namespace foundation
