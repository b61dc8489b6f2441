// The light-source carousel's side of the main screen: its data source and delegates, opening,
// closing and activation, and the tooltip that asks to tap a highlighted light source.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageResource.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/SelectionFeedbackGenerator.h"
#include "vantelo/main/LightSourceCarouselLayout.h"
#include "vantelo/main/LightSourceCollectionViewCell.h"
#include "vantelo/main/LightSourceDisplay.h"
#include "vantelo/main/LoadFromNib.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/TextTooltipView.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/LightSources.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {

namespace {
// Opening slides the selector for 0.3 s while the strip fades in for 0.15 s after a 0.15 s delay,
// so both end together at 0.3 s. Closing fades the strip out in 0.1 s, so it is gone halfway
// through the 0.2 s slide down.
constexpr double kOpenDuration = 0.3;           // s
constexpr double kRevealDuration = 0.15;        // s, the strip fading in
constexpr double kRevealDelay = 0.15;           // s
constexpr double kCloseDuration = 0.2;          // s
constexpr double kHideStripDuration = 0.1;      // s
constexpr double kFlipDuration = 0.2;           // s
// The tap-to-activate tooltip is considered 7 s after the latest scheduling. Each new centring or
// opening cancels the pending check and starts the delay again.
constexpr double kTapToActivateDelay = 7.0;     // s
constexpr double kTooltipGrowDuration = 0.1;    // s
// The tooltip's height is fixed. Its width is the label's intrinsic width plus this padding, so a
// 100-point text gives a 132-point tooltip.
constexpr double kTooltipHeight = 60;           // points
constexpr double kTooltipTextPadding = 32;      // points, both sides together
// The carousel has a single section, so every index path built here uses section 0.
constexpr int kCarouselSection = 0;

// The light source at `index` of the carousel's order; none outside it or for a key the catalogue
// lacks.
std::optional<LightSource> lightSourceAtCarouselIndex(int index) {
    // The index is mapped to a key through the carousel order first. The key is then looked up by
    // a linear search of the catalogue, and the first entry with that key is returned.
    const auto& order = LightSourceDisplay::carouselOrder();
    if (index < 0 || index >= static_cast<int>(order.size())) return std::nullopt;
    for (const auto& lightSource : LightSources::all()) {
        if (lightSource.key == order[static_cast<std::size_t>(index)]) return lightSource;
    }
    // The key is in the carousel order but the catalogue has no entry with it.
    return std::nullopt;
}
}  // namespace

// The layout gets a weak reference to the screen only when it is a LightSourceCarouselLayout; with
// any other layout this step is skipped.
void MainViewController::carouselOutletsConnected() {
    auto carousel = lightSourceCollectionView.get();
    if (auto layout = std::dynamic_pointer_cast<LightSourceCarouselLayout>(carousel->collectionViewLayout())) {
        layout->delegate = weakSelf();
    }
    // The data source and the delegate receive a strong pointer locked from the weak
    // self-reference.
    auto self = weakSelf().lock();
    carousel->setDataSource(self);
    carousel->setDelegate(self);
}

// A key with no display entry yields a null image, which leaves the menu button without a picture.
std::shared_ptr<const ui::Image> MainViewController::carouselImage(const LightSource& lightSource) {
    const auto* display = LightSourceDisplay::display(lightSource.key);
    return display ? display->image : nullptr;
}

// Data source and delegates ------------------------------------------------------------------------

int MainViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // The item count comes from the display list, while cellForItem indexes the carousel order and
    // checks each index against that order itself.
    return static_cast<int>(LightSourceDisplay::carouselLightSourceDisplays().size());
}

std::shared_ptr<ui::CollectionViewCell> MainViewController::cellForItem(ui::CollectionView& collectionView,
                                                                       ui::IndexPath indexPath) {
    // The dequeued cell is returned unconfigured when it is not a LightSourceCollectionViewCell or
    // when its item lies outside the carousel order.
    auto dequeued = collectionView.dequeueReusableCell(LightSourceCollectionViewCell::reuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<LightSourceCollectionViewCell>(dequeued);
    const auto& order = LightSourceDisplay::carouselOrder();
    if (!cell || indexPath.item < 0 || indexPath.item >= static_cast<int>(order.size())) return dequeued;
    const std::string& key = order[static_cast<std::size_t>(indexPath.item)];
    // A key without a display entry is returned without being configured. Otherwise the cell gets
    // its picture, texts, key and a weak reference back to the screen.
    if (const auto* display = LightSourceDisplay::display(key)) {
        cell->configure(display->image, display->label, display->sublabel, key, weakSelf());
    }
    return cell;
}

void MainViewController::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    // A drag let go exactly on an item does not decelerate; the centred item is taken all the
    // same, so the menu button never activates another one than the person sees in the ring.
    if (!willDecelerate) carouselScrollEnded();
}

