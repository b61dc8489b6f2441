/*
 * Wraps an image buffer, attachments and a presentation time in a sample. Both make overloads lead
 * to the shared-pointer one, which keeps the attachments only when they are a JSON object.
 */
#include "platform/av/SampleBuffer.h"

#include <nlohmann/json.hpp>

namespace av {

SampleBuffer::SampleBuffer(std::shared_ptr<PixelBuffer> imageBuffer, std::shared_ptr<const nlohmann::json> attachments,
                           Time time)
    : imageBuffer_(std::move(imageBuffer)), attachments_(std::move(attachments)), presentationTimeStamp_(time) {}

std::shared_ptr<SampleBuffer> SampleBuffer::make(std::shared_ptr<PixelBuffer> imageBuffer,
                                                 nlohmann::json attachments, Time presentationTimeStamp) {
    return make(std::move(imageBuffer), std::make_shared<const nlohmann::json>(std::move(attachments)),
                presentationTimeStamp);
}

std::shared_ptr<SampleBuffer> SampleBuffer::make(std::shared_ptr<PixelBuffer> imageBuffer,
                                                 std::shared_ptr<const nlohmann::json> attachments,
                                                 Time presentationTimeStamp) {
    // Any non-object, such as an array, a number or JSON null, is dropped, so attachments()
    // returns an empty object for it.
    if (attachments && !attachments->is_object()) attachments.reset();
    return std::shared_ptr<SampleBuffer>(
        new SampleBuffer(std::move(imageBuffer), std::move(attachments), presentationTimeStamp));
}

nlohmann::json SampleBuffer::attachments(AttachmentMode mode) const {
    // Only shouldPropagate returns the stored attachments, as a copy. Any other mode, or no stored
    // attachments, gives an empty object.
    if (mode == AttachmentMode::shouldPropagate && attachments_) return *attachments_;
    return nlohmann::json::object();
}

}  // namespace av
