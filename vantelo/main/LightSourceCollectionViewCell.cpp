/*
 * Fills a carousel cell from the data source's values. It pads the picture with a transparent
 * margin and lays the two labels out for their new texts. A tap is forwarded with the stored key.
 * The cell's snapshot text gets a marker when the layout's centred item is this cell's light
 * source. Until configure has run, neither a tap nor the snapshot has a key to use.
 */
#include "vantelo/main/LightSourceCollectionViewCell.h"

#include <algorithm>

#include "platform/ui/CollectionView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "vantelo/main/LightSourceCarouselLayout.h"
#include "vantelo/main/LightSourceDisplay.h"

namespace vantelo {

std::shared_ptr<const ui::Image> LightSourceCollectionViewCell::paddedImage(const ui::Image& image) {
    const ui::Size size = image.size();
    // Example: a 46 × 100 image gives a 76 × 130 canvas. The image's own scale keeps the padded
    // copy at the same pixel density.
    ui::GraphicsContext::beginImageContext(
        {size.width + 2 * pictureMarginSide, size.height + pictureMarginBelow}, false, image.scale());
    // Drawn 15 points from the left and at the top, so the margin lies left, right and below only.
    if (auto* context = ui::GraphicsContext::current()) context->drawImage(image, {pictureMarginSide, 0});
    auto padded = ui::GraphicsContext::imageFromCurrentImageContext();
    ui::GraphicsContext::endImageContext();
    return padded;
}

void LightSourceCollectionViewCell::configure(const std::shared_ptr<const ui::Image>& image, const std::string& label,
                                              const std::string& sublabel, const std::string& key,
                                              const std::weak_ptr<LightSourceCollectionViewCellDelegate>& delegate) {
    this->delegate = delegate;
    // A null image clears any picture left from the cell's previous use.
    imageView->setImage(image ? paddedImage(*image) : nullptr);
    titleLabel->setText(label);
    subtitleLabel->setText(sublabel);
    lightSourceKey = key;
    // Both fitted within the cell's width, the subtitle centred in it and below the lines the
    // title takes: a reused cell's labels still have the sizes of the texts they showed before,
    // which must not bound the new ones.
    const ui::Rect cell = contentView()->bounds();
    // At least one title line high, even for an empty title: a fitted height of 36 is kept, one of
    // 15 becomes 18.
    const double titleHeight = std::max(titleLineHeight, titleLabel->sizeThatFits({cell.width(), cell.height()}).height);
    titleLabel->setFrame({cell.minX(), titleLabel->frame().minY(), cell.width(), titleHeight});
    const ui::Size fitted = subtitleLabel->sizeThatFits({cell.width(), cell.height()});
    // Example: a fitted width of 50 in a 76-wide cell at x 0 gives x = 13; y is 2 points below the
    // title's bottom.
    subtitleLabel->setFrame({cell.minX() + (cell.width() - fitted.width) / 2, titleLabel->frame().maxY() + titleToSubtitle,
                             fitted.width, fitted.height});
}

void LightSourceCollectionViewCell::cellTapped() {
    // A configured cell has both; an unconfigured one has nothing to report.
    auto listener = delegate.lock();
    if (listener && lightSourceKey) listener->lightSourceCellTapped(*lightSourceKey);
}

std::optional<ui::SnapshotText> LightSourceCollectionViewCell::snapshotText() {
    auto shown = ui::CollectionViewCell::snapshotText();
    // If the superview is not a collection view, or its layout is another class, the text is
    // returned unchanged.
    auto strip = std::dynamic_pointer_cast<ui::CollectionView>(superview());
    auto layout = strip ? std::dynamic_pointer_cast<LightSourceCarouselLayout>(strip->collectionViewLayout()) : nullptr;
    if (!shown || !shown->text || !layout || !lightSourceKey) return shown;
    const auto& order = LightSourceDisplay::carouselOrder();
    const int centred = layout->centeredIndex();
    // Range-checked because the centred index may fall outside the order while the strip
    // overscrolls.
    if (centred >= 0 && centred < static_cast<int>(order.size()) && order[static_cast<std::size_t>(centred)] == *lightSourceKey) {
        *shown->text += " (in the ring)";
    }
    return shown;
}

}  // namespace vantelo
