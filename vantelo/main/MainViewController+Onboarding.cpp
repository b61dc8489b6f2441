// The onboarding walkthrough: two blurred panels cover the main screen except for the part being
// explained, and the person's own actions on the real screen move it on (granting the camera,
// turning a page, opening the carousel, picking and activating a light source). A closing hint
// teaches the hold button. Nothing persists the step: a walkthrough left unfinished starts again
// at its first step.
#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageResource.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/OnboardingLayout.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/AppState.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {
namespace {

namespace keys = SettingsKey;

// The panels move over 0.3 s, and the texts fade in for 0.1 s after 0.2 s, so they appear as the
// panels come to rest.
constexpr double kGeometryDuration = 0.3;       // s
constexpr double kFadeInDuration = 0.1;         // s
constexpr double kFadeInDelay = 0.2;            // s
// The leaves picture slides for 0.6 s after 0.3 s and ends at 0.9 s. The arm slides for 0.5 s
// after 0.7 s and ends at 1.2 s, after the leaves.
constexpr double kLeavesDuration = 0.6;         // s
constexpr double kLeavesDelay = 0.3;            // s
constexpr double kArmDuration = 0.5;            // s
constexpr double kArmDelay = 0.7;               // s
constexpr double kProTipFadeDuration = 0.15;    // s
constexpr double kProTipEndDuration = 0.5;      // s
constexpr double kFinishDuration = 0.15;        // s
// The hint ends only after the hold button has been pressed this long.
constexpr double kHoldTipPressDuration = 0.7;   // s
// This is the bottom label's constant restored when the hold hint ends. During the hint it equals
// the bottom picture's height.
constexpr double kEndedBottomLabelConstant = 16;  // points

}  // namespace

// The panels' arithmetic --------------------------------------------------------------------------

OnboardingLayout::PanelGeometry OnboardingLayout::panelGeometry(double m, double t, double topLabelHeight) {
    // m is the top edge of the part being explained. The picture sits at m − t − 90, and the
    // label's top at that minus the label height plus t − 16. For example, m 700, t 47 and label
    // 40 give 700, 563 and 554.
    const double image = m - t - 90;
    return {m, image, image - topLabelHeight + t - 16};
}

double OnboardingLayout::whyFrontCamLabelConstant(bool isPad, double H, double topLabelHeight) {
    // On a pad the label sits 240 points plus its own height above the bottom. On a phone it sits
    // 60 points below the middle, so 482 for H = 844.
    return isPad ? H - topLabelHeight - 240 : H * 0.5 + 60;
}

double OnboardingLayout::swipeToChangeLabelConstant(bool isShortScreen, double t, double containerMinY,
                                                    double topLabelHeight) {
    // A short screen uses 68. Otherwise the label is centred on the span above the top panel's
    // edge: t 47, minY 120 and label 40 give (47 + 120 + 52 − 40) / 2 = 89.5.
    return isShortScreen ? 68 : (t + containerMinY + 52 - topLabelHeight) * 0.5;
}

double OnboardingLayout::proTipLabelConstant(bool isShortScreen, double containerMinY) {
    // A short screen uses 60. Otherwise the value is half the container's top plus 26, so 86 for
    // minY 120.
    return isShortScreen ? 60 : containerMinY * 0.5 + 26;
}

// Entering a step ---------------------------------------------------------------------------------

void MainViewController::showOnboardingStep(OnboardingStep step) {
    // A refused step changes nothing, and tooltips already on screen stay.
    if (!OnboardingSteps::canEnter(step, currentOnboardingStep)) return;
    // Every accepted step, NOT_ONBOARDING included, removes the guides tooltip and the sprinkle,
    // hides the six elements and disables the action button. For NOT_ONBOARDING, hiding the panels
    // is left to collapsePanels.
    if (guidesTooltipView) guidesTooltipView->removeFromSuperview();
    infoButtonSprinkle->setHidden(true);
    currentOnboardingStep = step;
    hideOnboardingElements();
    onboardingActionButton->setEnabled(false);
    if (step == OnboardingStep::NOT_ONBOARDING) return;

    // The heading and label are put back at their full places first, since keepTopTextOnPanel may
    // have moved or shortened them for an earlier step.
    onboardingViewTop->setHidden(false);
    onboardingViewBottom->setHidden(false);
    placeTopTexts(onboardingHeadingTop, onboardingTopLabelFullHeight);
    enterOnboardingStep(step);
}

