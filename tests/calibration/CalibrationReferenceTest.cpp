/*
 * Drives the calibration reference screen as a person would, in virtual time, presented over a
 * plain root screen in the key window. Each opening presents the information screen over the
 * reference. The tests close it, tap the rows into the calibration screen, toggle the developer
 * row with taps on the heading, and check the blackout overlay and the device name shown. Several
 * tests drop their own pointers and watch weak ones, to check that presenting and presented
 * screens do not keep each other alive. The fixture registers the interface files and storyboard
 * before anything is instantiated from them, and tears down by dismissing, closing the window and
 * draining.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/ModalPresentationStyle.h"
#include "platform/ui/PresentationRecorder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/calibration/CalibrationInfoViewController.h"
#include "vantelo/calibration/CalibrationReferenceViewController.h"
#include "vantelo/calibration/CalibrationStoryboard.h"
#include "vantelo/calibration/CalibrationViewController.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// Presents the reference screen over a root screen, as the settings screen will.
class CalibrationReferenceTest : public ::testing::Test {
protected:
    // The extensions and registrations must come before open() asks the "Calibration" storyboard
    // for a screen. The final drain lets the window finish showing the root.
    CalibrationReferenceTest() {
        installInterfaceExtensions();
        registerInterfaceFiles();
        registerCalibrationStoryboard();
        test::usePhoneScreen();
        root = std::make_shared<ui::ViewController>();
        window = test::showInKeyWindow(root);
        env.drain();
    }
    // Anything still presented is dismissed without animation, and the extra second lets the
    // dismissal finish before the window closes. The pointers are released after the window, so
    // the final drain runs whatever those releases queue.
    ~CalibrationReferenceTest() override {
        if (root && root->presentedViewController()) root->dismiss(false);
        env.advanceBy(1);
        test::closeKeyWindow(window);
        reference.reset();
        root.reset();
        env.drain();
    }

    // The animated presentation needs the second of virtual time. By then the information screen
    // is already presented over the reference, which every test that expects info() relies on.
    void open() {
        reference = ui::Storyboard::named("Calibration")
                        ->instantiate<CalibrationReferenceViewController>("CalibrationReferenceViewController");
        root->present(reference, true);
        env.advanceBy(1);
    }
    std::shared_ptr<CalibrationInfoViewController> info() const {
        // Null when nothing is presented over the reference, or when what is presented is another
        // screen such as the calibration screen.
        return std::dynamic_pointer_cast<CalibrationInfoViewController>(reference->presentedViewController());
    }
    void closeInfo() {
        // A failed assertion here returns from this helper only; the test itself goes on.
        ASSERT_TRUE(info());
        window->tap(*info()->gotItButton);
        env.advanceBy(1);
        // The "got it" button must leave the reference with nothing presented over it.
        ASSERT_FALSE(reference->presentedViewController());
    }
    // Analytics events appear as log lines containing "-> EVENT: " followed by the event name, and
    // any matching line counts.
    bool tracked(const std::string& event) const {
        for (const auto& line : env.logLines()) {
            if (contains(line, "-> EVENT: " + event)) return true;
        }
        return false;
    }
    std::string text() const { return ui::textSnapshot(*window); }
    static bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    // Depth-first search by outlet name: the view itself first, then each subtree in order. The
    // first match wins, and null means no view in the tree has that name.
    std::shared_ptr<ui::View> named(const std::shared_ptr<ui::View>& view, const std::string& name) const {
        if (view->outletName() == name) return view;
        for (const auto& child : view->subviews()) {
            if (auto found = named(child, name)) return found;
        }
        return nullptr;
    }

    test::TestEnvironment env;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<CalibrationReferenceViewController> reference;
};

TEST_F(CalibrationReferenceTest, EachOpeningShowsTheInformationOnceOverTheReference) {
    // The display name must be in the catalogue for the dereference to hold, and the sublabel
    // expectation below is formatted with the same name.
    device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 14"));
    open();
    ASSERT_TRUE(info());
    EXPECT_TRUE(info()->isModalInPresentation()) << "cannot be swiped away";
    auto shown = text();
    for (const std::string& line :
         {"label whyCalibrateHeading: " + foundation::localized("calibration.info.heading"),
          "label whyCalibrateSublabel: " + foundation::formatString(foundation::localized("calibration.info.sublabel"), {std::string("iPhone 14")}),
          "button gotItButton: " + foundation::localized("calibration.info.got_it.button"),
          "button readGuideButton: " + foundation::localized("calibration.info.read.button")}) {
        EXPECT_TRUE(contains(shown, line)) << line << " in\n" << shown;
    }
    EXPECT_TRUE(tracked("Calibration displayed"));

    closeInfo();
    shown = text();
    // Once the information is gone, the snapshot lists the reference as presented in sheet style.
    EXPECT_TRUE(contains(shown, "[CalibrationReferenceViewController, sheet]")) << shown;
    EXPECT_TRUE(contains(shown, "label calibrationReferenceLightOutputLabel: " +
                                    foundation::localized("calibration.flow.reference.chart")))
        << shown;
    EXPECT_TRUE(contains(shown, "button howToButton: " + foundation::localized("calibration.flow.howto.button"))) << shown;
    // The developer row stays out of the snapshot while developer mode is off.
    EXPECT_FALSE(contains(shown, "developerModeWorkflowView")) << shown;

    // Coming back from a calibration shows no information again.
    window->tap(*reference->meterCalibrationWorkflowView);
    // The calibration screen is presented over the reference, and dismissing it must not bring the
    // information back.
    env.advanceBy(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<CalibrationViewController>(reference->presentedViewController()));
    reference->presentedViewController()->dismiss(true);
    env.advanceBy(1);
    EXPECT_FALSE(reference->presentedViewController());

    // A new opening shows it again.
    reference->dismiss(true);
    env.advanceBy(1);
    // Once the reference itself has been dismissed and opened again, the information is presented
    // once more.
    open();
    EXPECT_TRUE(info());
}

TEST_F(CalibrationReferenceTest, TheRowsOpenTheCalibrationWithALightImpact) {
    open();
    closeInfo();
    for (const auto& row : {reference->lightCalibrationWorkflowView.get(), reference->meterCalibrationWorkflowView.get()}) {
        // The count is taken before the tap, so each row must add exactly one light impact.
        const auto light = ui::HapticRecorder::shared().impacts(ui::ImpactStyle::light);
        ASSERT_TRUE(window->tap(*row));
        env.advanceBy(1);
        EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::light), light + 1);
        auto calibration = reference->presentedViewController();
        ASSERT_TRUE(std::dynamic_pointer_cast<CalibrationViewController>(calibration));
        calibration->dismiss(true);
        env.advanceBy(1);
    }
}

TEST_F(CalibrationReferenceTest, SevenTapsOnTheHeadingToggleTheDeveloperRow) {
    auto& defaults = foundation::UserDefaults::standard();
    open();
    closeInfo();
    // tap with a count taps that many times. Six taps must leave both the setting and the row as
    // they were.
    window->tap(*reference->calibrationReferenceLabel, 6);
    env.advanceBy(1);
    EXPECT_FALSE(defaults.boolValue(SettingsKey::developerMode)) << "six taps change nothing";
    EXPECT_TRUE(reference->developerModeWorkflowView->isHidden());

    // A series of seven taps turns developer mode on in the settings and shows the row; the next
    // series of seven turns both off again.
    window->tap(*reference->calibrationReferenceLabel, 7);
    env.advanceBy(1);
    EXPECT_TRUE(defaults.boolValue(SettingsKey::developerMode));
    EXPECT_FALSE(reference->developerModeWorkflowView->isHidden());

    window->tap(*reference->calibrationReferenceLabel, 7);
    env.advanceBy(1);
    EXPECT_FALSE(defaults.boolValue(SettingsKey::developerMode));
    EXPECT_TRUE(reference->developerModeWorkflowView->isHidden());
}

TEST_F(CalibrationReferenceTest, ClosingTheInformationClosesTheReferenceToo) {
    open();
    ASSERT_TRUE(info());
    // The information's close button, found by its outlet name, closes the reference as well.
    window->tap(*named(info()->view(), "closeButton"));
    env.advanceBy(1);
    EXPECT_FALSE(root->presentedViewController()) << "back where the calibration was opened\n" << text();
    // The snapshot must begin with the root screen's entry, so nothing is presented over it.
    EXPECT_EQ(text().rfind("[ViewController]", 0), 0u) << text();
}

// Only the presentation holds the reference screen (as when the settings opened it): closing the
// information still reaches it.
TEST_F(CalibrationReferenceTest, TheInformationClosesAReferenceHeldOnlyByItsPresenter) {
    open();
    // Only a weak pointer is kept, so the test can see when the reference is released.
    std::weak_ptr<CalibrationReferenceViewController> weak = reference;
    auto shown = info();
    ASSERT_TRUE(shown);
    // From here on, the presentation is the only owner of the reference.
    reference.reset();
    window->tap(*named(shown->view(), "closeButton"));
    env.advanceBy(1);
    EXPECT_FALSE(root->presentedViewController()) << text();
    shown.reset();
    env.drain();
    // Once the information screen is released too, nothing else keeps the reference.
    EXPECT_TRUE(weak.expired());
}

// Leaving the program with a calibration screen open over the reference screen releases every
// screen: the screens it presents hold it only weakly.
TEST_F(CalibrationReferenceTest, ThePresentedScreensDoNotKeepTheReferenceAlive) {
    // The same release check runs twice, with either the information screen or a calibration
    // screen on top of the reference.
    for (const bool calibrationOpen : {false, true}) {
        SCOPED_TRACE(calibrationOpen ? "calibration open" : "information open");
        open();
        if (calibrationOpen) {
            closeInfo();
            ASSERT_TRUE(window->tap(*reference->meterCalibrationWorkflowView));
            env.advanceBy(1);
            ASSERT_TRUE(std::dynamic_pointer_cast<CalibrationViewController>(reference->presentedViewController()));
        } else {
            ASSERT_TRUE(info());
        }
        std::weak_ptr<ui::ViewController> weakReference = reference;
        std::weak_ptr<ui::ViewController> weakPresented = reference->presentedViewController();
        std::weak_ptr<ui::ViewController> weakRoot = root;
        reference.reset();
        // Detaching the root from the window leaves the test's pointers as the only owners, so
        // resetting them must free the whole chain.
        window->setRootViewController(nullptr);
        root.reset();
        env.drain();
        EXPECT_TRUE(weakRoot.expired());
        EXPECT_TRUE(weakReference.expired());
        EXPECT_TRUE(weakPresented.expired());

        // A fresh root, both for the next round and for the destructor, which dismisses from root.
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        env.drain();
    }
}

TEST_F(CalibrationReferenceTest, TheInformationWithoutADelegateClosesOnlyItself) {
    // Instantiated directly, so it has no delegate, and its close button can only dismiss itself.
    auto info = ui::Storyboard::named("Calibration")->instantiate<CalibrationInfoViewController>("CalibrationInfoViewController");
    root->present(info, true);
    env.advanceBy(1);
    window->tap(*named(info->view(), "closeButton"));
    env.advanceBy(1);
    EXPECT_FALSE(root->presentedViewController());
    // The root stays the window's root.
    EXPECT_TRUE(window->rootViewController() == root);
}

TEST_F(CalibrationReferenceTest, BlackoutDarkensAndLightensTheReference) {
    open();
    closeInfo();
    EXPECT_EQ(reference->blackoutViewOverlay->alpha(), 0);
    // The alpha changes with no virtual time passing.
    reference->showBlackout();
    EXPECT_EQ(reference->blackoutViewOverlay->alpha(), 1);
    reference->hideBlackout();
    EXPECT_EQ(reference->blackoutViewOverlay->alpha(), 0);
}

TEST_F(CalibrationReferenceTest, AnUnknownModelIsNamedByThePlatformsGenericName) {
    // An identifier the catalogue does not recognise makes deviceName fall back to the platform's
    // model string.
    device::ModelCatalogue::shared().setCurrent(device::ModelCatalogue::unrecognised("iPhone99,9"));
    EXPECT_EQ(CalibrationInfoViewController::deviceName(), ui::Device::current().model());
    device::ModelCatalogue::shared().setCurrent(*device::ModelCatalogue::shared().byDisplayName("iPhone 13"));
    EXPECT_EQ(CalibrationInfoViewController::deviceName(), "iPhone 13");
}

}  // namespace
}  // namespace vantelo
