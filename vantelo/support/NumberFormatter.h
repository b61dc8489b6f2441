#pragma once
// A decimal number formatter backed by ICU, standing in for the platform's: a locale, no
// grouping, minimum and maximum fraction digits and a rounding mode (half-even unless set, as on
// the platform). NaN reads "NaN", infinities "∞" and "-∞".
//
// Safe to use from any thread: the locale may be changed while another thread formats.
#include <memory>
#include <mutex>
#include <string>

namespace vantelo {

class NumberFormatter {
public:
    enum class RoundingMode { halfEven, halfUp, halfDown, up, down, ceiling, floor };

    // A locale identifier in the platform's form ("de_CH") or as a language tag ("de-CH").
    explicit NumberFormatter(std::string localeIdentifier);
    ~NumberFormatter();
    NumberFormatter(const NumberFormatter&) = delete;
    NumberFormatter& operator=(const NumberFormatter&) = delete;

    std::string localeIdentifier() const;
    void setLocaleIdentifier(std::string identifier);
    void setMinimumFractionDigits(int digits);
    void setMaximumFractionDigits(int digits);
    void setRoundingMode(RoundingMode mode);

    std::string string(double value) const;

    // The locale's decimal separator ("." or "," ...).
    static std::string decimalSeparator(const std::string& localeIdentifier);

private:
    struct Compiled;
    void rebuildLocked();

    mutable std::mutex mutex_;
    std::string locale_;
    int minimumFractionDigits_ = 0;
    int maximumFractionDigits_ = 3;
    RoundingMode roundingMode_ = RoundingMode::halfEven;
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace vantelo
