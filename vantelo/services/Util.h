#pragma once
// Helpers that many screens and services share and no single one owns.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace ui {
class ActivityViewController;
class View;
}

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

    // The operating system's version as major.minor.patch, a missing part written 0 ("17.4.0"):
    // the emulated phone's, as the process information gives it.
    static std::string osVersionText();
    // The same from a release text such as "6.1.0-18-amd64" or "17.4".
    static std::string osVersionText(const std::string& release);

    // The date relative to one second after now ("2 hours ago", "in 3 days"), in the current
    // locale; one second ahead so that the present moment reads as just past.
    static std::string relativeDateText(foundation::Date date);

    // The last lines of support and feedback mails: app version, device and OS version, support
    // ID, separated by "<br>"; with html false by line feeds.
    static std::string supportFooter(bool html);

    // Opens the accessory brand's site in the system browser after a medium impact: brandSiteUrl
    // with the app language and the device (its catalogue name when the catalogue knows it, else
    // the platform's model text), only ASCII letters and digits left unencoded.
    static void openBrandSite(const std::string& path, const std::string& campaign, const std::string& suffix);

    // Opens the maker's site in the system browser (siteUrl, with the plain support footer in
    // Base64 as debug text), after sending the diagnostic record "Site from App: " + campaign,
    // which the link does not wait for.
    static void openSite(const std::string& path, const std::string& campaign, bool flag);

    // The share sheet recommending the application, ready to be presented: the localised
    // invitation and the site's link, without AirDrop and Add to Reading List, anchored at
    // `sourceView` when shown as a popover. Reports that it was shown; a completed share counts
    // ("AsG9PqFmVp" + 1, user property, event), a cancelled one does not.
    static std::shared_ptr<ui::ActivityViewController> referAFriend(const std::shared_ptr<ui::View>& sourceView,
                                                                    const std::string& source);

    // Sets the screen's brightness on the main queue, from any thread: clamped to 0 ... 1, NaN
    // gives 1.
    static void setBrightnessOnMain(double value);

    // Hands a web link to the application's open-URL operation; a text that is no valid URL
    // opens nothing. False then.
    static bool openUrl(const std::string& url);

    // A soft drop shadow under a card: a rectangle 90 % of the view's width, centred, from its top
    // edge, 20 points shorter than the view (never less than nothing); black, radius 9, offset
    // (0, 20), opacity 0.2. Nothing for an absent view.
    static void addShadow(const std::shared_ptr<ui::View>& view);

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
