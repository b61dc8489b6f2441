#include "platform/ui/ImageView.h"

#include "platform/ui/Image.h"

namespace ui {

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<const Image> image)
    : ImageView(Rect(Point{0, 0}, image ? image->size() : Size{})) {
    image_ = std::move(image);
}

// Screens set their image again at every tick: the same image changes nothing, another one of
// the same size only needs drawing.
void ImageView::setImage(std::shared_ptr<const Image> image) {
    if (image == image_) return;
    const Size before = intrinsicContentSize();
    image_ = std::move(image);
    if (intrinsicContentSize() != before) invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

Size ImageView::intrinsicContentSize() const {
    if (!image_) return {noIntrinsicMetric, noIntrinsicMetric};
    return image_->size();
}

Size ImageView::sizeThatFits(Size size) const { return image_ ? image_->size() : size; }

}  // namespace ui
