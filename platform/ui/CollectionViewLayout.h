#pragma once
// The object that places a collection view's cells. Subclasses override what they need, as on
// the platform; the collection view calls prepare() before it reads attributes after an
// invalidation, and asks shouldInvalidateLayout at every change of its bounds (every scroll step).
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/CollectionViewLayoutAttributes.h"

namespace ui {

class CollectionView;

struct CollectionViewLayoutInvalidationContext {
    bool invalidateEverything = false;
    bool invalidateDataSourceCounts = false;
};

class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
public:
    CollectionViewLayout() = default;
    virtual ~CollectionViewLayout() = default;
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }

    virtual void prepare() {}
    virtual Size collectionViewContentSize() const { return {}; }
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElements(const Rect& rect) const;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(IndexPath indexPath) const;
    virtual Point targetContentOffset(Point proposedContentOffset, Point velocity) const;
    virtual bool shouldInvalidateLayout(const Rect& newBounds) const;
    virtual void invalidateLayout(const CollectionViewLayoutInvalidationContext& context);
    void invalidateLayout();

    bool isValid() const { return valid_; }

private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> collectionView_;
    bool valid_ = false;
};

}  // namespace ui
