/*
 * Serves the calibration pages to the platform's page controller and acts as its own data source
 * and delegate. Each page is identified by the index stored on it. makePage builds a fresh page
 * for every request and hands it the weakly held data handler. showFirstPage and showNextPage turn
 * the pages from code. Swipes go through the before/after callbacks, and once a turn completes
 * they update currentIndex and notify the calibration delegate.
 */
#include "vantelo/calibration/CalibrationPageViewController.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/calibration/CalibrationContentViewController.h"
#include "vantelo/calibration/CalibrationPageViewControllerDelegate.h"

namespace vantelo {
namespace {

int indexOf(const ui::ViewController& page) {
    auto* content = dynamic_cast<const CalibrationContentViewController*>(&page);
    // -1 marks a page that is not a calibration content page, so the neighbour callbacks and
    // didFinishAnimating ignore it.
    return content ? content->index : -1;
}

}  // namespace

void CalibrationPageViewController::viewDidLoad() {
    ui::PageViewController::viewDidLoad();
    attach();
}

void CalibrationPageViewController::attach() {
    auto self = foundation::sharedFrom(this);
    setDataSource(std::static_pointer_cast<ui::PageViewControllerDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::PageViewControllerDelegate>(self));
}

void CalibrationPageViewController::reloadDataSource() {
    // Clearing the data source first makes the following attach a real change of data source.
    setDataSource({});
    attach();
}

void CalibrationPageViewController::showFirstPage() {
    currentIndex = 0;
    show(0);
}

void CalibrationPageViewController::showNextPage() {
    currentIndex += 1;
    // From page 3 the index becomes 4 and no page is shown.
    if (currentIndex <= LAST_PAGE) show(currentIndex);
}

void CalibrationPageViewController::show(int index) {
    setViewControllers({makePage(index)}, NavigationDirection::forward, true);
}

std::shared_ptr<ui::ViewController> CalibrationPageViewController::viewControllerBefore(ui::PageViewController&,
                                                                                       ui::ViewController& page) {
    const int index = indexOf(page);
    // Page 0 has no page before it, and neither does a page with index -1.
    if (index < 1) return nullptr;
    return makePage(index - 1);
}

std::shared_ptr<ui::ViewController> CalibrationPageViewController::viewControllerAfter(ui::PageViewController&,
                                                                                      ui::ViewController& page) {
    const int index = indexOf(page);
    if (index < 0 || index >= LAST_PAGE) return nullptr;
    // For example, on page 2 with canContinueToLastPage false, a forward swipe finds no page 3.
    if (index == REFERENCE_PAGE && !canContinueToLastPage) return nullptr;
    return makePage(index + 1);
}

void CalibrationPageViewController::didFinishAnimating(ui::PageViewController&, bool,
                                                       const std::vector<std::shared_ptr<ui::ViewController>>&,
                                                       bool completed) {
    // Only a completed turn counts. A swipe released halfway leaves currentIndex and the delegate
    // untouched.
    if (!completed || viewControllers().empty()) return;
    const int index = indexOf(*viewControllers().front());
    if (index < 0) return;
    currentIndex = index;
    if (auto delegate = calibrationDelegate.lock()) delegate->pageDidChange();
}

std::shared_ptr<CalibrationContentViewController> CalibrationPageViewController::makePage(int index) {
    auto board = storyboard() ? storyboard() : ui::Storyboard::named("Calibration");
    auto page = board->instantiate<CalibrationContentViewController>("CalibrationContentViewController");
    page->index = index;
    page->dataHandler = calibrationDataHandler;
    return page;
}

}  // namespace vantelo
