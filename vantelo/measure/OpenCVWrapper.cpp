#include "vantelo/measure/OpenCVWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The three measurements below run on every frame or every second. For 8-bit grey frames they
// are computed here in integers, with the same results to the bit as OpenCV's mean, meanStdDev,
// threshold, Sobel and norm: those sum exact small integers too (the Sobel derivatives of 8-bit
// pixels are integers, and their squares add up exactly in double), and divide the same way.

bool isGreyBytes(const cv::Mat& grey) { return grey.type() == CV_8UC1 && grey.dims == 2; }

std::uint64_t rowSum(const std::uint8_t* pixels, int count) {
    std::uint64_t sum = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i total = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
    }
    sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(total)) +
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
#endif
    for (; i < count; ++i) sum += pixels[i];
    return sum;
}

// The mean of an 8-bit grey matrix as OpenCV computes it: the exact sum times 1 / count.
double meanOfBytes(const cv::Mat& grey) {
    std::uint64_t sum = 0;
    for (int row = 0; row < grey.rows; ++row) sum += rowSum(grey.ptr<std::uint8_t>(row), grey.cols);
    return static_cast<double>(sum) * (1.0 / static_cast<double>(grey.total()));
}

// 127 where a pixel is above `threshold` (0 … 254), 0 elsewhere.
void markAbove(const std::uint8_t* pixels, std::uint8_t* marks, int count, int threshold) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i above = _mm_set1_epi8(static_cast<char>(threshold + 1));
    const __m128i mark = _mm_set1_epi8(127);
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i isAbove = _mm_cmpeq_epi8(_mm_max_epu8(bytes, above), bytes);  // bytes >= threshold + 1
        _mm_storeu_si128(reinterpret_cast<__m128i*>(marks + i), _mm_and_si128(isAbove, mark));
    }
#endif
    for (; i < count; ++i) marks[i] = pixels[i] > threshold ? 127 : 0;
}

// Σ gx² and Σ gy² of the 3 × 3 Sobel derivatives with OpenCV's default border (mirrored without
// repeating the edge: …, 2, 1 | 0, 1, 2, … | n-2, n-3, …), for at least 2 × 2 pixels.
struct GradientEnergy {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
};

GradientEnergy sobelEnergy(const cv::Mat& grey) {
    const int rows = grey.rows;
    const int cols = grey.cols;
    // Per column of three rows: the smoothed sum (above + 2 here + below) and the difference
    // (below − above), with one mirrored column either side.
    thread_local std::vector<std::int16_t> smoothed;
    thread_local std::vector<std::int16_t> differences;
    smoothed.resize(static_cast<std::size_t>(cols) + 2);
    differences.resize(static_cast<std::size_t>(cols) + 2);
    std::int16_t* s = smoothed.data() + 1;
    std::int16_t* d = differences.data() + 1;
    // Squares of derivatives are at most 1020² = 1 040 400: 2048 of them fit an int32.
    constexpr int chunk = 2048;
    GradientEnergy energy;
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* above = grey.ptr<std::uint8_t>(row == 0 ? 1 : row - 1);
        const std::uint8_t* here = grey.ptr<std::uint8_t>(row);
        const std::uint8_t* below = grey.ptr<std::uint8_t>(row == rows - 1 ? rows - 2 : row + 1);
        int col = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; col + 8 <= cols; col += 8) {
            const auto load = [&](const std::uint8_t* line) {
                return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + col)), zero);
            };
            const __m128i a = load(above);
            const __m128i h = load(here);
            const __m128i b = load(below);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s + col), _mm_add_epi16(_mm_add_epi16(a, b), _mm_add_epi16(h, h)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col), _mm_sub_epi16(b, a));
        }