// A drag that decelerates settles here, and the centred item is taken just as for a drag that
// stops dead.
void MainViewController::scrollViewDidEndDecelerating(ui::ScrollView&) { carouselScrollEnded(); }

// The tooltip delay restarts before the index is stored. The pending check reads the index only
// when it fires, so it sees the latest value.
void MainViewController::carouselCenteredIndexChanged(int index) {
    scheduleTapToActivateTooltip();
    scrolledLightSourceIndex = index;
}

// Tapping a card other than the highlighted one only highlights and centres it. The engine is
// changed only later, through activation. A key missing from the catalogue is ignored.
void MainViewController::lightSourceCellTapped(const std::string& key) {
    if (key != currentLightSource.key) {
        auto tapped = std::find_if(LightSources::all().begin(), LightSources::all().end(),
                                   [&](const LightSource& lightSource) { return lightSource.key == key; });
        if (tapped == LightSources::all().end()) return;
        currentLightSource = *tapped;
        ui::SelectionFeedbackGenerator().selectionChanged();
        lightSourceCollectionView->scrollToItem({carouselIndex(key), kCarouselSection},
                                                ui::CollectionView::ScrollPosition::centeredHorizontally, true);
        // showOnboardingStep ignores steps that OnboardingSteps::canEnter refuses, so outside the
        // walkthrough this has no visible effect.
        showOnboardingStep(OnboardingStep::TAP_TO_ACTIVATE);
        return;
    }
    // The walkthrough asks for a swipe first.
    if (currentOnboardingStep == OnboardingStep::SWIPE_TO_SEE_ALL_LIGHT_SOURCES) return;
    // Otherwise the current card does what the menu button does.
    lightSourceMenuButtonTapped(*lightSourceMenuButton);
}

// A scroll ending while the carousel is closed, or with no valid centred index, does nothing.
// Otherwise the centred source becomes the highlighted one, but it is not activated.
void MainViewController::carouselScrollEnded() {
    const int count = static_cast<int>(LightSourceDisplay::carouselOrder().size());
    if (isLightSourcesHidden || scrolledLightSourceIndex < 0 || scrolledLightSourceIndex >= count) return;
    ui::SelectionFeedbackGenerator().selectionChanged();
    // If the catalogue lacks the centred key, the highlight stays as it was, yet the feedback and
    // the onboarding step still happen.
    if (const auto centred = lightSourceAtCarouselIndex(scrolledLightSourceIndex)) currentLightSource = *centred;
    showOnboardingStep(OnboardingStep::TAP_TO_ACTIVATE);
}

// Synchronising, opening, closing, activating ----------------------------------------------------

void MainViewController::syncCarouselWithCore() {
    // The highlight is set right away. The reload and the scroll run later on the main queue and
    // read currentLightSource at that moment, so a change made in between wins.
    currentLightSource = Core::shared().activeLightSource();
    auto weak = weakSelf();
    foundation::DispatchQueue::main().async([weak] {
        auto screen = weak.lock();
        if (!screen) return;
        auto carousel = screen->lightSourceCollectionView.get();
        carousel->reloadData();
        ui::SelectionFeedbackGenerator().selectionChanged();
        carousel->scrollToItem({carouselIndex(screen->currentLightSource.key), kCarouselSection},
                               ui::CollectionView::ScrollPosition::centeredHorizontally, true);
        // While the carousel is closed, the menu button shows the active source's picture. While
        // it is open, the button keeps its chevron.
        if (screen->isLightSourcesHidden) {
            screen->lightSourceMenuButton->setImage(carouselImage(screen->currentLightSource), ui::ControlState::normal);
        }
    });
}

