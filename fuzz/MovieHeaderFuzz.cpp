// The input is a video file as the player reads it: its boxes are walked to the movie header
// for the length. Any input must give a length or a reason, never a crash or a read past the end.
// fuzz-link: platform_av
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/av/PlayerItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto file = fuzz::scratchDirectory() / "video.mp4";
    fuzz::writeFile(file, data, size);
    std::string why;
    const auto duration = av::PlayerItem::readDuration(file, why);
    if (duration ? !(std::isfinite(*duration) && *duration > 0) : why.empty()) std::abort();
    return 0;
}
