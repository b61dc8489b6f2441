#pragma once
#include <optional>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "vantelo/measure/Diffuser.h"
#include "vantelo/measure/LightSource.h"

namespace vantelo {

// The engine's settings in the standard user defaults. Nothing is cached: every call reads or
// writes the store at once. Screenshot mode replaces the settings operations by in-memory ones.
class CoreUserDefaults {
public:
    static constexpr std::string_view X_Y_DELIMITER = "|";

    virtual ~CoreUserDefaults() = default;

    // "currentLightSourceKey"; a missing or unknown key gives the default light source.
    virtual LightSource activeLightSource();
    virtual void setActiveLightSource(const LightSource& lightSource);
    // "userCalibrationFactor"; absent or 0 stores and gives 1.0.
    virtual double userCalibrationFactor();
    virtual void setUserCalibrationFactor(double factor);
    // "userCalibrationEnabled"; absent gives false.
    virtual bool isUserCalibrationEnabled();
    virtual void setUserCalibrationEnabled(bool enabled);
    // Stored negated under "diffuserDetectionDisabled", so that absent means enabled.
    virtual bool isDiffuserDetectionEnabled();
    virtual void setDiffuserDetectionEnabled(bool enabled);
    // "currentLightingTimeHrs"; absent or 0 stores and gives 18.0.
    virtual double dliHours();
    virtual void setDliHours(double hours);
    // "eyMB8lxc31", the raw value; anything but 1 reads as the paper diffuser.
    virtual Diffuser diffuser();
    virtual void setDiffuser(Diffuser diffuser);
    // "4Ewybkb6Ha", the accessory's camera position in screen points. Stored as "x|y" in the
    // screen's fixed (portrait) coordinate space, so it survives rotation; given back in the
    // current one. A text without two finite numbers reads as no position.
    virtual std::optional<ui::Point> cameraPosition();
    virtual void setCameraPosition(ui::Point position);
};

}  // namespace vantelo
