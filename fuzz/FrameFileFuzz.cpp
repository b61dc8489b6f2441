// The input is a frame-sequence file, read from a folder that holds the demonstration's frame
// images under their own names (frames/diffused+00.png, ...), so that inputs naming them load
// frames and go on to deliver them.
// fuzz-link: platform_av
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "fuzz/FuzzSupport.h"
#include "platform/av/FrameSourceError.h"
#include "platform/av/RecordedFrameSource.h"
#include "platform/foundation/Paths.h"

namespace {

std::filesystem::path sequenceFolder() {
    const auto folder = fuzz::scratchDirectory() / "sequence";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy(foundation::resourcesDirectory() / "demo" / "frames", folder / "frames",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                          error);
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto file = sequenceFolder() / "sequence.json";
    fuzz::writeFile(file, data, size);
    try {
        // As the program reads it too: refused values are the same kind of error.
        try {
            (void)av::RecordedFrameSource::load(file, av::RecordedFrameSource::Exposures::asACameraReports);
        } catch (const av::FrameSourceError&) {
        }
        const auto source = av::RecordedFrameSource::load(file);
        const auto total = source->totalDuration();
        for (const auto time : {foundation::Nanoseconds(0), total / 2, total, foundation::Nanoseconds::max(),
                                foundation::Nanoseconds(-1)}) {
            (void)source->frameAt(time);
        }
    } catch (const av::FrameSourceError&) {
        // The reader's own error is the promised outcome for a bad file; anything else escapes
        // and libFuzzer reports it.
    }
    return 0;
}
