/*
 * The controller of one page of the calibration walkthrough, chosen by `index` 0 to 3: a picture,
 * then the active light source, then the reference value field, then the live uncalibrated
 * reading. Each page hides every optional view in viewDidLoad, and showContent reveals the ones it
 * uses. Workflow state (type, unit, reference value, the too-low flag, the current reading) lives
 * in a data handler held weakly; when the handler is gone, each reader falls back to illuminance,
 * a reference of 0 or the meter type. Edits to the field are parsed, stored and checked against a
 * low-light limit. On the last page the engine's 25 Hz notification drives the reading and the
 * diffuser warning. At most one warning bubble exists at a time, and a tap outside it removes it.
 */
#include "vantelo/calibration/CalibrationContentViewController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Layer.h"
#include "platform/ui/SelectionFeedbackGenerator.h"
#include "platform/ui/Touch.h"
#include "platform/ui/AttributedString.h"
#include "vantelo/main/LightSourceDisplay.h"
#include "vantelo/main/LoadFromNib.h"
#include "vantelo/main/TextTooltipView.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/CalibrationHelper.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/IlluminanceUnit.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/ScreenHeights.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {
namespace {

// Added below the lowest visible warning when fitContentToWarnings sizes the scrollable content.
constexpr double kWarningBottomMargin = 8;       // points below a warning at the page's end
constexpr double kTooltipGrowDuration = 0.1;     // s
constexpr double kScrollDuration = 0.3;          // s
// 2^63: the first whole number that a 64-bit signed integer cannot hold.
constexpr double kInt64Limit = 9223372036854775808.0;

// The number of leading "0" characters of `text`.
std::size_t leadingZeros(const std::string& text) {
    // For "0105" the count is 1; for "000" it is 3, so an all-zero text is counted whole; for ""
    // it is 0.
    std::size_t count = 0;
    while (count < text.size() && text[count] == '0') ++count;
    return count;
}

}  // namespace

// Returns nothing for text that is not one number from its first character to its last, for
// example "12a", " 12" or "", so the caller keeps its current value. "1e3" is accepted as 1000,
// and "-5" is accepted as -5.
std::optional<double> CalibrationContentViewController::parseReference(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    // The general format accepts both fixed ("12.5") and scientific ("1.25e1") notation; `stop`
    // tells how far the parse got.
    auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end) return std::nullopt;
    // Refused here rather than shown: such a value has no whole-number form for the field, and the
    // calibration would refuse it anyway.
    if (!std::isfinite(value) || std::fabs(value) >= kInt64Limit) return std::nullopt;
    return value;
}

