#include "vantelo/main/MainStoryboard.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "platform/foundation/WeakFrom.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Control.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResource.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TouchArea.h"
#include "vantelo/main/AlertScreenViewController.h"
#include "vantelo/main/LightSourceCarouselLayout.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/LightSourceCollectionViewCell.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/MeasurementContentViewController.h"
#include "vantelo/main/MeasurementPageViewController.h"
#include "vantelo/main/MeasurementValueFormatting.h"
#include "vantelo/support/SceneBuilding.h"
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
// A page's content from the top: its title (two lines where a language needs them), the value,
// its unit, and the light hours of the DLI page in the place the advanced readings have on the
// other pages. Below 600 points the value is smaller and the rows closer, so that a 4-inch phone
// keeps the whole page above the hold button.
struct PageMetrics {
    double valueY;
    double valueHeight;
    double valueFontSize;
    double unitY;
    double unitHeight;
    double unitDescriptionY;
    double unitDescriptionHeight;
    double lowerSlotY;  // where a page's light hours or advanced readings begin
};
constexpr PageMetrics kRegularPage{44, 96, 72, 146, 30, 178, 20, 210};
constexpr PageMetrics kCompactPage{48, 70, 56, 118, 28, 146, 16, 166};
constexpr double kPageTitleHeight = 48;  // points, two lines of the title font
constexpr double kLowerSlotHeight = 96;  // points, the light hours

const PageMetrics& pageMetrics() { return isShortScreen() ? kCompactPage : kRegularPage; }

