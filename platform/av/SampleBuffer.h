#pragma once
// One delivered frame: its image buffer (may be absent), its presentation time and its
// attachments, a dictionary whose "{Exif}" entry is the EXIF dictionary of the frame
// ("FocalLength" in mm, "FocalLenIn35mmFilm", ...). Immutable; shared between the queue that
// delivers it and whoever keeps it.
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/av/CaptureTypes.h"
#include "platform/av/PixelBuffer.h"
#include "platform/av/Time.h"

namespace av {

// Keys of the attachments.
inline constexpr const char* exifDictionaryKey = "{Exif}";
inline constexpr const char* exifFocalLengthKey = "FocalLength";
inline constexpr const char* exifFocalLengthIn35mmFilmKey = "FocalLenIn35mmFilm";

class SampleBuffer {
public:
    // `attachments` must be a JSON object (anything else is taken as no attachments); they all
    // propagate.
    static std::shared_ptr<SampleBuffer> make(std::shared_ptr<PixelBuffer> imageBuffer,
                                              nlohmann::json attachments, Time presentationTimeStamp);
    // The same with attachments shared with their frame (nullptr: none).
    static std::shared_ptr<SampleBuffer> make(std::shared_ptr<PixelBuffer> imageBuffer,
                                              std::shared_ptr<const nlohmann::json> attachments,
                                              Time presentationTimeStamp);

    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    // nullptr when the sample carries no image.
    const std::shared_ptr<PixelBuffer>& imageBuffer() const { return imageBuffer_; }
    Time presentationTimeStamp() const { return presentationTimeStamp_; }
    // A copy of the attachments of that mode, always a JSON object (empty when there are none).
    nlohmann::json attachments(AttachmentMode mode) const;

private:
    SampleBuffer(std::shared_ptr<PixelBuffer> imageBuffer, std::shared_ptr<const nlohmann::json> attachments,
                 Time time);

    std::shared_ptr<PixelBuffer> imageBuffer_;
    std::shared_ptr<const nlohmann::json> attachments_;  // an object, or nullptr for none
    Time presentationTimeStamp_;
};

}  // namespace av
