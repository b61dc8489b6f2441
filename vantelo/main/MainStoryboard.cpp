#include "vantelo/main/MainStoryboard.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "platform/foundation/WeakFrom.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResource.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/main/AlertScreenViewController.h"
#include "vantelo/main/LightSourceCarouselLayout.h"
#include "vantelo/main/LightSourceCollectionViewCell.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/MeasurementContentViewController.h"
#include "vantelo/main/MeasurementPageViewController.h"
#include "vantelo/main/MeasurementValueFormatting.h"
#include "vantelo/main/SceneBuilding.h"
#include "vantelo/main/WelcomeViewController.h"

namespace vantelo {
namespace {

using scene::add;
using scene::text;
using ui::AutoresizingMask;
using ui::Rect;

constexpr auto kCentre = ui::TextAlignment::center;

constexpr unsigned kFill = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
constexpr unsigned kCentred = AutoresizingMask::flexibleLeftMargin | AutoresizingMask::flexibleRightMargin;
constexpr unsigned kTop = kCentred | AutoresizingMask::flexibleBottomMargin;
constexpr unsigned kBottom = kCentred | AutoresizingMask::flexibleTopMargin;
// The page ends below the light hours of the DLI page, which take the place the advanced readings
// have on the other pages. Kept that short, the page indicator and the diffuser button below it
// stay clear of the hold button on a 4.7-inch phone.
constexpr double kPagerHeight = 310;   // points
constexpr double kLowerSlotY = 210;    // points, where a page's light hours or advanced readings begin
constexpr double kStatusBarMargin = 16;      // points, below the status bar of a square-cornered phone
constexpr double kBottomZone = 188;    // points kept for the page indicator and the hold button

const ui::Font kTitleFont("SourceSerifPro-Semibold", 20);
const ui::Font kTextFont("NunitoSans-Regular", 16);
const ui::Font kSmallFont("NunitoSans-SemiBold", 13);
const ui::Font kValueFont("NunitoSans-Bold", 72);

std::shared_ptr<ui::Button> imageButton(const std::string& image) {
    auto button = std::make_shared<ui::Button>();
    button->setImage(ui::requiredImage(image), ui::ControlState::normal);
    return button;
}

struct Pinned {
    std::shared_ptr<ui::LayoutConstraint> top;
    std::shared_ptr<ui::LayoutConstraint> height;
};

// Places `child` by constraints on `parent`: left edge and width as in `frame`, its top
// `frame.origin.y` points below the anchor `below`, its height as in `frame`.
Pinned pin(ui::View& parent, const std::shared_ptr<ui::View>& child, Rect frame, ui::LayoutAnchor below) {
    child->setFrame(frame);
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent.addSubview(child);
    Pinned pinned{child->topAnchor().constraintEqualTo(below, frame.origin.y),
                  child->heightAnchor().constraintEqualToConstant(frame.height())};
    parent.addConstraints({
        child->leftAnchor().constraintEqualTo(parent.leftAnchor(), frame.origin.x),
        child->widthAnchor().constraintEqualToConstant(frame.width()),
        pinned.height,
        pinned.top,
    });
    return pinned;
}

// The light-source carousel's cell: the padded picture on top (the picture fills
// kPictureShare of its width), the family and the member's name below, the whole cell tappable.
constexpr double kCarouselHeight = 152;  // points
constexpr double kCarouselRaised = 300;  // points from the screen's bottom to the raised strip's top
constexpr double kCellPictureSide = LightSourceCarouselLayout::itemSize.width;  // points
// The picture's share of the padded image's width (64-point pictures with 15 points each side).
constexpr double kPictureShare = 64.0 / (64.0 + 2 * LightSourceCollectionViewCell::pictureMarginSide);

std::shared_ptr<ui::CollectionViewCell> buildLightSourceCell() {
    const auto size = LightSourceCarouselLayout::itemSize;
    auto cell = std::make_shared<LightSourceCollectionViewCell>(Rect{0, 0, size.width, size.height});
    auto content = cell->contentView();
    auto picture = cell->imageView.connect(
        add(*content, std::make_shared<ui::ImageView>(), {0, 0, kCellPictureSide, kCellPictureSide}, AutoresizingMask::none));
    picture->setContentMode(ui::ContentMode::scaleAspectFit);
    cell->titleLabel.connect(
        add(*content, text(kSmallFont, 1, kCentre), {0, kCellPictureSide * 0.75, size.width, 18}, AutoresizingMask::none));
    cell->subtitleLabel.connect(add(*content, text(ui::Font("NunitoSans-Regular", 11), 2, kCentre),
                                    {0, kCellPictureSide * 0.75 + 20, size.width, 30}, AutoresizingMask::none));
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(cell, &LightSourceCollectionViewCell::cellTapped);
    cell->addGestureRecognizer(tap);
    return cell;
}

// The main screen ------------------------------------------------------------------------------

std::shared_ptr<ui::View> buildMainScreen(MainViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double H = bounds.height();
    auto root = scene::blackRoot();
    auto self = foundation::sharedFrom(&screen);

    // The camera picture, the marks drawn over it, and the position indicator.
    auto picture = screen.imageView.connect(add(*root, std::make_shared<ui::ImageView>(), bounds, kFill));
    picture->setContentMode(ui::ContentMode::scaleAspectFill);
    picture->setClipsToBounds(true);
    screen.boundingBoxView.connect(add(*root, std::make_shared<ui::View>(), bounds, kFill))->setUserInteractionEnabled(false);
    screen.crosshairsOverlayView.connect(add(*root, std::make_shared<ui::View>(), bounds, kFill))
        ->setUserInteractionEnabled(false);
    // The pages sit between the top buttons and the hold button, as high as there is room for.
    const double pagerTop = std::max(72.0, std::round(H * 0.14));
    const double pagerHeight = std::min(kPagerHeight, H - kBottomZone - pagerTop);
    const double squareY = pagerTop + pagerHeight / 2;
    auto square =
        screen.measurementSquare.connect(add(*root, std::make_shared<ui::View>(), {W / 2 - 40, squareY - 40, 80, 80}, kTop));
    square->layer().setBorderWidth(2);
    square->layer().setBorderColor(ui::Color::white(1, 0.5));
    square->setUserInteractionEnabled(false);
    auto white =
        screen.measurementSquareWhite.connect(add(*root, std::make_shared<ui::View>(), {W / 2 - 30, squareY - 30, 60, 60}, kTop));
    white->layer().setBorderWidth(3);
    white->layer().setBorderColor(ui::Color::whiteColor());
    white->setUserInteractionEnabled(false);

    // The pager of the four pages, its indicator and the diffuser button below it.
    auto container = screen.measurementContainerView.connect(
        add(*root, std::make_shared<ui::View>(), {0, pagerTop, W, pagerHeight}, AutoresizingMask::flexibleWidth));
    auto pages = screen.paginationControl.connect(add(
        *root, std::make_shared<ui::PageControl>(), {0, container->frame().maxY() + 8, W, 24}, AutoresizingMask::flexibleWidth));
    pages->setNumberOfPages(MeasurementPageViewController::PAGE_COUNT);
    pages->setUserInteractionEnabled(false);
    auto diffuser = imageButton("icon-diffuser");
    screen.diffuserButtonSpacingToPagination.connect(
        pin(*root, diffuser, {W / 2 - 22, 80, 44, 44}, pages->bottomAnchor()).top);
    screen.diffuserButton.connect(diffuser);

    // The buttons along the top edge, moved down on displays with rounded corners.
    auto settings = imageButton("icon-settings");
    settings->setOutletName("settingsButton");  // connected by its action only
    screen.settingsButtonTopMargin.connect(pin(*root, settings, {W - 60, kStatusBarMargin, 44, 44}, root->topAnchor()).top);
    auto info = imageButton("icon-guides");
    // The guides button sits on the left: its tooltip points at it from its right.
    screen.infoButtonTopMargin.connect(pin(*root, info, {16, kStatusBarMargin, 44, 44}, root->topAnchor()).top);
    screen.infoButton.connect(info);
    auto sprinkle = std::make_shared<ui::ImageView>(ui::requiredImage("sprinkle"));
    pin(*root, sprinkle, {52, -4, 12, 12}, info->topAnchor());
    screen.infoButtonSprinkle.connect(sprinkle);
    // Below the guides button, and moved down with it on displays with rounded corners.
    auto developer = imageButton("icon-developer");
    pin(*root, developer, {16, 16, 44, 44}, info->bottomAnchor());
    screen.developerButton.connect(developer);
    auto holdText = text(ui::Font("NunitoSans-Bold", 16), 1, kCentre);
    holdText->setText(foundation::localized("main.hold.label"));
    screen.holdLabelTopMargin.connect(pin(*root, holdText, {W / 2 - 60, kStatusBarMargin + 4, 120, 36}, root->topAnchor()).top);
    screen.holdLabel.connect(holdText);

    // The carousel over the darkened screen: raised, the strip ends just above the hold button and
    // the ring sits around the picture of the middle item.
    auto darken = screen.screenDarkenView.connect(add(*root, std::make_shared<ui::View>(), bounds, kFill));
    darken->setAlpha(0);
    const double carouselTop = H - kCarouselRaised;
    const double pictureCentreY = carouselTop + (kCarouselHeight - LightSourceCarouselLayout::itemSize.height) / 2 +
                                  kCellPictureSide * kPictureShare / 2;
    auto ring = screen.lightSourceSelectionCircle.connect(
        add(*darken, std::make_shared<ui::View>(), {W / 2 - 36, pictureCentreY - 36, 72, 72}, kBottom));
    ring->setUserInteractionEnabled(false);
    auto carousel = std::make_shared<ui::CollectionView>(Rect{0, H + 20, W, kCarouselHeight},
                                                         std::make_shared<LightSourceCarouselLayout>());
    carousel->registerCell(LightSourceCollectionViewCell::reuseIdentifier, &buildLightSourceCell);
    carousel->setAlpha(0);
    carousel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(carousel);
    root->addConstraints({
        carousel->leftAnchor().constraintEqualTo(root->leftAnchor()),
        carousel->widthAnchor().constraintEqualTo(root->widthAnchor()),
        carousel->heightAnchor().constraintEqualToConstant(kCarouselHeight),
    });
    auto down = carousel->topAnchor().constraintEqualTo(root->bottomAnchor(), 20);
    auto up = carousel->topAnchor().constraintEqualTo(root->bottomAnchor(), -kCarouselRaised);
    root->addConstraint(down);
    screen.lightSourceSelectorDown.connect(down);
    screen.lightSourceSelectorUp.connect(up);
    screen.lightSourceCollectionView.connect(carousel);

    // The light-source menu and the hold button along the bottom edge.
    auto menu = screen.lightSourceMenuButton.connect(
        add(*root, std::make_shared<ui::Button>(), {24, H - 132, 64, 64}, AutoresizingMask::flexibleTopMargin));
    menu->addTarget(self, &MainViewController::lightSourceMenuButtonTapped, ui::ControlEvents::touchUpInside);
    auto hold = screen.holdButton.connect(add(*root, imageButton("hold-button"), {W / 2 - 48, H - 148, 96, 96}, kBottom));
    hold->setTitleColor(ui::Color::whiteColor(), ui::ControlState::normal);
    hold->layer().setCornerRadius(48);
    hold->addTarget(self, &MainViewController::holdButtonTouchedDown, ui::ControlEvents::touchDown);
    hold->addTarget(self, &MainViewController::holdButtonTouchedUp, ui::ControlEvents::touchUpInside);
    hold->addTarget(self, &MainViewController::holdButtonTouchExit, ui::ControlEvents::touchDragExit);
    hold->addTarget(self, &MainViewController::holdButtonTouchCancelled, ui::ControlEvents::touchCancel);

    settings->addTarget(self, &MainViewController::settingsButtonTapped, ui::ControlEvents::touchUpInside);
    info->addTarget(self, &MainViewController::infoButtonTapped, ui::ControlEvents::touchUpInside);
    developer->addTarget(self, &MainViewController::developerButtonTapped, ui::ControlEvents::touchUpInside);
    diffuser->addTarget(self, &MainViewController::diffuserButtonTapped, ui::ControlEvents::touchUpInside);

    // The walkthrough's panels, hidden until a step shows them.
    // The top panel grows down from the top edge, the bottom one up from the bottom edge; each
    // step sets their heights.
    auto topPanel = std::make_shared<ui::View>();
    screen.onboardingTopHeight.connect(pin(*root, topPanel, {0, 0, W, 0}, root->topAnchor()).height);
    screen.onboardingViewTop.connect(topPanel)->setHidden(true);
    auto bottomPanel = std::make_shared<ui::View>(Rect{0, H, W, 0});
    bottomPanel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(bottomPanel);
    auto bottomHeight = bottomPanel->heightAnchor().constraintEqualToConstant(0);
    root->addConstraints({
        bottomPanel->leftAnchor().constraintEqualTo(root->leftAnchor()),
        bottomPanel->widthAnchor().constraintEqualTo(root->widthAnchor()),
        bottomPanel->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        bottomHeight,
    });
    screen.onboardingBottomHeight.connect(bottomHeight);
    screen.onboardingViewBottom.connect(bottomPanel)->setHidden(true);
    screen.onboardingTopHeadingLabel.connect(add(*topPanel, text(kTitleFont, 1, kCentre), {24, 64, W - 48, 32}, kTop));
    auto topText = text(kTextFont, 0, kCentre);
    screen.onboardingTopLabelConstraint.connect(pin(*topPanel, topText, {24, 104, W - 48, 96}, topPanel->topAnchor()).top);
    screen.onboardingTopLabel.connect(topText);
    auto topImage = std::make_shared<ui::ImageView>();
    screen.onboardingTopImageConstraint.connect(pin(*topPanel, topImage, {W / 2 - 40, 208, 80, 80}, topPanel->topAnchor()).top);
    screen.onboardingTopImage.connect(topImage);
    auto bottomText = text(kTextFont, 0, kCentre);
    screen.onboardingBottomLabelConstraint.connect(
        pin(*bottomPanel, bottomText, {24, 24, W - 48, 96}, bottomPanel->topAnchor()).top);
    screen.onboardingBottomLabel.connect(bottomText);
    screen.onboardingBottomImage.connect(add(*bottomPanel, std::make_shared<ui::ImageView>(), {W / 2 - 40, 128, 80, 80}, kTop));
    // The action button is used while the top panel covers the whole screen, the skip button while
    // it ends above the part being explained: both sit in the top panel.
    auto action =
        screen.onboardingActionButton.connect(add(*topPanel, std::make_shared<ui::Button>(), {24, H - 120, W - 48, 52}, kTop));
    action->setBackgroundColor(ui::Color::named("color-button"));
    action->layer().setCornerRadius(8);
    action->addTarget(self, &MainViewController::onboardingActionButtonTapped, ui::ControlEvents::touchUpInside);
    auto skip =
        screen.onboardingSkipButton.connect(add(*topPanel, std::make_shared<ui::Button>(), {W - 120, kStatusBarMargin, 96, 32}, kTop));
    skip->addTarget(self, &MainViewController::onboardingSkipButtonTapped, ui::ControlEvents::touchUpInside);

    // The touch lock: a dark band at each edge with a line of text, hidden while touches work.
    auto topBand = screen.underWaterTopTop.connect(add(*root, std::make_shared<ui::View>(), {0, 0, W, 120}, kTop));
    topBand->setBackgroundColor(ui::Color::blackColor());
    auto topGradient = screen.underWaterTopGradient.connect(add(*root, std::make_shared<GradientView>(), {0, 120, W, 60}, kTop));
    topGradient->setFirstColor(ui::Color::blackColor());
    screen.underWaterTopLabel.connect(add(*root, text(kTextFont, 2, kCentre), {24, 56, W - 48, 48}, kTop));
    auto bottomGradient =
        screen.underWaterBottomGradient.connect(add(*root, std::make_shared<GradientView>(), {0, H - 180, W, 60}, kBottom));
    bottomGradient->setSecondColor(ui::Color::blackColor());
    auto bottomBand =
        screen.underWaterBottomBottom.connect(add(*root, std::make_shared<ui::View>(), {0, H - 120, W, 120}, kBottom));
    bottomBand->setBackgroundColor(ui::Color::blackColor());
    screen.underWaterBottomLabel.connect(add(*root, text(kTextFont, 2, kCentre), {24, H - 104, W - 48, 48}, kBottom));
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{
             topBand, topGradient, screen.underWaterTopLabel.get(), bottomGradient, bottomBand,
             screen.underWaterBottomLabel.get()}) {
        part->setHidden(true);
    }