// Rounds to the nearest whole number with no decimal point, for example 12.7 to "13"; infinities
// come out as "inf" or "-inf".
std::string CalibrationContentViewController::wholeNumberText(double value) {
    // The C library writes NaN with the sign bit as "-nan"; one spelling is enough.
    if (std::isnan(value)) return "nan";
    // Room for any finite double written without an exponent: the largest has 309 digits, plus a
    // sign and the terminator.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

// PPFD has its own unit text; every other unit takes the short text of the illuminance unit chosen
// in the settings, read anew on each call.
std::string CalibrationContentViewController::unitShortText(CalibrationUnit unit) {
    if (unit == CalibrationUnit::PPFD) return foundation::localized("generic.ppfd.unit");
    return shortText(UserDefaultsAccessors::illuminanceUnit());
}

// PPFD's limit ignores the illuminance setting; otherwise the limit follows whether the setting is
// lux or the other unit.
double CalibrationContentViewController::lowLightLimit(CalibrationUnit unit) {
    if (unit == CalibrationUnit::PPFD) return LOW_LIGHT_LIMIT_PPFD;
    return UserDefaultsAccessors::illuminanceUnit() == IlluminanceUnit::LUX ? LOW_LIGHT_LIMIT_LUX : LOW_LIGHT_LIMIT_FC;
}

// With diffuser detection switched off, a reading always counts as diffused; with it on, only an
// `isDiffused` equal to true counts.
bool CalibrationContentViewController::countsAsDiffused() {
    const Core& core = Core::shared();
    return !core.isDiffuserDetectionEnabled() || core.isDiffused == true;
}

// Empty once the workflow that owns the handler has released it; every caller below checks the
// result.
std::shared_ptr<CalibrationWorkflowDataHandler> CalibrationContentViewController::handler() const {
    return dataHandler.lock();
}

// A page without its handler reports a programming error and then behaves as the meter
// calibration.
CalibrationType CalibrationContentViewController::type() const {
    if (auto h = handler()) return h->getCalibrationType();
    ui::reportProgrammingError("a calibration page without its data handler");
    return CalibrationType::METER;
}

void CalibrationContentViewController::outletsConnected() {
    inputTextField->layer().setCornerRadius(10);
    inputTextField->layer().setBackgroundColor(ui::Color::whiteColor());
}

// Every optional view starts hidden and showContent reveals the ones this page uses, so a page
// never shows another page's views from the nib.
void CalibrationContentViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto self = foundation::sharedFrom(this);
    diffuserLabel->setText(foundation::localized("calibration.page4.diffuser_required.label"));
    lowLightWarningLabel->setText(foundation::localized("calibration.page3.low_light.label"));

    // Taps anywhere end editing; because touches are not cancelled, the same tap still reaches
    // buttons and the field.
    auto keyboardTap = std::make_shared<ui::TapGestureRecognizer>();
    keyboardTap->addTarget(self, &CalibrationContentViewController::endEditingTapped);
    keyboardTap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(keyboardTap);
    inputTextField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));

    lightSelectionView->setHidden(true);
    referenceInputView->setHidden(true);
    peakMeasurementView->setHidden(true);
    diffuserLabel->setHidden(true);
    diffuserWarningButton->setHidden(true);
    removeCalibrationWarningTooltip();
    lowLightWarningLabel->setHidden(true);
    lowLightWarningButton->setHidden(true);
    showContent();

    // Screens at least kTallScreenHeight high get 32 points above the warnings, those at least
    // kRoomyScreenHeight get 16, and smaller screens keep the margins from the nib.
    const double height = screenHeight();
    for (const auto& margin : {lowLightWarningTopMargin.get(), diffuserWarningButtonTopMargin.get()}) {
        if (height >= kTallScreenHeight) {
            margin->setConstant(32);
        } else if (height >= kRoomyScreenHeight) {
            margin->setConstant(16);
        }
    }
}

void CalibrationContentViewController::endEditingTapped() { dismissKeyboard(*this); }

void CalibrationContentViewController::showContent() {
    const bool chart = type() == CalibrationType::CHART;
    auto text = [](const char* key) { return foundation::localized(key); };
    // Only the first page has a picture; on the others its place goes to what follows.
    contentImageContainerView->setHidden(index != 0);
    switch (index) {
        case 0:
            headingLabel->setText(text("calibration.flow.page1.heading"));
            subheadingLabel->setText(text(chart ? "calibration.flow.light.page1.subheading"
                                                : "calibration.flow.meter.page1.subheading"));
            centerLabel->setHidden(true);
            contentImageView->setImage(ui::Image::named(chart ? "calibration-lamp-output" : "calibration-meter"));
            break;
        case 1:
            headingLabel->setText(text("calibration.flow.page2.heading"));
            subheadingLabel->setText(text("calibration.flow.page2.subheading"));
            centerLabel->setText(text("calibration.flow.page2.center.label"));
            showLightSourceCard();
            break;
        case 2: {
            headingLabel->setText(text("calibration.flow.page3.heading"));
            subheadingLabel->setText(text(chart ? "calibration.flow.light.page3.subheading"
                                                : "calibration.flow.meter.page3.subheading"));
            centerLabel->setText(text(chart ? "calibration.flow.light.page3.center.label"
                                            : "calibration.flow.meter.page3.center.label"));
            referenceInputView->setHidden(false);
            calibrationUnitSwitch->setTitle(shortText(UserDefaultsAccessors::illuminanceUnit()), 0);
            // Without a handler the field shows 0.
            const double reference = handler() ? handler()->getReferenceValue() : 0;
            // Truncated rather than rounded, so 12.9 shows as "12". Adding 0.0 turns the -0.0 that
            // trunc gives for a value such as -0.4 into +0.0, which is written "0" and not "-0".
            inputTextField->setText(wholeNumberText(std::trunc(reference) + 0.0));
            break;
        }
        case 3:
            headingLabel->setText(text("generic.calibration"));
            subheadingLabel->setText(foundation::formatString(
                text(chart ? "calibration.flow.light.page4.subheading" : "calibration.flow.meter.page4.subheading"),
                {text("calibration.flow.calibrate.button")}));
            centerLabel->setText(text("calibration.flow.page4.center.label"));
            peakMeasurementView->setHidden(false);
            break;
        // An index outside 0 to 3 reports the error and leaves the texts from the nib in place.
        default:
            ui::reportProgrammingError("no calibration page " + std::to_string(index));
    }
}

