/*
 * Runs the diffuser detection screen. After loading, it fills its texts, schedules a tooltip
 * beside the diffuser button and reports the display. The diffuser button toggles that tooltip,
 * and the disable button leads through a confirmation alert to disableDiffuserDetection, which
 * changes the engine's setting and dismisses the screen. Closures capture the screen weakly, so
 * delayed work and alert actions do nothing once it is gone. However the screen closes,
 * viewWillDisappear tells the delegate so the settings switch can refresh.
 */
#include "vantelo/settings/DiffuserDetectionViewController.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "vantelo/main/DiffuserTooltipView.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/LoadFromNib.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Util.h"

namespace vantelo {

namespace {
// A fresh generator per call, so every tap gives the same medium haptic without keeping state
// between taps.
void mediumImpact() { ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred(); }

// The tooltip is centred on the button, so half this width lies on each side of the button's
// centre.
constexpr double kTooltipWidth = 274;   // points
constexpr double kTooltipGrowDuration = 0.1;  // s
}  // namespace

void DiffuserDetectionViewController::outletsConnected() {
    // Only the border colours are set here, because they need the outlets, which exist only once
    // connected.
    disableDetectionButton->layer().setBorderColor(ui::Color::named("color-text-danger"));
    warningView->layer().setBorderColor(ui::Color::named("color-warning-yellow"));
}

void DiffuserDetectionViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    headingLabel->setText(foundation::localized("diffuser_detection.heading"));
    // The addon is appended to the paragraph and reused in the alert text, so both carry the same
    // extra sentence.
    upperParagraphLabel->setText(foundation::localized("diffuser_detection.upper_paragraph.label") +
                                 foundation::localized("diffuser_detection.upper_paragraph.addon"));
    warningTextLabel->setText(foundation::localized("diffuser_detection.camera.warning.text"));
    disableDetectionButton->setTitle(foundation::localized("diffuser_detection.disable.button"), ui::ControlState::normal);
    applyLetterSpacing(*disableDetectionButton);
    cancelButton->setTitle(foundation::localized("generic.cancel.button"), ui::ControlState::normal);
    applyLetterSpacing(*cancelButton);

    // The screen may be gone before the tooltip is due, and the user may have opened one with
    // the button meanwhile: then there is nothing to show.
    std::weak_ptr<DiffuserDetectionViewController> weak =
        foundation::sharedFrom(this);
    // After TOOLTIP_DELAY the tooltip appears unless the screen is gone or a tooltip is already
    // shown, which stops two from stacking.
    foundation::DispatchQueue::main().asyncAfter(TOOLTIP_DELAY, [weak] {
        auto screen = weak.lock();
        if (!screen || screen->diffuserTooltipView) return;
        screen->showDiffuserTooltip();
    });
    // Counted once per load of the view.
    AnalyticsService::shared().track(AnalyticsService::EVENT_DIFFUSER_DETECTION_DISPLAYED);
}

void DiffuserDetectionViewController::viewWillDisappear(bool animated) {
    // The delegate is told before the base call, whether the screen closes through cancel, close
    // or disabling.
    if (auto told = delegate.lock()) told->diffuserDetectionStateChanged();
    ui::ViewController::viewWillDisappear(animated);
}

void DiffuserDetectionViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Repeated on every layout, since the shadow path is computed from the warning view's bounds
    // at that moment.
    Util::addShadow(warningView);
}