    // The measurement information over its own darkened screen.
    auto infoDarken = screen.screenDarkenViewMeasurementInfo.connect(add(*root, std::make_shared<ui::View>(), bounds, kFill));
    infoDarken->setAlpha(0);
    auto card = screen.measurementInfoView.connect(
        add(*root, std::make_shared<ui::View>(), {24, H / 2 - 200, W - 48, 400},
            kCentred | AutoresizingMask::flexibleTopMargin | AutoresizingMask::flexibleBottomMargin));
    card->setAlpha(0);
    card->setUserInteractionEnabled(false);
    card->layer().setCornerRadius(16);
    card->setBackgroundColor(ui::Color::white(0.12, 0.95));
    screen.measurementInfoTitleLabel.connect(add(*card, text(kTitleFont, 1), {20, 20, W - 88, 28}, AutoresizingMask::none));
    screen.measurementInfoDescriptionLabel.connect(add(*card, text(kTextFont), {20, 60, W - 88, 320}, AutoresizingMask::none));

    // The pager, embedded once its container is in place.
    auto pager = ui::Storyboard::named("Main")->instantiate<MeasurementPageViewController>("MeasurementPageViewController");
    screen.performEmbedSegue(MainViewController::embedPagerSegue, pager, container);

    screen.outletsConnected();
    return root;
}

// The pager and its pages -----------------------------------------------------------------------

std::shared_ptr<ui::View> buildPager(MeasurementPageViewController&) {
    return std::make_shared<ui::View>(Rect{0, 0, ui::Screen::main().bounds().width(), kPagerHeight});
}

std::shared_ptr<ui::View> buildPage(MeasurementContentViewController& page) {
    const double W = ui::Screen::main().bounds().width();
    auto root = std::make_shared<ui::View>(Rect{0, 0, W, kPagerHeight});
    auto self = foundation::sharedFrom(&page);

    page.pageDescriptionLabel.connect(add(*root, text(kTitleFont, 1, kCentre), {56, 0, W - 112, 32}, kTop));
    auto info = page.measurementInfoButton.connect(add(*root, imageButton("icon-info"), {W - 52, 0, 36, 36}, kTop));
    info->addTarget(self, &MeasurementContentViewController::measurementInfoButtonTapped, ui::ControlEvents::touchUpInside);

    const Rect valueFrame{W / 2 - 160, 44, 320, 96};
    auto value = page.measurementValueLabel.connect(add(*root, text(kValueFont, 1, kCentre), valueFrame, kTop));
    value->setUserInteractionEnabled(true);  // five taps switch the rounding off
    auto blurred = page.blurryTextView.connect(add(*root, std::make_shared<ui::ImageView>(), valueFrame, kTop));
    blurred->setHidden(true);
    auto enable = page.centerButton.connect(add(*root, std::make_shared<ui::Button>(), {W / 2 - 100, 68, 200, 48}, kTop));
    enable->setBackgroundColor(ui::Color::named("color-button"));
    enable->layer().setCornerRadius(24);
    enable->setHidden(true);
    enable->addTarget(self, &MeasurementContentViewController::centerButtonTapped, ui::ControlEvents::touchUpInside);

    page.measurementUnitLabel.connect(add(*root, text(ui::Font("NunitoSans-Bold", 22), 1, kCentre), {16, 146, W - 32, 30}, kTop));
    page.measurementUnitDescriptionLabel.connect(add(*root, text(kSmallFont, 1, kCentre), {16, 178, W - 32, 20}, kTop));

    // The light hours of the DLI page.
    auto hours = page.dliSelectionView.connect(add(*root, std::make_shared<ui::View>(), {W / 2 - 150, kLowerSlotY, 300, 96}, kTop));
    auto minus = page.minusButton.connect(add(*hours, imageButton("icon-minus"), {0, 0, 48, 48}, AutoresizingMask::none));
    minus->addTarget(self, &MeasurementContentViewController::minusButtonTapped, ui::ControlEvents::touchUpInside);
    page.dliHrsLabel.connect(
        add(*hours, text(ui::Font("NunitoSans-Bold", 22), 1, kCentre), {60, 6, 180, 36}, AutoresizingMask::none));
    auto plus = page.plusButton.connect(add(*hours, imageButton("icon-plus"), {252, 0, 48, 48}, AutoresizingMask::none));
    plus->addTarget(self, &MeasurementContentViewController::plusButtonTapped, ui::ControlEvents::touchUpInside);
    std::vector<std::string> presets;
    for (double preset : MeasurementContentViewController::DLI_HOURS_PRESETS) presets.push_back(formatDliHours(preset) + " h");
    auto segments = page.dliSwitch.connect(
        add(*hours, std::make_shared<ui::SegmentedControl>(presets), {0, 58, 300, 34}, AutoresizingMask::none));
    segments->addTarget(self, &MeasurementContentViewController::dliSegmentedControlChanged, ui::ControlEvents::valueChanged);

    // The advanced readings: average and peak side by side (the CCT page widens the average). The
    // DLI page never shows them, so they share the light hours' place.
    auto readings = page.advancedReadingsView.connect(
        add(*root, std::make_shared<ui::View>(), {W / 2 - 160, kLowerSlotY, 320, 80}, kTop));
    readings->layer().setCornerRadius(12);
    readings->setClipsToBounds(true);
    auto average = std::make_shared<ui::View>(Rect{0, 0, 160, 80});
    average->setTranslatesAutoresizingMaskIntoConstraints(false);
    readings->addSubview(average);
    auto averageWidth = average->widthAnchor().constraintEqualToConstant(160);
    readings->addConstraints({average->leftAnchor().constraintEqualTo(readings->leftAnchor()),
                              average->topAnchor().constraintEqualTo(readings->topAnchor()),
                              average->heightAnchor().constraintEqualToConstant(80), averageWidth});
    page.advancedReadingsAverageViewWidthConstraint.connect(averageWidth);
    page.advancedReadingsAverageLabel.connect(
        add(*average, text(kSmallFont, 1, kCentre), {0, 10, 160, 20}, AutoresizingMask::flexibleWidth));
    page.averageValueLabel.connect(
        add(*average, text(ui::Font("NunitoSans-Bold", 24), 1, kCentre), {0, 34, 160, 34}, AutoresizingMask::flexibleWidth));
    auto divider = page.advancedReadingsDividerView.connect(
        add(*readings, std::make_shared<ui::View>(), {159.5, 12, 1, 56}, AutoresizingMask::none));
    divider->setBackgroundColor(ui::Color::white(1, 0.4));
    auto peak = page.advancedReadingsPeakView.connect(
        add(*readings, std::make_shared<ui::View>(), {160, 0, 160, 80}, AutoresizingMask::none));
    page.advancedReadingsPeakLabel.connect(add(*peak, text(kSmallFont, 1, kCentre), {0, 10, 160, 20}, AutoresizingMask::none));
    page.peakValueLabel.connect(
        add(*peak, text(ui::Font("NunitoSans-Bold", 24), 1, kCentre), {0, 34, 160, 34}, AutoresizingMask::none));

    page.outletsConnected();
    return root;
}

// The alert screen -------------------------------------------------------------------------------

// The close button in the top right corner, the title, the upper paragraph, the picture, the lower
// paragraph and the action button along the bottom.
std::shared_ptr<ui::View> buildAlertScreen(AlertScreenViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double H = bounds.height();
    auto root = scene::blackRoot();
    auto self = foundation::sharedFrom(&screen);
    scene::closeButton(*root, screen, &AlertScreenViewController::dismissButtonTapped, "dismissButton");  // no outlet holds it
    screen.titleLabel.connect(add(*root, text(kTitleFont, 2, kCentre), {24, 72, W - 48, 56}, kTop));
    screen.upperParagraphLabel.connect(add(*root, text(kTextFont, 0, kCentre), {24, 136, W - 48, 72}, kTop));
    auto picture = screen.imageView.connect(add(*root, std::make_shared<ui::ImageView>(), {W / 2 - 80, 216, 160, 160}, kTop));
    picture->setContentMode(ui::ContentMode::scaleAspectFit);
    screen.lowerParagraphLabel.connect(add(*root, text(kTextFont, 0, kCentre), {24, 384, W - 48, H - 384 - 96}, kTop));
    auto action = screen.actionButton.connect(add(*root, std::make_shared<ui::Button>(), {24, H - 80, W - 48, 52}, kBottom));
    action->setBackgroundColor(ui::Color::named("color-button"));
    action->layer().setCornerRadius(8);
    action->addTarget(self, &AlertScreenViewController::actionButtonTapped, ui::ControlEvents::touchUpInside);
    return root;
}

// The terms screen ---------------------------------------------------------------------------------

// The title and the three paragraphs from the top, the terms link and the accept button in a panel
// along the bottom edge.
std::shared_ptr<ui::View> buildWelcomeScreen(WelcomeViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double H = bounds.height();
    auto root = scene::blackRoot();
    auto self = foundation::sharedFrom(&screen);
    screen.titleLabel.connect(add(*root, text(kTitleFont, 2), {24, 72, W - 48, 56}, kTop));
    screen.firstParagraphLabel.connect(add(*root, text(kTextFont), {24, 144, W - 48, 88}, kTop));
    screen.secondParagraphLabel.connect(add(*root, text(kTextFont), {24, 240, W - 48, 88}, kTop));
    screen.thirdParagraphLabel.connect(add(*root, text(kTextFont), {24, 336, W - 48, 88}, kTop));
    auto panel = screen.buttonView.connect(add(*root, std::make_shared<ui::View>(), {0, H - 168, W, 168}, kBottom));
    auto terms = screen.termsAndConditionsButton.connect(
        add(*panel, std::make_shared<ui::Button>(), {24, 16, W - 48, 52}, AutoresizingMask::none));
    terms->layer().setBorderWidth(1);
    terms->layer().setCornerRadius(8);
    terms->addTarget(self, &WelcomeViewController::termsAndConditionsTapped, ui::ControlEvents::touchUpInside);
    auto accept = screen.acceptAndContinueButton.connect(
        add(*panel, std::make_shared<ui::Button>(), {24, 84, W - 48, 52}, AutoresizingMask::none));
    accept->setBackgroundColor(ui::Color::named("color-button"));
    accept->layer().setCornerRadius(8);
    accept->addTarget(self, &WelcomeViewController::acceptTermsTapped, ui::ControlEvents::touchUpInside);
    screen.outletsConnected();
    return root;
}

}  // namespace

void registerMainStoryboard() {
    ui::Storyboard::registerScene<WelcomeViewController>("Main", "WelcomeViewController", &buildWelcomeScreen);
    ui::Storyboard::registerScene<AlertScreenViewController>("Main", "AlertScreenViewController", &buildAlertScreen);
    ui::Storyboard::registerScene<MainViewController>("Main", "MainViewController", &buildMainScreen);
    ui::Storyboard::registerScene<MeasurementPageViewController>("Main", "MeasurementPageViewController", &buildPager);
    ui::Storyboard::registerScene<MeasurementContentViewController>("Main", "MeasurementContentViewController", &buildPage);
    ui::Storyboard::setInitialScene("Main", "MainViewController");
}

}  // namespace vantelo
