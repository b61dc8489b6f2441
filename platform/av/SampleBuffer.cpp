#include "platform/av/SampleBuffer.h"

namespace av {

SampleBuffer::SampleBuffer(std::shared_ptr<PixelBuffer> imageBuffer, nlohmann::json attachments, Time time)
    : imageBuffer_(std::move(imageBuffer)), attachments_(std::move(attachments)), presentationTimeStamp_(time) {}

std::shared_ptr<SampleBuffer> SampleBuffer::make(std::shared_ptr<PixelBuffer> imageBuffer,
                                                 nlohmann::json attachments, Time presentationTimeStamp) {
    if (!attachments.is_object()) attachments = nlohmann::json::object();
    return std::shared_ptr<SampleBuffer>(
        new SampleBuffer(std::move(imageBuffer), std::move(attachments), presentationTimeStamp));
}

nlohmann::json SampleBuffer::attachments(AttachmentMode mode) const {
    if (mode == AttachmentMode::shouldPropagate) return attachments_;
    return nlohmann::json::object();
}

}  // namespace av
