/*
 * Keeps one layer's settings exactly as given, with no checking, beside a sublayer tree whose
 * links change only through addSublayer, insertSublayer and removeFromSuperlayer.
 */
#pragma once
// A layer (the platform's CALayer): the drawing properties of a view and any sublayers a screen
// adds. Headless, so properties are only kept; colours are fixed (resolved) colours.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace ui {

// Corners for maskedCorners.
struct CornerMask {
    // Bit flags combined with |; all is the four corners together, 1|2|4|8 = 15.
    static constexpr unsigned minXMinY = 1;  // top left
    static constexpr unsigned maxXMinY = 2;  // top right
    static constexpr unsigned minXMaxY = 4;  // bottom left
    static constexpr unsigned maxXMaxY = 8;  // bottom right
    static constexpr unsigned all = 15;
};

// A layer must be owned by a shared_ptr before it takes sublayers: insertSublayer records the
// parent through weak_from_this, which is empty otherwise, leaving the children with no
// superlayer.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    // The origin is always (0,0) and the size follows the frame, so setFrame changes both.
    Rect bounds() const { return {Point{0, 0}, frame_.size}; }

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    unsigned maskedCorners() const { return maskedCorners_; }
    // Bits outside CornerMask::all are kept as given.
    void setMaskedCorners(unsigned corners) { maskedCorners_ = corners; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }

    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width; }
    std::optional<Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> color) { borderColor_ = std::move(color); }
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = std::move(color); }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity) { opacity_ = opacity; }
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) { zPosition_ = z; }

    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color) { shadowColor_ = std::move(color); }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset) { shadowOffset_ = offset; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius) { shadowRadius_ = radius; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity) { shadowOpacity_ = opacity; }
    const std::optional<BezierPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<BezierPath> path) { shadowPath_ = std::move(path); }

    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    // Empty when there is no parent, or when the parent has been destroyed, since only a weak
    // pointer is kept.
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    void addSublayer(std::shared_ptr<Layer> layer);
    // Index past the end appends.
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
    void removeFromSuperlayer();

private:
    Rect frame_;
    double cornerRadius_ = 0;
    unsigned maskedCorners_ = CornerMask::all;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    // Border and shadow start black but with zero width and zero opacity until they are set.
    std::optional<Color> borderColor_ = Color::blackColor();
    std::optional<Color> backgroundColor_;
    double opacity_ = 1;
    double zPosition_ = 0;
    std::optional<Color> shadowColor_ = Color::blackColor();
    // The default shadow offset is 3 points up.
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    double shadowOpacity_ = 0;
    std::optional<BezierPath> shadowPath_;
    // Children are held strongly and the parent only weakly, so the tree has no reference cycle
    // and dropping the root frees it.
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
};

}  // namespace ui
