/*
 * Tests the shared interface helpers: letter spacing for labels and buttons, presenting on the
 * topmost controller, the OK alert, site pages in the in-app browser, the spinner overlay,
 * keyboard dismissal and loading views from nibs. Each test runs after SetUp installs the
 * extensions, inside a TestEnvironment whose drain runs queued main-queue work. show gives a key,
 * visible window and drains once so that presentation and layout settle. The main screen's height,
 * set through its bounds, decides whether spacing applies.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "platform/web/SafariViewController.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/LoadFromNib.h"
#include "vantelo/services/OkAlert.h"
#include "vantelo/main/SpinnerViewController.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/services/Configuration.h"

namespace vantelo {
namespace {

using ui::ControlState;

class InterfaceExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override { installInterfaceExtensions(); }
    // Only the height varies while the width stays 375, and letter spacing is decided from this
    // height.
    void setScreenHeight(double height) { ui::Screen::main().setBounds({0, 0, 375, height}); }
    std::shared_ptr<ui::Window> show(const std::shared_ptr<ui::ViewController>& root) {
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Drains so that work queued while the window appears has run before the test inspects
        // anything.
        env.drain();
        return window;
    }

    test::TestEnvironment env;
};

// Returns the kern of the first character, which the tests take to stand for the whole text.
std::optional<double> kernOf(const ui::Label& label) { return label.attributedText()->attributesAt(0).kern; }

TEST_F(InterfaceExtensionsTest, LabelsGetKernTwoInSourceSerifProAndOneOtherwiseOnlyOnTallScreens) {
    struct Case {
        double screenHeight;
        const char* font;
        std::optional<std::string> text;
        std::optional<double> kern;
    };
    // Kern is 2 for Source Serif Pro under either name form and 1 for other fonts. There is none
    // when the screen is under 600 points high (599 and 568) or the text is empty, and 600 is the
    // lowest height that is still spaced.
    const Case cases[] = {
        {667, "SourceSerifPro-Regular", "Calibration", 2},
        {667, "Source Serif Pro Bold", "Calibration", 2},
        {667, "NunitoSans-SemiBold", "Calibration", 1},
        {600, "NunitoSans-SemiBold", "Calibration", 1},
        {568, "SourceSerifPro-Regular", "Calibration", std::nullopt},
        {599, "NunitoSans-SemiBold", "Calibration", std::nullopt},
        {667, "NunitoSans-SemiBold", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // The height is set before the label is built and spaced, since spacing reads the current
        // screen.
        setScreenHeight(c.screenHeight);
        ui::Label label;
        label.setFont(ui::Font(c.font, 16));
        label.setText(c.text);
        applyLetterSpacing(label);
        EXPECT_EQ(kernOf(label), c.kern) << c.screenHeight << " " << c.font;
        // Spacing must leave the plain text unchanged.
        EXPECT_EQ(label.text(), c.text);
    }
    ui::Label empty;
    applyLetterSpacing(empty);
    // A label with no text gets no attributed text at all.
    EXPECT_FALSE(empty.attributedText().has_value()) << "a label without text stays without";
}

TEST_F(InterfaceExtensionsTest, ALabelKeepsTheStyleItsTextStartsWithOverTheWholeText) {
    ui::Label label;
    ui::TextAttributes cyan;
    cyan.foregroundColor = ui::Color::cyanColor();
    ui::AttributedString text("12", cyan);
    text.append(ui::AttributedString(" lx"));
    label.setAttributedText(text);
    applyLetterSpacing(label);
    // The two runs collapse into one, so the whole of 12 lx takes the cyan of its first run plus
    // kern 1.
    ASSERT_EQ(label.attributedText()->runs().size(), 1u);
    EXPECT_EQ(label.attributedText()->runs()[0].text, "12 lx");
    EXPECT_EQ(label.attributedText()->runs()[0].attributes.foregroundColor, ui::Color::cyanColor());
    EXPECT_EQ(label.attributedText()->runs()[0].attributes.kern, 1);
}

TEST_F(InterfaceExtensionsTest, ButtonsGetKernOneAndTheirTitleColourInAllFourStates) {
    ui::Button button;
    button.setTitle("Next", ControlState::normal);
    button.setTitle("Calibrating", ControlState::disabled);
    button.setTitleColor(ui::Color::whiteColor(), ControlState::normal);
    // Only the normal and disabled titles and the normal colour are set, and spacing fills in all
    // four states.
    applyLetterSpacing(button);
    struct Expected {
        unsigned state;
        const char* text;
    };
    // Highlighted and selected fall back to the normal title Next, disabled keeps its own title,
    // and every state gets kern 1 and white.
    for (const auto& [state, text] : {Expected{ControlState::normal, "Next"}, Expected{ControlState::highlighted, "Next"},
                                      Expected{ControlState::disabled, "Calibrating"},
                                      Expected{ControlState::selected, "Next"}}) {
        const auto title = button.attributedTitle(state);
        ASSERT_TRUE(title.has_value()) << state;
        EXPECT_EQ(title->string(), text) << state;
        EXPECT_EQ(title->attributesAt(0).kern, 1) << state;
        EXPECT_EQ(title->attributesAt(0).foregroundColor, ui::Color::whiteColor()) << state;
    }
    button.setHighlighted(true);
    // Switching to highlighted still shows Next through the attributed title.
    EXPECT_EQ(button.displayedTitle(), "Next") << "a pressed button keeps its text";

    ui::Button untitled;
    applyLetterSpacing(untitled);
    // With no title at all, each state still gets an empty attributed string instead of none.
    EXPECT_EQ(untitled.attributedTitle(ControlState::selected), ui::AttributedString())
        << "a button without a title gets empty attributed titles";

    // At 568 points the button is left untouched, and no attributed title appears.
    setScreenHeight(568);
    ui::Button shortScreen;
    shortScreen.setTitle("Next", ControlState::normal);
    applyLetterSpacing(shortScreen);
    EXPECT_FALSE(shortScreen.attributedTitle(ControlState::normal).has_value());
}

// Each state takes its own title colour; a colour its attributed title started with goes when the
// state has none, so a stale colour never outlives the title colour it came from.
TEST_F(InterfaceExtensionsTest, ButtonStatesTakeTheirOwnTitleColourOrNone) {
    ui::Button coloured;
    coloured.setTitle("Hold", ControlState::normal);
    coloured.setTitleColor(ui::Color::whiteColor(), ControlState::normal);
    coloured.setTitleColor(ui::Color::lightGrayColor(), ControlState::highlighted);
    applyLetterSpacing(coloured);
    // Each state keeps the colour set for it: white for normal, light gray for highlighted.
    EXPECT_EQ(coloured.attributedTitle(ControlState::normal)->attributesAt(0).foregroundColor, ui::Color::whiteColor());
    EXPECT_EQ(coloured.attributedTitle(ControlState::highlighted)->attributesAt(0).foregroundColor,
              ui::Color::lightGrayColor());

    ui::Button stale;
    ui::TextAttributes cyan;
    cyan.foregroundColor = ui::Color::cyanColor();
    // The cyan attributed title is set first. No state has a title colour, so the rebuilt titles
    // must drop the cyan.
    stale.setAttributedTitle(ui::AttributedString("Hold", cyan), ControlState::normal);
    stale.setTitle("Hold", ControlState::normal);
    applyLetterSpacing(stale);
    for (unsigned state : {ControlState::normal, ControlState::highlighted, ControlState::disabled, ControlState::selected}) {
        const auto title = stale.attributedTitle(state);
        ASSERT_TRUE(title.has_value()) << state;
        EXPECT_EQ(title->string(), "Hold") << state;
        // None of the four states keeps the cyan.
        EXPECT_FALSE(title->attributesAt(0).foregroundColor.has_value()) << state;
        EXPECT_EQ(title->attributesAt(0).kern, 1) << state;
    }
}

TEST_F(InterfaceExtensionsTest, ATitleSetInCodeIsSpacedAgainByTheCaller) {
    ui::Button button;
    button.setTitle("Enable", ControlState::normal);
    applyLetterSpacing(button);
    // The new plain title does not show, because the attributed title from the first spacing still
    // takes precedence. Spacing again rebuilds it from the new title.
    button.setTitle("Latching", ControlState::normal);
    EXPECT_EQ(button.displayedTitle(), "Enable") << "the attributed title still wins";
    applyLetterSpacing(button);
    EXPECT_EQ(button.displayedTitle(), "Latching");
}

// A scene with two outlets, connected by name when the storyboard builds its view.
class Scene : public ui::ViewController {
public:
    ui::Outlet<ui::Label> heading{"heading"};
    ui::Outlet<ui::Button> action{"action"};
};

TEST_F(InterfaceExtensionsTest, LabelsAndButtonsFromInterfaceFilesAreSpacedWhenTheyLoad) {
    // Registering this builder lets Storyboard instantiation load the scene the same way interface
    // files are loaded.
    ui::Storyboard::registerScene<Scene>("Main", "Scene", [](Scene& scene) {
        auto root = std::make_shared<ui::View>();
        auto heading = std::make_shared<ui::Label>();
        heading->setText("Welcome");
        root->addSubview(scene.heading.connect(heading));
        auto action = std::make_shared<ui::Button>();
        action->setTitle("Accept", ControlState::normal);
        root->addSubview(scene.action.connect(action));
        return root;
    });
    for (double height : {667.0, 568.0}) {
        setScreenHeight(height);
        auto scene = ui::Storyboard::named("Main")->instantiate<Scene>("Scene");
        // Loading the view is when the label and button are built, and so when spacing runs.
        scene->loadViewIfNeeded();
        // Spacing is expected at 667 and not at 568, which matches the 600-point threshold.
        const bool spaced = height >= 600;
        EXPECT_EQ(kernOf(*scene->heading).has_value(), spaced) << height;
        EXPECT_EQ(scene->action->attributedTitle(ControlState::normal).has_value(), spaced) << height;
    }
    ui::Label inCode;
    inCode.setText("Made in code");
    // A label made in code stays unspaced until applyLetterSpacing is called on it.
    EXPECT_FALSE(kernOf(inCode).has_value()) << "only interface files are spaced automatically";
}

TEST_F(InterfaceExtensionsTest, PresentOnTopmostDescendsThroughPresentedNavigationAndTabBarControllers) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = show(root);
    auto a = std::make_shared<ui::ViewController>();
    root->present(a, false);
    env.drain();
    // okAlert only builds the alert, and presentOnTopmost chooses where it goes.
    auto alert = okAlert("Title", "Message");
    // root already presents A, so the helper follows the presented chain to A and presents there.
    presentOnTopmost(alert, root, true);
    EXPECT_EQ(a->presentedViewController(), alert) << "on A, which presents nothing itself";
    // Tapping OK dismisses the alert, and the drain lets that finish before the second window is
    // shown.
    alert->tapAction(foundation::localized("ios.generic.ok.button"));
    env.drain();

    auto visible = std::make_shared<ui::ViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    navigation->pushViewController(visible, false);
    auto tabs = std::make_shared<ui::TabBarController>();
    // Index 1 is the navigation controller whose top is visible. The helper descends from the tab
    // bar through navigation to reach it.
    tabs->setViewControllers({std::make_shared<ui::ViewController>(), navigation});
    tabs->setSelectedIndex(1);
    auto window2 = show(tabs);
    auto second = okAlert("Second", "");
    presentOnTopmost(second, tabs, false);
    EXPECT_EQ(visible->presentedViewController(), second);
    EXPECT_EQ(second->presentingViewController(), tabs) << "made on the outermost parent, as the platform does";
}

TEST_F(InterfaceExtensionsTest, OkAlertHasOneLocalisedDefaultActionThatOnlyClosesIt) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = show(root);
    auto alert = okAlert("Calibration", "Done.");
    EXPECT_EQ(alert->preferredStyle(), ui::AlertController::Style::alert);
    EXPECT_EQ(alert->title(), "Calibration");
    EXPECT_EQ(alert->message(), "Done.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), foundation::localized("ios.generic.ok.button"));
    // There is one action, titled with the localized OK string, in default style.
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertAction::Style::defaultStyle);
    root->present(alert, true);
    env.drain();
    // The last subview of the alert's view is taken as the OK button. Tapping it and draining
    // leaves nothing presented.
    window->tap(*alert->view()->subviews().back());
    env.drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(InterfaceExtensionsTest, OpenSitePageShowsTheSiteInTheBrowserOverTheCurrentContext) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = show(root);
    openSitePage(*root, "/faq/", "support");
    // The browser is presented at once, before any drain.
    auto browser = std::dynamic_pointer_cast<web::SafariViewController>(root->presentedViewController());
    ASSERT_NE(browser, nullptr);
    // The path is appended to the site root, followed by tracking parameters with source vantelo,
    // medium ios and the given campaign.
    const std::string expected = Configuration::shared().makerSiteRoot() +
                                 "/faq/?utm_source=vantelo&utm_medium=ios&utm_campaign=support";
    EXPECT_EQ(browser->url(), expected);
    EXPECT_TRUE(browser->configuration().entersReaderIfAvailable);
    EXPECT_TRUE(browser->configuration().barCollapsingEnabled);
    // Reader mode and bar collapsing are on, and the browser covers the current context.
    EXPECT_EQ(browser->modalPresentationStyle(), ui::ModalPresentationStyle::overCurrentContext);
    env.drain();
    // The drain is needed before shownURLs lists the URL.
    EXPECT_EQ(web::SafariViewController::shownURLs(), std::vector<std::string>{expected});
    // done leads to dismissal once the queue drains.
    browser->done();
    env.drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(InterfaceExtensionsTest, SitePagesStayOnTheMakersSite) {
    const std::string root = Configuration::shared().makerSiteRoot();
    // A path with no leading slash still gets one after the root, so the result stays under the
    // site root.
    EXPECT_EQ(sitePageUrl("@evil.example/", "x"), root + "/@evil.example/?utm_source=vantelo&utm_medium=ios&utm_campaign=x");
    // The campaign is percent-encoded, with & as %26 and = as %3D, so it cannot add parameters of
    // its own.
    EXPECT_EQ(sitePageUrl("/terms/", "accept&x=1").substr(root.size()),
              "/terms/?utm_source=vantelo&utm_medium=ios&utm_campaign=accept%26x%3D1");
}

TEST_F(InterfaceExtensionsTest, TheSpinnerCoversTheScreenUntilItsRemoverRunsOnTheMainQueue) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = show(root);
    // showSpinner adds a SpinnerViewController as root's only child and returns a function that
    // removes it.
    auto remove = showSpinner(*root);
    ASSERT_EQ(root->children().size(), 1u);
    auto spinner = std::dynamic_pointer_cast<SpinnerViewController>(root->children()[0]);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->view()->superview(), root->view());
    EXPECT_EQ(spinner->view()->frame(), root->view()->frame());
    // The overlay fills root's frame with white at alpha 0.7 and holds a large white spinner that
    // starts animating.
    EXPECT_EQ(spinner->view()->backgroundColor(), ui::Color::white(0, 0.7));
    EXPECT_EQ(spinner->spinner()->style(), ui::ActivityIndicatorView::Style::whiteLarge);
    EXPECT_TRUE(spinner->spinner()->isAnimating());
    env.drain();
    // Centering happens during layout, which is why the drain comes before this check.
    EXPECT_EQ(spinner->spinner()->center(), spinner->view()->bounds().center());
    EXPECT_EQ(window->hitTest({100, 100}), spinner->view()) << "the overlay takes the touches";

    std::thread worker(remove);  // finished work may report from any thread
    worker.join();
    EXPECT_EQ(root->children().size(), 1u) << "nothing changes before the main queue runs";
    // Both calls only queue the removal. After the drain the child and its view are gone, and
    // calling the remover a second time does not break anything.
    remove();
    env.drain();
    EXPECT_TRUE(root->children().empty());
    EXPECT_EQ(spinner->view()->superview(), nullptr);
}

TEST_F(InterfaceExtensionsTest, DismissKeyboardEndsEditingWhateverTheFieldsDelegateSays) {
    struct Stubborn : ui::TextFieldDelegate {
        // This delegate refuses to end editing, so a plain resign fails.
        bool textFieldShouldEndEditing(ui::TextField&) override { return false; }
    };
    auto root = std::make_shared<ui::ViewController>();
    auto window = show(root);
    auto field = std::make_shared<ui::TextField>(ui::Rect{0, 100, 200, 30});
    auto delegate = std::make_shared<Stubborn>();
    field->setDelegate(delegate);
    root->view()->addSubview(field);
    window->tap(*field);
    ASSERT_TRUE(field->isEditing());
    EXPECT_FALSE(field->resignFirstResponder());
    // dismissKeyboard still ends editing despite the refusal.
    dismissKeyboard(*root);
    EXPECT_FALSE(field->isEditing());
}

// Empty view types used only to name nibs after their class.
class SampleTooltipView : public ui::View {};
class SampleWorkflowView : public ui::View {};

TEST_F(InterfaceExtensionsTest, LoadFromNibUsesTheNibNamedAfterTheClass) {
    // The nib name is the type's name with the enclosing namespaces removed.
    EXPECT_EQ(classNameWithoutNamespace(typeid(SampleTooltipView)), "SampleTooltipView");
    ui::Nib::registerNib("SampleTooltipView", [] {
        return std::vector<std::shared_ptr<ui::View>>{std::make_shared<SampleTooltipView>(), std::make_shared<ui::View>()};
    });
    // The nib may hold more objects, but only the first has to be of the requested class.
    EXPECT_NE(loadFromNib<SampleTooltipView>(), nullptr);
    // Here the first object is a plain View, not the requested class, so loading throws
    // InterfaceError.
    ui::Nib::registerNib("SampleWorkflowView", [] { return std::vector<std::shared_ptr<ui::View>>{std::make_shared<ui::View>()}; });
    EXPECT_THROW(loadFromNib<SampleWorkflowView>(), ui::InterfaceError) << "first object of another class";
    EXPECT_THROW(loadFromNib<ui::Label>(), ui::InterfaceError) << "no nib named Label";
}

}  // namespace
}  // namespace vantelo
