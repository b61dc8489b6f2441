// The light-source carousel's side of the main screen. The carousel's layout, cells and data
// source come with the carousel itself; until then it opens and closes over the darkened screen
// and activates the light source the screen has highlighted.
#include <map>
#include <string>

#include "platform/ui/ImageResource.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/SelectionFeedbackGenerator.h"
#include "vantelo/measure/Core.h"
#include "vantelo/main/MainViewController.h"

namespace vantelo {

namespace {
constexpr double kOpenDuration = 0.3;   // s
constexpr double kCloseDuration = 0.2;  // s

// Raises the carousel over the darkened screen, or lowers it out of sight.
void moveCarousel(const std::weak_ptr<MainViewController>& weak, bool open, double duration) {
    ui::View::animate(duration, 0, ui::AnimationOptions::none, [weak, open] {
        auto screen = weak.lock();
        if (!screen) return;
        auto view = screen->view();
        view->removeConstraint(open ? screen->lightSourceSelectorDown.get() : screen->lightSourceSelectorUp.get());
        view->addConstraint(open ? screen->lightSourceSelectorUp.get() : screen->lightSourceSelectorDown.get());
        screen->screenDarkenView->setAlpha(open ? 1 : 0);
        screen->lightSourceCollectionView->setAlpha(open ? 1 : 0);
        view->layoutIfNeeded();
    });
}
}  // namespace

void MainViewController::carouselOutletsConnected() {
    // LATER(LightSourceCarouselLayout): the collection view's layout gets this screen as its
    // delegate.
}

std::shared_ptr<const ui::Image> MainViewController::carouselImage(const LightSource& lightSource) {
    // LATER(LightSourceDisplay): the pictures of the carousel's displays.
    static const std::map<std::string, std::string> pictures = {
        {"led_fs", "led-fs"},       {"led_rb", "led-rb"},   {"led_wb", "led-wb"},       {"hps", "hps"},
        {"hps_de", "hps-de"},       {"fl_warm", "fl-red"},  {"fl_daylight", "fl-blue"}, {"cfl", "cfl-red"},
        {"cfl_blue", "cfl-blue"},   {"cmh", "cmh"},         {"cmh_3000k", "cmh-3000k"}, {"cmh_agro", "cmh-agro"},
        {"mh", "mh"},               {"inc", "inc"},         {"hal", "hal"},             {"sun", "sun"},
    };
    auto found = pictures.find(lightSource.key);
    if (found == pictures.end()) return nullptr;
    return ui::requiredImage(found->second);
}

void MainViewController::syncCarouselWithCore() {
    currentLightSource = Core::shared().activeLightSource();
    auto weak = weakSelf();
    foundation::DispatchQueue::main().async([weak] {
        auto screen = weak.lock();
        if (!screen) return;
        // LATER(carousel data source): reload and scroll to the current light source.
        ui::SelectionFeedbackGenerator().selectionChanged();
        if (screen->isLightSourcesHidden) {
            screen->lightSourceMenuButton->setImage(carouselImage(screen->currentLightSource), ui::ControlState::normal);
        }
    });
}

void MainViewController::lightSourceMenuButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    if (isLightSourcesHidden) {
        showLightSources();
    } else {
        activateScrolledLightSource();
    }
}

void MainViewController::showLightSources() {
    isLightSourcesHidden = false;
    moveCarousel(weakSelf(), true, kOpenDuration);
    lightSourceMenuButton->setImage(ui::requiredImage("chevron-down"), ui::ControlState::normal);
}

void MainViewController::hideLightSources() {
    if (isLightSourcesHidden) return;
    isLightSourcesHidden = true;
    if (tapToActivateTooltipView) tapToActivateTooltipView->removeFromSuperview();
    currentLightSource = Core::shared().activeLightSource();
    moveCarousel(weakSelf(), false, kCloseDuration);
    lightSourceMenuButton->setImage(carouselImage(currentLightSource), ui::ControlState::normal);
}

void MainViewController::activateScrolledLightSource() {
    Core::shared().setActiveLightSource(currentLightSource);
    hideLightSources();
}

}  // namespace vantelo
