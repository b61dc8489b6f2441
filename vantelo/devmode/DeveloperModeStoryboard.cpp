#include "vantelo/devmode/DeveloperModeStoryboard.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/devmode/DeveloperModeViewController.h"
#include "vantelo/devmode/HiokiBluetoothService.h"
#include "vantelo/support/SceneBuilding.h"

namespace vantelo {
namespace {

using scene::add;
using scene::text;
using ui::AutoresizingMask;
using ui::Rect;

constexpr unsigned kFill = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
constexpr double kMargin = 16;  // points

const ui::Font kValueFont("NunitoSans-Bold", 56);
const ui::Font kDetailsFont("Menlo-Regular", 12);
const ui::Font kStatisticsFont("NunitoSans-Regular", 14);
const ui::Font kButtonFont("NunitoSans-Bold", 15);

// The developer screen's buttons lie on a faint white ground.
std::shared_ptr<ui::Button> button(const std::string& title) {
    auto made = scene::titled();
    made->setTitle(title, ui::ControlState::normal);
    made->setBackgroundColor(ui::Color::white(1, 0.15));
    made->layer().setCornerRadius(8);
    return made;
}

std::shared_ptr<ui::View> buildDeveloperScreen(DeveloperModeViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double inner = W - 2 * kMargin;
    auto self = foundation::sharedFrom(&screen);
    auto root = scene::blackRoot();
    auto dismiss = scene::closeButton(*root, screen, &DeveloperModeViewController::dismissButtonTapped, "dismissButton");
    dismiss->setBackgroundColor(ui::Color::white(1, 0.15));
    dismiss->layer().setCornerRadius(8);

    auto image = screen.cameraImage.connect(add(*root, std::make_shared<ui::ImageView>(), {kMargin, 0, inner, 0}));
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    auto value = screen.measurementValueLabel.connect(add(*root, text<EdgeInsetLabel>(kValueFont, 1), {kMargin, 0, inner, 0}));
    auto details = screen.measurementDetailsLabel.connect(add(*root, text(kDetailsFont), {kMargin, 0, inner, 0}));

    // The statistics box: captions on the left, values on the right.
    constexpr double kValueHeight = 72, kDetailsHeight = 140, kBoxHeight = 112, kGap = 8;  // points
    // Three lines of the buttons' font: a connection's state ("Not Connected ❌") may take them.
    constexpr double kButtonHeight = 64;  // points
    auto box = add(*root, std::make_shared<ui::View>(), {kMargin, 0, inner, kBoxHeight});
    box->layer().setCornerRadius(10);
    box->setClipsToBounds(true);
    const std::pair<const char*, ui::Outlet<ui::Label>*> rows[] = {
        {"StdDev", &screen.advancedReadingsStdDevLabel},
        {"Average", &screen.advancedReadingsAverageLabel},
        {"Min", &screen.advancedReadingsMinLabel},
        {"Max", &screen.advancedReadingsMaxLabel},
    };
    double y = 8;
    for (const auto& [caption, outlet] : rows) {
        add(*box, text(kStatisticsFont, 1), {12, y, 96, 24})->setText(caption);
        outlet->connect(add(*box, text(kStatisticsFont, 1), {112, y, inner - 124, 24}));
        y += 24;
    }
    screen.setAdvancedReadingsView(box);

    // The three buttons along the bottom.
    const double third = (inner - 16) / 3;
    auto hold = screen.holdButton.connect(add(*root, button("Hold"), {kMargin, 0, third, kButtonHeight}, AutoresizingMask::flexibleTopMargin));
    hold->setBackgroundColor(ui::Color::lightGrayColor());
    hold->addTarget(self, &DeveloperModeViewController::holdTapped, ui::ControlEvents::touchUpInside);
    auto connect = screen.connectButton.connect(
        add(*root, button("Vantelo Connect"), {kMargin + third + 8, 0, third, kButtonHeight}, AutoresizingMask::flexibleTopMargin));
    connect->addTarget(self, &DeveloperModeViewController::connectButtonTapped, ui::ControlEvents::touchUpInside);
    auto hioki = screen.hiokiButton.connect(add(*root, button(HiokiBluetoothService::title(BleStatus::DISCONNECTED)),
                                                {kMargin + 2 * (third + 8), 0, third, kButtonHeight}, AutoresizingMask::flexibleTopMargin));
    hioki->addTarget(self, &DeveloperModeViewController::hiokiButtonTapped, ui::ControlEvents::touchUpInside);
    // A third of a phone's width is too narrow for "Vantelo Connect" on one line, and for the
    // connection's state in a few languages' word breaks on two.
    for (const auto& b : {hold, connect, hioki}) {
        b->titleLabel()->setFont(kButtonFont);
        b->titleLabel()->setNumberOfLines(3);
        b->titleLabel()->setTextAlignment(ui::TextAlignment::center);
    }

    // The buttons keep their distance above the safe area's bottom; between them and the top the
    // value, the details and the statistics keep their heights, and the picture gives up height
    // where a short phone has too little for all of them.
    root->place = [image, value, details, box, buttons = std::vector{hold, connect, hioki}](ui::View& view) {
        const double top = scene::belowStatusBar(64, view);
        const double buttonTop = scene::safeBottom(view) - 16 - kButtonHeight;
        const double belowPicture = kGap + kValueHeight + kGap + kDetailsHeight + kGap + kBoxHeight + kGap;
        const double pictureHeight = std::min(180.0, buttonTop - belowPicture - top);
        scene::setTop(*image, top, pictureHeight);
        const double valueTop = top + pictureHeight + kGap;
        scene::setTop(*value, valueTop, kValueHeight);
        const double detailsTop = valueTop + kValueHeight + kGap;
        scene::setTop(*details, detailsTop, kDetailsHeight);
        scene::setTop(*box, detailsTop + kDetailsHeight + kGap, kBoxHeight);
        for (const auto& b : buttons) scene::setTop(*b, buttonTop, kButtonHeight);
    };

    // Over everything, hidden until the remote control darkens the screen.
    auto cover = screen.blackoutView.connect(add(*root, std::make_shared<ui::Button>(), bounds, kFill));
    cover->setBackgroundColor(ui::Color::blackColor());
    cover->setHidden(true);
    cover->addTarget(self, &DeveloperModeViewController::blackoutViewTapped, ui::ControlEvents::touchUpInside);
    return root;
}

}  // namespace

void registerDeveloperModeStoryboard() {
    ui::Storyboard::registerScene<DeveloperModeViewController>("DeveloperMode", "DeveloperModeViewController",
                                                               &buildDeveloperScreen);
}

}  // namespace vantelo