void MainViewController::hideOnboardingElements() {
    // The elements turn transparent at once, with no animation. Each step fades back in only the
    // ones it uses.
    for (const auto& element : std::initializer_list<std::shared_ptr<ui::View>>{
             onboardingTopHeadingLabel.get(), onboardingActionButton.get(), onboardingBottomLabel.get(),
             onboardingBottomImage.get(), onboardingTopLabel.get(), onboardingTopImage.get()}) {
        element->setAlpha(0);
    }
}

// Only collapsePanels calls this; during a step the heights come from layOutOnboardingStep.
void MainViewController::setPanelHeights(double top, double bottom) {
    onboardingTopHeight->setConstant(top);
    onboardingBottomHeight->setConstant(bottom);
}

// A forced layout pass inside the animation makes the new constraint constants slide into place.
// The texts then fade in, held weakly, so elements removed in the meantime are skipped.
void MainViewController::animateStep(std::vector<std::shared_ptr<ui::View>> fadeIn) {
    auto weak = weakSelf();
    // The step's places come from the layout pass (layOutOnboardingStep).
    ui::View::animate(kGeometryDuration, 0, ui::AnimationOptions::none, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->view()->setNeedsLayout();
        screen->view()->layoutIfNeeded();
    });
    std::vector<std::weak_ptr<ui::View>> elements(fadeIn.begin(), fadeIn.end());
    ui::View::animate(kFadeInDuration, kFadeInDelay, ui::AnimationOptions::none, [elements] {
        for (const auto& element : elements) {
            if (auto shown = element.lock()) shown->setAlpha(1);
        }
    });
}