// The card is made visible even when the active light source has no display entry; it then keeps
// the content from the nib.
void CalibrationContentViewController::showLightSourceCard() {
    lightSelectionView->setHidden(false);
    const auto* display = LightSourceDisplay::display(Core::shared().activeLightSource().key);
    if (!display) return;
    lightSourceImageView->setImage(display->image);
    lightSourceLabel->setText(display->label);
    lightSourceSublabel->setText(display->sublabel);
}

// Runs after every layout pass, so this styling is applied again each time the page lays out.
void CalibrationContentViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    if (index == 0) {
        contentImageView->layer().setCornerRadius(8);
        contentImageView->setClipsToBounds(true);
        Util::addShadow(contentImageContainerView);
    } else if (index == 2) {
        Util::addShadow(inputTextField.get());
    }
}

void CalibrationContentViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Read once per appearance; page 3 shows this unit's name and full unit text.
    const CalibrationUnit unit = handler() ? handler()->getCalibrationUnit() : CalibrationUnit::ILLUMINANCE;
    if (index == 3) {
        // Captured weakly so that the observation does not keep the page alive; viewWillDisappear
        // invalidates the token, so updates arrive only while the page is on screen.
        std::weak_ptr<CalibrationContentViewController> weak = foundation::weakFrom(this);
        coreUpdates_ = Core::shared().notifications.addObserver(NotificationName::coreUpdated25Fps,
                                                                [weak](const foundation::Notification&) {
                                                                    if (auto page = weak.lock()) page->coreUpdated25Fps();
                                                                });
        calibrationUnitLabel->setText(localizedName(unit));
        calibrationUnitSublabel->setText(unit == CalibrationUnit::PPFD
                                             ? foundation::localized("generic.ppfd.unit")
                                             : fullText(UserDefaultsAccessors::illuminanceUnit()));
    }
    // The segment index is the unit's raw value; calibrationUnitChanged reads segment 1 back as
    // PPFD and any other segment as illuminance.
    calibrationUnitSwitch->setSelectedSegmentIndex(static_cast<int>(unit));
}

void CalibrationContentViewController::viewWillDisappear(bool animated) {
    // Live updates stop before the page goes away, so no reading is written to a page that is off
    // screen.
    coreUpdates_.invalidate();
    ui::ViewController::viewWillDisappear(animated);
}

// The reference field ---------------------------------------------------------------------------

bool CalibrationContentViewController::textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                                                       const std::string& replacement) {
    const std::string before = field.text().value_or("");
    // The field applies an accepted change to its text as it stands after this, with the range
    // clamped to it: "0" then "5" gives "5", and "0105" loses only its leading zero.
    if (const auto zeros = leadingZeros(before); zeros > 0) field.setText(before.substr(zeros));
    // Counted on the text as it was: the digits a person sees are what the limit is about.
    const std::size_t length = ui::utf16Length(before);
    // The range is clamped to the old text's length in UTF-16 units. For example, {5, 10} on "123"
    // gives start 3 and removes 0, so the subtraction on the next line never wraps around.
    const std::size_t start = std::min(range.location, length);
    const std::size_t removed = std::min(range.length, length - start);
    // The resulting length is the old length minus the replaced units plus the new ones; the
    // change is refused once that exceeds MAX_REFERENCE_CHARACTERS.
    return length - removed + ui::utf16Length(replacement) <= MAX_REFERENCE_CHARACTERS;
}

void CalibrationContentViewController::inputTextEdited(ui::TextField& sender) {
    ui::SelectionFeedbackGenerator().selectionChanged();
    auto h = handler();
    const double current = h ? h->getReferenceValue() : 0;
    // A text that does not parse falls back to the stored value. With 200 stored, "2x" yields 200
    // and the field is rewritten as "200", while "250" stores 250.
    const double value = parseReference(sender.text().value_or("")).value_or(current);
    // Without a handler the current value is 0: a nonzero entry is not stored, and an entry equal
    // to 0 rewrites the field as "0".
    if (value != current) {
        if (h) h->setReferenceValue(value);
    } else {
        sender.setText(wholeNumberText(current));
    }
    // Checked after every edit, including those that were refused, so the warning always matches
    // the stored reference.
    evaluateLowLight();
}

