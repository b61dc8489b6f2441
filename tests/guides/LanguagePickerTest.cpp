/*
 * Drives the language picker from the settings storyboard: the row it opens on, what choosing a
 * row writes to the settings, and when the choice takes effect. Each case relaunches, sets the
 * device language and optionally an application override of AppleLanguages. It then presents the
 * picker over a root screen in a key window, picks a row and taps the selection button. Results
 * are read back from UserDefaults, from the event log lines and from any alert the picker
 * presents.
 */
#include "vantelo/guides/LanguagePickerViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/guides/GuidesStoryboard.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/NetworkService.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

using foundation::PropertyArray;
using foundation::PropertyValue;

class LanguagePickerTest : public ::testing::Test {
protected:
    // Registers the interface files and the guides storyboard before any screen is instantiated,
    // and sets an empty came-online handler so a change of network state triggers nothing in these
    // tests.
    LanguagePickerTest() {
        installInterfaceExtensions();
        registerInterfaceFiles();
        registerGuidesStoryboard();
        NetworkService::setCameOnlineHandler({});
        test::usePhoneScreen();
    }
    // close() tears down whatever window the last case left open.
    ~LanguagePickerTest() override { close(); }

    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

    // A launch running in `language`, with `stored` as the application's override, and the picker
    // open over a root screen.
    void openRunningIn(const std::string& language, std::optional<std::string> stored = std::nullopt) {
        // Closing first lets one test open the picker several times. The relaunch and the removal
        // of both keys give each case a launch without an earlier case's override or cache date.
        close();
        env.relaunch();
        registerGuidesStoryboard();
        NetworkService::setCameOnlineHandler({});
        defaults().removeObject("AppleLanguages");
        defaults().removeObject(SettingsKey::lastGuidesCacheUpdate);
        defaults().setDeviceValue("AppleLanguages", PropertyValue(PropertyArray{language}));
        // The running language is fixed here from the device value alone; the override written
        // next must not change it within this launch.
        ASSERT_EQ(LocaleService::shared().appLanguage().key, language);
        if (stored) defaults().set("AppleLanguages", PropertyValue(PropertyArray{*stored}));
        root = std::make_shared<ui::ViewController>();
        window = test::showInKeyWindow(root);
        picker = ui::Storyboard::named("Settings")->instantiate<LanguagePickerViewController>("LanguagePickerViewController");
        root->present(picker, false);
        env.advanceBy(1);
    }
    // Dismisses the picker, closes the key window and drops the references in that order, then
    // drains queued work, so nothing from one case runs into the next.
    void close() {
        if (!window) return;
        if (root->presentedViewController()) root->dismiss(false);
        env.advanceBy(1);
        test::closeKeyWindow(window);
        picker.reset();
        root.reset();
        env.drain();
    }
    void choose(int row) {
        picker->uiPickerView->pick(row);
        window->tap(*picker->languageSelectionButton);
        env.advanceBy(1);
    }
    std::shared_ptr<ui::AlertController> alert() const {
        return std::dynamic_pointer_cast<ui::AlertController>(picker->presentedViewController());
    }
    bool tracked(const std::string& text) const {
        for (const auto& line : env.logLines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    test::TestEnvironment env;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<LanguagePickerViewController> picker;
};

TEST_F(LanguagePickerTest, OpensOnTheRunningLanguage) {
    openRunningIn("fr");
    // Eight languages are offered. Running in French selects index 2, and each row shows its
    // language's own name.
    EXPECT_EQ(picker->uiPickerView->numberOfRows(0), 8);
    EXPECT_EQ(picker->uiPickerView->selectedRow(0), 2);
    EXPECT_EQ(picker->uiPickerView->rowText(2, 0), "Français");
    EXPECT_EQ(picker->uiPickerView->rowText(6, 0), "简体中文");
}

// Rows 0, 1 and 2 are English, German and French. Each case gives the expected AppleLanguages
// override afterwards, or none when nothing is written, and whether the guides cache date is reset
// to Date{0}. For example, picking French while German runs writes ["fr"] but leaves the cache
// date unset, while picking English writes ["en"] and resets it.
TEST_F(LanguagePickerTest, ApplyingWritesTheOverrideAndTheCacheDateOnlyWhenSomethingChanges) {
    struct Case {
        const char* name;
        const char* running;
        std::optional<std::string> stored;
        int row;
        std::optional<std::vector<std::string>> written;  // none: nothing written
        bool cacheDateReset;
    };
    const std::vector<Case> cases{
        {"the running language only closes", "de", std::nullopt, 1, std::nullopt, false},
        {"French while German", "de", std::nullopt, 2, std::vector<std::string>{"fr"}, false},
        {"English while German", "de", std::nullopt, 0, std::vector<std::string>{"en"}, true},
        {"German while French", "fr", std::nullopt, 1, std::vector<std::string>{"de"}, true},
        {"taking back a pending French", "de", "fr", 1, std::vector<std::string>{"de"}, true},
        {"the pending language again", "fr", "fr", 2, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openRunningIn(c.running, c.stored);
        const auto eventsBefore = env.logLines().size();
        choose(c.row);
        // A case that writes nothing closes the picker without an alert and leaves any existing
        // override in place.
        if (!c.written) {
            EXPECT_FALSE(root->presentedViewController());  // closed, without an alert
            EXPECT_EQ(defaults().hasApplicationValue("AppleLanguages"), c.stored.has_value());
            EXPECT_FALSE(defaults().object(SettingsKey::lastGuidesCacheUpdate));
            continue;
        }
        EXPECT_EQ(defaults().stringArray("AppleLanguages"), c.written);
        EXPECT_EQ(defaults().object(SettingsKey::lastGuidesCacheUpdate).has_value(), c.cacheDateReset);
        if (c.cacheDateReset) {
            EXPECT_EQ(defaults().date(SettingsKey::lastGuidesCacheUpdate), foundation::Date{0});
        }
        ASSERT_TRUE(alert());
        // Only log lines added after this choice are searched, so an event logged by an earlier
        // case cannot satisfy the check.
        EXPECT_TRUE(std::any_of(env.logLines().begin() + static_cast<std::ptrdiff_t>(eventsBefore), env.logLines().end(),
                                [&](const std::string& line) { return line.find("-> EVENT: Language Change") != std::string::npos; }));
        // The running language stays until the next launch.
        EXPECT_EQ(LocaleService::shared().appLanguage().key, c.running);
        // Tapping OK must close both the alert and the picker beneath it.
        ASSERT_TRUE(alert()->tapAction(foundation::localized("ios.generic.ok.button")));
        env.advanceBy(1);
        EXPECT_FALSE(root->presentedViewController());
    }
}

// Row 5 is Russian. After a relaunch with English still on the device, the stored override decides
// the app language, while deviceLanguage() keeps reporting the device's language.
TEST_F(LanguagePickerTest, ThePickedLanguageRunsFromTheNextLaunch) {
    openRunningIn("en");
    choose(5);  // Русский
    ASSERT_TRUE(alert());
    close();
    env.relaunch();
    defaults().setDeviceValue("AppleLanguages", PropertyValue(PropertyArray{"en"}));
    EXPECT_EQ(LocaleService::shared().appLanguage().key, "ru");
    EXPECT_EQ(LocaleService::shared().deviceLanguage(), "en");
}

}  // namespace
}  // namespace vantelo
