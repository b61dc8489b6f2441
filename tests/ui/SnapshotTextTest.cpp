// Each kind of view says what it shows in the window's text snapshot, and a view of a kind the
// snapshot has never heard of describes itself the same way.
#include <gtest/gtest.h>

#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextSnapshot.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Rect;

// A reading a later screen might add: it speaks for the label inside it.
class Gauge : public ui::View {
public:
    // The inner label never appears in the snapshot, because a view that returns its own
    // snapshotText speaks for its whole subtree.
    explicit Gauge(Rect frame) : ui::View(frame) {
        auto inner = std::make_shared<ui::Label>(Rect{0, 0, 100, 20});
        inner->setText("inner");
        addSubview(inner);
    }
    // The first field is printed as the kind and the second after the outlet name, which gives
    // "gauge gauge: 42 lx".
    std::optional<ui::SnapshotText> snapshotText() override { return ui::SnapshotText{"gauge", "42 lx"}; }
};

// Serves as both data source and delegate of the picker: two components, the first with three rows
// and the second with two.
class Colours : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    int numberOfComponents(ui::PickerView&) override { return 2; }
    int numberOfRowsInComponent(ui::PickerView&, int component) override { return component == 0 ? 3 : 2; }
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int component) override {
        // Titles are indexed first by component and then by row.
        static const std::vector<std::vector<std::string>> titles = {{"Red", "Green", "Blue"}, {"Day", "Night"}};
        return titles[std::size_t(component)][std::size_t(row)];
    }
};

template <typename T>
std::shared_ptr<T> named(std::shared_ptr<T> view, const std::string& outlet) {
    view->setOutletName(outlet);
    return view;
}

// One case per kind of view: name labels failures, make builds a fresh view on each call, and an
// empty lines string means the view adds nothing to the snapshot.
struct KindCase {
    const char* name;
    std::function<std::shared_ptr<ui::View>()> make;
    std::string lines;  // what the snapshot shows below the screen's heading
};

class SnapshotTextTest : public ShownRootTest {
protected:
    // A fixture member because the picker case takes it as both data source and delegate.
    std::shared_ptr<Colours> colours = std::make_shared<Colours>();

