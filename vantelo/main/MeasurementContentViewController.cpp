/*
 * Drives one measurement page. On appearing, it lays out the regular display, checks camera access
 * and listens for the access answer. Once access is known on the main queue, it subscribes to the
 * engine's updates, and each update rewrites the value and, when switched on, the average and peak
 * labels from the engine's histories. Disappearing invalidates the engine, access and unit
 * observations, so callbacks still queued find the page gone, off screen or without its unit
 * observer. The DLI controls write the hours to the engine and redraw the hours label and segment.
 */
#include "vantelo/main/MeasurementContentViewController.h"

#include <any>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <unicode/unistr.h>

#include "platform/foundation/WeakFrom.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageResource.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NotificationFeedbackGenerator.h"
#include "platform/ui/SelectionFeedbackGenerator.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/VisualEffectView.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/support/IcuSupport.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/services/TextToSpeechService.h"
#include "vantelo/support/UserDefaultsAccessors.h"
#include "vantelo/services/Util.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/main/MeasurementValueFormatting.h"

namespace vantelo {
namespace {

// The "no value" marker: every formatter in MeasurementValueFormatting returns empty text for NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHoldBorderWidth = 3.0;      // points
constexpr double kDliHoursStep = 0.25;        // h
constexpr double kMaximumDliHours = 24;       // h
constexpr double kCctAverageOnlyWidth = 240;  // points
constexpr double kResetFadeDuration = 0.15;   // s

// The largest value; NaN for an empty history (never the garbage of an empty range).
double largest(const std::vector<double>& values) {
    // Starting from NaN and skipping NaN entries: {} gives NaN, {NaN, 3, 5} gives 5, and all-NaN
    // gives NaN, which then shows as an empty label.
    double result = kNaN;
    for (double value : values) {
        if (std::isnan(value)) continue;
        if (std::isnan(result) || value > result) result = value;
    }
    return result;
}

// Lux of the history as foot-candles, capped at the engine's range; "no value" stays so.
double footCandles(double lux) {
    if (std::isnan(lux)) return kNaN;
    // A value above the cap returns exactly MAX_FC_RANGE, which formatIlluminanceValue then shows
    // as ">" and the cap, since it tests illuminance >= cap.
    const double fc = lux * Core::LUX_FC_FACTOR;
    return fc > Core::MAX_FC_RANGE ? Core::MAX_FC_RANGE : fc;
}

std::string caseNameText(MeasurementType type) { return std::string(caseName(type)); }

// A fresh generator is made for each tap.
void mediumImpact() { ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred(); }

}  // namespace

std::string capitalizedFirstCharacter(const std::string& text) {
    // Only the prefix Util::prefix returns is upper-cased, in the app language's locale, and the
    // bytes after it are appended unchanged; ICU's full case mapping can lengthen the prefix ("ß"
    // becomes "SS").
    const std::string first = Util::prefix(text, 1);
    auto upper = icu::UnicodeString::fromUTF8(first);
    upper.toUpper(icusupport::locale(LocaleService::shared().appLanguage().key));
    return icusupport::utf8(upper) + text.substr(first.size());
}

MeasurementType MeasurementContentViewController::type() const {
    // Every method that depends on the page's kind goes through here, so a page shown before the
    // pager set measurementType fails with an InterfaceError rather than showing a wrong page.
    if (!measurementType) throw ui::InterfaceError("a measurement page was shown without its measurement type");
    return *measurementType;
}

bool MeasurementContentViewController::isOnScreen() const {
    const auto state = appearanceState();
    // Appearing counts too, so the block that handleCameraAccessState queues from viewWillAppear
    // still acts if it runs before the appearance has finished.
    return state == ui::AppearanceState::appearing || state == ui::AppearanceState::appeared;
}

void MeasurementContentViewController::outletsConnected() {
    auto& valueLayer = measurementValueLabel->layer();
    // The colour is set once here; the width stays 0 until updateMeasurementDisplay sees the
    // engine on hold.
    valueLayer.setBorderColor(ui::Color::whiteColor());
    valueLayer.setCornerRadius(10);

    auto& readings = *advancedReadingsView;
    auto blur = std::make_shared<ui::VisualEffectView>(ui::BlurEffect{ui::BlurEffect::Style::dark}, readings.bounds());
    blur->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    blur->setAlpha(0.9);
    // Index 0 puts the blur behind the readings' own labels, and the flexible mask keeps it
    // covering the view as it resizes.
    readings.insertSubview(blur, 0);
    // Interaction is switched on so the tap recognizer on the readings receives touches.
    readings.setUserInteractionEnabled(true);
    auto reset = std::make_shared<ui::TapGestureRecognizer>();
    reset->addTarget(foundation::sharedFrom(this),
                     &MeasurementContentViewController::resetAdvancedReadings);
    readings.addGestureRecognizer(reset);
}

void MeasurementContentViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The hours label and segment are drawn from the engine's stored hours before the page is
    // seen.
    updateDliHoursDisplay();
    auto fiveTaps = std::make_shared<ui::TapGestureRecognizer>();
    fiveTaps->setNumberOfTapsRequired(5);
    fiveTaps->addTarget(foundation::sharedFrom(this),
                        &MeasurementContentViewController::disableRounding);
    measurementValueLabel->addGestureRecognizer(fiveTaps);
    advancedReadingsPeakLabel->setText(foundation::localized("main.advanced_readings.peak.label"));
    advancedReadingsAverageLabel->setText(foundation::localized("main.advanced_readings.average.label"));
}

void MeasurementContentViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The regular layout is restored first; the access check may then switch to the no-access
    // state.
    showRegularDisplay();
    handleCameraAccessState();
    std::weak_ptr<MeasurementContentViewController> weak =
        foundation::sharedFrom(this);
    // Each appearance stores a new observation so the access check reruns when the permission is
    // answered; viewWillDisappear invalidates it.
    cameraAccessKnown_ = foundation::NotificationCenter::defaultCenter().addObserver(
        NotificationName::cameraAccessStateKnown, [weak](const foundation::Notification&) {
            if (auto page = weak.lock()) page->handleCameraAccessState();
        });
}

void MeasurementContentViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    coreUpdates_.invalidate();
    cameraAccessKnown_.invalidate();
    if (illuminanceUnitObserver) illuminanceUnitObserver->invalidate();
    // Resetting to empty is what the unit callback queued in showRegularDisplay checks before it
    // applies a unit.
    illuminanceUnitObserver.reset();
}

void MeasurementContentViewController::handleCameraAccessState() {
    // May run on the thread that answered the camera permission: only the log line is written
    // here, everything else waits for the main queue.
    const auto access = CameraService::shared().hasCameraAccess.load();
    foundation::log("MeasurementContentVC: handleCameraAccessState() for " + caseNameText(type()) +
                    " -> hasCameraAccess = " + (access ? (*access ? "true" : "false") : "N/A"));
    std::weak_ptr<MeasurementContentViewController> weak =
        foundation::sharedFrom(this);
    foundation::DispatchQueue::main().async([weak] {
        auto page = weak.lock();
        if (!page || !page->isOnScreen()) return;  // went meanwhile: it must hear nothing more
        const auto access = CameraService::shared().hasCameraAccess.load();
        // Unknown access counts as granted, so the regular display and updates start; only a known
        // denial shows the blurred picture.
        if (access.value_or(true)) {
            // Stored so viewWillDisappear can stop the engine's updates reaching this page.
            page->coreUpdates_ = Core::shared().notifications.addObserver(
                NotificationName::coreUpdated25Fps, [weak](const foundation::Notification&) {
                    if (auto page = weak.lock()) page->coreUpdated25Fps();
                });
            page->showRegularDisplay();
            page->updateMeasurementDisplay();
        } else {
            page->showNoCameraAccessState();
        }
    });
}

void MeasurementContentViewController::coreUpdated25Fps() { updateMeasurementDisplay(); }