void DiffuserDetectionViewController::showDiffuserTooltip() {
    const ui::Point centre = diffuserTooltipButton->center();
    const double h = diffuserTooltipButton->frame().height();
    auto content = loadFromNib<DiffuserTooltipView>();
    // If the nib cannot be loaded, no tooltip is shown and diffuserTooltipView stays empty, so the
    // next toggle tries again.
    if (!content) return;
    // The content reports its primary button to this screen; this is how
    // tooltipPrimaryButtonTapped gets called.
    content->tooltipViewDelegate = foundation::sharedFrom(this);
    // The frame's bottom edge lies on the button's top: for a button centred at y 200 and 40 high,
    // y is 200 - 20 - TOOLTIP_HEIGHT.
    diffuserTooltipView = TooltipView::make(
        content, ToolTipPosition::middle,
        {centre.x - kTooltipWidth / 2, centre.y - TOOLTIP_HEIGHT - h / 2, kTooltipWidth, TOOLTIP_HEIGHT});
    // Beside its button, in the button's coordinates (the content scrolls on a short phone); a
    // tooltip as the layout check knows them.
    diffuserTooltipView->setOutletName("tooltipView");
    diffuserTooltipButton->superview()->addSubview(diffuserTooltipView);
    // Starting at 1 % scale and animating to identity over 0.1 s makes the tooltip grow out of its
    // centre.
    diffuserTooltipView->setTransform(ui::AffineTransform::scale(0.01, 0.01));
    // Held weakly, so the animation does nothing to a tooltip that has already been removed.
    std::weak_ptr<TooltipView> tooltip = diffuserTooltipView;
    ui::View::animate(kTooltipGrowDuration, 0, ui::AnimationOptions::curveEaseOut, [tooltip] {
        if (auto grown = tooltip.lock()) grown->setTransform(ui::AffineTransform::identity());
    });
}

void DiffuserDetectionViewController::removeDiffuserTooltip() {
    // Does nothing when no tooltip is shown.
    if (!diffuserTooltipView) return;
    diffuserTooltipView->removeFromSuperview();
    // An empty pointer is what toggleDiffuserTooltip and the delayed show read as "none shown".
    diffuserTooltipView.reset();
}

void DiffuserDetectionViewController::toggleDiffuserTooltip() {
    mediumImpact();
    if (diffuserTooltipView) {
        removeDiffuserTooltip();
    } else {
        showDiffuserTooltip();
    }
}

// Close and cancel behave the same; either way viewWillDisappear informs the delegate.
void DiffuserDetectionViewController::closeButtonTapped(ui::Button&) {
    mediumImpact();
    dismiss(true);
}

void DiffuserDetectionViewController::cancelButtonTapped(ui::Button&) {
    mediumImpact();
    dismiss(true);
}

void DiffuserDetectionViewController::diffuserButtonTapped(ui::Button&) { toggleDiffuserTooltip(); }

void DiffuserDetectionViewController::disableDetectionButtonTapped(ui::Button&) { showDisableAlert(); }

void DiffuserDetectionViewController::showDisableAlert() {
    // The haptic marks the tap before the alert appears.
    mediumImpact();
    auto alert = ui::AlertController::make(foundation::localized("diffuser_detection.alert.title"),
                                           foundation::localized("diffuser_detection.alert.text") +
                                               foundation::localized("diffuser_detection.upper_paragraph.addon"),
                                           ui::AlertController::Style::alert);
    std::weak_ptr<DiffuserDetectionViewController> weak =
        foundation::sharedFrom(this);
    alert->addAction(ui::AlertAction::make(foundation::localized("diffuser_detection.disable.button"),
                                           ui::AlertAction::Style::destructive, [weak](ui::AlertAction&) {
                                               if (auto screen = weak.lock()) screen->disableDiffuserDetection();
                                           }));
    alert->addAction(ui::AlertAction::make(foundation::localized("generic.cancel.button"), ui::AlertAction::Style::cancel,
                                           [weak](ui::AlertAction&) {
                                               mediumImpact();
                                               // Cancelling the alert closes the whole detection
                                               // screen, not only the alert, and leaves detection
                                               // on.
                                               if (auto screen = weak.lock()) screen->dismiss(true);
                                           }));
    present(alert, true);
}

void DiffuserDetectionViewController::disableDiffuserDetection() {
    auto& core = Core::shared();
    // The setting is turned off first and isDiffused is set next. The user property then reads the
    // setting back from the engine, so it reports what the engine holds.
    core.setDiffuserDetectionEnabled(false);
    core.isDiffused = true;
    AnalyticsService::shared().setUserProperty(AnalyticsService::STATE_DIFFUSER_DETECTION, core.isDiffuserDetectionEnabled());
    mediumImpact();
    // Dismissal triggers viewWillDisappear, which tells the delegate about the new state.
    dismiss(true);
}

// Called by the tooltip content through the delegate set in showDiffuserTooltip.
void DiffuserDetectionViewController::tooltipPrimaryButtonTapped() {
    // No mainViewDelegate: closing it comes back here and resumes nothing.
    presentModally(*this, screenFromStoryboard("Diffuser", "DiffuserRequiredViewController"));
}

}  // namespace vantelo
