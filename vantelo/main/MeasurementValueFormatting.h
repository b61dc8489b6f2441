#pragma once
// The display texts of the measurement readings. Each function decides how many decimals a value
// gets, when it is shown as capped (">" or "<" and the bound) and how illuminance is rounded; the
// decimal separator follows the locale of the app's language, capped texts never carry one.
// NaN means "no value" and always gives the empty text. Pure, apart from the locale they read and
// the error report of `formatDliHours`.
#include <string>

#include "vantelo/support/IlluminanceUnit.h"

namespace vantelo {

std::string formatPpfdValue(double ppfd);  // µmol/m²/s
std::string formatDliValue(double dli);    // mol/m²/day
std::string formatCctValue(double cct);    // K
// Above 100, illuminance is shown rounded to tens, hundreds or thousands unless the page has
// rounding disabled.
std::string formatIlluminanceValue(IlluminanceUnit unit, double illuminance /* lux or fc */,
                                   bool roundingDisabled);
// Whole hours with "¼", "½" or "¾" for the quarters, without the unit. Anything that is not a
// whole number of quarters (NaN, infinities and values beyond a 64-bit integer included) is
// reported as an error and gives the empty text.
std::string formatDliHours(double hours);  // h

}  // namespace vantelo
