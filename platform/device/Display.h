#pragma once
#include <optional>
#include <string_view>

namespace device {

// A model's built-in display as its maker's data sheet gives it, held in portrait: its size in
// points, the scale of points to the pixels the interface is drawn in, and the native scale and
// size of the panel's own pixels, and the insets of its safe area. Where the panel has fewer pixels than the drawing (the Plus
// models, the mini models) the drawing is scaled down to it, so the native scale is below the
// scale, and the native size need not be the points times the native scale.
struct Display {
    double width = 0;         // points
    double height = 0;        // points
    double scale = 0;         // pixels drawn per point
    double nativeScale = 0;   // panel pixels per point
    double nativeWidth = 0;   // panel pixels
    double nativeHeight = 0;  // panel pixels
    // The part of the display, held in portrait, that neither the status bar, the sensor housing
    // nor the home indicator takes: the interface keeps its controls inside it.
    double safeTop = 0;     // points
    double safeBottom = 0;  // points
    // The panel's corners follow the rounded corners of the case (the models without a home
    // button): a picture as large as the screen loses its corners there.
    bool roundedCorners = false;

    bool operator==(const Display&) const = default;
};

// The display of the model with this catalogue display name; none for a model without a screen
// (HomePod) or a name the table does not hold.
std::optional<Display> displayOf(std::string_view displayName);

}  // namespace device
