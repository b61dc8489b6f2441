/*
 * Pages through the four measurement types in type order, without wrapping, starting on the stored
 * type. Each neighbour is built fresh from the storyboard and given its type before it loads.
 * currentMeasurementType is set from the starting type and from each completed turn, and
 * reportPageChange passes it to a parent that is a MainViewControllerPaginationDelegate.
 */
#include "vantelo/main/MeasurementPageViewController.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/main/MainViewControllerPaginationDelegate.h"
#include "vantelo/main/MeasurementContentViewController.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// The type of a page the pager made; a page of another kind has none.
std::optional<MeasurementType> typeOf(const ui::ViewController& page) {
    // Any other kind of controller yields no type, so the data source offers no neighbour for it.
    auto* content = dynamic_cast<const MeasurementContentViewController*>(&page);
    return content ? content->measurementType : std::nullopt;
}

}  // namespace

MeasurementType storedMeasurementType(const foundation::UserDefaults& defaults) {
    const auto stored = defaults.integer(SettingsKey::currentPropertyIndex);
    // A value outside 0 to 3, such as -1 or 7, reads as PPFD, as does a raw value that
    // measurementTypeFromRaw rejects.
    if (stored < 0 || stored >= MeasurementPageViewController::PAGE_COUNT) return MeasurementType::PPFD;
    return measurementTypeFromRaw(static_cast<int>(stored)).value_or(MeasurementType::PPFD);
}

void MeasurementPageViewController::viewDidLoad() {
    ui::PageViewController::viewDidLoad();
    auto self = foundation::sharedFrom(this);
    // The pager serves as its own data source and delegate.
    setDataSource(std::static_pointer_cast<ui::PageViewControllerDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::PageViewControllerDelegate>(self));

    currentMeasurementType = storedMeasurementType();
    std::weak_ptr<MeasurementPageViewController> weak = self;
    // The starting page is reported once it is set, so the parent learns the type the pager opened
    // on.
    setViewControllers({makePage(*currentMeasurementType)}, NavigationDirection::forward, true, [weak](bool) {
        if (auto pager = weak.lock()) pager->reportPageChange();
    });
}

std::shared_ptr<ui::ViewController> MeasurementPageViewController::viewControllerBefore(ui::PageViewController&,
                                                                                       ui::ViewController& page) {
    const auto type = typeOf(page);
    if (!type || *type == MeasurementType::PPFD) return nullptr;
    // Assumes the raw values of neighbouring types are consecutive; PPFD is the first page, so
    // there is nothing before it.
    return makePage(*measurementTypeFromRaw(rawValue(*type) - 1));
}

std::shared_ptr<ui::ViewController> MeasurementPageViewController::viewControllerAfter(ui::PageViewController&,
                                                                                      ui::ViewController& page) {
    const auto type = typeOf(page);
    if (!type || *type == MeasurementType::CCT) return nullptr;
    // CCT is the last page, so there is nothing after it.
    return makePage(*measurementTypeFromRaw(rawValue(*type) + 1));
}

void MeasurementPageViewController::didFinishAnimating(ui::PageViewController&, bool,
                                                       const std::vector<std::shared_ptr<ui::ViewController>>&,
                                                       bool completed) {
    // A cancelled swipe leaves the current type unchanged and reports nothing.
    if (!completed) return;
    if (viewControllers().empty()) return;
    if (auto type = typeOf(*viewControllers().front())) currentMeasurementType = type;
    reportPageChange();
}

std::shared_ptr<MeasurementContentViewController> MeasurementPageViewController::makePage(MeasurementType type) {
    // Falls back to the "Main" storyboard when the pager was not itself made from one.
    auto board = storyboard() ? storyboard() : ui::Storyboard::named("Main");
    auto page = board->instantiate<MeasurementContentViewController>("MeasurementContentViewController");
    page->measurementType = type;
    return page;
}

void MeasurementPageViewController::reportPageChange() {
    // Nothing is reported until a type is known.
    if (!currentMeasurementType) return;
    if (auto delegate = std::dynamic_pointer_cast<MainViewControllerPaginationDelegate>(parent())) {
        delegate->measurementPageChanged(*currentMeasurementType);
    }
}

}  // namespace vantelo
