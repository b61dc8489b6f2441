/*
 * Records drawing into per-context operation lists and keeps, per thread, a stack of current
 * contexts. A Scope pushes a caller's context for its lifetime, while beginImageContext pushes a
 * context that the image-context list owns until endImageContext. Stroke and fill operations
 * capture the colour in force when they are called. drawImage also copies pixels when the context
 * has a bitmap.
 */
#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/ui/Image.h"

namespace ui {
namespace {

std::vector<GraphicsContext*>& stack() {
    // Holds non-owning pointers, innermost last; contexts on one thread never see another thread's
    // stack.
    static thread_local std::vector<GraphicsContext*> contexts;
    return contexts;
}

std::vector<std::unique_ptr<GraphicsContext>>& imageContexts() {
    // Owns the contexts opened by beginImageContext, newest last, separately from the
    // current-context stack.
    static thread_local std::vector<std::unique_ptr<GraphicsContext>> contexts;
    return contexts;
}

// Converts grey and BGR sources to four channels so copyTo matches the BGRA bitmap; a four-channel
// source is returned as it is.
cv::Mat toBgra(const cv::Mat& source) {
    cv::Mat converted;
    switch (source.channels()) {
    case 1:
        cv::cvtColor(source, converted, cv::COLOR_GRAY2BGRA);
        return converted;
    case 3:
        cv::cvtColor(source, converted, cv::COLOR_BGR2BGRA);
        return converted;
    default:
        return source;
    }
}

}  // namespace

GraphicsContext* GraphicsContext::current() { return stack().empty() ? nullptr : stack().back(); }

GraphicsContext::Scope::Scope(GraphicsContext& context) { stack().push_back(&context); }
// Pops whatever is on top, so scopes must end in the reverse order of their creation.
GraphicsContext::Scope::~Scope() { stack().pop_back(); }

void GraphicsContext::strokeCurrentPath() {
    // Strokes with the context's line width, then empties the path so the next one starts fresh.
    strokePath(path_, lineWidth_);
    path_ = BezierPath();
}

void GraphicsContext::fillCurrentPath() {
    fillPath(path_);
    path_ = BezierPath();
}

void GraphicsContext::strokePath(const BezierPath& path, double lineWidth) {
    DrawOperation operation;
    operation.kind = DrawOperation::Kind::stroke;
    operation.path = path;
    operation.color = strokeColor_;
    operation.lineWidth = lineWidth;
    operations_.push_back(std::move(operation));
}

void GraphicsContext::fillPath(const BezierPath& path) {
    DrawOperation operation;
    operation.kind = DrawOperation::Kind::fill;
    operation.path = path;
    operation.color = fillColor_;
    operations_.push_back(std::move(operation));
}

// Records the colour given, not the fill colour; nullopt stays nullopt.
void GraphicsContext::drawText(const std::string& text, const Rect& rect, const std::optional<Color>& color) {
    DrawOperation operation;
    operation.kind = DrawOperation::Kind::text;
    operation.text = text;
    operation.rect = rect;
    operation.color = color;
    operations_.push_back(std::move(operation));
}

void GraphicsContext::drawImage(const Image& image, Point origin) {
    DrawOperation operation;
    operation.kind = DrawOperation::Kind::image;
    // The rectangle is in points after orientation, but the pixels are copied at the bitmap's own
    // size, unrotated, starting at origin times the context scale. For example, origin (10.4, 2)
    // at scale 2 lands at pixel (21, 4).
    operation.rect = Rect(origin, image.size());
    operations_.push_back(operation);
    if (bitmap_.empty()) return;
    const cv::Mat source = toBgra(image.mat());
    const int x = static_cast<int>(std::lround(origin.x * scale_));
    const int y = static_cast<int>(std::lround(origin.y * scale_));
    // Clips to the bitmap, then takes the matching part of the source. An image 20 pixels wide at
    // x = -5 copies source columns 5 to 19 into columns 0 to 14, overwriting without blending.
    const cv::Rect target = cv::Rect(x, y, source.cols, source.rows) & cv::Rect(0, 0, bitmap_.cols, bitmap_.rows);
    if (target.area() <= 0) return;
    source(cv::Rect(target.x - x, target.y - y, target.width, target.height)).copyTo(bitmap_(target));
}

void GraphicsContext::beginImageContext(Size size, bool opaque, double scale) {
    auto context = std::make_unique<GraphicsContext>();
    // A scale of 0 or below becomes 1. The pixel size is rounded and at least 1: 10.3 × 0 points
    // at scale 2 give 21 × 1 pixels.
    context->scale_ = scale > 0 ? scale : 1;
    const int width = std::max(1, static_cast<int>(std::lround(size.width * context->scale_)));
    const int height = std::max(1, static_cast<int>(std::lround(size.height * context->scale_)));
    context->bitmap_ = cv::Mat(height, width, CV_8UC4, opaque ? cv::Scalar(0, 0, 0, 255) : cv::Scalar(0, 0, 0, 0));
    // The new context becomes current at once, on top of any Scope.
    stack().push_back(context.get());
    imageContexts().push_back(std::move(context));
}

std::shared_ptr<const Image> GraphicsContext::imageFromCurrentImageContext() {
    // Uses the newest image context even if a Scope is current above it. The clone keeps later
    // drawing out of the image, and it is a sole-owned buffer that Image::make keeps without
    // copying again.
    if (imageContexts().empty()) return nullptr;
    const auto& context = imageContexts().back();
    return Image::make(context->bitmap_.clone(), context->scale_);
}

void GraphicsContext::endImageContext() {
    if (imageContexts().empty()) return;
    auto& contexts = stack();
    // Removes the context wherever it sits in the stack, even under later Scopes, before
    // destroying it, so no dangling pointer remains; without an open image context this does
    // nothing.
    contexts.erase(std::remove(contexts.begin(), contexts.end(), imageContexts().back().get()), contexts.end());
    imageContexts().pop_back();
}

}  // namespace ui
