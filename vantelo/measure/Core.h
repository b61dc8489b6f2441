#pragma once
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Image.h"
#include "vantelo/measure/CoreAnalyticsService.h"
#include "vantelo/measure/CoreUserDefaults.h"
#include "vantelo/measure/Diffuser.h"
#include "vantelo/measure/LightSource.h"

namespace vantelo {

// The measurement engine. Each camera frame becomes an illuminance (`process`); a 25 Hz timer
// smooths the per-frame values into the readings the screens show and posts update
// notifications. Screens read the fields directly; the persisted settings go through setters
// that store each change. Main thread only.
//
// A value that is not known yet is NaN, never 0: a screen shows no number for it.
class Core {
public:
    static Core& shared();
    // Screenshot mode swaps in its own engine; every user reads `shared()` anew at each use.
    static void replaceShared(std::shared_ptr<Core> core);

    Core(std::shared_ptr<CoreUserDefaults> coreUserDefaults, std::string coreName);
    virtual ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // One camera frame: a grey image and the exposure it was taken with (aperture as f-number,
    // focal length in mm, exposure target offset in EV, ISO, exposure time in s).
    virtual void process(std::shared_ptr<const ui::Image> image, double aperture, double focalLength,
                         double exposureTargetOffset, double iso, double exposureSeconds);
    virtual void tick();
    virtual void updateTicker5Fps();
    virtual void updateTicker1Fps();
    virtual void updateTickerCustomFps();
    virtual void updateFilters();
    virtual void appendAdvancedReadings();
    virtual std::optional<double> currentCct();  // K
    virtual void detectDiffuser(float blurriness);
    virtual double ppfdForLux(double lux);  // lux → µmol/m²/s
    virtual void setDiffuser(Diffuser diffuser);
    // None toggles, true holds, false releases.
    virtual void setHold(std::optional<bool> hold);

    // The value for `customUpdateEveryNTicks` that gives about `rate` updates per second (1 to 25;
    // other rates are taken as the nearest of those).
    static int updateEveryNTicks(int rate);
    // Arithmetic mean, summed in list order; NaN for an empty list.
    static double mean(const std::vector<double>& values);
    // Appends `value` unless it is NaN (infinities are kept), then keeps only the last `n` values.
    static void appendBounded(int n, std::vector<double>& values, double value);

    // Persisted settings: each setter stores the new value through `coreUserDefaults`.
    bool isDiffuserDetectionEnabled() const { return isDiffuserDetectionEnabled_; }
    void setDiffuserDetectionEnabled(bool enabled);
    const LightSource& activeLightSource() const { return activeLightSource_; }
    void setActiveLightSource(const LightSource& lightSource);
    double userCalibrationFactor() const { return userCalibrationFactor_; }
    void setUserCalibrationFactor(double factor);
    bool isUserCalibrationEnabled() const { return isUserCalibrationEnabled_; }
    void setUserCalibrationEnabled(bool enabled);
    double dliHours() const { return dliHours_; }  // h
    void setDliHours(double hours);
    // Changed only through `setDiffuser`.
    Diffuser diffuser() const { return diffuser_; }

    // Fields in their fixed order; the settings among them are private, behind the accessors above.
    foundation::NotificationCenter notifications;  // the engine's own update notifications
    std::shared_ptr<CoreAnalyticsService> analyticsService;  // held for start-up; the engine reports nothing
    double calculatedLux = NaN;  // lux, last frame, unsmoothed
    double vt2Intensity = NaN;   // last frame, developer mode only
    double I_lin = NaN;          // linear intensity, last frame
    double I_raw = NaN;          // raw intensity, last frame
    double meanY = NaN;          // 0…1, last frame without a 5 % margin, developer mode only
    double meanYCenter = NaN;    // 0…1, central half of the last frame, developer mode only
    double iso = NaN;            // last frame
    double time = NaN;           // s, exposure time of the last frame
    double offset = NaN;         // EV, exposure target offset of the last frame
    double lux = NaN;            // lux, smoothed
    double fc = NaN;             // foot-candles, smoothed
    double ppfd = NaN;           // µmol/m²/s, smoothed
    double dli = NaN;            // mol/m²/day
    double cct = NaN;            // K, smoothed
    std::shared_ptr<const ui::Image> image;              // the last frame (grey)
    std::shared_ptr<const ui::Image> lightIsWhiteImage;  // its bright area marked, developer mode only
    std::optional<bool> isDiffused;  // none while undecided
    int fps = 0;                     // frames processed during the last second
    bool developerMode = false;
    std::optional<double> refLux;  // lux, reference meter (developer mode)

private:
    bool isDiffuserDetectionEnabled_;
    LightSource activeLightSource_;
    double userCalibrationFactor_;
    bool isUserCalibrationEnabled_;

public:
    bool onHold = false;

private:
    double dliHours_;  // h

public:
    std::shared_ptr<CoreUserDefaults> coreUserDefaults;
    static constexpr double LUX_FC_FACTOR = 0.0929;  // fc per lux
    static constexpr double MAX_LUX_RANGE = 200000;  // lux
    static constexpr double MAX_FC_RANGE = 18500;    // fc
    static constexpr double MAX_PPFD_RANGE = 3000;   // µmol/m²/s
    static constexpr double MIN_CCT_RANGE = 1700;    // K
    static constexpr double MAX_CCT_RANGE = 12000;   // K
    static constexpr int ADVANCED_READING_FILTER_LENGTH = 900;  // three minutes at 5 Hz

private:
    Diffuser diffuser_;

public:
    static constexpr double UNDIFFUSED_FACTOR = 30;
    std::vector<double> advancedReadingLuxArray;  // lux, one per 0.2 s
    std::vector<double> advancedReadingCctArray;  // K, one per 0.2 s
    std::vector<double> luxFilterArray;           // lux, last 25 frames' values
    std::vector<double> ppfdFilterArray;          // µmol/m²/s
    std::vector<double> cctFilterArray;           // K
    std::vector<bool> diffusedFilterArray{true, true, true};  // last three diffuser votes
    int imgCounter = 0;  // frames since the last 1 Hz update
    static constexpr int TICKS_PER_SECOND = 25;
    int customUpdateEveryNTicks = 5;
    std::string coreName;
    std::shared_ptr<foundation::Timer> coreTicker;  // repeats every 0.04 s
    int tickCounter = 0;  // 0…24, position within the second

private:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace vantelo
