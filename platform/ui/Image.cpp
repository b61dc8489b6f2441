/*
 * Builds immutable images from a caller's matrix (make) or a resource file (named). make throws on
 * a bad matrix or scale and copies the pixels unless the buffer is solely owned. named keeps the
 * name inside the images folder, tries png then jpg, decodes, narrows 16-bit samples, and returns
 * nullptr on any failure instead of throwing. size gives points after orientation.
 */
#include "platform/ui/Image.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>

#include <opencv2/core.hpp>

#include "platform/foundation/Paths.h"
#include "platform/ui/ImageCodec.h"

namespace ui {
namespace fs = std::filesystem;
namespace {

bool isSupportedBitmap(const cv::Mat& bitmap) {
    // Rejects multi-dimensional matrices, depths other than 8-bit, and 2-channel data.
    const int channels = bitmap.channels();
    return !bitmap.empty() && bitmap.dims == 2 && bitmap.depth() == CV_8U &&
           (channels == 1 || channels == 3 || channels == 4);
}

// A header that shares its buffer with no other header, over memory OpenCV allocated, can be
// kept as it is: nobody is left who could write to it.
bool isSoleOwner(const cv::Mat& bitmap) {
    // A null u means memory OpenCV did not allocate. A refcount of 1 means this header alone
    // refers to the buffer, and continuity is what mat() promises.
    return bitmap.u != nullptr && bitmap.u->refcount == 1 && bitmap.isContinuous();
}

// The name as a path inside the images folder, or nothing if it would leave it.
std::optional<fs::path> relativeImagePath(const std::string& name) {
    // An embedded NUL would cut the path short in system calls.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    const fs::path path(name);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return std::nullopt;
    for (const fs::path& part : path) {
        // Every component is checked, so "a/../b" is refused even though it stays inside; a
        // trailing slash yields an empty component.
        if (part.empty() || part == "." || part == "..") return std::nullopt;
    }
    return path;
}

// 16-bit files decode to 16-bit samples; the platform's images here are 8-bit.
cv::Mat toEightBit(cv::Mat decoded) {
    if (decoded.depth() == CV_16U) {
        cv::Mat converted;
        // Dividing by 257 maps 65535 to 255 and 0 to 0; for example, 514 becomes 2.
        decoded.convertTo(converted, CV_8U, 1.0 / 257.0);
        return converted;
    }
    return decoded;
}

}  // namespace

Image::Image(cv::Mat bitmap, double scale, ImageOrientation orientation, std::string name)
    : bitmap_(std::move(bitmap)), name_(std::move(name)), scale_(scale), orientation_(orientation) {}

std::shared_ptr<const Image> Image::make(cv::Mat bitmap, double scale, ImageOrientation orientation) {
    if (!isSupportedBitmap(bitmap)) {
        throw std::invalid_argument("ui::Image needs a non-empty 8-bit matrix with 1, 3 or 4 channels");
    }
    // Written as a negation so that NaN, for which every comparison is false, is rejected too.
    if (!(std::isfinite(scale) && scale > 0)) {
        throw std::invalid_argument("ui::Image needs a finite scale above 0");
    }
    if (!isSoleOwner(bitmap)) bitmap = bitmap.clone();
    // new rather than make_shared, because the constructor is private.
    return std::shared_ptr<const Image>(new Image(std::move(bitmap), scale, orientation));
}

std::shared_ptr<const Image> Image::named(const std::string& name) {
    const auto relative = relativeImagePath(name);
    if (!relative) return nullptr;
    const fs::path folder = foundation::resourcesDirectory() / "images";
    // A png wins when both files exist. A path that is missing, not a regular file, or unreadable
    // to stat counts as absent, without throwing.
    for (const char* extension : {".png", ".jpg"}) {
        fs::path file = folder / *relative;
        file += extension;
        std::error_code error;
        if (!fs::is_regular_file(file, error)) continue;
        const auto bytes = foundation::readFile(file);
        // A file that exists but cannot be read ends the search; jpg is not tried.
        if (!bytes) return nullptr;
        cv::Mat decoded;
        try {
            decoded = toEightBit(decodeImage(std::span(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size())));
        } catch (const ImageCodecError&) {
            return nullptr;  // a damaged file is as good as none
        } catch (const cv::Exception&) {
            return nullptr;
        }
        // A decode with an unsupported layout, such as two channels, also gives nullptr.
        if (!isSupportedBitmap(decoded)) return nullptr;
        return std::shared_ptr<const Image>(new Image(std::move(decoded), 1.0, ImageOrientation::up, name));
    }
    return nullptr;
}

Size Image::size() const {
    const double width = bitmap_.cols / scale_;
    const double height = bitmap_.rows / scale_;
    // A 640 × 480 bitmap at scale 2 oriented left is 240 points wide and 320 high.
    if (isQuarterTurn(orientation_)) return {height, width};
    return {width, height};
}

bool isQuarterTurn(ImageOrientation orientation) {
    switch (orientation) {
    case ImageOrientation::left:
    case ImageOrientation::right:
    case ImageOrientation::leftMirrored:
    case ImageOrientation::rightMirrored:
        return true;
    case ImageOrientation::up:
    case ImageOrientation::down:
    case ImageOrientation::upMirrored:
    case ImageOrientation::downMirrored:
        return false;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

}  // namespace ui
