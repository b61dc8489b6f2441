/*
 * Lays out the carousel's items of section 0 on one row at a fixed pitch, centred vertically, and
 * insets the content so that the first and last items can reach the middle. prepare builds the
 * attribute cache only when it is empty. shouldInvalidateLayout empties it on a size change and
 * invalidateLayout on a data-source count change, so the next prepare rebuilds it. Every
 * attributes query reports the centred index to the delegate, and targetContentOffset snaps a
 * scroll to the item nearest the middle.
 */
#include "vantelo/main/LightSourceCarouselLayout.h"

#include <cmath>
#include <limits>

#include "platform/foundation/Log.h"
#include "platform/ui/CollectionView.h"

namespace vantelo {
namespace {
// Distance from one item's left edge to the next: 76 + 12 = 88 points.
constexpr double kPitch = LightSourceCarouselLayout::itemSize.width + LightSourceCarouselLayout::spacing;

// Whether the two rectangles share an area (touching edges do not count), as the platform's
// intersection test has it.
bool intersects(const ui::Rect& a, const ui::Rect& b) {
    // Follows the platform's rule that an empty rectangle intersects nothing.
    if (a.isEmpty() || b.isEmpty()) return false;
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}
}  // namespace

void LightSourceCarouselLayout::prepare() {
    ui::CollectionViewLayout::prepare();
    auto view = collectionView();
    if (!view) return;
    const ui::Rect bounds = view->bounds();
    ui::EdgeInsets insets = view->contentInset();
    // Recomputed on every pass, as the width may change. Example: bounds 375 wide give (375 − 76)
    // / 2 = 149.5 points each side, so item 0, centred at 38, reaches the middle at offset −149.5.
    insets.left = (bounds.width() - itemSize.width) * 0.5;
    insets.right = insets.left;
    view->setContentInset(insets);

    // The insets are set above this return so they follow every pass; the items are built only
    // when the cache is empty.
    if (!cachedItemsAttributes.empty()) return;
    view->setDecelerationRate(ui::ScrollView::decelerationRateFast);
    const int count = view->numberOfItemsInSection(0);
    for (int i = 0; i < count; ++i) {
        auto attributes = ui::CollectionViewLayoutAttributes::forCell({i, 0});
        // Item i starts at x = 88 × i, e.g. item 3 at 264; y centres the 146-point height in the
        // bounds.
        attributes.frame = {kPitch * i, (bounds.height() - itemSize.height) * 0.5, itemSize.width, itemSize.height};
        cachedItemsAttributes.emplace(attributes.indexPath, attributes);
    }
}

ui::Size LightSourceCarouselLayout::collectionViewContentSize() const {
    // Without items the width is 0, but the item height is kept.
    if (cachedItemsAttributes.empty()) return {0, itemSize.height};
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    for (const auto& [path, attributes] : cachedItemsAttributes) {
        left = std::min(left, attributes.frame.minX());
        right = std::max(right, attributes.frame.maxX());
    }
    // With n items the width is 88 × (n − 1) + 76, e.g. 1396 points for 16.
    return {right - left, itemSize.height};
}

int LightSourceCarouselLayout::centeredIndex() const {
    auto view = collectionView();
    if (!view) return 0;
    // Maps the middle of the visible strip to a fractional item. Example: width 375 and offset
    // 114.5 give (187.5 + 114.5 − 38) / 88 = 3, item 3. While the strip overscrolls the result can
    // be negative or past the last item.
    const double position = (view->bounds().width() * 0.5 + view->contentOffset().x - itemSize.width * 0.5) / kPitch;
    return static_cast<int>(std::round(position));  // half away from zero
}

void LightSourceCarouselLayout::reportCenteredIndex(std::size_t times) const {
    auto listener = delegate.lock();
    // Nothing is computed when the delegate is gone or nothing was found.
    if (!listener || times == 0) return;
    const int index = centeredIndex();
    // The same index is sent `times` times, not once.
    for (std::size_t i = 0; i < times; ++i) listener->carouselCenteredIndexChanged(index);
}

std::vector<ui::CollectionViewLayoutAttributes> LightSourceCarouselLayout::layoutAttributesForElements(
    const ui::Rect& rect) const {
    std::vector<ui::CollectionViewLayoutAttributes> found;
    for (const auto& [path, attributes] : cachedItemsAttributes) {
        if (intersects(attributes.frame, rect)) found.push_back(attributes);
    }
    reportCenteredIndex(found.size());
    return found;
}

std::optional<ui::CollectionViewLayoutAttributes> LightSourceCarouselLayout::layoutAttributesForItem(
    ui::IndexPath indexPath) const {
    auto cached = cachedItemsAttributes.find(indexPath);
    if (cached == cachedItemsAttributes.end()) {
        foundation::log("LightSourceCarouselLayout: No attributes cached for item " + std::to_string(indexPath.item) +
                        " of section " + std::to_string(indexPath.section));
        return std::nullopt;
    }
    reportCenteredIndex(1);
    return cached->second;
}

// target is the x of the middle of the visible strip at the proposed offset. Candidates are
// searched one bounds width to either side of it, at the strip's own height.
ui::Point LightSourceCarouselLayout::targetContentOffset(ui::Point proposed, ui::Point velocity) const {
    auto view = collectionView();
    if (!view) return ui::CollectionViewLayout::targetContentOffset(proposed, velocity);
    const ui::Rect bounds = view->bounds();
    const double half = bounds.width() * 0.5;
    const double target = proposed.x + half;
    // This query also reports the centred index to the delegate, once per candidate.
    const auto candidates =
        layoutAttributesForElements({target - bounds.width(), bounds.minY(), 2 * bounds.width(), bounds.height()});
    const ui::CollectionViewLayoutAttributes* nearest = nullptr;
    for (const auto& candidate : candidates) {
        // Strictly nearer only: on a tie the earlier (lower) item stays.
        if (!nearest || std::abs(candidate.center().x - target) < std::abs(nearest->center().x - target)) {
            nearest = &candidate;
        }
    }
    // With no item in reach, the platform's own answer for the proposal stands.
    if (!nearest) return ui::CollectionViewLayout::targetContentOffset(proposed, velocity);
    // Example: width 375 and the nearest item 3 centred at 302 give the offset 302 − 187.5 =
    // 114.5. The proposed y is kept and the velocity is not used.
    return {nearest->center().x - half, proposed.y};
}

bool LightSourceCarouselLayout::shouldInvalidateLayout(const ui::Rect& newBounds) const {
    auto view = collectionView();
    // A pure scroll changes only the origin, so the cache survives it; returning true still runs
    // prepare, which refreshes the insets.
    if (view && view->bounds().size != newBounds.size) cachedItemsAttributes.clear();
    return true;
}

void LightSourceCarouselLayout::invalidateLayout(const ui::CollectionViewLayoutInvalidationContext& context) {
    // A change of item count makes the cached frames stale; other invalidations keep them.
    if (context.invalidateDataSourceCounts) cachedItemsAttributes.clear();
    ui::CollectionViewLayout::invalidateLayout(context);
}

}  // namespace vantelo
