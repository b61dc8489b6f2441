/*
 * Supplies sections, item counts and cells; sections default to one. The collection view clamps
 * negative counts to zero and caches them until invalidated.
 */
#pragma once
#include <memory>

#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionView;
class CollectionViewCell;

// Held weakly by the collection view.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, IndexPath indexPath) = 0;
};

}  // namespace ui
