#pragma once
#include "vantelo/measure/CoreUserDefaults.h"

namespace vantelo {

// The engine's settings for screenshot mode, kept in memory with fixed, presentable values. The
// setters store nothing, so whatever is changed on screen in that mode is gone at the next
// launch and never reaches the user's own settings. The camera position is the real one.
class CoreUserDefaultsMock : public CoreUserDefaults {
public:
    // Fields in their fixed order.
    LightSource mockActiveLightSource{"led_fs", 0.018, 0.0164};
    double mockDliHours = 18.0;  // h
    double mockUserCalibrationFactor = 1.0;
    bool mockUserCalibrationEnabled = false;
    bool mockDiffuserDetectionEnabled = false;
    Diffuser mockDiffuser = Diffuser::PAP_80;

    LightSource activeLightSource() override { return mockActiveLightSource; }
    void setActiveLightSource(const LightSource&) override {}
    double userCalibrationFactor() override { return mockUserCalibrationFactor; }
    void setUserCalibrationFactor(double) override {}
    bool isUserCalibrationEnabled() override { return mockUserCalibrationEnabled; }
    void setUserCalibrationEnabled(bool) override {}
    bool isDiffuserDetectionEnabled() override { return mockDiffuserDetectionEnabled; }
    void setDiffuserDetectionEnabled(bool) override {}
    double dliHours() override { return mockDliHours; }
    void setDliHours(double) override {}
    Diffuser diffuser() override { return mockDiffuser; }
    void setDiffuser(Diffuser) override {}
};

}  // namespace vantelo
