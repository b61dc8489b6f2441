#pragma once
// One calibration: the four pages with their page indicator and one button (Next on pages 0 to 2,
// Calibrate on page 3). It holds the engine while the user reads and types, runs the camera on the
// last page, and on Calibrate counts ten seconds down over a darkened screen, takes the
// uncalibrated reading half a second before the end, evaluates it against the reference, shows
// the result, and uploads a record of every calibration that was applied.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ViewController.h"
#include "vantelo/calibration/BlackoutViewDelegate.h"
#include "vantelo/calibration/CalibrationPageViewControllerDelegate.h"
#include "vantelo/calibration/CalibrationWorkflowDataHandler.h"
#include "vantelo/main/DismissViewControllerDelegate.h"
#include "vantelo/services/CalibrationResult.h"
#include "vantelo/services/FirebaseService.h"

namespace vantelo {

class CalibrationPageViewController;

class CalibrationViewController : public ui::ViewController,
                                  public CalibrationWorkflowDataHandler,
                                  public CalibrationPageViewControllerDelegate {
public:
    static inline const std::string embedPagerSegue = "embedCalibrationPages";
    static constexpr double CALIBRATION_COUNT_DOWN = 10.0;  // s
    static constexpr double COUNT_DOWN_INTERVAL = 0.5;      // s
    static constexpr double MIN_READING = 1.0;              // in the calibration unit

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepare(const ui::StoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

    // Styling that comes with the outlets; the scene's builder calls it once they are connected.
    void outletsConnected();

    // Actions.
    void nextButtonTapped(ui::Button& sender);
    void dismissButtonTapped(ui::Button& sender);
    void countdownTicked();

    void pageDidChange() override;

    CalibrationType getCalibrationType() const override;
    CalibrationUnit getCalibrationUnit() const override { return calibrationUnit; }
    void setCalibrationUnit(CalibrationUnit unit) override { calibrationUnit = unit; }
    double getReferenceValue() const override { return referenceValue; }
    void setReferenceValue(double value) override;
    void setIsLightTooLow(bool tooLow) override;
    void currentMeasurementUpdated(double value) override;

    // The record of the calibration just applied.
    FirebaseService::Record calibrationRecord() const;
    // The page update: what the engine, the camera and the button do on page `currentIndex`.
    void updateForCurrentPage();
    void cancelCountdown();

    std::weak_ptr<CalibrationPageViewController> calibrationPageViewController;
    std::optional<CalibrationType> calibrationType;
    // The reference screen that presents this one: held weakly, it holds this screen already.
    std::weak_ptr<DismissViewControllerDelegate> dismissViewControllerDelegate;
    std::weak_ptr<BlackoutViewDelegate> blackoutViewDelegate;
    double uncalibratedMeasurementValue = std::numeric_limits<double>::quiet_NaN();
    double referenceValue = 0;
    bool isLightTooLow = false;
    CalibrationUnit calibrationUnit = CalibrationUnit::ILLUMINANCE;
    std::optional<double> currentCalibrationCountDown;  // s left while counting
    std::shared_ptr<foundation::Timer> countdownTimer;
    std::shared_ptr<ui::AlertController> overlayInfoAlert;

    ui::Outlet<ui::PageControl> pageControl{"pageControl"};
    ui::Outlet<ui::Button> nextButton{"nextButton"};
    ui::Outlet<ui::View> countdownOverlay{"countdownOverlay"};
    ui::Outlet<ui::View> flashOverlay{"flashOverlay"};

private:
    std::shared_ptr<CalibrationPageViewController> pager() const { return calibrationPageViewController.lock(); }
    void setButtonEnabled(bool enabled);
    void setButtonTitle(const std::string& key, unsigned flip);
    void applyReferenceRule();
    void postCoreUpdates();
    void startCountdown();
    void showCountdownOverlay();
    void setCountdownText(double seconds);
    void setOverlayMessage(const std::string& title, const std::string& bigLine, const std::string& text);
    void flash();
    void evaluate();
    void showResult(const std::string& titleKey, const std::string& bigLine, const std::string& text,
                    const std::string& actionKey, bool finishes);
    void finish();

    // Counts countdowns and their cancels: a flash or an alert scheduled for a countdown that has
    // since been cancelled (or replaced) finds another number and does nothing.
    int countdownRun_ = 0;
};

}  // namespace vantelo
