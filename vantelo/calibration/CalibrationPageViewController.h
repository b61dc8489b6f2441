#pragma once
// The four calibration pages, one at a time, without wrapping. It keeps no pages aside: every turn
// makes a fresh page, so a page always shows the workflow state of that moment. Page 3 (the live
// reading) is reached by a swipe only while `canContinueToLastPage`.
#include <memory>
#include <vector>

#include "platform/ui/PageViewController.h"

namespace vantelo {

class CalibrationContentViewController;
class CalibrationPageViewControllerDelegate;
class CalibrationWorkflowDataHandler;

class CalibrationPageViewController : public ui::PageViewController,
                                      public ui::PageViewControllerDataSource,
                                      public ui::PageViewControllerDelegate {
public:
    static constexpr int PAGE_COUNT = 4;
    static constexpr int LAST_PAGE = PAGE_COUNT - 1;
    static constexpr int REFERENCE_PAGE = 2;

    void viewDidLoad() override;

    void showFirstPage();
    // Advances `currentIndex` and shows that page while there is one.
    void showNextPage();
    // Detaches the data source and attaches it again, so that the neighbours of the page shown are
    // asked for anew.
    void reloadDataSource();

    std::shared_ptr<ui::ViewController> viewControllerBefore(ui::PageViewController&, ui::ViewController& page) override;
    std::shared_ptr<ui::ViewController> viewControllerAfter(ui::PageViewController&, ui::ViewController& page) override;
    void didFinishAnimating(ui::PageViewController&, bool finished,
                            const std::vector<std::shared_ptr<ui::ViewController>>& previousViewControllers,
                            bool completed) override;

    std::weak_ptr<CalibrationPageViewControllerDelegate> calibrationDelegate;
    std::weak_ptr<CalibrationWorkflowDataHandler> calibrationDataHandler;
    int currentIndex = 0;
    bool canContinueToLastPage = false;

private:
    void attach();
    std::shared_ptr<CalibrationContentViewController> makePage(int index);
    void show(int index);
};

}  // namespace vantelo
