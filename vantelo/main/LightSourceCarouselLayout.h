#pragma once
// The light-source carousel's layout: fixed-size items on one row, the first and the last
// centrable by the content insets, every scroll snapped to the item nearest the middle, and the
// index of that item reported to the delegate on every query while the strip scrolls.
//
// The collection view asks on every scroll step (bounds changes invalidate), so the items'
// attributes are made once and kept until the carousel changes size or its item count is
// invalidated.
#include <map>
#include <memory>

#include "platform/ui/CollectionViewLayout.h"
#include "vantelo/main/LightSourceCarouselLayoutDelegate.h"

namespace vantelo {

class LightSourceCarouselLayout : public ui::CollectionViewLayout {
public:
    static constexpr ui::Size itemSize{76, 146};  // points
    static constexpr double spacing = 12;         // points between neighbouring items

    std::weak_ptr<LightSourceCarouselLayoutDelegate> delegate;
    // Ordered by index path, so that candidates and reports come in item order and a tie in
    // snapping goes to the lower item. Mutable because the platform's question whether a bounds
    // change invalidates is const, and a change of size must drop the cache there.
    mutable std::map<ui::IndexPath, ui::CollectionViewLayoutAttributes> cachedItemsAttributes;

    void prepare() override;
    ui::Size collectionViewContentSize() const override;
    std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElements(const ui::Rect& rect) const override;
    // None for an item that is not cached (logged: the collection view asks only for items of a
    // prepared layout).
    std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItem(ui::IndexPath indexPath) const override;
    ui::Point targetContentOffset(ui::Point proposedContentOffset, ui::Point velocity) const override;
    // Always true; a change of size also drops the cache (a pure scroll keeps it).
    bool shouldInvalidateLayout(const ui::Rect& newBounds) const override;
    using ui::CollectionViewLayout::invalidateLayout;
    void invalidateLayout(const ui::CollectionViewLayoutInvalidationContext& context) override;

    // The item whose centre is nearest the middle of the visible strip, rounded half away from
    // zero; 0 without a collection view.
    int centeredIndex() const;

private:
    void reportCenteredIndex(std::size_t times) const;
};

}  // namespace vantelo
