// The input is a translated format text; the arguments cover each kind and the values a
// conversion must survive (huge, infinite, NaN, the integer extremes).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/foundation/StringFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<foundation::FormatArgument> arguments{
        std::string("120"),
        std::int64_t{-42},
        1e300,
        std::numeric_limits<double>::quiet_NaN(),
        -0.5,
        std::numeric_limits<std::int64_t>::min(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<std::int64_t>::max(),
        std::string("%@ %1$@"),
    };
    const std::string_view format(reinterpret_cast<const char*>(data), size);
    (void)foundation::formatString(format, arguments);
    (void)foundation::formatString(format, {});
    return 0;
}
