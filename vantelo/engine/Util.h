#pragma once
// Helpers that many screens and services share and no single one owns.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace vantelo {

class Util {
public:
    Util() = delete;

    // The application's short version (configuration "app.version"; a development build's
    // ends in "X").
    static std::string appVersion();
    // False for a development build (version ending in "X") and in screenshot mode (launch
    // argument "automated-screenshots"); true otherwise.
    static bool analyticsAllowed();
    static bool analyticsAllowed(const std::string& version, const std::vector<std::string>& arguments);

    // The first `count` characters (grapheme clusters, as a reader counts them) of `text`; all of
    // it when shorter; none for a negative count.
    static std::string prefix(const std::string& text, std::int64_t count);

    // The operating system's version as major.minor.patch, a missing part written 0 ("17.4.0").
    static std::string osVersionText();
    // The same from a release text such as "6.1.0-18-amd64" or "17.4".
    static std::string osVersionText(const std::string& release);

    // The date relative to one second after now ("2 hours ago", "in 3 days"), in the current
    // locale; one second ahead so that the present moment reads as just past.
    static std::string relativeDateText(foundation::Date date);

    // The maker's site: root + path + "?utm_source=vantelo&utm_medium=ios&utm_campaign=" +
    // campaign + "&version=" + version + "&sensor=CAM&p=" + flag + "&debug=" + debug text.
    static std::string siteUrl(const std::string& path, const std::string& campaign, bool flag,
                               const std::string& debugText);
    // The accessory brand's site: root + path + "?utm_source=vantelo&utm_medium=ios&utm_campaign="
    // + campaign + "&lang=" + language + "&ref=unknown&device=" + device + "&version=" + version
    // + suffix.
    static std::string brandSiteUrl(const std::string& path, const std::string& campaign, const std::string& suffix,
                                    const std::string& languageKey, const std::string& deviceText);

    // A path for a link into one of the sites. Paths may come from web content (a decoded link
    // path), so it always starts with "/" (a path like "@host" could otherwise name another
    // host) and every character that would end the path or is not plain ASCII is
    // percent-encoded.
    static std::string sitePath(const std::string& path);
    // Percent-encodes every byte but ASCII letters and digits ("iPhone 14" → "iPhone%2014").
    static std::string percentEncodeAlphanumerics(const std::string& text);
    // Percent-encodes every byte but the URL's unreserved ones (letters, digits, "-._~").
    static std::string percentEncodeQueryValue(const std::string& text);
    // Standard Base64 with padding, without line breaks.
    static std::string base64(const std::string& bytes);
};

}  // namespace vantelo
