#pragma once
// One page of the calibration: what it needs (page 0), the active light source (1), the reference
// value and its unit (2), and the live uncalibrated reading (3). The page reads and writes the
// calibration's state only through its data handler; only page 3 listens to the engine, and only
// while it is on screen.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "vantelo/calibration/CalibrationWorkflowDataHandler.h"
#include "vantelo/main/TooltipView.h"

namespace vantelo {

class CalibrationContentViewController : public ui::ViewController,
                                         public ui::TextFieldDelegate,
                                         public ui::GestureRecognizerDelegate {
public:
    static constexpr int MAX_REFERENCE_CHARACTERS = 6;
    static constexpr double LOW_LIGHT_LIMIT_PPFD = 10;  // µmol/m²/s
    static constexpr double LOW_LIGHT_LIMIT_LUX = 500;  // lux
    static constexpr double LOW_LIGHT_LIMIT_FC = 50;    // fc
    static constexpr double TOOLTIP_HEIGHT = 76;        // points
    static constexpr double TOOLTIP_TEXT_PADDING = 32;  // points
    static constexpr double KEYBOARD_SCROLL = 160;      // points

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Styling that comes with the outlets; the scene's builder calls it once they are connected.
    void outletsConnected();

    // Actions.
    void inputTextEdited(ui::TextField& sender);
    void calibrationUnitChanged(ui::SegmentedControl& sender);
    void lowLightWarningButtonTapped(ui::Button& sender);
    void needsDiffuserButtonTapped(ui::Button& sender);
    void removeCalibrationWarningTooltip();
    void coreUpdated25Fps();

    void textFieldDidBeginEditing(ui::TextField&) override;
    void textFieldDidEndEditing(ui::TextField&) override;
    bool textFieldShouldChangeCharacters(ui::TextField&, ui::TextRange range, const std::string& replacement) override;
    bool gestureRecognizerShouldReceive(ui::GestureRecognizer&, const ui::Touch& touch) override;

    // Evaluates the low-light rule for the current reference and unit, reports it to the data
    // handler and shows or hides the warning.
    void evaluateLowLight();

    // The reference field's text read as a number: the whole text, "." as separator. Text that is
    // no number, and numbers that have no whole-number form of 64 bits (infinite, undefined or too
    // large), are unreadable.
    static std::optional<double> parseReference(const std::string& text);
    // "%.0f" as the platform prints it; NaN always as "nan".
    static std::string wholeNumberText(double value);
    // The short text of the unit a limit or a reading in `unit` is given in: the PPFD unit, or the
    // illuminance unit chosen in the settings.
    static std::string unitShortText(CalibrationUnit unit);
    // The low-light limit of `unit` with the illuminance unit chosen in the settings.
    static double lowLightLimit(CalibrationUnit unit);
    // Whether the engine counts as looking through a diffuser: it says so, or its detection has
    // been switched off (then it never decides, and calibration must stay possible).
    static bool countsAsDiffused();

    std::weak_ptr<CalibrationWorkflowDataHandler> dataHandler;
    int index = 0;
    std::shared_ptr<TooltipView> calibrationWarningTooltipView;  // the tooltip on show, none when none
    std::shared_ptr<ui::TapGestureRecognizer> tapOutsideCalibrationWarningTooltipRecognizer;

    ui::Outlet<ui::Label> headingLabel{"headingLabel"};
    ui::Outlet<ui::Label> subheadingLabel{"subheadingLabel"};
    ui::Outlet<ui::ScrollView> scrollView{"scrollView"};
    ui::Outlet<ui::View> contentImageContainerView{"contentImageContainerView"};
    ui::Outlet<ui::ImageView> contentImageView{"contentImageView"};
    ui::Outlet<ui::Label> centerLabel{"centerLabel"};
    ui::Outlet<ui::View> lightSelectionView{"lightSelectionView"};
    ui::Outlet<ui::ImageView> lightSourceImageView{"lightSourceImageView"};
    ui::Outlet<ui::Label> lightSourceLabel{"lightSourceLabel"};
    ui::Outlet<ui::Label> lightSourceSublabel{"lightSourceSublabel"};
    ui::Outlet<ui::View> referenceInputView{"referenceInputView"};
    ui::Outlet<ui::SegmentedControl> calibrationUnitSwitch{"calibrationUnitSwitch"};
    ui::Outlet<ui::TextField> inputTextField{"inputTextField"};
    ui::Outlet<ui::Button> lowLightWarningButton{"lowLightWarningButton"};
    ui::Outlet<ui::Label> lowLightWarningLabel{"lowLightWarningLabel"};
    ui::Outlet<ui::LayoutConstraint> lowLightWarningTopMargin{"lowLightWarningTopMargin"};
    ui::Outlet<ui::View> peakMeasurementView{"peakMeasurementView"};
    ui::Outlet<ui::Label> currentMeasurementLabel{"currentMeasurementLabel"};
    ui::Outlet<ui::Label> calibrationUnitLabel{"calibrationUnitLabel"};
    ui::Outlet<ui::Label> calibrationUnitSublabel{"calibrationUnitSublabel"};
    ui::Outlet<ui::Button> diffuserWarningButton{"diffuserWarningButton"};
    ui::Outlet<ui::Label> diffuserLabel{"diffuserLabel"};
    ui::Outlet<ui::LayoutConstraint> diffuserWarningButtonTopMargin{"diffuserWarningButtonTopMargin"};

private:
    void endEditingTapped();
    std::shared_ptr<CalibrationWorkflowDataHandler> handler() const;
    CalibrationType type() const;
    void showContent();
    void showLightSourceCard();
    void updateDiffuserState();
    // The page's content reaches down to the lowest warning shown.
    void fitContentToWarnings();
    void showLowLightTooltip();
    void showDiffuserTooltip();
    void showTooltip(const std::string& text, ui::View& anchor, const std::shared_ptr<ui::View>& container);
    bool isTooltipShown() const;
    static bool hasTooltip(const ui::View& container);

    foundation::Observation coreUpdates_;
    bool diffuserTooltipScheduled_ = false;
};

}  // namespace vantelo
