#pragma once
// The values this program chooses for itself rather than derives: web-site and database roots, the
// remote-control server, the product-analytics project tokens, the application version, the
// maker's mail addresses and the hosts the guide view lets through.
//
// They live in one JSON object, "resources/config.json", whose groups are addressed by dotted
// keys ("site.maker_root" is {"site": {"maker_root": ...}}). Each value can be replaced by an
// environment variable named VANTELO_ + the key upper-cased with dots as underscores
// (VANTELO_SITE_MAKER_ROOT), so that tests and lab set-ups point everything at loopback.
//
// Bad input never stops the program: a file that is missing, not JSON or not an object, and any
// value that is not valid for its key (a root that is not an http(s) URL, a token that is not 32
// lower-case hexadecimal digits, ...) is reported on standard error and in the diagnostic log, and
// the value falls back to the file's valid value, else to the built-in one below.
//
// Immutable once built, so safe to read from any thread.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantelo {

class Configuration {
public:
    // Looks up an environment variable; none when it is not set or empty.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    // Built from foundation::resourcesDirectory() / "config.json" and the process environment.
    static Configuration& shared();

    Configuration(const std::filesystem::path& file, const Environment& environment);

    // The value of `key`; the empty text for a key nobody defined.
    const std::string& value(const std::string& key) const;
    // Every key with its value (built-in keys and those the file adds).
    const std::map<std::string, std::string>& values() const { return values_; }
    // What was wrong with the file or the overrides, one line per problem, as reported.
    const std::vector<std::string>& problems() const { return problems_; }

    // The application version as the bundle would report it. A development build's version ends
    // in "X": the file's version gets one appended. VANTELO_APP_VERSION is taken exactly as
    // given, so a test can run a release version in a development build.
    const std::string& appVersion() const { return value("app.version"); }
    // Secure web origins without a trailing "/".
    const std::string& makerSiteRoot() const { return value("site.maker_root"); }
    const std::string& brandSiteRoot() const { return value("site.brand_root"); }
    // Realtime-database roots without a trailing "/": device data (calibration, camera
    // positions, diagnostics) and the lab's measurement series.
    const std::string& deviceDataDatabaseRoot() const { return value("database.device_data_root"); }
    const std::string& seriesDatabaseRoot() const { return value("database.series_root"); }
    // The remote-control server's WebSocket endpoint (wss, host only).
    const std::string& remoteControlServerUrl() const { return value("remote_control.server_url"); }
    // Product-analytics project tokens: 32 lower-case hexadecimal digits, or empty when none is
    // configured (nothing then identifies a project to send to).
    const std::string& productAnalyticsReleaseToken() const { return value("product_analytics.release_token"); }
    const std::string& productAnalyticsDevelopmentToken() const {
        return value("product_analytics.development_token");
    }
    const std::string& supportEmailAddress() const { return value("mail.support"); }
    const std::string& feedbackEmailAddress() const { return value("mail.feedback"); }
    const std::string& translationEmailAddress() const { return value("mail.translation"); }
    // Hosts whose pages the guide view shows inside (an embedded video platform, its ad network).
    const std::string& guideVideoHost() const { return value("guides.ignored_video_host"); }
    const std::string& guideAdvertisingHost() const { return value("guides.ignored_ad_host"); }

    // "site.maker_root" → "VANTELO_SITE_MAKER_ROOT".
    static std::string environmentName(const std::string& key);
    // The process environment (getenv), empty values counting as unset.
    static std::optional<std::string> processEnvironment(const std::string& name);

    // What a value must look like.
    enum class Kind { text, webRoot, webSocketUrl, token, email, host };
    static std::optional<std::string> validate(Kind kind, const std::string& value);

private:
    void report(const std::string& problem);
    void load(const std::filesystem::path& file);
    void set(const std::string& key, const std::string& value, const std::string& origin);

    std::map<std::string, std::string> values_;
    std::vector<std::string> problems_;
};

}  // namespace vantelo