#endif
        for (; col < cols; ++col) {
            s[col] = static_cast<std::int16_t>(above[col] + 2 * here[col] + below[col]);
            d[col] = static_cast<std::int16_t>(below[col] - above[col]);
        }
        s[-1] = s[1];
        s[cols] = s[cols - 2];
        d[-1] = d[1];
        d[cols] = d[cols - 2];
        for (int start = 0; start < cols; start += chunk) {
            const int end = std::min(cols, start + chunk);
            std::int32_t x = 0;
            std::int32_t y = 0;
            int col = start;
#if defined(__SSE2__)
            // Derivatives fit 16 bits; each lane adds two squares a step.
            __m128i sumX = _mm_setzero_si128();
            __m128i sumY = _mm_setzero_si128();
            const auto at = [](const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            for (; col + 8 <= end; col += 8) {
                const __m128i gx = _mm_sub_epi16(at(s + col + 1), at(s + col - 1));
                const __m128i middle = at(d + col);
                const __m128i gy = _mm_add_epi16(_mm_add_epi16(at(d + col - 1), at(d + col + 1)), _mm_add_epi16(middle, middle));
                sumX = _mm_add_epi32(sumX, _mm_madd_epi16(gx, gx));
                sumY = _mm_add_epi32(sumY, _mm_madd_epi16(gy, gy));
            }
            alignas(16) std::int32_t lanes[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sumX);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), sumY);
            x = lanes[0] + lanes[1] + lanes[2] + lanes[3];
            y = lanes[4] + lanes[5] + lanes[6] + lanes[7];
#endif
            for (; col < end; ++col) {
                const std::int32_t gx = s[col + 1] - s[col - 1];
                const std::int32_t gy = d[col - 1] + 2 * d[col] + d[col + 1];
                x += gx * gx;
                y += gy * gy;
            }
            energy.x += static_cast<std::uint64_t>(x);
            energy.y += static_cast<std::uint64_t>(y);
        }
    }
    return energy;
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
    if (isGreyBytes(view)) return meanOfBytes(view) / 255.0;
    return cv::mean(view, cv::noArray())[0] / 255.0;
}

float OpenCVWrapper::blurriness(const ui::Image& image) {
    const cv::Mat grey = greyMatrix(image);

    double a = 0;
    double b = 0;
    if (isGreyBytes(grey) && grey.rows >= 2 && grey.cols >= 2) {
        const GradientEnergy energy = sobelEnergy(grey);
        a = std::sqrt(static_cast<double>(energy.x));
        b = std::sqrt(static_cast<double>(energy.y));
    } else {
        // Called every second on same-sized frames: keep the gradient buffers between calls.
        thread_local cv::Mat gx;
        thread_local cv::Mat gy;
        cv::Sobel(grey, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_DEFAULT);
        cv::Sobel(grey, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_DEFAULT);
        a = cv::norm(gx, cv::NORM_L2);
        b = cv::norm(gy, cv::NORM_L2);
    }

    const int pixels = grey.rows * grey.cols;
    const double meanSquaredGradient = std::fma(a, a, b * b) / static_cast<double>(pixels);
    return static_cast<float>(1000.0 / (meanSquaredGradient + 0.000001));
}

std::shared_ptr<const ui::Image> OpenCVWrapper::showLightAsWhite(const ui::Image& image) {
    const cv::Mat grey = greyMatrix(image);
    if (isGreyBytes(grey) && !grey.empty()) {
        // The 8-bit threshold compares with the floor of the mean: above it is marked.
        const int threshold = cvFloor(meanOfBytes(grey));
        cv::Mat marked(grey.rows, grey.cols, CV_8UC1);
        for (int row = 0; row < grey.rows; ++row) {
            std::uint8_t* marks = marked.ptr<std::uint8_t>(row);
            if (threshold >= 255) {
                std::fill(marks, marks + grey.cols, std::uint8_t{0});
            } else {
                markAbove(grey.ptr<std::uint8_t>(row), marks, grey.cols, threshold);
            }
        }
        return ui::Image::make(std::move(marked), image.scale(), image.imageOrientation());
    }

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