void CalibrationContentViewController::textFieldDidBeginEditing(ui::TextField&) {
    removeCalibrationWarningTooltip();
    // On iPad nothing scrolls; on other devices the page moves up by KEYBOARD_SCROLL points so
    // that the keyboard leaves the field visible.
    if (ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad) return;
    std::weak_ptr<ui::ScrollView> scroll = scrollView.get();
    // The scroll view is held weakly, so an animation that outlives the page does nothing.
    ui::View::animate(kScrollDuration, [scroll] {
        if (auto s = scroll.lock()) s->setContentOffset({0, KEYBOARD_SCROLL});
    });
}

// Scrolls back to the top to undo the offset from textFieldDidBeginEditing, except on iPad, where
// nothing was scrolled.
void CalibrationContentViewController::textFieldDidEndEditing(ui::TextField&) {
    if (ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad) return;
    std::weak_ptr<ui::ScrollView> scroll = scrollView.get();
    ui::View::animate(kScrollDuration, [scroll] {
        if (auto s = scroll.lock()) s->setContentOffset({0, 0});
    });
}

void CalibrationContentViewController::calibrationUnitChanged(ui::SegmentedControl& sender) {
    ui::SelectionFeedbackGenerator().selectionChanged();
    // Segment 1 is PPFD; any other segment is illuminance. The limit depends on the unit, so the
    // check runs again.
    const auto unit = sender.selectedSegmentIndex() == 1 ? CalibrationUnit::PPFD : CalibrationUnit::ILLUMINANCE;
    if (auto h = handler()) h->setCalibrationUnit(unit);
    evaluateLowLight();
}

void CalibrationContentViewController::evaluateLowLight() {
    auto h = handler();
    const CalibrationUnit unit = h ? h->getCalibrationUnit() : CalibrationUnit::ILLUMINANCE;
    const double reference = h ? h->getReferenceValue() : 0;
    // A reference of 0, which is also the default and the fallback, never warns; a reference equal
    // to the limit does.
    const bool tooLow = reference > 0 && reference <= lowLightLimit(unit);
    if (h) h->setIsLightTooLow(tooLow);
    if (tooLow) {
        // The explanatory label appears only on screens at least kRoomyScreenHeight high; the
        // button appears on every screen.
        lowLightWarningLabel->setHidden(!screenIsAtLeast(kRoomyScreenHeight));
        lowLightWarningButton->setHidden(false);
        // showTooltip does nothing while any bubble is already shown, so repeated edits keep a
        // single bubble.
        showLowLightTooltip();
    } else {
        lowLightWarningLabel->setHidden(true);
        lowLightWarningButton->setHidden(true);
    }
    // Run in both branches, so the content also shrinks back when the warning disappears.
    fitContentToWarnings();
}

void CalibrationContentViewController::fitContentToWarnings() {
    // A short page ends above the warning it shows below its reference field: the page then
    // scrolls as far as the warning reaches.
    double bottom = scrollView->bounds().height();
    const std::shared_ptr<ui::View> warnings[] = {lowLightWarningButton.get(), lowLightWarningLabel.get(), diffuserWarningButton.get(),
                                                  diffuserLabel.get()};
    for (const auto& warning : warnings) {
        const auto holder = warning->superview();
        // Warnings that are hidden themselves or sit in a hidden container add nothing.
        if (warning->isHidden() || !holder || holder->isHidden()) continue;
        // Each warning's frame is converted into the scroll view's space. For example, a bottom
        // edge at 540 gives 548 with the 8-point margin.
        bottom = std::max(bottom, holder->convert(warning->frame(), scrollView.get().get()).maxY() + kWarningBottomMargin);
    }
    // The content size is written only when its height differs, and its width is kept.
    if (scrollView->contentSize().height != bottom) scrollView->setContentSize({scrollView->contentSize().width, bottom});
}

// The live reading ------------------------------------------------------------------------------