void MeasurementContentViewController::showRegularDisplay() {
    // Every view is first reset to the regular layout, and the switch then sets the page's texts;
    // the DLI page shows its hours controls and never its readings.
    const auto page = type();
    foundation::log("MeasurementContentVC: showRegularDisplay() for " + caseNameText(page));
    auto& defaults = foundation::UserDefaults::standard();
    blurryTextView->setHidden(true);
    centerButton->setHidden(true);
    measurementValueLabel->setHidden(false);
    dliSelectionView->setHidden(true);
    advancedReadingsView->setHidden(!defaults.boolValue(SettingsKey::advancedReadings));

    switch (page) {
    case MeasurementType::PPFD:
        pageDescriptionLabel->setText(foundation::localized("main.page_description.par.label"));
        measurementUnitLabel->setText(foundation::localized("generic.ppfd"));
        measurementUnitDescriptionLabel->setText(foundation::localized("generic.ppfd.unit"));
        break;
    case MeasurementType::DLI:
        pageDescriptionLabel->setText(foundation::localized("main.page_description.dli.label"));
        measurementUnitLabel->setText(foundation::localized("generic.dli"));
        measurementUnitDescriptionLabel->setText(foundation::localized("generic.dli.unit"));
        dliSelectionView->setHidden(false);
        advancedReadingsView->setHidden(true);
        break;
    case MeasurementType::ILLUMINANCE: {
        pageDescriptionLabel->setText(foundation::localized("main.page_description.illuminance.label"));
        measurementUnitLabel->setText(foundation::localized("generic.illuminance"));
        std::weak_ptr<MeasurementContentViewController> weak =
            foundation::sharedFrom(this);
        // The first report comes at once; later writes may come from any thread and wait for
        // the main queue.
        auto initial = std::make_shared<bool>(true);
        // The previous observation is dropped before the new one is made, so a reappearing page
        // keeps a single unit observer.
        illuminanceUnitObserver.reset();
        illuminanceUnitObserver = UserDefaultsAccessors::observeIlluminanceUnit([weak, initial](IlluminanceUnit unit) {
            // A report made while observeIlluminanceUnit is still running is applied directly on
            // the calling (main) thread; once initial is cleared, later reports are queued.
            if (*initial) {
                if (auto page = weak.lock()) page->applyIlluminanceUnit(unit);
                return;
            }
            foundation::DispatchQueue::main().async([weak, unit] {
                auto page = weak.lock();
                // Skipped once viewWillDisappear has reset the observer, so a write queued before
                // disappearing changes nothing.
                if (page && page->illuminanceUnitObserver) page->applyIlluminanceUnit(unit);
            });
        });
        *initial = false;
        break;
    }
    case MeasurementType::CCT:
        pageDescriptionLabel->setText(foundation::localized("main.page_description.cct.label"));
        measurementUnitLabel->setText(foundation::localized("generic.cct"));
        measurementUnitDescriptionLabel->setText(foundation::localized("generic.kelvin"));
        measurementValueLabel->setHidden(false);
        // Comparing the optional with false holds only when access is known and denied; unknown
        // access goes on as if granted.
        if (CameraService::shared().hasCameraAccess.load() == false) break;
        centerButton->setHidden(true);
        blurryTextView->setHidden(true);
        measurementValueLabel->setHidden(false);
        break;
    }
}

void MeasurementContentViewController::applyIlluminanceUnit(IlluminanceUnit unit) {
    // The stored unit is what updateMeasurementDisplay and measurementInformationText read.
    illuminanceUnit = unit;
    measurementUnitDescriptionLabel->setText(fullText(unit));
}

void MeasurementContentViewController::showNoCameraAccessState() {
    const auto page = type();
    foundation::log("MeasurementContentVC: showNoCameraAccessState() for " + caseNameText(page));
    centerButton->setHidden(false);
    centerButton->setTitle(foundation::localized("main.enable.button"), ui::ControlState::normal);
    // Letter spacing is applied after the title is set, so the spaced title is what shows.
    applyLetterSpacing(*centerButton);
    static const std::map<MeasurementType, std::string> pictures = {
        {MeasurementType::PPFD, "blurred-ppfd"},
        {MeasurementType::DLI, "blurred-dli"},
        {MeasurementType::ILLUMINANCE, "blurred-illuminance"},
        {MeasurementType::CCT, "blurred-kelvin"},
    };
    blurryTextView->setHidden(false);
    // The map holds every MeasurementType, so at never throws for a page that has a type.
    blurryTextView->setImage(ui::requiredImage(pictures.at(page)));
    // The blurred picture stands in for the value, and the button lies where it was: the value,
    // which has nothing to show, goes too, so a finger there meets the button alone (not the
    // value's own taps under it).
    measurementValueLabel->setHidden(true);
}

