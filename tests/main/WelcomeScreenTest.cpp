// The terms screen of a fresh installation: shown first, left only by accepting, never again
// once accepted, with its link to the terms page in the application's language.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/analytics/ProductAnalytics.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/PresentationRecorder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "platform/web/SafariViewController.h"
#include "tests/main/FirstStartFixture.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/WelcomeViewController.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

namespace keys = SettingsKey;

using test::contains;

class WelcomeScreenTest : public test::FirstStartFixture {
protected:

    // Returns null both when nothing is presented and when the presented controller is of another
    // type, so the tests use its falseness to mean the terms screen is gone.
    std::shared_ptr<WelcomeViewController> welcome() const {
        return std::dynamic_pointer_cast<WelcomeViewController>(screen->presentedViewController());
    }
};

// Covers the whole first start in one run: present, inspect, accept, check what acceptance stored
// and enabled, then relaunch to see the screen stay away.
TEST_F(WelcomeScreenTest, AFreshInstallationShowsTheTermsFirstAndAcceptingThemOnceIsEnough) {
    show();
    auto terms = welcome();
    ASSERT_TRUE(terms);
    // Only the most recent recorded presentation is checked, so this holds only while the terms
    // screen is the last thing presented.
    EXPECT_EQ(ui::PresentationRecorder::shared().records().back().style, ui::ModalPresentationStyle::fullScreen);
    const auto shown = text();
    // rfind with position 0 is a starts-with test: the snapshot must open with the welcome
    // controller, meaning it sits on top of what is shown.
    EXPECT_EQ(shown.rfind("[WelcomeViewController, full screen]", 0), 0u) << shown;
    for (const char* line : {"label titleLabel: Welcome to Vantelo",
                             "label firstParagraphLabel: Vantelo turns the camera of your iOS device",
                             "button termsAndConditionsButton: Terms and conditions",
                             "button acceptAndContinueButton: Accept and continue"}) {
        // Each line is matched as a substring, so the paragraph only has to begin with the quoted
        // words.
        EXPECT_TRUE(contains(shown, line)) << line << " in\n" << shown;
    }
    EXPECT_FALSE(AnalyticsService::shared().initialized()) << "nothing is reported before the terms are accepted";

    // The flag must already be stored when the dismissal starts.
    std::vector<bool> dismissingWhenStored;
    // The callback records, at every write of the flag, whether the terms screen was already being
    // dismissed. Expecting exactly one false entry means one write, made before the dismissal
    // began.
    auto observation = foundation::UserDefaults::standard().observe(
        keys::hasAcceptedTerms, [&](const auto&, const auto&) { dismissingWhenStored.push_back(terms->isBeingDismissed()); });
    // Counted before the tap, so the later check demands exactly one more medium impact from
    // accepting.
    const auto impacts = ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium);
    ASSERT_TRUE(window->tap(*terms->acceptAndContinueButton));
    EXPECT_EQ(dismissingWhenStored, std::vector<bool>{false});
    // Stops the callback so that later writes in this test add nothing to the vector that was
    // already checked.
    observation.invalidate();
    // One second of virtual time lets the dismissal finish before its results are checked.
    env.advanceBy(1);
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), impacts + 1);
    EXPECT_TRUE(foundation::UserDefaults::standard().boolValue(keys::hasAcceptedTerms));
    EXPECT_TRUE(AnalyticsService::shared().initialized());
    EXPECT_FALSE(welcome());
    EXPECT_EQ(text().rfind("[MainViewController]", 0), 0u) << text();

    // The flag survives the relaunch, so the next start goes straight to the main screen.
    relaunch();
    show();
    EXPECT_FALSE(welcome()) << text();
}

TEST_F(WelcomeScreenTest, TheTermsLinkOpensThePageOfTheAppLanguageOverTheTermsWhichStay) {
    struct Case {
        const char* language;
        const char* path;
    };
    const Case cases[] = {{"de", "/terms-de/"}, {"en", "/terms/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        relaunch();
        // Set before show so that the screen is built under the chosen language.
        foundation::UserDefaults::standard().setStringArray(keys::appleLanguages, {c.language});
        show();
        auto terms = welcome();
        ASSERT_TRUE(terms);
        ASSERT_TRUE(window->tap(*terms->termsAndConditionsButton));
        env.advanceBy(1);
        // The browser is presented by the terms controller itself, on top of it, which is why
        // welcome() still finds the same terms afterwards.
        auto browser = std::dynamic_pointer_cast<web::SafariViewController>(terms->presentedViewController());
        ASSERT_TRUE(browser);
        // A substring check: only the language path and the tracking query are pinned, not the
        // host.
        EXPECT_TRUE(contains(browser->url(), std::string(c.path) +
                                                  "?utm_source=vantelo&utm_medium=ios&utm_campaign=accept-terms-screen"))
            << browser->url();
        browser->dismiss(true);
        env.advanceBy(1);
        EXPECT_EQ(welcome(), terms);
        // Reading the terms is not accepting them, so the flag stays unset.
        EXPECT_FALSE(foundation::UserDefaults::standard().boolValue(keys::hasAcceptedTerms));
    }
}

}  // namespace
}  // namespace vantelo