void CalibrationContentViewController::coreUpdated25Fps() {
    auto h = handler();
    const CalibrationUnit unit = h ? h->getCalibrationUnit() : CalibrationUnit::ILLUMINANCE;
    // The uncalibrated reading in the handler's unit; only the first element of the returned pair
    // is used.
    const double value = CalibrationHelper::shared().uncalibratedReading(unit).first;
    currentMeasurementLabel->setText(wholeNumberText(value));
    // The handler receives the same unrounded value that the label shows in rounded form.
    if (h) h->currentMeasurementUpdated(value);
    updateDiffuserState();
}

void CalibrationContentViewController::updateDiffuserState() {
    // When the reading counts as diffused, both warnings go and any bubble goes with them,
    // including a low-light bubble, since the removal clears both containers.
    if (countsAsDiffused()) {
        diffuserLabel->setHidden(true);
        diffuserWarningButton->setHidden(true);
        removeCalibrationWarningTooltip();
        return;
    }
    // The label appears only on screens at least kShortScreenHeight high; the button appears on
    // every screen.
    diffuserLabel->setHidden(!screenIsAtLeast(kShortScreenHeight));
    diffuserWarningButton->setHidden(false);
    fitContentToWarnings();
    // The bubble is shown only on page 3, and only when the peak view has none and none is already
    // scheduled.
    if (index != 3 || hasTooltip(*peakMeasurementView) || diffuserTooltipScheduled_) return;
    // One tooltip however many updates arrive before the main queue's next turn.
    diffuserTooltipScheduled_ = true;
    std::weak_ptr<CalibrationContentViewController> weak = foundation::weakFrom(this);
    // The flag is cleared inside the block before the bubble is shown; if the page is gone by
    // then, nothing happens.
    foundation::DispatchQueue::main().async([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->diffuserTooltipScheduled_ = false;
        page->showDiffuserTooltip();
    });
}

// Tooltips --------------------------------------------------------------------------------------

bool CalibrationContentViewController::hasTooltip(const ui::View& container) {
    // Only direct subviews of the container are checked, which is where showTooltip adds its
    // bubbles.
    for (const auto& child : container.subviews()) {
        if (std::dynamic_pointer_cast<TooltipView>(child)) return true;
    }
    return false;
}

bool CalibrationContentViewController::isTooltipShown() const {
    // True only while a bubble is held and still attached to a view; a bubble that was removed
    // from its container counts as not shown.
    return calibrationWarningTooltipView && calibrationWarningTooltipView->superview();
}

void CalibrationContentViewController::showLowLightTooltip() {
    const CalibrationUnit unit = handler() ? handler()->getCalibrationUnit() : CalibrationUnit::ILLUMINANCE;
    // The limit is written as a whole number, then a space, then the unit's short text; this
    // replaces the first placeholder of the localized text.
    const std::string limit = wholeNumberText(lowLightLimit(unit)) + " " + unitShortText(unit);
    showTooltip(foundation::formatString(foundation::localized("calibration.flow.page3.low_light.warning.tooltip"), {limit}),
                *lowLightWarningButton, referenceInputView.get());
}

void CalibrationContentViewController::showDiffuserTooltip() {
    showTooltip(foundation::localized("ios.calibration.flow.page4.diffuser.warning.tooltip"), *diffuserWarningButton,
                peakMeasurementView.get());
}