constexpr double kStatusBarMargin = 16;  // points, below the status bar of a square-cornered phone
// The walkthrough's skip button: its width where its title fits, and the room its title keeps from
// its edges where the button grows for a longer one.
constexpr double kSkipButtonWidth = 96;    // points
constexpr double kSkipButtonPadding = 16;  // points
constexpr double kHoldSide = 96;         // points
// Below the hold button: room for a thumb, less where a 4-inch phone needs the height for the pages.
constexpr double kHoldBottomMargin = 52;       // points
constexpr double kShortHoldBottomMargin = 12;  // points
constexpr double kDiffuserSide = 44;           // points
// Between the diffuser button and the hold button; closer on a 4-inch phone, where the diffuser
// tooltip above the diffuser button would otherwise reach the middle of the screen and take the
// swipe that turns the pages.
constexpr double kDiffuserAboveHold = 8;       // points
constexpr double kShortDiffuserAboveHold = 4;  // points
constexpr double kPageIndicatorHeight = 24;    // points
constexpr double kPagesAboveIndicator = 8;     // points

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
// kPictureShare of its width), the family and the member's name below it, the whole cell
// tappable. The texts start below the picture's frame, not on its transparent margin: a family
// that takes two lines in its language would reach from the margin onto the picture, and the
// card's 146 points hold the picture, two lines of family and two of name.
constexpr double kCarouselHeight = 152;  // points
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
    using Cell = LightSourceCollectionViewCell;
    cell->titleLabel.connect(add(*content, text(kSmallFont, Cell::titleLines, kCentre),
                                 {0, kCellPictureSide, size.width, Cell::titleLineHeight}, AutoresizingMask::none));
    cell->subtitleLabel.connect(add(*content, text(ui::Font("NunitoSans-Regular", 11), 2, kCentre),
                                    {0, kCellPictureSide + Cell::titleLineHeight + Cell::titleToSubtitle, size.width, 30},
                                    AutoresizingMask::none));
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
    // The buttons along the top edge: on a display with rounded corners the screen moves them
    // down by its own margin when it loads, and at every layout it keeps them clear of the status
    // bar or the sensor housing (MainViewController::keepTopControlsBelowSafeArea). The pages
    // start below where they end, found from the root's own safe-area top when it lays out.
    const double topMargin = kStatusBarMargin;
    // From the bottom edge up: the hold button, the diffuser button just above it, the page
    // indicator at the diffuser button's spacing above that. The pages take all the height from
    // below the top buttons to the indicator, so a swipe across the middle of any phone turns them.
    const double holdY = H - kHoldSide - (isShortScreen() ? kShortHoldBottomMargin : kHoldBottomMargin);
    const double diffuserY = holdY - (isShortScreen() ? kShortDiffuserAboveHold : kDiffuserAboveHold) - kDiffuserSide;
    const double spacing = MainViewController::diffuserButtonSpacing(
        ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad, H);
    const double indicatorY = diffuserY - spacing - kPageIndicatorHeight;
    // Below the top buttons, wherever the screen has put them.
    const auto pagerTopBelow = [H](double buttonsTop) { return std::max(buttonsTop + 44 + 8, std::round(H * 0.14)); };
    const double pagesBottom = indicatorY - kPagesAboveIndicator;
    const double pagerTop = pagerTopBelow(topMargin);
    const double squareY = (pagerTop + pagesBottom) / 2;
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
        add(*root, std::make_shared<ui::View>(), {0, pagerTop, W, pagesBottom - pagerTop}, AutoresizingMask::flexibleWidth));
    auto pages = screen.paginationControl.connect(
        add(*root, std::make_shared<ui::PageControl>(), {0, indicatorY, W, kPageIndicatorHeight}, AutoresizingMask::flexibleWidth));
    pages->setNumberOfPages(MeasurementPageViewController::PAGE_COUNT);
    pages->setUserInteractionEnabled(false);
    auto diffuser = imageButton("icon-diffuser");
    screen.diffuserButtonSpacingToPagination.connect(
        pin(*root, diffuser, {W / 2 - kDiffuserSide / 2, spacing, kDiffuserSide, kDiffuserSide}, pages->bottomAnchor()).top);
    screen.diffuserButton.connect(diffuser);

    // The buttons along the top edge, moved down on displays with rounded corners.
    auto settings = imageButton("icon-settings");
    settings->setOutletName("settingsButton");  // connected by its action only
    screen.settingsButtonTopMargin.connect(pin(*root, settings, {W - 60, topMargin, 44, 44}, root->topAnchor()).top);
    auto info = imageButton("icon-guides");
    // The guides button sits on the left: its tooltip points at it from its right.
    screen.infoButtonTopMargin.connect(pin(*root, info, {16, topMargin, 44, 44}, root->topAnchor()).top);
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
    screen.holdLabelTopMargin.connect(pin(*root, holdText, {W / 2 - 60, topMargin + 4, 120, 36}, root->topAnchor()).top);
    screen.holdLabel.connect(holdText);

    // The carousel over the darkened screen: raised, the strip ends just above the hold button and
    // the ring sits around the picture of the middle item.
    auto darken = screen.screenDarkenView.connect(add(*root, std::make_shared<ui::View>(), bounds, kFill));
    darken->setAlpha(0);
    // Raised, the strip ends at the hold button's top.
    const double carouselRaised = H - holdY + kCarouselHeight;
    const double carouselTop = H - carouselRaised;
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
    auto up = carousel->topAnchor().constraintEqualTo(root->bottomAnchor(), -carouselRaised);
    root->addConstraint(down);
    screen.lightSourceSelectorDown.connect(down);
    screen.lightSourceSelectorUp.connect(up);
    screen.lightSourceCollectionView.connect(carousel);

    // The light-source menu and the hold button along the bottom edge.
    auto menu = screen.lightSourceMenuButton.connect(
        add(*root, std::make_shared<ui::Button>(), {24, holdY + (kHoldSide - 64) / 2, 64, 64}, AutoresizingMask::flexibleTopMargin));
    menu->addTarget(self, &MainViewController::lightSourceMenuButtonTapped, ui::ControlEvents::touchUpInside);
    auto hold = screen.holdButton.connect(add(*root, imageButton("hold-button"), {W / 2 - kHoldSide / 2, holdY, kHoldSide, kHoldSide}, kBottom));
    hold->setTitleColor(ui::Color::whiteColor(), ui::ControlState::normal);
    // Latched, the button reads "Tap to release", which takes two lines in its round face, and
    // three in French and Russian.
    hold->titleLabel()->setNumberOfLines(3);
    hold->titleLabel()->setTextAlignment(ui::TextAlignment::center);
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
    screen.onboardingTopHeadingLabel.connect(
        add(*topPanel, text(kTitleFont, 1, kCentre), {24, MainViewController::onboardingHeadingTop, W - 48, 32}, kTop));
    auto topText = text(kTextFont, 0, kCentre);
    const auto topTextPin = pin(*topPanel, topText, {24, 104, W - 48, MainViewController::onboardingTopLabelFullHeight}, topPanel->topAnchor());
    screen.onboardingTopLabelConstraint.connect(topTextPin.top);
    screen.onboardingTopLabelHeight.connect(topTextPin.height);
    screen.onboardingTopLabel.connect(topText);
    // The top picture hangs from the safe area's top, the label from the panel's: the steps place
    // the picture from the inset they read and the label from the picture, so that the label ends
    // 16 points above the picture on every display. The guide is the safe area's top band, made
    // as tall as the root's top inset whenever the root lays out.
    auto safeTop = std::make_shared<ui::View>();
    safeTop->setHidden(true);
    safeTop->setUserInteractionEnabled(false);
    const auto safeTopHeight = pin(*topPanel, safeTop, {0, 0, 1, 0}, topPanel->topAnchor()).height;
    auto topImage = std::make_shared<ui::ImageView>();
    screen.onboardingTopImageConstraint.connect(pin(*topPanel, topImage, {W / 2 - 40, 208, 80, 80}, safeTop->bottomAnchor()).top);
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
        screen.onboardingSkipButton.connect(add(*topPanel, std::make_shared<ui::Button>(), {W - 24 - kSkipButtonWidth, kStatusBarMargin, kSkipButtonWidth, 32}, kTop));
    // Drawn 32 points tall, it takes touches on a finger's 44.
    ui::reachByFinger(*skip);
    // The top panel hangs from the root's top: the skip button keeps 8 points below the root's own
    // safe-area top where it lies below the margin.
    // The pages reach from below the top buttons to the indicator, and the square keeps in their
    // middle (the white square with it, wherever the phone's motion has moved it).
    // The skip button keeps its right edge and grows to the left where its title needs more than
    // its width (a long translation), as a button sized to its title does.
    std::weak_ptr<ui::LayoutConstraint> buttonsTop = screen.settingsButtonTopMargin.get();
    root->place = [skip, container, square, white, pagerTopBelow, pagesBottom, buttonsTop, safeTopHeight](ui::View& view) {
        safeTopHeight->setConstant(view.safeAreaInsets().top);
        scene::setTop(*skip, scene::belowStatusBar(scene::CloseButton::kBelowStatusBar, view, kStatusBarMargin));
        const ui::Rect skipFrame = skip->frame();
        const double skipWidth = std::max(kSkipButtonWidth, std::ceil(skip->intrinsicContentSize().width) + kSkipButtonPadding);
        skip->setFrame({skipFrame.maxX() - skipWidth, skipFrame.minY(), skipWidth, skipFrame.height()});
        const auto buttons = buttonsTop.lock();
        const double top = pagerTopBelow(buttons ? buttons->constant() : kStatusBarMargin);
        scene::setTop(*container, top, pagesBottom - top);
        const double shift = (top + pagesBottom) / 2 - square->center().y;
        if (shift != 0) {
            for (ui::View* moved : {square.get(), white.get()}) moved->setCenter({moved->center().x, moved->center().y + shift});
        }
    };
    skip->addTarget(self, &MainViewController::onboardingSkipButtonTapped, ui::ControlEvents::touchUpInside);

    // The touch lock: a dark band at each edge with a line of text, hidden while touches work. The
    // top band's text lies between the buttons it covers, in their row: below it the band covers
    // the page's title on a phone, and a text of two lines would be written over the title.
    auto topBand = screen.underWaterTopTop.connect(add(*root, std::make_shared<ui::View>(), {0, 0, W, 120}, kTop));
    topBand->setBackgroundColor(ui::Color::blackColor());
    auto topGradient = screen.underWaterTopGradient.connect(add(*root, std::make_shared<GradientView>(), {0, 120, W, 60}, kTop));
    topGradient->setFirstColor(ui::Color::blackColor());
    auto lockText = text(kTextFont, 2, kCentre);
    pin(*root, lockText, {64, 0, W - 128, 44}, info->topAnchor());
    screen.underWaterTopLabel.connect(lockText);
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
    // Room for a second line of the title where a narrow phone needs it.
    screen.measurementInfoTitleLabel.connect(add(*card, text(kTitleFont, 2), {20, 12, W - 88, 48}, AutoresizingMask::none));
    screen.measurementInfoDescriptionLabel.connect(add(*card, text(kTextFont), {20, 60, W - 88, 320}, AutoresizingMask::none));

    // The pager, embedded once its container is in place.
    auto pager = ui::Storyboard::named("Main")->instantiate<MeasurementPageViewController>("MeasurementPageViewController");
    screen.performEmbedSegue(MainViewController::embedPagerSegue, pager, container);

    screen.outletsConnected();
    return root;
}

