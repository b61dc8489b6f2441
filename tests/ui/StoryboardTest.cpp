/*
 * Tests storyboard scenes and nibs. SetUp registers two scenes and an awake extension that counts
 * labels. Instantiating a scene only makes its controller, and loading the view runs the scene's
 * builder: the builder connects outlets and performs an embed segue, and then every view is awoken
 * and viewDidLoad runs. The tests check this order, the errors raised for unknown names, the
 * awakening of nib views, and that registrations do not carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageResource.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/Storyboard.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Storyboard;

class Child : public ui::ViewController {};

// Records each callback in order, so a test can check that awakeFromNib comes before prepare and
// both come before viewDidLoad.
class Screen : public ui::ViewController {
public:
    ui::Outlet<ui::Label> titleLabel{"titleLabel"};
    ui::Outlet<ui::Button> nextButton{"nextButton"};
    ui::Outlet<ui::LayoutConstraint> topMargin{"topMargin"};
    std::vector<std::string> order;

    void awakeFromNib() override { order.push_back("awake controller"); }
    void prepare(const ui::StoryboardSegue& segue, const std::shared_ptr<void>&) override {
        order.push_back("prepare " + segue.identifier());
        // The segue's destination is kept only if it is a Child.
        embedded = std::dynamic_pointer_cast<Child>(segue.destination());
    }
    void viewDidLoad() override {
        // Reading the outlet here requires that the builder has already connected it, and before
        // the view loads that read throws.
        order.push_back("viewDidLoad, title " + titleLabel->text().value_or("") + ", awoken " +
                        std::to_string(awoken));
    }
    int awoken = 0;
    std::shared_ptr<Child> embedded;
};

// Counts awakeFromNib calls on its label.
class CountingLabel : public ui::Label {
public:
    void awakeFromNib() override { ++awakenings; }
    int awakenings = 0;
};

// The scene builder: connect() returns the view it is given, so connecting and adding it as a
// subview fit in one call, and the embedded child's view takes the container's 375 by 400 size at
// the origin.
std::shared_ptr<ui::View> buildScreen(Screen& screen) {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
    auto title = std::make_shared<CountingLabel>();
    title->setText("Welcome");
    root->addSubview(screen.titleLabel.connect(title));
    auto next = std::make_shared<ui::Button>(ui::Rect{0, 600, 375, 44});
    next->setTitle("Next", ui::ControlState::normal);
    root->addSubview(screen.nextButton.connect(next));
    screen.topMargin.connect(title->topAnchor().constraintEqualTo(root->topAnchor(), 20));
    root->addConstraint(screen.topMargin.get());
    auto container = std::make_shared<ui::View>(ui::Rect{0, 100, 375, 400});
    root->addSubview(container);
    screen.performEmbedSegue("embedChild", std::make_shared<Child>(), container);
    return root;
}

class StoryboardTest : public UiTest {
protected:
    // Registrations are made again for every test, because the registry starts empty each time.
    void SetUp() override {
        Storyboard::registerScene<Screen>("Main", "Screen", buildScreen);
        Storyboard::registerScene<Child>("Main", "Child", [](Child&) { return std::make_shared<ui::View>(); });
        ui::Nib::addAwakeExtension("test counter", [this](ui::View& view) {
            if (dynamic_cast<ui::Label*>(&view)) ++extensionRuns;
        });
    }
    // Re-registers the same name with an empty extension, so the counter, which captures this, is
    // not called after the fixture is gone.
    void TearDown() override { ui::Nib::addAwakeExtension("test counter", [](ui::View&) {}); }
    int extensionRuns = 0;
};

TEST_F(StoryboardTest, ScenesBuildTheirTreeLazilyConnectOutletsAndAwakeEveryView) {
    auto storyboard = Storyboard::named("Main");
    auto screen = storyboard->instantiate<Screen>("Screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->storyboard()->name(), "Main");
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_THROW(screen->titleLabel->text(), ui::InterfaceError) << "outlet used before the view loaded";
    screen->loadViewIfNeeded();
    EXPECT_EQ(screen->order, (std::vector<std::string>{"awake controller", "prepare embedChild",
                                                       "viewDidLoad, title Welcome, awoken 0"}));
    auto label = std::dynamic_pointer_cast<CountingLabel>(screen->titleLabel.get());
    EXPECT_EQ(label->awakenings, 1);
    EXPECT_EQ(extensionRuns, 1) << "the title label (a button makes its own label only on demand)";
    EXPECT_EQ(label->outletName(), "titleLabel");
    ASSERT_NE(screen->embedded, nullptr);
    EXPECT_EQ(screen->embedded->parent(), screen);
    EXPECT_EQ(screen->embedded->view()->frame(), (ui::Rect{0, 0, 375, 400}));
}

TEST_F(StoryboardTest, UnknownNamesAreProgrammingErrorsThatNameThem) {
    try {
        Storyboard::named("Settings");
        FAIL();
    } catch (const ui::InterfaceError& error) {
        EXPECT_NE(std::string(error.what()).find("\"Settings\""), std::string::npos);
    }
    try {
        Storyboard::named("Main")->instantiateViewController("SettingsViewController");
        FAIL();
    } catch (const ui::InterfaceError& error) {
        EXPECT_NE(std::string(error.what()).find("\"SettingsViewController\""), std::string::npos);
    }
    // The scene exists, but its controller is not a Child, so it is refused too.
    EXPECT_THROW(Storyboard::named("Main")->instantiate<Child>("Screen"), ui::InterfaceError);
    EXPECT_THROW(ui::Nib::instantiate("TextTooltipView"), ui::InterfaceError);
    EXPECT_THROW(ui::Color::named("color-missing"), ui::InterfaceError);
    EXPECT_THROW(ui::requiredImage("image-missing"), ui::InterfaceError);
}

TEST_F(StoryboardTest, NibsGiveAwakeTopLevelViews) {
    ui::Nib::registerNib("Tooltip", [] {
        auto root = std::make_shared<ui::View>();
        root->addSubview(std::make_shared<CountingLabel>());
        return std::vector<std::shared_ptr<ui::View>>{root};
    });
    auto views = ui::Nib::instantiate("Tooltip");
    ASSERT_EQ(views.size(), 1u);
    auto label = std::dynamic_pointer_cast<CountingLabel>(views[0]->subviews()[0]);
    EXPECT_EQ(label->awakenings, 1);
    EXPECT_EQ(extensionRuns, 1);
}

TEST_F(StoryboardTest, TheRegistryStartsEmptyInEveryTest) {
    // The scene is present only because SetUp registered it again, while the nib registered in
    // another test is gone.
    EXPECT_TRUE(Storyboard::hasScene("Main", "Screen"));
    EXPECT_FALSE(ui::Nib::isRegistered("Tooltip"));
}

}  // namespace
}  // namespace vantelo::test