void CalibrationContentViewController::showTooltip(const std::string& text, ui::View& anchor,
                                                   const std::shared_ptr<ui::View>& container) {
    // One at a time: a second bubble (and a second tap-outside recogniser) per keystroke or per
    // engine update would pile up under the first.
    if (isTooltipShown() || hasTooltip(*container)) return;
    // If the nib does not load, no bubble is shown and no recognizer is added.
    auto content = loadFromNib<TextTooltipView>();
    if (!content) return;
    content->textLabel->setText(text);
    // The anchor's frame in the container's space, wherever the anchor sits.
    const auto superview = anchor.superview();
    const ui::Rect frame = superview ? superview->convert(anchor.frame(), container.get()) : anchor.frame();
    const ui::Point centre = frame.center();
    // As wide as the text, centred over the anchor, but no wider than the page's margins leave
    // (the container spans the page between them): a longer text wraps to a second line.
    const double room = 2 * std::min(centre.x, container->bounds().width() - centre.x);
    const double width = std::min(content->textLabel->intrinsicContentSize().width + TOOLTIP_TEXT_PADDING, room);
    // A text that needs a third line at that width makes the bubble taller, upwards from its tip.
    content->textLabel->setNumberOfLines(0);
    constexpr double unbounded = 1e9;  // points
    const double needed = content->textLabel->sizeThatFits({width - TOOLTIP_TEXT_PADDING, unbounded}).height;
    // Up to two lines fit in TOOLTIP_HEIGHT; a text that needs three lines at that width adds one
    // line height to the bubble.
    const double height = TOOLTIP_HEIGHT + std::max(0.0, needed - 2 * content->textLabel->font().lineHeight());
    calibrationWarningTooltipView =
        TooltipView::make(content, ToolTipPosition::middle,
                          {centre.x - width / 2, centre.y - height - frame.height() / 2, width, height});
    container->addSubview(calibrationWarningTooltipView);
    // Starts at 1% of its size and grows to full size over kTooltipGrowDuration with ease-out; the
    // bubble is held weakly so that a bubble removed early is not touched.
    calibrationWarningTooltipView->setTransform(ui::AffineTransform::scale(0.01, 0.01));
    std::weak_ptr<TooltipView> tooltip = calibrationWarningTooltipView;
    ui::View::animate(kTooltipGrowDuration, 0, ui::AnimationOptions::curveEaseOut, [tooltip] {
        if (auto grown = tooltip.lock()) grown->setTransform(ui::AffineTransform::identity());
    });

    auto self = foundation::sharedFrom(this);
    // A new recognizer each time a bubble appears; removeCalibrationWarningTooltip takes it off
    // the view again. Its delegate, this page, decides which touches it sees.
    tapOutsideCalibrationWarningTooltipRecognizer = std::make_shared<ui::TapGestureRecognizer>();
    tapOutsideCalibrationWarningTooltipRecognizer->addTarget(self, &CalibrationContentViewController::removeCalibrationWarningTooltip);
    tapOutsideCalibrationWarningTooltipRecognizer->setCancelsTouchesInView(false);
    tapOutsideCalibrationWarningTooltipRecognizer->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
    view()->addGestureRecognizer(tapOutsideCalibrationWarningTooltipRecognizer);
}

// Does nothing harmful when no bubble exists, which is why viewDidLoad can call it to start clean.
void CalibrationContentViewController::removeCalibrationWarningTooltip() {
    if (tapOutsideCalibrationWarningTooltipRecognizer) {
        view()->removeGestureRecognizer(*tapOutsideCalibrationWarningTooltipRecognizer);
        tapOutsideCalibrationWarningTooltipRecognizer.reset();
    }
    for (const auto& container : {referenceInputView.get(), peakMeasurementView.get()}) {
        // The list of subviews is copied first, so removing children does not change the list
        // being walked.
        const auto children = container->subviews();
        for (const auto& child : children) {
            if (std::dynamic_pointer_cast<TooltipView>(child)) child->removeFromSuperview();
        }
    }
    // Cleared, so that the touch filter never measures against a bubble that is gone.
    calibrationWarningTooltipView.reset();
}

bool CalibrationContentViewController::gestureRecognizerShouldReceive(ui::GestureRecognizer&, const ui::Touch& touch) {
    // A tap on the low-light button is left to the button's own handler, which toggles the bubble;
    // otherwise the outside tap would remove the bubble and the button would show it again at
    // once.
    if (touch.view() == lowLightWarningButton.get()) return false;
    if (!isTooltipShown()) return true;
    const auto superview = calibrationWarningTooltipView->superview();
    // A touch inside the bubble does not dismiss it; only touches outside its frame, in its
    // container's space, do.
    return !calibrationWarningTooltipView->frame().contains(touch.location(superview.get()));
}

void CalibrationContentViewController::lowLightWarningButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    // Toggles on whether the reference container holds a bubble, whichever way that bubble got
    // there.
    if (hasTooltip(*referenceInputView)) {
        removeCalibrationWarningTooltip();
    } else {
        showLowLightTooltip();
    }
}

void CalibrationContentViewController::needsDiffuserButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    // The same toggle for the diffuser bubble in the peak measurement container.
    if (hasTooltip(*peakMeasurementView)) {
        removeCalibrationWarningTooltip();
    } else {
        showDiffuserTooltip();
    }
}

}  // namespace vantelo