void MainViewController::enterOnboardingStep(OnboardingStep step) {
    auto& defaults = foundation::UserDefaults::standard();
    // Only steps that set a title enable the action button; every other step leaves it disabled,
    // as showOnboardingStep left it.
    auto setActionTitle = [&](const char* key) {
        onboardingActionButton->setEnabled(true);
        onboardingActionButton->setTitle(foundation::localized(key), ui::ControlState::normal);
        applyLetterSpacing(*onboardingActionButton);
    };
    switch (step) {
        case OnboardingStep::WHY_FRONTCAM: {
            AnalyticsService::shared().track(AnalyticsService::EVENT_ONBOARDING_DISPLAYED);
            setActionTitle("generic.got_it");
            onboardingSkipButton->setHidden(true);
            onboardingTopLabel->setText(foundation::localized("onboarding.why_frontcam.top.label"));
            // The pictures start one screen width off to the left and to the right of the panel.
            addWhyFrontCamPictures(view()->frame().width());
            animateStep({onboardingActionButton.get(), onboardingTopLabel.get()});
            // The gradient is inserted at layer index 0, beneath the pictures and labels already
            // on the panel.
            whyFrontCamGradient = makeWhyFrontCamGradient(*onboardingViewTop);
            std::weak_ptr<ui::View> leaves = onboardingImageLeaves;
            std::weak_ptr<ui::View> arm = onboardingImageArm;
            // Both pictures slide to x = 0. The leaves use the overload taking 0.6 and 0 with
            // ease-out, and the arm uses plain ease-out.
            ui::View::animate(kLeavesDuration, kLeavesDelay, 0.6, 0, ui::AnimationOptions::curveEaseOut, [leaves] {
                if (auto picture = leaves.lock()) {
                    auto frame = picture->frame();
                    frame.origin.x = 0;
                    picture->setFrame(frame);
                }
            });
            ui::View::animate(kArmDuration, kArmDelay, ui::AnimationOptions::curveEaseOut, [arm] {
                if (auto picture = arm.lock()) {
                    auto frame = picture->frame();
                    frame.origin.x = 0;
                    picture->setFrame(frame);
                }
            });
            break;
        }
        case OnboardingStep::REQUEST_CAM_ACCESS:
            // Leaving the first step takes its pictures and gradient away.
            removeWhyFrontCamPictures();
            onboardingTopLabel->setText(foundation::localized("onboarding.request_cam_access.top.label"));
            animateStep({onboardingTopLabel.get(), onboardingTopImage.get()});
            break;
        case OnboardingStep::SWIPE_TO_CHANGE_MEASUREMENT:
            // The swipe step also removes the first step's pictures, since the camera answer can
            // bring it on directly.
            removeWhyFrontCamPictures();
            // The skip button stays hidden in the first walkthrough, while the count is still 0.
            // Once a walkthrough has finished, a restarted one can be skipped.
            onboardingSkipButton->setHidden(defaults.integer(keys::openCountSinceOnboarding) == 0);
            onboardingTopLabel->setAlpha(0);
            onboardingTopLabel->sizeToFit();
            onboardingTopLabel->setText(foundation::localized("onboarding.swipe_to_change.top.label"));
            onboardingBottomLabel->setText(foundation::localized("onboarding.swipe_to_change.bottom.label"));
            animateStep({onboardingTopLabel.get(), onboardingBottomLabel.get(), onboardingBottomImage.get()});
            break;
        case OnboardingStep::SELECT_LIGHT_SOURCE:
        case OnboardingStep::SWIPE_TO_SEE_ALL_LIGHT_SOURCES:
        case OnboardingStep::TAP_TO_ACTIVATE: {
            // The swipe step shows a swipe-left picture, and the other two steps show a down
            // arrow.
            const char* text = step == OnboardingStep::SELECT_LIGHT_SOURCE ? "onboarding.select_light_source.top.label"
                               : step == OnboardingStep::TAP_TO_ACTIVATE   ? "onboarding.tap_to_activate.top.label"
                                                                           : "onboarding.swipe_to_see_all.top.label";
            onboardingTopLabel->setText(foundation::localized(text));
            onboardingTopImage->setImage(ui::requiredImage(
                step == OnboardingStep::SWIPE_TO_SEE_ALL_LIGHT_SOURCES ? "swipe-left" : "arrow-down"));
            animateStep({onboardingTopLabel.get(), onboardingTopImage.get()});
            break;
        }
        case OnboardingStep::GREAT_FINISHED:
            setActionTitle("onboarding.finished.start.button");
            onboardingSkipButton->setHidden(true);
            onboardingTopHeadingLabel->setText(foundation::localized("onboarding.finished.heading"));
            onboardingTopLabel->setText(foundation::localized("onboarding.finished.top.label"));
            animateStep({onboardingTopHeadingLabel.get(), onboardingActionButton.get(), onboardingTopLabel.get()});
            break;
        // The hold hint sets up its own texts and touch handling instead of using animateStep.
        case OnboardingStep::PRO_TIP:
            showProTip();
            break;
        case OnboardingStep::NOT_ONBOARDING:
            break;
    }
}

