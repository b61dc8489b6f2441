#include "vantelo/calibration/CalibrationStoryboard.h"

#include <memory>

#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "vantelo/calibration/CalibrationInfoViewController.h"
#include "vantelo/calibration/CalibrationReferenceViewController.h"
#include "vantelo/main/SceneBuilding.h"

namespace vantelo {
namespace {

using ui::AutoresizingMask;
using ui::Rect;
using scene::add;
using scene::bottomButton;
using scene::ButtonStyle;
using scene::kWide;
using scene::screenWithCloseButton;
using scene::text;
using scene::titled;

constexpr unsigned kFill = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
constexpr double kMargin = 24;  // points

const ui::Font kHeadingFont("SourceSerifPro-Semibold", 26);
const ui::Font kRowFont("NunitoSans-Bold", 17);
const ui::Font kBodyFont("NunitoSans-Regular", 16);

// A tappable row (a card) with its label; the tap calls `action` on `screen`.
std::shared_ptr<ui::View> row(ui::View& parent, Rect frame, const std::shared_ptr<CalibrationReferenceViewController>& screen,
                              void (CalibrationReferenceViewController::*action)(), ui::Outlet<ui::Label>& label) {
    auto card = add(parent, std::make_shared<ui::View>(), frame);
    card->setBackgroundColor(ui::Color::white(1, 0.12));
    card->layer().setCornerRadius(12);
    label.connect(add(*card, text(kRowFont, 2), {16, 8, frame.width() - 32, frame.height() - 16}));
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(screen, action);
    card->addGestureRecognizer(tap);
    return card;
}

std::shared_ptr<ui::View> buildReferenceScreen(CalibrationReferenceViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double H = bounds.height();
    const double inner = W - 2 * kMargin;
    auto root = screenWithCloseButton(screen, &CalibrationReferenceViewController::dismissButtonTapped, "dismissButton");
    auto self = std::dynamic_pointer_cast<CalibrationReferenceViewController>(screen.shared_from_this());
    screen.calibrationReferenceLabel.connect(add(*root, text(kHeadingFont, 1), {kMargin, 72, inner, 36}));
    screen.calibrationReferenceTextLabel.connect(add(*root, text(kBodyFont), {kMargin, 116, inner, 96}));

    screen.lightCalibrationWorkflowView.connect(row(*root, {kMargin, 228, inner, 72}, self,
                                                    &CalibrationReferenceViewController::lightCalibrationWorkflowTapped,
                                                    screen.calibrationReferenceLightOutputLabel));
    screen.meterCalibrationWorkflowView.connect(row(*root, {kMargin, 316, inner, 72}, self,
                                                    &CalibrationReferenceViewController::meterCalibrationWorkflowTapped,
                                                    screen.calibrationReferenceMeterLabel));
    auto developer = screen.developerModeWorkflowView.connect(add(*root, std::make_shared<ui::View>(), {kMargin, 404, inner, 56}));
    auto developerTitle = add(*developer, text(kRowFont, 1), {16, 8, inner - 32, 40});
    developerTitle->setText("Developer mode");  // shown to developers only, not translated
    auto developerTap = std::make_shared<ui::TapGestureRecognizer>();
    developerTap->addTarget(self, &CalibrationReferenceViewController::developerCalibrationWorkflowTapped);
    developer->addGestureRecognizer(developerTap);

    // The how-to panel along the bottom edge.
    auto howTo = screen.howToView.connect(add(*root, std::make_shared<ui::View>(), {0, H - 150, W, 150},
                                              kWide | AutoresizingMask::flexibleTopMargin));
    howTo->setBackgroundColor(ui::Color::white(1, 0.12));
    CalibrationReferenceViewController::styleHowToView(*howTo);
    screen.calibrationReferenceNeedHelpLabel.connect(add(*howTo, text(kBodyFont, 2), {kMargin, 16, inner, 44}));
    auto howToButton = screen.howToButton.connect(add(*howTo, titled(), {kMargin, 72, inner, 48}));
    howToButton->addTarget(self, &CalibrationReferenceViewController::howToButtonTapped, ui::ControlEvents::touchUpInside);

    // Over everything: black while the calibration counts down, otherwise invisible.
    auto blackout = screen.blackoutViewOverlay.connect(add(*root, std::make_shared<ui::View>(), bounds, kFill));
    blackout->setBackgroundColor(ui::Color::blackColor());
    blackout->setAlpha(0);
    blackout->setUserInteractionEnabled(false);
    return root;
}

std::shared_ptr<ui::View> buildInfoScreen(CalibrationInfoViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double H = bounds.height();
    const double inner = W - 2 * kMargin;
    auto root = screenWithCloseButton(screen, &CalibrationInfoViewController::closeButtonTapped, "closeButton");
    auto self = std::dynamic_pointer_cast<CalibrationInfoViewController>(screen.shared_from_this());
    screen.whyCalibrateHeading.connect(add(*root, text(kHeadingFont, 2), {kMargin, 72, inner, 72}));
    screen.whyCalibrateSublabel.connect(add(*root, text(kRowFont, 2), {kMargin, 152, inner, 48}));
    screen.whyCalibrateInfoText.connect(add(*root, text(kBodyFont), {kMargin, 208, inner, H - 400}));
    auto read = screen.readGuideButton.connect(bottomButton(*root, {kMargin, H - 176, inner, 52}, ButtonStyle::secondary));
    read->addTarget(self, &CalibrationInfoViewController::ReadGuideButtonTapped, ui::ControlEvents::touchUpInside);
    auto gotIt = screen.gotItButton.connect(bottomButton(*root, {kMargin, H - 108, inner, 52}, ButtonStyle::primary));
    gotIt->addTarget(self, &CalibrationInfoViewController::proceedTouched, ui::ControlEvents::touchUpInside);
    return root;
}

}  // namespace

void registerCalibrationStoryboard() {
    ui::Storyboard::registerScene<CalibrationReferenceViewController>("Calibration", "CalibrationReferenceViewController",
                                                                      &buildReferenceScreen);
    ui::Storyboard::registerScene<CalibrationInfoViewController>("Calibration", "CalibrationInfoViewController",
                                                                 &buildInfoScreen);
}

}  // namespace vantelo
