#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace ui {

class Image;

// Shows an image. Takes no touches unless a screen enables user interaction, as on the platform.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    explicit ImageView(std::shared_ptr<const Image> image);

    const std::shared_ptr<const Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image);
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;

private:
    std::shared_ptr<const Image> image_;
};

}  // namespace ui
