/*
 * Implements the forward and inverse colour model. gains() maps an illuminant chromaticity to XYZ,
 * then to linear sRGB through the inverted matrix, then to camera RGB through cross-talk and
 * sensitivities, and returns reciprocals scaled so the smallest is 1. chromaticity() walks the
 * same chain backwards. temperatureAndTint() feeds that chromaticity into a golden-section search
 * along planckianLocus in CIE 1960 uv. Invalid input produces NaN results rather than errors.
 */
#include "platform/av/WhiteBalanceModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace av {
namespace {

using Vector = std::array<double, 3>;
using Matrix = std::array<Vector, 3>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Linear sRGB (D65 white) to XYZ.
constexpr Matrix rgbToXyz{{
    {0.4124, 0.3576, 0.1805},
    {0.2126, 0.7152, 0.0722},
    {0.0193, 0.1192, 0.9505},
}};
// With c = 0.4, each camera channel keeps 60% of its own signal plus 40% of the mean of the three
// channels.
constexpr double crossTalk = 0.4;
constexpr Vector sensitivity{0.5, 1.0, 0.6};

Vector multiply(const Matrix& m, const Vector& v) {
    Vector r{};
    for (int row = 0; row < 3; ++row) {
        r[row] = m[row][0] * v[0] + m[row][1] * v[1] + m[row][2] * v[2];
    }
    return r;
}

// The adjugate divided by the determinant; it is applied only to rgbToXyz, through xyzToRgb.
Matrix inverse(const Matrix& m) {
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{
        {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
        {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
        {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det},
    }};
}

const Matrix& xyzToRgb() {
    // Computed once, on first use; C++ makes the initialization of a function-local static
    // thread-safe.
    static const Matrix m = inverse(rgbToXyz);
    return m;
}

double mean(const Vector& v) { return (v[0] + v[1] + v[2]) / 3.0; }

bool isPositiveFinite(double v) { return std::isfinite(v) && v > 0; }

// CIE 1960 uv.
struct Uv {
    double u;
    double v;
};
Uv uv(WhiteBalanceModel::Chromaticity c) {
    const double d = -2.0 * c.x + 12.0 * c.y + 3.0;
    return {4.0 * c.x / d, 6.0 * c.y / d};
}

// Mired is 1e6 / kelvin, so 200 mired is 5000 K.
double squaredDistanceToLocus(Uv p, double mired) {
    const Uv l = uv(WhiteBalanceModel::planckianLocus(1e6 / mired));
    const double du = p.u - l.u, dv = p.v - l.v;
    return du * du + dv * dv;
}

}  // namespace

WhiteBalanceModel::Chromaticity WhiteBalanceModel::planckianLocus(double kelvin) {
    // Out-of-range temperatures are clamped first, so every call returns a point on the modelled
    // locus. x comes from one of two cubics in 1/T and y from one of three cubics in x, split at
    // 2222 K and 4000 K.
    const double t = std::clamp(kelvin, minimumTemperature, maximumTemperature);
    const double t2 = t * t, t3 = t2 * t;
    double x;
    if (t <= 4000.0) {
        x = -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910;
    } else {
        x = -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
    }
    const double x2 = x * x, x3 = x2 * x;
    double y;
    if (t <= 2222.0) {
        y = -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683;
    } else if (t <= 4000.0) {
        y = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867;
    } else {
        y = 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    }
    return {x, y};
}

WhiteBalanceModel::Chromaticity WhiteBalanceModel::chromaticity(const WhiteBalanceGains& gains) {
    const Vector g{gains.redGain, gains.greenGain, gains.blueGain};
    // The gains must be positive and finite because the next step takes their reciprocals.
    if (!isPositiveFinite(g[0]) || !isPositiveFinite(g[1]) || !isPositiveFinite(g[2])) return {nan, nan};
    // The illuminant's camera RGB, undone through the sensitivities and the cross-talk (whose
    // inverse keeps the channel mean: v = (p − c·mean(p)) / (1 − c)).
    Vector p{};
    // Example with gains (1, 1, 1): p = (2, 1, 1.667) with mean 1.556. The cross-talk inversion
    // then gives rgb ≈ (2.296, 0.630, 1.741), whose mean is again 1.556.
    for (int k = 0; k < 3; ++k) p[k] = (1.0 / g[k]) / sensitivity[k];
    const double m = mean(p);
    Vector rgb{};
    for (int k = 0; k < 3; ++k) rgb[k] = (p[k] - crossTalk * m) / (1.0 - crossTalk);
    const Vector xyz = multiply(rgbToXyz, rgb);
    const double sum = xyz[0] + xyz[1] + xyz[2];
    // A total or luminance that is not positive means these gains describe no light, so both
    // coordinates are NaN.
    if (!isPositiveFinite(sum) || !(xyz[1] > 0)) return {nan, nan};
    return {xyz[0] / sum, xyz[1] / sum};
}

WhiteBalanceGains WhiteBalanceModel::gains(Chromaticity illuminant) {
    constexpr float fnan = std::numeric_limits<float>::quiet_NaN();
    if (!(std::isfinite(illuminant.x) && isPositiveFinite(illuminant.y))) return {fnan, fnan, fnan};
    // XYZ is scaled to Y = 1; the overall scale drops out when the gains are normalized at the
    // end.
    const Vector xyz{illuminant.x / illuminant.y, 1.0, (1.0 - illuminant.x - illuminant.y) / illuminant.y};
    const Vector rgb = multiply(xyzToRgb(), xyz);
    const double m = mean(rgb);
    Vector g{};
    for (int k = 0; k < 3; ++k) {
        // Applies cross-talk and then sensitivity in the forward direction. A camera response that
        // is not positive means no light gives this chromaticity, so all three gains are NaN.
        const double camera = sensitivity[k] * ((1.0 - crossTalk) * rgb[k] + crossTalk * m);
        if (!isPositiveFinite(camera)) return {fnan, fnan, fnan};
        g[k] = 1.0 / camera;
    }
    // Example: raw reciprocals (0.5, 0.25, 0.4) divided by 0.25 give (2, 1, 1.6).
    const double smallest = std::min({g[0], g[1], g[2]});
    return {static_cast<float>(g[0] / smallest), static_cast<float>(g[1] / smallest),
            static_cast<float>(g[2] / smallest)};
}

WhiteBalanceTemperatureAndTintValues WhiteBalanceModel::temperatureAndTint(const WhiteBalanceGains& gains) {
    constexpr float fnan = std::numeric_limits<float>::quiet_NaN();
    const Chromaticity c = chromaticity(gains);
    if (!(std::isfinite(c.x) && std::isfinite(c.y))) return {fnan, fnan};
    const Uv p = uv(c);
    // Golden-section search for the nearest locus point, in mired (even steps in perceived
    // colour); a fixed number of steps keeps the result the same on every run.
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    // The interval runs from 40 mired (25000 K) to about 600 mired (1667 K).
    double low = 1e6 / maximumTemperature, high = 1e6 / minimumTemperature;
    double a = high - golden * (high - low), b = low + golden * (high - low);
    double fa = squaredDistanceToLocus(p, a), fb = squaredDistanceToLocus(p, b);
    // Each step keeps the side with the smaller distance and reuses one evaluation. 64 steps
    // shrink the roughly 560-mired interval by 0.618^64, to about 2e-11 mired.
    for (int step = 0; step < 64; ++step) {
        if (fa < fb) {
            high = b;
            b = a;
            fb = fa;
            a = high - golden * (high - low);
            fa = squaredDistanceToLocus(p, a);
        } else {
            low = a;
            a = b;
            fa = fb;
            b = low + golden * (high - low);
            fb = squaredDistanceToLocus(p, b);
        }
    }
    // The midpoint of the final interval is converted back to kelvin, and the tint is measured
    // against the locus point at that temperature.
    const double kelvin = std::clamp(1e6 / ((low + high) / 2.0), minimumTemperature, maximumTemperature);
    const Uv l = uv(planckianLocus(kelvin));
    // The distance takes the sign of the v difference, so points above the locus give a positive
    // tint.
    const double duv = std::copysign(std::hypot(p.u - l.u, p.v - l.v), p.v - l.v);
    return {static_cast<float>(kelvin), static_cast<float>(1000.0 * duv)};
}

}  // namespace av
