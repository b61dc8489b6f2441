#pragma once
// A collection view: cells from a data source, placed by a layout object, reused by identifier.
// Laying out asks the layout for the attributes of the elements in the visible rectangle and
// shows a cell for each; cells that leave are kept for reuse. Item counts are read from the data
// source at reloadData and when the layout invalidates them. Every change of bounds asks the
// layout whether it is invalidated; a change of size always invalidates it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    enum class ScrollPosition { left, centeredHorizontally, right, top, centeredVertically, bottom };

    CollectionView(Rect frame, std::shared_ptr<CollectionViewLayout> layout);

    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);

    // Cells for `identifier` are made by `factory` (the interface file's prototype).
    void registerCell(const std::string& identifier, CellFactory factory);
    // A cell to fill: a reused one when one is free. An unregistered identifier is a programming
    // error.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);

    void reloadData();
    int numberOfSections();
    int numberOfItemsInSection(int section);
    std::shared_ptr<CollectionViewCell> cellForItem(IndexPath indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(IndexPath indexPath);
    void scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated);

    void layoutSubviews() override;

    // Called by the layout.
    void layoutInvalidated(const CollectionViewLayoutInvalidationContext& context);

protected:
    Point targetContentOffset(Point proposed, Point velocity) override;
    void updateContentSize() override { prepareLayoutIfNeeded(); }
    void boundsWillChange(const Rect& newBounds) override;

private:
    void prepareLayoutIfNeeded();
    void readCounts();

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> reusable_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::vector<int> counts_;
    bool countsValid_ = false;
};

}  // namespace ui
