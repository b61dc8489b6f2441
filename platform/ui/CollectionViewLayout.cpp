/*
 * Gives the base layout's defaults: no elements, no item attributes, an unchanged scroll target,
 * and invalidation only on a size change. Invalidating clears valid_ and notifies the view when it
 * is still alive.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace ui {

std::vector<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForElements(const Rect&) const {
    return {};
}

std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForItem(IndexPath) const {
    return std::nullopt;
}

Point CollectionViewLayout::targetContentOffset(Point proposedContentOffset, Point) const {
    return proposedContentOffset;
}

bool CollectionViewLayout::shouldInvalidateLayout(const Rect& newBounds) const {
    auto view = collectionView();
    return view && view->bounds().size != newBounds.size;
}

void CollectionViewLayout::invalidateLayout(const CollectionViewLayoutInvalidationContext& context) {
    valid_ = false;
    if (auto view = collectionView()) view->layoutInvalidated(context);
}

// The plain form also has the view reread its data source counts.
void CollectionViewLayout::invalidateLayout() { invalidateLayout(CollectionViewLayoutInvalidationContext{true, false}); }

}  // namespace ui