// The step's constraints are set from the current frames during a layout pass, so rotation or
// resizing places the panels again. Outside the walkthrough nothing is touched.
void MainViewController::layOutOnboardingStep() {
    const OnboardingStep step = currentOnboardingStep;
    if (step == OnboardingStep::NOT_ONBOARDING) return;
    // The view's own size and safe area, the places this pass gave the parts being explained, and
    // the top label's height as its constraint gives it (the panel holding it lays out after).
    const double H = view()->frame().height();
    const double t = view()->safeAreaInsets().top;
    const auto container = measurementContainerView->frame();
    // Unless a step sets other values, the top panel covers the whole screen and the bottom panel
    // keeps its height.
    double topHeight = H;
    std::optional<double> bottomHeight;
    switch (step) {
        case OnboardingStep::WHY_FRONTCAM:
            onboardingTopLabelConstraint->setConstant(OnboardingLayout::whyFrontCamLabelConstant(
                             ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad, H,
                             onboardingTopLabelHeight->constant()));
            break;
        case OnboardingStep::REQUEST_CAM_ACCESS: {
            const auto image = onboardingTopImage->intrinsicContentSize();
            // The label sits 16 points below the top picture. max keeps a negative reported height
            // from pulling the label up.
            onboardingTopLabelConstraint->setConstant(t + onboardingTopImageConstraint->constant() + std::max(0.0, image.height) + 16);
            break;
        }
        case OnboardingStep::SWIPE_TO_CHANGE_MEASUREMENT:
        case OnboardingStep::PRO_TIP:
            onboardingTopLabelConstraint->setConstant(step == OnboardingStep::PRO_TIP
                             ? OnboardingLayout::proTipLabelConstant(isShortScreen(), container.minY())
                             : OnboardingLayout::swipeToChangeLabelConstant(isShortScreen(), t, container.minY(),
                                                                            onboardingTopLabelHeight->constant()));
            // The top panel ends 52 points below the container's top, and the bottom panel covers
            // everything under it. H 844 with a container from 120 to 700 gives 172 and 144,
            // leaving the page uncovered.
            keepTopTextOnPanel(container.minY() + 52);
            topHeight = container.minY() + 52;
            bottomHeight = H - container.maxY();
            break;
        case OnboardingStep::SELECT_LIGHT_SOURCE:
        case OnboardingStep::SWIPE_TO_SEE_ALL_LIGHT_SOURCES:
        case OnboardingStep::TAP_TO_ACTIVATE: {
            double m = 0;
            double bottom = 0;
            if (step == OnboardingStep::SELECT_LIGHT_SOURCE) {
                // The panel ends 16 points above the menu button.
                m = lightSourceMenuButton->frame().minY() - 16;
            } else {
                // The strip is still on its way up when the carousel opens: the panels leave room
                // for where it comes to rest, not where it starts.
                auto strip = lightSourceCollectionView->frame();
                const auto& constraints = view()->constraints();
                // While the Up constraint is not yet active, the strip's resting top is H plus the
                // constraint's constant, for example 844 − 200 = 644.
                if (std::find(constraints.begin(), constraints.end(), lightSourceSelectorUp.get()) == constraints.end()) {
                    strip.origin.y = H + lightSourceSelectorUp->constant();
                }
                m = strip.minY();
                // The bottom panel, 16 points below the strip, is used only in the swipe step. The
                // other two steps set it to 0.
                if (step == OnboardingStep::SWIPE_TO_SEE_ALL_LIGHT_SOURCES) bottom = H - strip.maxY() - 16;
            }
            // The label is as tall as its lines at its width (a phone's multi-line label reports
            // that height as its own), so that its text ends 16 points above the picture rather
            // than centred in a taller frame over it.
            const double labelHeight = std::ceil(
                onboardingTopLabel->sizeThatFits({onboardingTopLabel->bounds().width(), H}).height);
            const auto geometry = OnboardingLayout::panelGeometry(m, t, labelHeight);
            onboardingTopImageConstraint->setConstant(geometry.topImageConstant);
            onboardingTopLabelConstraint->setConstant(geometry.topLabelConstant);
            // The measured height replaces the full height that placeTopTexts gave the label when
            // the step was entered.
            onboardingTopLabelHeight->setConstant(labelHeight);
            topHeight = geometry.topHeight;
            bottomHeight = bottom;
            break;
        }
        case OnboardingStep::GREAT_FINISHED:
            // The finish text sits at the middle of the screen, and the top panel stays full
            // height.
            onboardingTopLabelConstraint->setConstant(H * 0.5);
            break;
        case OnboardingStep::NOT_ONBOARDING:
            break;
    }
    // The heights are applied last, after every constant of the step has been set.
    onboardingTopHeight->setConstant(topHeight);
    if (bottomHeight) onboardingBottomHeight->setConstant(*bottomHeight);
}