    std::vector<KindCase> cases() {
        const Rect frame{20, 100, 200, 40};
        // Every label is named "value", and both an empty text and a missing text leave the
        // snapshot unchanged.
        auto label = [frame](std::optional<std::string> text) {
            auto view = named(std::make_shared<ui::Label>(frame), "value");
            view->setText(std::move(text));
            return view;
        };
        auto button = [frame](const std::string& title) {
            auto view = named(std::make_shared<ui::Button>(frame), "go");
            // An empty title is never set, so those buttons have no title at all and fall back to
            // "(image)", to "(tap)", or to nothing once disabled.
            if (!title.empty()) view->setTitle(title, ui::ControlState::normal);
            return view;
        };
        return {
            {"label", [=] { return label("1234 lx"); }, "  label value: 1234 lx\n"},
            {"empty label", [=] { return label(""); }, ""},
            {"label without text", [=] { return label(std::nullopt); }, ""},
            {"button", [=] { return button("Hold"); }, "  button go: Hold\n"},
            {"disabled selected button",
             [=] {
                 auto view = button("Hold");
                 view->setEnabled(false);
                 view->setSelected(true);
                 return view;
             },
             "  button go: Hold (disabled) (selected)\n"},
            {"button with only an image",
             [=] {
                 auto view = button("");
                 view->setImage(ui::Image::make(cv::Mat(2, 2, CV_8UC3, cv::Scalar(0, 0, 0))), ui::ControlState::normal);
                 return view;
             },
             "  button go: (image)\n"},
            {"button without title or image", [=] { return button(""); }, "  button go: (tap)\n"},
            {"disabled button without title or image",
             [=] {
                 auto view = button("");
                 view->setEnabled(false);
                 return view;
             },
             ""},
            {"field with text",
             [=] {
                 auto view = named(std::make_shared<ui::TextField>(frame), "email");
                 view->setText("me@example.org");
                 view->setPlaceholder("Email");
                 return view;
             },
             "  field email: me@example.org\n"},
            {"empty field",
             [=] {
                 auto view = named(std::make_shared<ui::TextField>(frame), "email");
                 // An empty field shows its placeholder in parentheses instead of its text.
                 view->setPlaceholder("Email");
                 return view;
             },
             "  field email: (Email)\n"},
            {"switch",
             [=] {
                 auto view = named(std::make_shared<ui::Switch>(frame), "speech");
                 view->setOn(true);
                 return view;
             },
             "  switch speech: on\n"},
            {"segments",
             [=] {
                 auto view = named(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Lux", "PPFD"}, frame),
                                   "unit");
                 // The selected segment is shown in brackets.
                 view->setSelectedSegmentIndex(1);
                 return view;
             },
             "  segments unit: Lux | [PPFD]\n"},
            {"page control",
             [=] {
                 auto view = named(std::make_shared<ui::PageControl>(frame), "pages");
                 view->setNumberOfPages(3);
                 // Pages count from zero, so current page 1 of 3 prints as "2 of 3".
                 view->setCurrentPage(1);
                 return view;
             },
             "  page pages: 2 of 3\n"},
            {"picker",
             [=, this] {
                 auto view = named(std::make_shared<ui::PickerView>(frame), "colour");
                 view->setDataSource(colours);
                 view->setDelegate(colours);
                 view->reloadAllComponents();
                 // Row 2 of component 0 is selected, while component 1 keeps row 0, so "Day" is
                 // bracketed on a second, further-indented line.
                 view->selectRow(2, 0, false);
                 return view;
             },
             "  picker colour: Red | Green | [Blue]\n    [Day] | Night\n"},
            {"picker without data", [=] { return named(std::make_shared<ui::PickerView>(frame), "colour"); }, ""},
            {"spinning spinner",
             [] {
                 auto view = std::make_shared<ui::ActivityIndicatorView>();
                 view->setFrame({100, 100, 20, 20});
                 view->startAnimating();
                 return view;
             },
             "  spinner: spinning\n"},
            {"stopped spinner that stays",
             [] {
                 auto view = std::make_shared<ui::ActivityIndicatorView>();
                 view->setFrame({100, 100, 20, 20});
                 view->setHidesWhenStopped(false);
                 return view;
             },
             "  spinner: stopped\n"},
            {"stopped spinner that hides", [] { return std::make_shared<ui::ActivityIndicatorView>(); }, ""},
            {"a new kind of view", [] { return named(std::make_shared<Gauge>(Rect{0, 200, 100, 20}), "gauge"); },
             "  gauge gauge: 42 lx\n"},
            {"a view that takes taps",
             [] {
                 auto view = named(std::make_shared<ui::View>(Rect{0, 0, 390, 844}), "screenDarkenView");
                 view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
                 return view;
             },
             "  view screenDarkenView: (tap)\n"},
            {"a card that takes seven taps or a hold, with its texts",
             [] {
                 auto card = named(std::make_shared<ui::View>(Rect{0, 300, 300, 100}), "meterCard");
                 auto seven = std::make_shared<ui::TapGestureRecognizer>();
                 seven->setNumberOfTapsRequired(7);
                 card->addGestureRecognizer(seven);
                 card->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>());
                 auto inner = std::make_shared<ui::Label>(Rect{10, 10, 100, 20});
                 inner->setText("Reference meter");
                 card->addSubview(inner);
                 return card;
             },
             "  view meterCard: (tap 7 times or hold)\n  label: Reference meter\n"},
            {"a view that takes taps in one that takes none",
             [] {
                 auto box = std::make_shared<ui::View>(Rect{0, 300, 300, 100});
                 // With interaction switched off on the box, the tapping row inside it is left out
                 // entirely.
                 box->setUserInteractionEnabled(false);
                 auto inner = named(std::make_shared<ui::View>(Rect{0, 0, 100, 20}), "row");
                 inner->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
                 box->addSubview(inner);
                 return box;
             },
             ""},
            {"an unnamed view that takes taps",
             [] {
                 // The same tapping view as above but with no outlet name, and it shows nothing.
                 auto view = std::make_shared<ui::View>(Rect{0, 0, 390, 844});
                 view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
                 return view;
             },
             ""},
            {"a label without text that takes taps",
             [=] {
                 auto view = label(std::nullopt);
                 view->setUserInteractionEnabled(true);
                 view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
                 return view;
             },
             ""},
            {"a card of a collection",
             [] {
                 // The title comes first although it is added second (it sits at y 57 against 77),
                 // the subtitle's line break prints as a space, and the selected state is
                 // appended.
                 auto card = std::make_shared<ui::CollectionViewCell>(Rect{0, 300, 76, 146});
                 auto title = std::make_shared<ui::Label>(Rect{0, 57, 76, 18});
                 title->setText("CMH");
                 auto subtitle = std::make_shared<ui::Label>(Rect{0, 77, 76, 30});
                 subtitle->setText("3000\nK");
                 card->contentView()->addSubview(subtitle);
                 card->contentView()->addSubview(title);
                 card->setSelected(true);
                 return card;
             },
             "  card: CMH 3000 K (selected)\n"},
            {"a plain view shows its subviews",
             [] {
                 // A plain view adds no line of its own, yet its label still shows, with no outlet
                 // name.
                 auto box = std::make_shared<ui::View>(Rect{0, 300, 300, 100});
                 auto inner = std::make_shared<ui::Label>(Rect{10, 10, 100, 20});
                 inner->setText("inside");
                 box->addSubview(inner);
                 return box;
             },
             "  label: inside\n"},
        };
    }
};

TEST_F(SnapshotTextTest, EachKindOfViewSaysWhatItShows) {
    // The first snapshot line is the root screen's heading, and everything after it belongs to the
    // view under test.
    const std::string heading = "[LoggingController]\n";
    for (const auto& kind : cases()) {
        auto view = kind.make();
        root->view()->addSubview(view);
        const std::string snapshot = ui::textSnapshot(*window);
        // If the snapshot had no line break, find would return npos, npos + 1 would wrap to 0, and
        // the whole snapshot would be compared.
        ASSERT_EQ(snapshot.substr(0, snapshot.find('\n') + 1), heading) << kind.name;
        EXPECT_EQ(snapshot.substr(snapshot.find('\n') + 1), kind.lines) << kind.name;
        // Removing the view leaves the root empty for the next case.
        view->removeFromSuperview();
    }
}

}  // namespace
}  // namespace vantelo::test
