/*
 * Implements the shared part of frame sources: it checks the frame rate, builds EXIF attachments,
 * hands the still, scripted and recorded factories to their concrete classes, and turns any
 * supported image into 640 × 480 8-bit grey luma. Images pass through toFrameImage in fixed order:
 * depth to 8 bits, then channels to grey, then size.
 */
#include "platform/av/FrameSource.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/av/PixelBuffer.h"
#include "platform/av/RecordedFrameSource.h"
#include "platform/av/SampleBuffer.h"
#include "platform/av/ScriptedFrameSource.h"
#include "platform/av/StillFrameSource.h"
#include "platform/ui/Image.h"

namespace av {

FrameSource::FrameSource(double frameRate) : frameRate_(frameRate) {
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(frameRate >= minimumFrameRate && frameRate <= maximumFrameRate)) {
        throw std::invalid_argument("a frame source's rate must be at least 0.1 and at most 1000 frames per second");
    }
}

nlohmann::json FrameSource::defaultExif() {
    return {{exifFocalLengthKey, 2.71}, {exifFocalLengthIn35mmFilmKey, 30}};
}

nlohmann::json FrameSource::attachmentsWithExif(const nlohmann::json& exif) {
    nlohmann::json attachments = nlohmann::json::object();
    // A null dictionary still yields an empty object, so the attachments are always a JSON object,
    // never null.
    if (!exif.is_null()) attachments[exifDictionaryKey] = exif;
    return attachments;
}

std::shared_ptr<const nlohmann::json> FrameSource::sharedAttachmentsWithExif(const nlohmann::json& exif) {
    return std::make_shared<const nlohmann::json>(attachmentsWithExif(exif));
}

std::shared_ptr<FrameSource> FrameSource::still(const cv::Mat& image, FrameValues values, double frameRate) {
    // The overloads without `exif` forward with defaultExif(); the ui::Image ones go through the
    // cv::Mat overload.
    return still(image, values, frameRate, defaultExif());
}

std::shared_ptr<FrameSource> FrameSource::still(const ui::Image& image, FrameValues values, double frameRate) {
    return still(image, values, frameRate, defaultExif());
}

std::shared_ptr<FrameSource> FrameSource::still(const cv::Mat& image, FrameValues values, double frameRate,
                                                nlohmann::json exif) {
    return std::make_shared<StillFrameSource>(image, values, frameRate, std::move(exif));
}

std::shared_ptr<FrameSource> FrameSource::still(const ui::Image& image, FrameValues values, double frameRate,
                                                nlohmann::json exif) {
    return still(image.mat(), values, frameRate, std::move(exif));
}

std::shared_ptr<ScriptedFrameSource> FrameSource::scripted(double frameRate) {
    return std::make_shared<ScriptedFrameSource>(frameRate);
}

std::shared_ptr<RecordedFrameSource> FrameSource::recorded(const std::filesystem::path& file, bool asACameraReports) {
    // The bool only picks the Exposures mode; loading and its errors belong to
    // RecordedFrameSource::load.
    return RecordedFrameSource::load(file, asACameraReports ? RecordedFrameSource::Exposures::asACameraReports
                                                            : RecordedFrameSource::Exposures::asWritten);
}

cv::Mat FrameSource::toFrameImage(const cv::Mat& image) {
    // A matrix with more than two dimensions is refused as well, since rows and columns alone
    // describe a frame.
    if (image.empty() || image.dims != 2) throw std::invalid_argument("a frame needs a non-empty image");
    cv::Mat eight;
    switch (image.depth()) {
        // Shares the caller's pixels without copying; the clone below keeps the result from
        // aliasing them.
        case CV_8U: eight = image; break;
        // Dividing by 257 maps 65535 exactly to 255 and 0 to 0; convertTo rounds and saturates the
        // rest.
        case CV_16U: image.convertTo(eight, CV_8U, 1.0 / 257.0); break;
        default: throw std::invalid_argument("a frame image must have 8-bit or 16-bit samples");
    }
    cv::Mat grey;
    switch (eight.channels()) {
        case 1: grey = eight; break;
        // OpenCV's colour order is BGR, so three- and four-channel images are read as BGR and
        // BGRA.
        case 3: cv::cvtColor(eight, grey, cv::COLOR_BGR2GRAY); break;
        case 4: cv::cvtColor(eight, grey, cv::COLOR_BGRA2GRAY); break;
        default: throw std::invalid_argument("a frame image must have 1, 3 or 4 channels");
    }
    const cv::Size size(PixelBuffer::frameWidth, PixelBuffer::frameHeight);
    // Clone because `grey` may still share memory with the caller's image when no conversion
    // happened.
    if (grey.size() == size) return grey.clone();
    // Counts as shrinking only when neither side grows: a 1280 × 400 image gains height, so it is
    // scaled bilinearly, not by area. The aspect ratio is not kept; the image is stretched to 640
    // × 480.
    const bool shrinking = grey.cols >= size.width && grey.rows >= size.height;
    cv::Mat scaled;
    cv::resize(grey, scaled, size, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return scaled;
}

}  // namespace av