void MainViewController::placeTopTexts(double headingTop, double labelHeight) {
    auto heading = onboardingTopHeadingLabel->frame();
    heading.origin.y = headingTop;
    // The frame is written only when the heading's place really changes.
    if (heading != onboardingTopHeadingLabel->frame()) onboardingTopHeadingLabel->setFrame(heading);
    onboardingTopLabelHeight->setConstant(labelHeight);
}

// The heading moves up to just above the label when the label is higher than the heading's usual
// place. The label is shortened to fit the panel: a 172-point panel with the label at 60 and a
// full height of 140 leaves 112.
void MainViewController::keepTopTextOnPanel(double panelHeight) {
    // A short screen fixes the label's top close above the panel's lower edge: the label ends at
    // that edge, and the heading goes up between the status bar and the label.
    if (!isShortScreen()) return;
    const double top = onboardingTopLabelConstraint->constant();
    placeTopTexts(std::min(onboardingHeadingTop, top - onboardingTopHeadingLabel->frame().height()),
                  std::min(onboardingTopLabelFullHeight, panelHeight - top));
}

// The pictures of the first step --------------------------------------------------------------------

void MainViewController::addWhyFrontCamPictures(double W) {
    removeWhyFrontCamPictures();  // a walkthrough run again starts with one pair, not two
    // The square pictures, one screen width wide, end exactly at the top label's upper edge.
    const double y = onboardingTopLabel->frame().minY() - W;
    onboardingImageLeaves = std::make_shared<ui::ImageView>(ui::requiredImage("why-frontcamera-left"));
    onboardingImageLeaves->setFrame({-W, y, W, W});
    onboardingViewTop->addSubview(onboardingImageLeaves);
    onboardingImageArm = std::make_shared<ui::ImageView>(ui::requiredImage("why-frontcamera-right"));
    onboardingImageArm->setFrame({W, y, W, W});
    onboardingViewTop->addSubview(onboardingImageArm);
}

void MainViewController::removeWhyFrontCamPictures() {
    if (onboardingImageLeaves) onboardingImageLeaves->removeFromSuperview();
    if (onboardingImageArm) onboardingImageArm->removeFromSuperview();
    if (whyFrontCamGradient) whyFrontCamGradient->removeFromSuperlayer();
}

// A radial orange-to-clear gradient at 80 % opacity runs from the top centre out past the right
// edge. Its frame is set once, from the panel's bounds at creation.
std::shared_ptr<ui::GradientLayer> MainViewController::makeWhyFrontCamGradient(ui::View& panel) {
    auto gradient = std::make_shared<ui::GradientLayer>();
    gradient->setType(ui::GradientLayer::Type::radial);
    gradient->setFrame(panel.bounds());
    gradient->setStartPoint({0.5, 0});
    gradient->setEndPoint({1.5, 1});
    gradient->setColors({ui::Color::systemOrangeColor(), ui::Color::clearColor()});
    gradient->setOpacity(0.8);
    panel.layer().insertSublayer(gradient, 0);
    return gradient;
}

// The hold tip --------------------------------------------------------------------------------------

