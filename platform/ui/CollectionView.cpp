/*
 * Turns a layout's attributes into placed cells, drawing on a data source and per-identifier reuse
 * pools. Item counts are cached in counts_ until countsValid_ is cleared, which reloadData and a
 * counts-invalidating layout do. The layout's valid_ flag is cleared by invalidation, and
 * prepareLayoutIfNeeded then runs prepare and sets the content size once. layoutSubviews first
 * recycles cells whose paths left the visible set into reusable_, then places cells for the new
 * paths. dequeueReusableCell takes from a pool before falling back to a registered factory.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <set>

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Layer.h"

namespace ui {

CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewLayout> layout) : ScrollView(frame) {
    // No layout back reference can be made here, because the view is not yet shared;
    // prepareLayoutIfNeeded sets it later.
    setCollectionViewLayout(std::move(layout));
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    layout_ = std::move(layout);
    if (layout_) {
        // The back reference is set once the view is shared; see prepareLayoutIfNeeded.
        layout_->valid_ = false;
    }
    // The next layout pass prepares the new layout.
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Setting a data source recycles the visible cells and drops the cached counts.
    reloadData();
}

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
    factories_[identifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    // operator[] creates an empty pool for an identifier seen for the first time.
    auto& pool = reusable_[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        // Only recycled cells get prepareForReuse; new ones come straight from the factory.
        cell->prepareForReuse();
        return cell;
    }
    auto it = factories_.find(identifier);
    if (it == factories_.end()) {
        reportProgrammingError("no cell registered for the reuse identifier \"" + identifier + "\"");
        // Returns a plain cell so callers still get one. Its reuse identifier stays empty, so it
        // recycles into the "" pool.
        return std::make_shared<CollectionViewCell>();
    }
    auto cell = it->second();
    // The identifier lets the cell return to the right pool when it leaves the screen.
    cell->reuseIdentifier_ = identifier;
    return cell;
}

void CollectionView::readCounts() {
    counts_.clear();
    auto source = dataSource();
    if (source) {
        // Negative answers are clamped to zero; a data source reporting -3 sections gives none.
        const int sections = std::max(0, source->numberOfSections(*this));
        for (int s = 0; s < sections; ++s) counts_.push_back(std::max(0, source->numberOfItemsInSection(*this, s)));
    }
    // Marked valid even with no data source, so the empty counts stand until the next
    // invalidation.
    countsValid_ = true;
}

int CollectionView::numberOfSections() {
    if (!countsValid_) readCounts();
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    if (!countsValid_) readCounts();
    // Sections out of range count as empty.
    if (section < 0 || section >= static_cast<int>(counts_.size())) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

void CollectionView::reloadData() {
    countsValid_ = false;
    // Visible cells move to their pools before the map is cleared, so the next layout can reuse
    // them.
    for (auto& [path, cell] : visible_) {
        cell->removeFromSuperview();
        reusable_[cell->reuseIdentifier()].push_back(cell);
    }
    visible_.clear();
    // Both flags are set; the layout calls back layoutInvalidated only when its back reference is
    // alive.
    if (layout_) layout_->invalidateLayout(CollectionViewLayoutInvalidationContext{true, true});
    setNeedsLayout();
}

void CollectionView::layoutInvalidated(const CollectionViewLayoutInvalidationContext& context) {
    if (context.invalidateDataSourceCounts) countsValid_ = false;
    setNeedsLayout();
}

void CollectionView::prepareLayoutIfNeeded() {
    if (!layout_) return;
    // The back reference is refreshed on every call, before the validity check.
    layout_->collectionView_ = foundation::weakFrom(this);
    if (layout_->valid_) return;
    // Marked valid before preparing, so any nested call made during prepare or setContentSize
    // returns at the check above.
    layout_->valid_ = true;
    // Counts are read first so that prepare sees the current data source.
    if (!countsValid_) readCounts();
    layout_->prepare();
    setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    prepareLayoutIfNeeded();
    if (!layout_) return;
    auto source = dataSource();
    std::vector<CollectionViewLayoutAttributes> shown;
    std::set<IndexPath> wanted;
    for (const auto& attributes : layout_->layoutAttributesForElements(bounds())) {
        // Attributes for items past the current count are dropped. With 5 items, item 5 is
        // skipped, and so is every item of a missing section.
        if (attributes.indexPath.item >= numberOfItemsInSection(attributes.indexPath.section)) continue;
        // For a duplicated index path, only the first attributes are kept.
        if (wanted.insert(attributes.indexPath).second) shown.push_back(attributes);
    }
    // Cells that left go back for reuse before new ones are asked for.
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Cells still wanted keep their slot and are not asked for again.
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        reusable_[it->second->reuseIdentifier()].push_back(it->second);
        it = visible_.erase(it);
    }
    for (const auto& attributes : shown) {
        // operator[] inserts an empty slot; a cell already visible is reused without asking the
        // data source.
        auto& cell = visible_[attributes.indexPath];
        if (!cell && source) cell = source->cellForItem(*this, attributes.indexPath);
        if (!cell) {
            // The empty slot is removed, so visible_ never holds null cells.
            visible_.erase(attributes.indexPath);
            continue;
        }
        // The transform is reset first, so the new frame is not read through the old transform.
        cell->setTransform(AffineTransform::identity());
        cell->setFrame(attributes.frame);
        cell->setTransform(attributes.transform);
        cell->setAlpha(attributes.alpha);
        cell->setHidden(attributes.hidden);
        cell->layer().setZPosition(attributes.zIndex);
        // Added only when not already a subview.
        if (cell->superview().get() != this) addSubview(cell);
    }
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath indexPath) const {
    auto it = visible_.find(indexPath);
    // Only visible cells are known; an off-screen item gives null.
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    // The order follows the map's ordering of index paths.
    for (const auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItem(IndexPath indexPath) {
    // Preparing first makes the attributes reflect the current counts.
    prepareLayoutIfNeeded();
    return layout_ ? layout_->layoutAttributesForItem(indexPath) : std::nullopt;
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated) {
    auto attributes = layoutAttributesForItem(indexPath);
    if (!attributes) return;
    const Rect b = bounds();
    Point offset = contentOffset();
    // Only the named axis changes. Example: a frame spanning y 300…400 with bounds height 200,
    // centred vertically, gives y = 350 − 100 = 250 before clamping.
    switch (position) {
    case ScrollPosition::left: offset.x = attributes->frame.minX(); break;
    case ScrollPosition::centeredHorizontally: offset.x = attributes->frame.midX() - b.width() / 2; break;
    case ScrollPosition::right: offset.x = attributes->frame.maxX() - b.width(); break;
    case ScrollPosition::top: offset.y = attributes->frame.minY(); break;
    case ScrollPosition::centeredVertically: offset.y = attributes->frame.midY() - b.height() / 2; break;
    case ScrollPosition::bottom: offset.y = attributes->frame.maxY() - b.height(); break;
    }
    // Within the scrollable range, insets included, as on the platform.
    setContentOffset(clampedContentOffset(offset), animated);
}

Point CollectionView::targetContentOffset(Point proposed, Point velocity) {
    prepareLayoutIfNeeded();
    // Without a layout, the proposed offset stands.
    return layout_ ? layout_->targetContentOffset(proposed, velocity) : proposed;
}

void CollectionView::boundsWillChange(const Rect& newBounds) {
    ScrollView::boundsWillChange(newBounds);
    if (!layout_) return;
    // Every change asks the layout (a scroll step may move the items); a new size invalidates it
    // whatever the answer, since the layout's items and content size were made for the old one.
    const bool resized = newBounds.size != bounds().size;
    if (layout_->shouldInvalidateLayout(newBounds) || resized) {
        // Neither flag is set, so the cached item counts survive a resize or scroll.
        layout_->invalidateLayout(CollectionViewLayoutInvalidationContext{false, false});
    }
}

}  // namespace ui