// The menu button toggles: when closed it opens the carousel; when open it activates the
// highlighted source, which also closes the carousel.
void MainViewController::lightSourceMenuButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    if (isLightSourcesHidden) {
        showLightSources();
    } else {
        activateScrolledLightSource();
    }
}

// Opening clears any tooltip, pending or shown, that could lie over the strip, along with the info
// button's sprinkle.
void MainViewController::showLightSources() {
    if (pendingShowDiffuserTooltipWorkItem) pendingShowDiffuserTooltipWorkItem->cancel();
    if (diffuserTooltipView) diffuserTooltipView->removeFromSuperview();
    if (guidesTooltipView) guidesTooltipView->removeFromSuperview();
    infoButtonSprinkle->setHidden(true);

    scheduleTapToActivateTooltip();
    showOnboardingStep(OnboardingStep::SWIPE_TO_SEE_ALL_LIGHT_SOURCES);
    // The flag is set before the animations, so scroll events during the opening already count as
    // carousel scrolls.
    isLightSourcesHidden = false;
    diffuserButton->setHidden(true);
    // The pages lie under the darkened screen and the strip until the carousel closes.
    measurementContainerView->setUserInteractionEnabled(false);
    AnalyticsService::shared().track(AnalyticsService::EVENT_LIGHT_SOURCES_DISPLAYED);

    auto weak = weakSelf();
    // The Down constraint is removed before Up is added, so the two never pull on the strip at the
    // same time. layoutIfNeeded inside the block animates the slide.
    ui::View::animate(kOpenDuration, 0, ui::AnimationOptions::none, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        auto view = screen->view();
        view->removeConstraint(screen->lightSourceSelectorDown.get());
        view->addConstraint(screen->lightSourceSelectorUp.get());
        screen->screenDarkenView->setAlpha(1);
        view->layoutIfNeeded();
    });
    // The centring scroll runs in the delayed block, once the strip is becoming visible, so the
    // highlighted source is shown centred as it fades in.
    ui::View::animate(kRevealDuration, kRevealDelay, ui::AnimationOptions::none, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        auto carousel = screen->lightSourceCollectionView.get();
        carousel->setAlpha(1);
        ui::SelectionFeedbackGenerator().selectionChanged();
        carousel->scrollToItem({carouselIndex(screen->currentLightSource.key), kCarouselSection},
                               ui::CollectionView::ScrollPosition::centeredHorizontally, true);
        screen->view()->layoutIfNeeded();
    });
    // The button is held weakly, so a flip that finishes after the button is gone changes nothing.
    std::weak_ptr<ui::Button> menu = lightSourceMenuButton.get();
    ui::View::transition(lightSourceMenuButton.get(), kFlipDuration, ui::AnimationOptions::transitionFlipFromTop, [menu] {
        if (auto button = menu.lock()) button->setImage(ui::requiredImage("chevron-down"), ui::ControlState::normal);
    });
}

// Closing is idempotent: a second call while the carousel is already closed returns before
// touching any state.
void MainViewController::hideLightSources() {
    if (isLightSourcesHidden) return;
    isLightSourcesHidden = true;
    measurementContainerView->setUserInteractionEnabled(true);
    // A pending tooltip check is not cancelled here, but it tests isLightSourcesHidden when it
    // fires and then stops.
    if (tapToActivateTooltipView) tapToActivateTooltipView->removeFromSuperview();
    // A light source highlighted but not activated is dropped.
    currentLightSource = Core::shared().activeLightSource();

    auto weak = weakSelf();
    // This mirrors the opening: Up is swapped for Down and the darkening fades away, both inside
    // the animation.
    ui::View::animate(kCloseDuration, 0, ui::AnimationOptions::none, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        auto view = screen->view();
        view->removeConstraint(screen->lightSourceSelectorUp.get());
        view->addConstraint(screen->lightSourceSelectorDown.get());
        screen->screenDarkenView->setAlpha(0);
        view->layoutIfNeeded();
    });
    ui::View::animate(kHideStripDuration, 0, ui::AnimationOptions::none, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->lightSourceCollectionView->setAlpha(0);
        screen->view()->layoutIfNeeded();
    });
    std::weak_ptr<ui::Button> menu = lightSourceMenuButton.get();
    // The picture is chosen now, after the highlight was reset to the active source, and captured
    // by value into the flip.
    auto picture = carouselImage(currentLightSource);
    ui::View::transition(lightSourceMenuButton.get(), kFlipDuration, ui::AnimationOptions::transitionFlipFromBottom,
                         [menu, picture] {
                             if (auto button = menu.lock()) button->setImage(picture, ui::ControlState::normal);
                         });
}