void MainViewController::showProTip() {
    // Only the heading and the two labels come back; the pictures and the action button stay
    // hidden.
    hideOnboardingElements();
    onboardingTopHeadingLabel->setText(foundation::localized("onboarding.hold_mode.heading"));
    onboardingTopLabel->setText(foundation::localized("onboarding.hold_mode.top.label"));
    onboardingBottomLabel->setText(foundation::localized("onboarding.hold_mode.bottom.label"));
    onboardingSkipButton->setHidden(true);
    // The bottom panel lets touches through to the hold button beneath it, while the light-source
    // and diffuser buttons are disabled, so only the hold button responds.
    onboardingViewBottom->setUserInteractionEnabled(false);
    lightSourceMenuButton->setEnabled(false);
    diffuserButton->setEnabled(false);
    onboardingViewBottom->setBackgroundColor(ui::Color::systemOrangeColor().withAlphaComponent(0.4));

    onboardingBottomLabelConstraint->setConstant(onboardingBottomImage->bounds().height());

    auto weak = weakSelf();
    // Its places come from the layout pass (layOutOnboardingStep).
    ui::View::animate(kGeometryDuration, 0, ui::AnimationOptions::none, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->view()->setNeedsLayout();
        screen->view()->layoutIfNeeded();
    });
    ui::View::animate(kProTipFadeDuration, 0, ui::AnimationOptions::none, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->onboardingTopHeadingLabel->setAlpha(1);
        screen->onboardingTopLabel->setAlpha(1);
        screen->onboardingBottomLabel->setAlpha(1);
    });

    // A 0.7 s press on the hold button ends the hint. The recognizer's target is a strong pointer
    // locked from the weak self-reference.
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->addTarget(weakSelf().lock(), &MainViewController::hideTapAndHoldOverlay);
    press->setMinimumPressDuration(kHoldTipPressDuration);
    holdButton->addGestureRecognizer(press);
}

void MainViewController::endProTipOverlay() {
    // Every recognizer on the hold button is removed, working from a copy of the list taken before
    // the loop.
    const auto recognizers = holdButton->gestureRecognizers();
    for (const auto& attached : recognizers) holdButton->removeGestureRecognizer(*attached);
    onboardingViewBottom->setUserInteractionEnabled(true);
    onboardingViewBottom->setBackgroundColor(ui::Color::clearColor());
    lightSourceMenuButton->setEnabled(true);
    diffuserButton->setEnabled(true);
    onboardingBottomLabelConstraint->setConstant(kEndedBottomLabelConstant);
}

void MainViewController::collapsePanels(double duration) {
    auto weak = weakSelf();
    // The completion handler runs when the collapse ends, whether or not it finished.
    ui::View::animate(duration, 0, ui::AnimationOptions::none, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->setPanelHeights(0, 0);
        screen->view()->layoutIfNeeded();
    }, [weak](bool) {
        // Hidden once collapsed, unless a new walkthrough began meanwhile.
        auto screen = weak.lock();
        if (screen && screen->currentOnboardingStep == OnboardingStep::NOT_ONBOARDING) {
            screen->onboardingViewTop->setHidden(true);
            screen->onboardingViewBottom->setHidden(true);
        }
    });
}

void MainViewController::hideTapAndHoldOverlay(ui::GestureRecognizer& recognizer) {
    // The handler acts once per press, when the press is recognised, and only while the hint is
    // showing.
    if (recognizer.state() != ui::GestureRecognizerState::began) return;
    if (currentOnboardingStep != OnboardingStep::PRO_TIP) return;
    AnalyticsService::shared().track(AnalyticsService::EVENT_ONBOARDING_COMPLETED,
                                     {{AnalyticsService::PARAM_WITH_PRO_TIP, true}});
    endProTipOverlay();
    // Ended before the panels collapse: a layout pass would give them the hint's places again.
    currentOnboardingStep = OnboardingStep::NOT_ONBOARDING;
    collapsePanels(kProTipEndDuration);

    // The press began as an ordinary hold through holdButtonTouchedDown, and this releases the
    // engine.
    releaseEngine();
    // The touch-up that follows is a latching one when latching is on and does nothing, so the
    // hold's styling is brought up to date here.
    updateHoldState();

    auto& defaults = foundation::UserDefaults::standard();
    // The count is increased here as well, on top of the increase finishOnboarding made before the
    // hint.
    defaults.setInteger(keys::openCountSinceOnboarding,
                        UserDefaultsAccessors::incremented(defaults.integer(keys::openCountSinceOnboarding)));
}

