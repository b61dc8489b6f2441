/*
 * Hosts the instruction pager and drives its Next button and page dots. prepare keeps the embedded
 * pager and makes this screen its delegate, so swipes come back through pageDidChange, while Next
 * moves the pager directly. Both paths end in updateForCurrentPage, which switches the button's
 * title between Next and Done and moves the dots to the pager's currentIndex. Done on the last
 * page closes this screen and then tells the dismiss delegate.
 */
#include "vantelo/diffuser/DiffuserInstructionsViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/StoryboardSegue.h"
#include "vantelo/diffuser/DiffuserContentViewController.h"
#include "vantelo/diffuser/DiffuserInstructionsPageViewController.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/services/AnalyticsService.h"

namespace vantelo {
namespace {

constexpr double kFlipDuration = 0.25;  // s
// The zero-based index of the fourth page.
constexpr int kLastPage = 3;

}  // namespace

void DiffuserInstructionsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    AnalyticsService::shared().track(AnalyticsService::EVENT_VIEW_DIFFUSER_INSTRUCTIONS_PRESSED);
    updateForCurrentPage();
}

void DiffuserInstructionsViewController::prepare(const ui::StoryboardSegue& segue, const std::shared_ptr<void>& sender) {
    ui::ViewController::prepare(segue, sender);
    if (auto pager = std::dynamic_pointer_cast<DiffuserInstructionsPageViewController>(segue.destination())) {
        diffuserPageViewController = pager;
        pager->diffuserInstructionsDelegate =
            std::weak_ptr<DiffuserInstructionsPageViewControllerDelegate>(foundation::weakFrom(this));
    }
}

void DiffuserInstructionsViewController::closeButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

void DiffuserInstructionsViewController::pageDidChange() { updateForCurrentPage(); }

void DiffuserInstructionsViewController::flipNextButtonTitle(const std::string& key, unsigned transition) {
    // The title changes inside the transition, so the button flips as its text changes; the
    // closure captures the button, not this screen.
    ui::View::transition(nextButton.get(), kFlipDuration, transition, [button = nextButton.get(), key] {
        button->setTitle(foundation::localized(key), ui::ControlState::normal);
        applyLetterSpacing(*button);
    });
}

void DiffuserInstructionsViewController::updateForCurrentPage() {
    if (!diffuserPageViewController) return;
    const int i = diffuserPageViewController->currentIndex;
    // Pages 0 to 2 show Next and flip back only when the title is something else, so ordinary page
    // turns do not animate; page 3 always flips to Done.
    if (i <= kLastPage - 1) {
        if (nextButton->title(ui::ControlState::normal) != foundation::localized("generic.next.button")) {
            flipNextButtonTitle("generic.next.button", ui::AnimationOptions::transitionFlipFromBottom);
        }
    } else if (i == kLastPage) {
        flipNextButtonTitle("generic.done.button", ui::AnimationOptions::transitionFlipFromTop);
    }
    pageControl->setCurrentPage(i);
}

void DiffuserInstructionsViewController::nextButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    auto pager = diffuserPageViewController;
    if (!pager) return;
    const int i = pager->currentIndex;
    if (i < kLastPage) {
        // The index is advanced here, before the page is set, so updateForCurrentPage reads the
        // new page.
        pager->currentIndex = i + 1;
        pager->setViewControllers({std::shared_ptr<ui::ViewController>(pager->makeInstructionsPage(i + 1))}, ui::PageViewController::NavigationDirection::forward,
                                  true);
        updateForCurrentPage();
    } else if (i == kLastPage) {
        // On the last page, Next acts as Done.
        dismiss(true);
        // At once, not after the animation: the screens below close in the same turn.
        if (auto delegate = dismissViewControllerDelegate.lock()) delegate->dismissViewController();
    }
}

}  // namespace vantelo
