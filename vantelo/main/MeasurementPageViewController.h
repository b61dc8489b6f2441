#pragma once
// The pager of the main screen: one MeasurementContentViewController per MeasurementType, in the
// type's order, without wrapping at either end. It keeps no pages aside (every turn makes a fresh
// page from the storyboard) and tells its parent, when the parent is a
// MainViewControllerPaginationDelegate, of every page that came to rest.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/PageViewController.h"
#include "vantelo/measure/MeasurementType.h"

namespace vantelo {

class MeasurementContentViewController;

// The stored page ("currentPropertyIndex"), which the pager and the main screen both start on.
// Absent, or any value outside the four pages (only those are ever written), reads as PPFD; the
// bad value stays stored until the user turns a page.
MeasurementType storedMeasurementType(const foundation::UserDefaults& defaults = foundation::UserDefaults::standard());

class MeasurementPageViewController : public ui::PageViewController,
                                      public ui::PageViewControllerDataSource,
                                      public ui::PageViewControllerDelegate {
public:
    static constexpr int PAGE_COUNT = 4;

    void viewDidLoad() override;

    std::shared_ptr<ui::ViewController> viewControllerBefore(ui::PageViewController&, ui::ViewController& page) override;
    std::shared_ptr<ui::ViewController> viewControllerAfter(ui::PageViewController&, ui::ViewController& page) override;
    void didFinishAnimating(ui::PageViewController&, bool finished,
                            const std::vector<std::shared_ptr<ui::ViewController>>& previousViewControllers,
                            bool completed) override;

    std::optional<MeasurementType> currentMeasurementType;

private:
    // A fresh page of `type`, from the storyboard the pager came from.
    std::shared_ptr<MeasurementContentViewController> makePage(MeasurementType type);
    void reportPageChange();
};

}  // namespace vantelo