// The buttons -------------------------------------------------------------------------------------

void MainViewController::onboardingActionButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    switch (currentOnboardingStep) {
        case OnboardingStep::WHY_FRONTCAM: {
            showOnboardingStep(OnboardingStep::REQUEST_CAM_ACCESS);
            auto weak = weakSelf();
            // Whatever the answer, the walkthrough goes on; the answer may come on any thread.
            CameraService::shared().prepare([weak] {
                foundation::DispatchQueue::main().async([weak] {
                    if (auto screen = weak.lock()) screen->showOnboardingStep(OnboardingStep::SWIPE_TO_CHANGE_MEASUREMENT);
                });
            });
            break;
        }
        case OnboardingStep::GREAT_FINISHED:
            AnalyticsService::shared().track(AnalyticsService::EVENT_ONBOARDING_COMPLETED,
                                             {{AnalyticsService::PARAM_WITH_PRO_TIP, false}});
            finishOnboarding();
            // finishOnboarding has already raised the count, so a first walkthrough (0 to 1) skips
            // the hint, while a later one (1 to 2) shows it.
            if (foundation::UserDefaults::standard().integer(keys::openCountSinceOnboarding) > 1) {
                showOnboardingStep(OnboardingStep::PRO_TIP);
            }
            break;
        default:
            break;
    }
}

void MainViewController::onboardingSkipButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    AnalyticsService::shared().track(
        AnalyticsService::EVENT_ONBOARDING_SKIPPED,
        {{AnalyticsService::PARAM_ONBOARDING_SKIP_STEP, std::string(OnboardingSteps::name(currentOnboardingStep))}});
    finishOnboarding();
}

void MainViewController::finishOnboarding() {
    auto& defaults = foundation::UserDefaults::standard();
    // The flag is written and then read back for the analytics property.
    defaults.setBool(keys::hasViewedWalkthrough, true);
    AnalyticsService::shared().setUserProperty(AnalyticsService::STATE_ONBOARDING_COMPLETED,
                                               defaults.boolValue(keys::hasViewedWalkthrough));
    // The step is cleared before the collapse, so its completion hides the panels.
    currentOnboardingStep = OnboardingStep::NOT_ONBOARDING;
    defaults.setInteger(keys::openCountSinceOnboarding,
                        UserDefaultsAccessors::incremented(defaults.integer(keys::openCountSinceOnboarding)));
    collapsePanels(kFinishDuration);
}

void MainViewController::restartOnboarding() {
    // The carousel is closed first, which also drops a highlight that was never activated.
    if (!isLightSourcesHidden) hideLightSources();
    // A latched hold is released first: the walkthrough needs live readings and the light-source
    // menu, which a latched hold freezes and disables.
    const bool wasHeld = Core::shared().onHold;
    AppState::setHoldLatched(false);
    if (wasHeld) releaseEngine();
    updateHoldState();
    // The diffuser button stays hidden throughout the new walkthrough.
    diffuserButton->setHidden(true);
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(keys::hasViewedWalkthrough, false);
    // Clearing both flags lets the guides show again, and the tap-to-activate tooltip stays away
    // until the new walkthrough ends.
    defaults.setBool(keys::hasSeenGuides, false);
    // From a clean state: a step still running (the hold tip) would refuse the first step.
    if (currentOnboardingStep == OnboardingStep::PRO_TIP) endProTipOverlay();
    // Setting the step directly gets round canEnter, so the first step is always entered from
    // NOT_ONBOARDING.
    currentOnboardingStep = OnboardingStep::NOT_ONBOARDING;
    showOnboardingStep(OnboardingStep::WHY_FRONTCAM);
}

}  // namespace vantelo
