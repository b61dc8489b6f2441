/*
 * Looks up built-in front camera positions by model display name, converts them into the main
 * screen's current coordinates, converts millimetres into points from the model's pixel density,
 * and checks a stored position before it is used. The stored-position check depends on the other
 * three: it compares the stored point with the on-screen built-in position, allowing a reach
 * computed from millimetres.
 */
#include "vantelo/measure/CameraPosition.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/ui/Screen.h"
#include "vantelo/measure/CoreUserDefaults.h"
#include "vantelo/support/DisplayZoomUtil.h"

namespace vantelo::CameraPosition {
namespace {

// Used when the catalogue gives no density, or gives one that is not finite or not positive.
constexpr double kDefaultPixelsPerInch = 460;
constexpr double kMillimetresPerInch = 25.4;
// How far from the built-in position the crosshairs may be dragged: half the side of the square.
constexpr double kRestrictionMillimetres = 2;

struct Entry {
    std::string_view model;
    ui::Point position;  // points, fixed coordinate space
};

// Keyed by the catalogue's display names; models left out have no measured position.
constexpr Entry kPositions[] = {
    {"iPhone 6", {117.5, -48}},
    {"iPhone 7", {119.5, -48}},
    {"iPhone SE", {160, -72.5}},
    {"iPhone X", {233, 11}},
    {"iPhone 11", {230.5, 8}},
    {"iPhone 11 Pro", {231, 10}},
    {"iPhone 12 mini", {232.8, 15.7}},
    {"iPhone 12 Pro", {238, 11.6}},
    {"iPhone 13", {136.3, 12.3}},
    {"iPhone 13 mini", {124.8, 13.6}},
    {"iPhone 13 Pro", {137, 11}},
    {"iPhone 14", {137, 11}},
    {"iPhone 14 Pro", {240, 29}},
    {"iPhone 15 Pro", {240, 29}},
    {"iPhone 15 Pro Max", {259, 30}},
    {"iPhone 16", {240.5, 30.7}},
    {"iPhone 16 Pro", {239.8, 31.5}},
    {"iPad Pro (11-inch)", {417.5, -26}},
};

// Formats the point as "(x, y)" only for the log line that reports an ignored position.
std::string describe(ui::Point point) {
    return "(" + foundation::describe(point.x) + ", " + foundation::describe(point.y) + ")";
}

}  // namespace

// Linear search by exact string match. The first entry that matches wins, and a name that is not
// listed gives none.
std::optional<ui::Point> defaultFrontCameraPosition(std::string_view displayName) {
    for (const auto& entry : kPositions) {
        if (entry.model == displayName) return entry.position;
    }
    return std::nullopt;
}

std::optional<ui::Point> defaultFrontCameraPosition() {
    const auto& current = device::ModelCatalogue::shared().current();
    // An unidentified device gives none here, even if its display name would match an entry.
    if (!current.isKnownDevice()) return std::nullopt;
    return defaultFrontCameraPosition(current.displayName);
}

std::optional<ui::Point> defaultFrontCameraPositionOnScreen() {
    const auto fixed = defaultFrontCameraPosition();
    if (!fixed) return std::nullopt;
    const auto& screen = ui::Screen::main();
    // Converts from the fixed portrait space into the space of the screen's current orientation.
    return screen.coordinateSpace().convertFrom(*fixed, screen.fixedCoordinateSpace());
}

double pointsForMillimetres(double millimetres) {
    const auto& current = device::ModelCatalogue::shared().current();
    double ppi = kDefaultPixelsPerInch;
    if (current.pixelsPerInch && std::isfinite(*current.pixelsPerInch) && *current.pixelsPerInch > 0) {
        ppi = *current.pixelsPerInch;
    }
    // For example, 2 mm at 460 ppi on a screen of scale 3 is 2 / 25.4 × 460 / 3 ≈ 12.07 points.
    return millimetres / kMillimetresPerInch * ppi / ui::Screen::main().scale();
}

std::optional<ui::Point> storedFrontCameraPosition(CoreUserDefaults& defaults) {
    const auto stored = defaults.cameraPosition();
    if (!stored) return std::nullopt;
    // Stored points are those of the standard display setting; the screen's bounds are in the
    // points of the display as set.
    const double z = DisplayZoomUtil::zoomFactor();
    // The stored point is scaled by the zoom factor before the bounds test. At zoom factor 1 it is
    // tested unchanged.
    if (ui::Screen::main().bounds().contains({stored->x * z, stored->y * z})) return stored;
    if (const auto builtIn = defaultFrontCameraPositionOnScreen()) {
        const double reach = pointsForMillimetres(kRestrictionMillimetres);
        // Each axis is checked on its own, so the allowed area is a square with sides of twice the
        // reach, not a circle.
        if (std::abs(stored->x - builtIn->x) <= reach && std::abs(stored->y - builtIn->y) <= reach) return stored;
    }
    foundation::log("Stored camera position " + describe(*stored) + " lies off the screen; it is ignored");
    // Reached when the point lies off the screen and either there is no built-in position or the
    // point is outside its reach.
    return std::nullopt;
}

}  // namespace vantelo::CameraPosition