// The pager and its pages -----------------------------------------------------------------------

std::shared_ptr<ui::View> buildPager(MeasurementPageViewController&) {
    // As tall as a page's content; the main screen gives it the height there is.
    return std::make_shared<ui::View>(Rect{0, 0, ui::Screen::main().bounds().width(), pageMetrics().lowerSlotY + kLowerSlotHeight});
}

std::shared_ptr<ui::View> buildPage(MeasurementContentViewController& page) {
    const double W = ui::Screen::main().bounds().width();
    const PageMetrics& m = pageMetrics();
    auto root = std::make_shared<ui::View>(Rect{0, 0, W, m.lowerSlotY + kLowerSlotHeight});
    auto self = foundation::sharedFrom(&page);

    // Its second line reaches down to where the value's figures begin, not into them; its sides
    // keep clear of the developer button on the left and the information button on the right.
    page.pageDescriptionLabel.connect(add(*root, text(kTitleFont, 2, kCentre), {60, 0, W - 120, kPageTitleHeight}, kTop));
    auto info = page.measurementInfoButton.connect(add(*root, imageButton("icon-info"), {W - 52, 0, 36, 36}, kTop));
    info->addTarget(self, &MeasurementContentViewController::measurementInfoButtonTapped, ui::ControlEvents::touchUpInside);
    // Its top is the page's: its touch area grows down and to the sides.
    info->setTouchOutsets({0, 4, 8, 4});

    const Rect valueFrame{W / 2 - 160, m.valueY, 320, m.valueHeight};
    auto value = page.measurementValueLabel.connect(
        add(*root, text(ui::Font("NunitoSans-Bold", m.valueFontSize), 1, kCentre), valueFrame, kTop));
    value->setUserInteractionEnabled(true);  // five taps switch the rounding off
    // The blurred value stands where the value's figures do, below the title's second line: the
    // value's frame reaches up under the title, where its figures draw nothing but a picture would.
    const double blurredTop = std::max(valueFrame.minY(), kPageTitleHeight);
    auto blurred = page.blurryTextView.connect(add(*root, std::make_shared<ui::ImageView>(),
                                                   {valueFrame.minX(), blurredTop, valueFrame.width(), valueFrame.maxY() - blurredTop},
                                                   kTop));
    blurred->setHidden(true);
    auto enable = page.centerButton.connect(
        add(*root, std::make_shared<ui::Button>(), {W / 2 - 100, valueFrame.midY() - 24, 200, 48}, kTop));
    enable->setBackgroundColor(ui::Color::named("color-button"));
    enable->layer().setCornerRadius(24);
    enable->setHidden(true);
    enable->addTarget(self, &MeasurementContentViewController::centerButtonTapped, ui::ControlEvents::touchUpInside);

    page.measurementUnitLabel.connect(
        add(*root, text(ui::Font("NunitoSans-Bold", 22), 1, kCentre), {16, m.unitY, W - 32, m.unitHeight}, kTop));
    page.measurementUnitDescriptionLabel.connect(
        add(*root, text(kSmallFont, 1, kCentre), {16, m.unitDescriptionY, W - 32, m.unitDescriptionHeight}, kTop));

    // The light hours of the DLI page.
    auto hours = page.dliSelectionView.connect(add(*root, std::make_shared<ui::View>(), {W / 2 - 150, m.lowerSlotY, 300, kLowerSlotHeight}, kTop));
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
    // Its bottom is the slot's: its touch area grows up, below the minus and plus buttons.
    segments->setTouchOutsets({10, 0, 0, 0});

    // The advanced readings: average and peak side by side (the CCT page widens the average). The
    // DLI page never shows them, so they share the light hours' place.
    auto readings = page.advancedReadingsView.connect(
        add(*root, std::make_shared<ui::View>(), {W / 2 - 160, m.lowerSlotY, 320, 80}, kTop));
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
// paragraph and the action button along the bottom, above the home indicator. The texts and the
// picture are a column, each text as tall as it needs, that scrolls above the action button where
// it does not fit.
std::shared_ptr<ui::View> buildAlertScreen(AlertScreenViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double H = bounds.height();
    auto root = scene::blackRoot();
    auto self = foundation::sharedFrom(&screen);
    auto scroll = scene::columnScrollView(*root);
    scroll->bottomMargin = 0;
    scroll->bottomGap = 80 + AlertScreenViewController::textsAboveAction;
    auto title = screen.titleLabel.connect(add(*scroll, text(kTitleFont, 2, kCentre), {24, 0, W - 48, 56}, kTop));
    auto upper = screen.upperParagraphLabel.connect(add(*scroll, text(kTextFont, 0, kCentre), {24, 0, W - 48, 72}, kTop));
    auto picture = screen.imageView.connect(add(*scroll, std::make_shared<ui::ImageView>(), {W / 2 - 80, 0, 160, 160}, kTop));
    picture->setContentMode(ui::ContentMode::scaleAspectFit);
    auto lower = screen.lowerParagraphLabel.connect(
        add(*scroll, text(kTextFont, 0, kCentre), {24, 0, W - 48, std::max(0.0, H - 384 - 96)}, kTop));
    scroll->flowing = {title, upper, picture, lower};
    // At their places below a 20-point status bar.
    scroll->place = [title, upper, picture, lower](ui::View& column) {
        scene::setTop(*title, scene::belowStatusBar(72, column));
        scene::setTop(*upper, scene::belowStatusBar(136, column));
        scene::setTop(*picture, scene::belowStatusBar(216, column));
        scene::setTop(*lower, scene::belowStatusBar(384, column));
    };
    auto action = screen.actionButton.connect(add(*root, std::make_shared<ui::Button>(), {24, 0, W - 48, 52}, kBottom));
    // Above the safe area's bottom.
    root->place = [action](ui::View& view) { scene::setTop(*action, scene::safeBottom(view) - 80); };
    action->setBackgroundColor(ui::Color::named("color-button"));
    action->layer().setCornerRadius(8);
    action->addTarget(self, &AlertScreenViewController::actionButtonTapped, ui::ControlEvents::touchUpInside);
    scene::closeButton(*root, screen, &AlertScreenViewController::dismissButtonTapped, "dismissButton");  // no outlet holds it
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
    // Above the home indicator where there is one.
    root->place = [panel](ui::View& view) { scene::setTop(*panel, scene::safeBottom(view) - 168); };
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