void MeasurementContentViewController::updateMeasurementDisplay() {
    const auto page = type();
    auto& defaults = foundation::UserDefaults::standard();
    auto& core = Core::shared();

    // The value spoken is the one on screen since the previous update.
    if (defaults.boolValue(SettingsKey::speechMode)) {
        // From 0 the first value is spoken on the 100th update; the count then restarts at 1, so
        // later values are spoken every 99 updates.
        if (++speechCount >= SPEECH_INTERVAL) {
            speechCount = 1;
            TextToSpeechService::speak(measurementValueLabel->text().value_or(""));
        }
    }

    // A 3-point white frame marks a held reading; it is removed as soon as the engine leaves hold.
    measurementValueLabel->layer().setBorderWidth(core.onHold ? kHoldBorderWidth : 0);
    const bool advanced = defaults.boolValue(SettingsKey::advancedReadings);
    advancedReadingsView->setHidden(!advanced);

    // The history is in lux: PPFD converts its mean and peak through the engine, and foot-candles
    // through footCandles.
    const auto& luxHistory = core.advancedReadingLuxArray;
    switch (page) {
    case MeasurementType::PPFD:
        measurementValueLabel->setText(formatPpfdValue(core.ppfd));
        if (advanced) {
            averageValueLabel->setText(formatPpfdValue(core.ppfdForLux(Core::mean(luxHistory))));
            peakValueLabel->setText(formatPpfdValue(core.ppfdForLux(largest(luxHistory))));
        }
        break;
    case MeasurementType::DLI:
        measurementValueLabel->setText(formatDliValue(core.dli));
        advancedReadingsView->setHidden(true);
        break;
    case MeasurementType::ILLUMINANCE:
        // Any state other than LUX, including no unit reported yet, takes the foot-candle branch.
        if (illuminanceUnit == IlluminanceUnit::LUX) {
            measurementValueLabel->setText(formatIlluminanceValue(IlluminanceUnit::LUX, core.lux, roundingDisabled));
            if (advanced) {
                averageValueLabel->setText(
                    formatIlluminanceValue(IlluminanceUnit::LUX, Core::mean(luxHistory), roundingDisabled));
                peakValueLabel->setText(formatIlluminanceValue(IlluminanceUnit::LUX, largest(luxHistory), roundingDisabled));
            }
        } else {
            // The foot-candle history values go through footCandles, so a mean or peak above the
            // engine's range shows as the capped ">" text like the live value.
            measurementValueLabel->setText(formatIlluminanceValue(IlluminanceUnit::FC, core.fc, roundingDisabled));
            if (advanced) {
                averageValueLabel->setText(
                    formatIlluminanceValue(IlluminanceUnit::FC, footCandles(Core::mean(luxHistory)), roundingDisabled));
                peakValueLabel->setText(
                    formatIlluminanceValue(IlluminanceUnit::FC, footCandles(largest(luxHistory)), roundingDisabled));
            }
        }
        break;
    case MeasurementType::CCT:
        measurementValueLabel->setText(formatCctValue(core.cct));
        // CCT has no peak: only the mean of the colour-temperature history is shown, and the
        // average view widens to 240 points to fill the row.
        if (advanced) averageValueLabel->setText(formatCctValue(Core::mean(core.advancedReadingCctArray)));
        advancedReadingsPeakView->setHidden(true);
        advancedReadingsDividerView->setHidden(true);
        advancedReadingsAverageViewWidthConstraint->setConstant(kCctAverageOnlyWidth);
        break;
    }
}

void MeasurementContentViewController::updateDliHoursDisplay() {
    const double hours = Core::shared().dliHours();
    dliHrsLabel->setText(formatDliHours(hours) + " h");
    // The segment is selected only on an exact match: 18 h selects segment 1, while 18.25 h
    // selects none and shows "18¼ h".
    int segment = ui::SegmentedControl::noSegment;
    for (std::size_t i = 0; i < DLI_HOURS_PRESETS.size(); ++i) {
        if (hours == DLI_HOURS_PRESETS[i]) segment = static_cast<int>(i);
    }
    dliSwitch->setSelectedSegmentIndex(segment);
}

void MeasurementContentViewController::setDliHours(double hours) {
    // Accepts (0, 24] h: minus at 0.25 would give 0, and plus at 24 would give 24.25, so both
    // leave the hours and display unchanged; NaN fails the test too.
    if (!(hours > 0 && hours <= kMaximumDliHours)) return;
    Core::shared().setDliHours(hours);
    updateDliHoursDisplay();
}

void MeasurementContentViewController::minusButtonTapped(ui::Button&) {
    mediumImpact();
    setDliHours(Core::shared().dliHours() - kDliHoursStep);
}

void MeasurementContentViewController::plusButtonTapped(ui::Button&) {
    mediumImpact();
    setDliHours(Core::shared().dliHours() + kDliHoursStep);
}

