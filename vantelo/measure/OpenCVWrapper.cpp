#include "vantelo/measure/OpenCVWrapper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace vantelo {
namespace {

// The frame's luma as one 8-bit channel. Camera frames are grey already and are used in place;
// a colour image, which the engine never passes, is reduced to grey rather than measured
// channel by channel.
cv::Mat greyMatrix(const ui::Image& image) {
    const cv::Mat& bitmap = image.mat();
    if (bitmap.channels() == 1) return bitmap;
    cv::Mat grey;
    cv::cvtColor(bitmap, grey, bitmap.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

// Truncated towards zero, and kept far enough inside int that the rectangle's edges
// (x + width) cannot overflow.
int truncatedCoordinate(double value) {
    constexpr double limit = 1 << 30;
    return static_cast<int>(std::clamp(std::trunc(value), -limit, limit));
}

}  // namespace

double OpenCVWrapper::meanY(const ui::Image& image, double ratio) {
    if (!std::isfinite(ratio)) return std::numeric_limits<double>::quiet_NaN();
    const cv::Mat grey = greyMatrix(image);

    // The frame is presented turned a quarter, so its height in points runs along the matrix's
    // columns and its width along the rows.
    const ui::Size points = image.size();
    const double W = points.width;
    const double H = points.height;
    const cv::Rect region(truncatedCoordinate((H * ratio) * 0.5), truncatedCoordinate((W * ratio) * 0.5),
                          truncatedCoordinate(std::fma(-H, ratio, H)), truncatedCoordinate(std::fma(-W, ratio, W)));

    // For a frame that is not turned the region reaches past the matrix; measuring the part
    // that exists beats throwing out of the engine's frame handler.
    const cv::Rect inside = region & cv::Rect(0, 0, grey.cols, grey.rows);
    if (inside.empty()) return 0.0;  // what the mean of an empty region is
    const cv::Mat view(grey, inside);
    return cv::mean(view, cv::noArray())[0] / 255.0;
}

float OpenCVWrapper::blurriness(const ui::Image& image) {
    const cv::Mat grey = greyMatrix(image);

    // Called every second on same-sized frames: keep the gradient buffers between calls.
    thread_local cv::Mat gx;
    thread_local cv::Mat gy;
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_DEFAULT);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_DEFAULT);
    const double a = cv::norm(gx, cv::NORM_L2);
    const double b = cv::norm(gy, cv::NORM_L2);

    const int pixels = grey.rows * grey.cols;
    const double meanSquaredGradient = std::fma(a, a, b * b) / static_cast<double>(pixels);
    return static_cast<float>(1000.0 / (meanSquaredGradient + 0.000001));
}

std::shared_ptr<const ui::Image> OpenCVWrapper::showLightAsWhite(const ui::Image& image) {
    const cv::Mat grey = greyMatrix(image);

    // meanStdDev rather than mean: the 8-bit threshold compares with the floor of the mean, so
    // the last bit of the mean decides which pixels are marked.
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(grey, mean, deviation);

    cv::Mat marked;
    cv::threshold(grey, marked, mean[0], 255, cv::THRESH_BINARY);
    marked.setTo(127, marked);
    return ui::Image::make(std::move(marked), image.scale(), image.imageOrientation());
}

}  // namespace vantelo
