/*
 * Builds the configuration in three layers: built-in fallbacks, then the JSON file's string leaves
 * under dotted keys, then environment overrides. A later value replaces an earlier one only when
 * validate accepts it for the key's kind. kindOf takes the kind from the built-in table, so a key
 * the file adds is checked as plain text. Every refused input goes through report and leaves the
 * earlier value in place. The constructor finishes by marking a development build's version with a
 * trailing X unless the environment set it.
 */
#include "vantelo/services/Configuration.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Utf8.h"
#include "platform/mail/MailTransport.h"

namespace vantelo {
namespace {

// A built-in key's kind, which decides how every value for it is validated, and the value used
// until the file or the environment replaces it.
struct Entry {
    Configuration::Kind kind;
    std::string fallback;
};

// The values the program runs with when the file says nothing usable. Tokens have none on
// purpose: a project token belongs in the configuration of a deployment, not in the program.
const std::map<std::string, Entry>& builtIns() {
    using K = Configuration::Kind;
    // Built once on first use; any key not listed here is validated as text.
    static const std::map<std::string, Entry> entries{
        {"app.version", {K::text, "1.0.0"}},
        {"site.maker_root", {K::webRoot, "https://www.vantelo.app"}},
        {"site.brand_root", {K::webRoot, "https://accessories.vantelo.app"}},
        {"database.device_data_root", {K::webRoot, "https://vantelo-device-data.europe-west1.firebasedatabase.app"}},
        {"database.series_root", {K::webRoot, "https://vantelo-lab-series.europe-west1.firebasedatabase.app"}},
        {"remote_control.server_url", {K::webSocketUrl, "wss://connect.vantelo.app"}},
        {"product_analytics.release_token", {K::token, ""}},
        {"product_analytics.development_token", {K::token, ""}},
        {"mail.support", {K::email, "support@vantelo.app"}},
        {"mail.feedback", {K::email, "feedback@vantelo.app"}},
        {"mail.translation", {K::email, "translations@vantelo.app"}},
        {"guides.ignored_video_host", {K::host, "www.youtube-nocookie.com"}},
        {"guides.ignored_ad_host", {K::host, "googleads.g.doubleclick.net"}},
    };
    return entries;
}

Configuration::Kind kindOf(const std::string& key) {
    auto found = builtIns().find(key);
    return found == builtIns().end() ? Configuration::Kind::text : found->second.kind;
}

// Each phrase completes the report sentence "... is not <phrase>; keeping ..."; the trailing
// return is reached only for a value outside the enum.
const char* describeKind(Configuration::Kind kind) {
    switch (kind) {
        case Configuration::Kind::text: return "a UTF-8 text without control characters";
        case Configuration::Kind::webRoot: return "an http(s) URL of a host, without query or fragment";
        case Configuration::Kind::webSocketUrl: return "a wss URL of a host, without path, query or fragment";
        case Configuration::Kind::token: return "32 lower-case hexadecimal digits (or empty)";
        case Configuration::Kind::email: return "a plain e-mail address (no percent-encoding or mailto syntax)";
        case Configuration::Kind::host: return "a host name";
    }
    return "";
}

bool hasControlOrBlank(const std::string& text) {
    // Space, every byte below it and DEL count; bytes 0x80 and above pass this test and are judged
    // by the later character rules.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

// Letters, digits, dot and hyphen; no underscore, colon or '@'.
bool isHostCharacter(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }

bool isHost(const std::string& host) {
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-') return false;
    return std::all_of(host.begin(), host.end(), isHostCharacter);
}

// host, host:port or [v6]:port.
bool isAuthority(const std::string& authority) {
    std::string host = authority;
    std::string port;
    // Bracketed form: only hex digits, colons and dots inside, and after the bracket either
    // nothing or a colon followed by a port.
    if (!host.empty() && host.front() == '[') {
        auto close = host.find(']');
        if (close == std::string::npos) return false;
        // close - 1 is the length between the brackets, so "[]" gives an empty inside and is
        // refused.
        auto inside = host.substr(1, close - 1);
        if (inside.empty() || !std::all_of(inside.begin(), inside.end(), [](unsigned char c) {
                return std::isxdigit(c) || c == ':' || c == '.';
            }))
            return false;
        auto rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        // The last colon splits off the port, so "a:b:80" leaves the host "a:b", which isHost
        // refuses.
        auto colon = host.rfind(':');
        if (colon != std::string::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
            if (port.empty()) return false;
        }
        if (!isHost(host)) return false;
    }
    if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
    // Digits only, at most five of them, from 1 to 65535; the length test runs before stoi, so a
    // long digit string never reaches it. "8080" passes, while "0" and "70000" fail.
    return port.empty() || (port.size() <= 5 && std::stoi(port) > 0 && std::stoi(port) <= 65535);
}

// A URL of one of `schemes`, optionally with a path of plain characters; never user information
// (credentials do not belong in a configuration value that ends up in logs), query or fragment.
std::optional<std::string> url(std::string value, std::initializer_list<const char*> schemes, bool allowPath) {
    // A blank or control byte anywhere, a leading space included, refuses the whole value.
    if (hasControlOrBlank(value)) return std::nullopt;
    auto separator = value.find("://");
    if (separator == std::string::npos) return std::nullopt;
    auto scheme = value.substr(0, separator);
    if (std::none_of(schemes.begin(), schemes.end(), [&](const char* s) { return scheme == s; })) return std::nullopt;
    while (value.size() > separator + 3 && value.back() == '/') value.pop_back();
    auto rest = value.substr(separator + 3);
    auto slash = rest.find('/');
    // With no slash, substr takes the whole rest as the authority. A '@', '?' or '#' there fails
    // isAuthority's character rules, which keeps user information, queries and fragments out.
    auto authority = rest.substr(0, slash);
    auto path = slash == std::string::npos ? std::string() : rest.substr(slash);
    if (!isAuthority(authority)) return std::nullopt;
    if (!path.empty()) {
        if (!allowPath) return std::nullopt;
        bool plain = std::all_of(path.begin(), path.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        });
        // Only plain characters and no empty segment; a path such as "/api" is kept as written.
        if (!plain || path.find("//") != std::string::npos) return std::nullopt;
    }
    return value;
}

}  // namespace

// Returns the text to store, which differs from the input only for URLs that lost trailing
// slashes; nullopt means refused.
std::optional<std::string> Configuration::validate(Kind kind, const std::string& value) {
    switch (kind) {
        case Kind::text:
            // Texts end up in the settings and in reports, which hold UTF-8 only.
            if (!foundation::isValidUtf8(value) ||
                std::any_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
                return std::nullopt;
            // Space is allowed here, unlike in URLs; tab, newline and DEL are not.
            return value;
        case Kind::webRoot: return url(value, {"https", "http"}, true);
        // The client speaks TLS only: a "ws" address would fail at every attempt to connect.
        case Kind::webSocketUrl: return url(value, {"wss"}, false);
        case Kind::token:
            // An empty token is accepted as it stands, matching the built-in value, and leaves no
            // project configured.
            if (value.empty()) return value;
            // Exactly 32 characters from 0-9 and a-f; upper-case hexadecimal is refused.
            if (value.size() != 32 || !std::all_of(value.begin(), value.end(), [](unsigned char c) {
                    return std::isdigit(c) || (c >= 'a' && c <= 'f');
                }))
                return std::nullopt;
            return value;
        case Kind::email: {
            // The mail opener's own rule (no percent-encoding, no mailto syntax), and a host name
            // with a dot after the "@".
            if (!mail::MailTransport::isPlainAddress(value)) return std::nullopt;
            const auto domain = value.substr(value.find('@') + 1);
            if (!isHost(domain) || domain.find('.') == std::string::npos) return std::nullopt;
            return value;
        }
        case Kind::host:
            // The same rule as the host of a URL, with no port allowed.
            if (!isHost(value)) return std::nullopt;
            return value;
    }
    return std::nullopt;
}

// Each dot becomes an underscore and every other byte is upper-cased; an existing underscore
// stays, so "a.b_c" and "a_b.c" both give VANTELO_A_B_C.
std::string Configuration::environmentName(const std::string& key) {
    std::string name = "VANTELO_";
    for (unsigned char c : key) name += c == '.' ? '_' : static_cast<char>(std::toupper(c));
    return name;
}

std::optional<std::string> Configuration::processEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // An empty variable counts as unset, so an override can never set a value to the empty text,
    // not even a token.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

Configuration& Configuration::shared() {
    // Built lazily from the resources directory and the real environment; the public constructor
    // lets tests pass another file and Environment.
    static foundation::SharedInstance<Configuration> instance([] {
        return std::make_shared<Configuration>(foundation::resourcesDirectory() / "config.json",
                                               &Configuration::processEnvironment);
    });
    return instance.get();
}

Configuration::Configuration(const std::filesystem::path& file, const Environment& environment) {
    // Built-ins go in first, so a key the file leaves out or gets wrong keeps its fallback.
    for (auto& [key, entry] : builtIns()) values_[key] = entry.fallback;
    load(file);
    bool versionOverridden = false;
    std::vector<std::string> keys;
    // The override pass covers every key present after loading; keys the file added are included
    // and validated as text.
    for (auto& [key, value] : values_) keys.push_back(key);
    for (auto& key : keys) {
        auto name = environmentName(key);
        // A null Environment means no overrides at all.
        auto override = environment ? environment(name) : std::nullopt;
        if (!override) continue;
        if (auto valid = validate(kindOf(key), *override)) {
            values_[key] = *valid;
            if (key == "app.version") versionOverridden = true;
        } else {
            // This report names both the variable and the key; the value kept is the file's or the
            // built-in one.
            report(name + " (" + key + ") is not " + describeKind(kindOf(key)) + "; keeping \"" + values_[key] + "\"");
        }
    }
    auto& version = values_["app.version"];
    // Example: a file version "2.4" in a development build becomes "2.4X", "2.4X" is left alone,
    // and an empty version becomes "X".
    if (!versionOverridden && foundation::isDevelopmentBuild() && (version.empty() || version.back() != 'X'))
        version += "X";
}

void Configuration::load(const std::filesystem::path& file) {
    // An unreadable or missing file leaves every built-in value.
    auto text = foundation::readFile(file);
    if (!text) {
        report("cannot read " + file.string() + "; using the built-in values");
        return;
    }
    std::string error;
    auto parsed = foundation::parseJson(*text, error);
    // A top-level array, number or string is refused as a whole; a parse failure adds the parser's
    // message.
    if (!parsed || !parsed->is_object()) {
        report(file.string() + " is not a JSON object" + (parsed ? "" : " (" + error + ")") +
               "; using the built-in values");
        return;
    }
    const auto& json = *parsed;
    // Groups nest; every leaf is addressed by its dotted path.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& object,
                                                                              const std::string& prefix) {
        for (auto& [name, item] : object.items()) {
            // Keys are not checked against the built-ins, so an unknown leaf is added as a new
            // text key, and a literal top-level name "site.maker_root" lands on the same key as
            // the nested form.
            auto key = prefix.empty() ? name : prefix + "." + name;
            // Numbers, booleans, null and arrays are not converted; they are reported, and the
            // earlier value stays, so a version must be written as a string.
            if (item.is_object())
                walk(item, key);
            else if (item.is_string())
                set(key, item.get<std::string>(), file.filename().string());
            else
                report(file.filename().string() + ": \"" + key + "\" is not a text; keeping \"" + value(key) + "\"");
        }
    };
    // An empty prefix means top-level names are used as they stand.
    walk(json, "");
}

void Configuration::set(const std::string& key, const std::string& text, const std::string& origin) {
    auto kind = kindOf(key);
    if (auto valid = validate(kind, text)) {
        values_[key] = *valid;
        return;
    }
    // The report quotes the value still in place, which is the built-in one unless an earlier leaf
    // set this key.
    report(origin + ": \"" + key + "\" is not " + describeKind(kind) + "; keeping \"" + value(key) + "\"");
}

const std::string& Configuration::value(const std::string& key) const {
    // A static empty text, so that a reference can be returned for an unknown key and outlives
    // every Configuration.
    static const std::string none;
    auto found = values_.find(key);
    return found == values_.end() ? none : found->second;
}

// Called only while the constructor runs, so problems_ is complete once construction returns.
void Configuration::report(const std::string& problem) {
    problems_.push_back(problem);
    std::cerr << "vantelo: " << problem << '\n';
    foundation::log("❌ Configuration: " + problem);
}

}  // namespace vantelo