void MeasurementContentViewController::dliSegmentedControlChanged(ui::SegmentedControl& sender) {
    ui::SelectionFeedbackGenerator().selectionChanged();
    const int segment = sender.selectedSegmentIndex();
    double hours = Core::shared().dliHours();
    // An index outside the presets, such as no segment, keeps the current hours; setDliHours then
    // redraws.
    if (segment >= 0 && segment < static_cast<int>(DLI_HOURS_PRESETS.size())) hours = DLI_HOURS_PRESETS[segment];
    setDliHours(hours);
}

std::string MeasurementContentViewController::measurementInformationText() const {
    switch (type()) {
    case MeasurementType::PPFD: return foundation::localized("main.measurement_info.par.text");
    case MeasurementType::DLI: return foundation::localized("main.measurement_info.dli.text");
    case MeasurementType::CCT: return foundation::localized("main.measurement_info.cct.text");
    case MeasurementType::ILLUMINANCE: break;
    }
    // Uses the unit the observer reported, or the stored one before any report; its full name is
    // capitalized and put into the localised text.
    const auto unit = illuminanceUnit.value_or(UserDefaultsAccessors::observedIlluminanceUnit());
    return foundation::formatString(foundation::localized("main.measurement_info.illuminance.text"),
                                    {capitalizedFirstCharacter(fullText(unit))});
}

void MeasurementContentViewController::measurementInfoButtonTapped(ui::Button&) {
    mediumImpact();
    // The title is the page's description, or empty text if the label has none; the receiver of
    // the notification shows the information.
    std::map<std::string, std::any> userInfo{
        {"title", pageDescriptionLabel->text().value_or("")},
        {"text", measurementInformationText()},
    };
    foundation::NotificationCenter::defaultCenter().post(NotificationName::showMeasurementInformation, {},
                                                         std::move(userInfo));
    // The event is tracked after the notification is posted, each time the button is tapped.
    AnalyticsService::shared().track(AnalyticsService::EVENT_MEASUREMENT_INFO_DISPLAYED);
}

void MeasurementContentViewController::centerButtonTapped(ui::Button&) {
    mediumImpact();
    showEnableCameraAlert();
}

void MeasurementContentViewController::showEnableCameraAlert() {
    auto alert = ui::AlertController::make(foundation::localized("ios.alert.enable_camera.title"),
                                           foundation::localized("onboarding.request_cam_access.top.label"),
                                           ui::AlertController::Style::alert);
    auto openSettings = ui::AlertAction::make(foundation::localized("ios.alert.enable_camera.button"),
                                              ui::AlertAction::Style::defaultStyle, [](ui::AlertAction&) {
                                                  ui::Application::shared().open(ui::Application::openSettingsURLString);
                                              });
    alert->addAction(openSettings);
    // The settings action is preferred; the cancel action only dismisses the alert.
    alert->setPreferredAction(openSettings);
    alert->addAction(ui::AlertAction::make(foundation::localized("generic.cancel.button"), ui::AlertAction::Style::cancel));
    present(alert, true);
}

void MeasurementContentViewController::disableRounding() {
    // Only the illuminance page reacts, and nothing shown turns rounding back on; since each page
    // turn builds a fresh page, it lasts only as long as this page.
    if (type() != MeasurementType::ILLUMINANCE) return;
    roundingDisabled = true;
    ui::NotificationFeedbackGenerator().notificationOccurred(ui::NotificationFeedbackType::success);
    // The cyan text marks that values are shown unrounded above 100, where formatIlluminanceValue
    // would otherwise round to tens, hundreds or thousands.
    measurementValueLabel->setTextColor(ui::Color::cyanColor());
}

void MeasurementContentViewController::resetAdvancedReadings() {
    mediumImpact();
    // Weak, so the animation blocks do not keep the readings view alive.
    std::weak_ptr<ui::View> readings = advancedReadingsView.get();
    ui::View::animate(
        kResetFadeDuration, 0, ui::AnimationOptions::none,
        [readings] {
            if (auto view = readings.lock()) view->setAlpha(0);
        },
        [readings](bool) {
            // The history goes once the readings are out of sight, whether or not the page is.
            Core::shared().advancedReadingLuxArray.clear();
            Core::shared().advancedReadingCctArray.clear();
            ui::View::animate(kResetFadeDuration, 0, ui::AnimationOptions::none, [readings] {
                if (auto view = readings.lock()) view->setAlpha(1);
            });
        });
}

}  // namespace vantelo