// Activation first sets the engine and logs, then closes the carousel. Because closing resets the
// highlight to the engine's active source, the order keeps the two equal.
void MainViewController::activateScrolledLightSource() {
    // The engine's setter stores the key, so the light source is restored at the next start.
    Core::shared().setActiveLightSource(currentLightSource);
    auto& analytics = AnalyticsService::shared();
    analytics.track(AnalyticsService::EVENT_LIGHT_SOURCE_CHANGED,
                    {{AnalyticsService::PARAM_LIGHT_SOURCE, currentLightSource.key}});
    // The user property is read back from the engine rather than from the highlight.
    analytics.setUserProperty(AnalyticsService::STATE_LIGHT_SOURCE, Core::shared().activeLightSource().key);
    hideLightSources();
    // In a walkthrough this moves on to the finish. Otherwise canEnter decides whether the step is
    // taken.
    showOnboardingStep(OnboardingStep::GREAT_FINISHED);
}

// The tap-to-activate tooltip ---------------------------------------------------------------------

void MainViewController::scheduleTapToActivateTooltip() {
    // No rescheduling while the tooltip is already on screen. Otherwise the earlier check is
    // cancelled, so centring at 0 s and at 3 s shows the tooltip at 10 s, not at 7 s.
    if (tapToActivateTooltipView && tapToActivateTooltipView->superview() == view()) return;
    if (showTapToActivateWorkItem) showTapToActivateWorkItem->cancel();
    auto weak = weakSelf();
    showTapToActivateWorkItem = std::make_shared<foundation::DispatchWorkItem>([weak] {
        auto screen = weak.lock();
        if (!screen) return;
        // Each condition is checked when the check fires: a valid centred source, an open
        // carousel, a finished walkthrough, and a centred source that differs from the active one.
        const auto scrolled = lightSourceAtCarouselIndex(screen->scrolledLightSourceIndex);
        if (!scrolled || screen->isLightSourcesHidden) return;
        if (!foundation::UserDefaults::standard().boolValue(SettingsKey::hasViewedWalkthrough)) return;
        if (scrolled->key == Core::shared().activeLightSource().key) return;
        screen->showTapToActivateTooltip();
    });
    foundation::DispatchQueue::main().asyncAfter(kTapToActivateDelay, showTapToActivateWorkItem);
}

// The tooltip is centred over the selection circle, with its lower edge on the circle's top edge.
// For example, with a circle centred at (195, 700), 80 points tall, and a width of 132, the frame
// is (129, 600, 132, 60) and it ends at 660.
void MainViewController::showTapToActivateTooltip() {
    auto content = loadFromNib<TextTooltipView>();
    // If the nib cannot be loaded, no tooltip is shown and tapToActivateTooltipView keeps its
    // previous value.
    if (!content) return;
    content->textLabel->setText(foundation::localized("light_source_carousel.tap_to_activate.tooltip"));
    const double w = content->textLabel->intrinsicContentSize().width;
    const ui::Point centre = lightSourceSelectionCircle->center();
    const double h = lightSourceSelectionCircle->frame().height();
    const double width = w + kTooltipTextPadding;
    tapToActivateTooltipView = TooltipView::make(
        content, ToolTipPosition::middle,
        {centre.x - width / 2, centre.y - kTooltipHeight - h / 2, width, kTooltipHeight});
    view()->addSubview(tapToActivateTooltipView);

    // The tooltip starts at 1 % of its size and grows to full size in 0.1 s.
    tapToActivateTooltipView->setTransform(ui::AffineTransform::scale(0.01, 0.01));
    std::weak_ptr<TooltipView> tooltip = tapToActivateTooltipView;
    ui::View::animate(kTooltipGrowDuration, 0, ui::AnimationOptions::curveEaseOut, [tooltip] {
        if (auto grown = tooltip.lock()) grown->setTransform(ui::AffineTransform::identity());
    });
}

}  // namespace vantelo
