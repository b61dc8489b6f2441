#pragma once
// One item of the light-source carousel: the light source's picture with a transparent margin
// (so it sits clear of the selection ring), its family and its own name, and a tap that reports
// its key. The storyboard's prototype lays it out and connects the tap; the carousel's data
// source configures it each time it hands it out.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "vantelo/main/LightSourceCollectionViewCellDelegate.h"

namespace vantelo {

class LightSourceCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "LightSourceCollectionViewCell";
    // The transparent margin around the picture, in points.
    static constexpr double pictureMarginSide = 15;
    static constexpr double pictureMarginBelow = 30;
    // The family's line and the gap below it to the name, in points. A family that needs two
    // lines in its language takes them, and the name moves down by the second line.
    static constexpr double titleLineHeight = 18;
    static constexpr double titleToSubtitle = 2;
    static constexpr int titleLines = 2;

    using ui::CollectionViewCell::CollectionViewCell;

    void configure(const std::shared_ptr<const ui::Image>& image, const std::string& label,
                   const std::string& sublabel, const std::string& key,
                   const std::weak_ptr<LightSourceCollectionViewCellDelegate>& delegate);
    // The action of the cell's tap.
    void cellTapped();
    // The card's line, marked "(in the ring)" for the one the selection ring shows.
    std::optional<ui::SnapshotText> snapshotText() override;

    // `image` with a transparent margin of pictureMarginSide left and right and
    // pictureMarginBelow below, at its own scale.
    static std::shared_ptr<const ui::Image> paddedImage(const ui::Image& image);

    ui::Outlet<ui::ImageView> imageView{"imageView"};
    ui::Outlet<ui::Label> titleLabel{"titleLabel"};
    ui::Outlet<ui::Label> subtitleLabel{"subtitleLabel"};
    std::optional<std::string> lightSourceKey;
    std::weak_ptr<LightSourceCollectionViewCellDelegate> delegate;
};

}  // namespace vantelo
