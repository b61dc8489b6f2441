/*
 * Implements the language picker. The constructor starts the selection at the running app
 * language. viewDidLoad fills the wheel from Languages::all() and turns it to that language's row,
 * and the picker callbacks read rows from pickerContent and update selectedLanguage as the wheel
 * moves. Tapping apply compares the selection with both the running language and the one pending
 * for the next launch. If it differs, the selection is written as the single entry of the
 * appleLanguages override, analytics are recorded, and an alert is shown whose OK dismisses the
 * picker.
 */
#include "vantelo/guides/LanguagePickerViewController.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Window.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Languages.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/PresentOnTopmost.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {

LanguagePickerViewController::LanguagePickerViewController() : selectedLanguage(LocaleService::shared().appLanguage()) {}

void LanguagePickerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto self = foundation::sharedFrom(this);
    // The controller is both data source and delegate; passing weak pointers means the picker does
    // not own it.
    uiPickerView->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(self));
    uiPickerView->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(self));
    titleLabel->setText(foundation::localized("generic.language"));
    languageSelectionButton->setTitle(foundation::localized("settings.language.picker_view.button"),
                                      ui::ControlState::normal);
    applyLetterSpacing(*languageSelectionButton);
    // pickerContent stays empty until this line, so the row callbacks before it report zero rows
    // and no titles.
    pickerContent = Languages::all();
    // When the running language's key is not in the list, the wheel starts on row 0.
    int initialRow = 0;
    for (std::size_t row = 0; row < pickerContent->size(); ++row) {
        if ((*pickerContent)[row].key == selectedLanguage.key) {
            initialRow = static_cast<int>(row);
            break;
        }
    }
    // The rows are reloaded first so the picker counts the rows just filled in; the selection is
    // then set without animation.
    uiPickerView->reloadAllComponents();
    uiPickerView->selectRow(initialRow, 0, false);
}

int LanguagePickerViewController::numberOfRowsInComponent(ui::PickerView&, int) {
    return pickerContent ? static_cast<int>(pickerContent->size()) : 0;
}

std::optional<std::string> LanguagePickerViewController::titleForRow(ui::PickerView&, int row, int) {
    // Rows outside the list, or a list not yet loaded, give no title; viewForRow then shows an
    // empty label.
    if (!pickerContent || row < 0 || row >= static_cast<int>(pickerContent->size())) return std::nullopt;
    return (*pickerContent)[static_cast<std::size_t>(row)].pickerTitle();
}

std::shared_ptr<ui::View> LanguagePickerViewController::viewForRow(ui::PickerView& picker, int row, int component,
                                                                   const std::shared_ptr<ui::View>& reusing) {
    // A view offered for reuse is taken only if it is a label; any other view, or none, gets a
    // fresh label.
    auto label = std::dynamic_pointer_cast<ui::Label>(reusing);
    if (!label) label = std::make_shared<ui::Label>();
    label->setFont(ui::Font("NunitoSans-SemiBold", 20));
    label->setText(titleForRow(picker, row, component).value_or(""));
    label->setTextAlignment(ui::TextAlignment::center);
    return label;
}

void LanguagePickerViewController::didSelectRow(ui::PickerView&, int row, int) {
    // Out-of-range rows leave the earlier selection in place.
    if (!pickerContent || row < 0 || row >= static_cast<int>(pickerContent->size())) return;
    selectedLanguage = (*pickerContent)[static_cast<std::size_t>(row)];
}

std::optional<std::string> LanguagePickerViewController::pendingLanguageKey() {
    const auto& defaults = foundation::UserDefaults::standard();
    // No application-level value means nullopt: the next launch follows the device's languages.
    if (!defaults.hasApplicationValue(SettingsKey::appleLanguages)) return std::nullopt;
    auto languages = defaults.stringArray(SettingsKey::appleLanguages);
    if (!languages || languages->empty()) return std::string();  // unusable: never equal to a choice
    return languages->front();
}

void LanguagePickerViewController::languageSelectionButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    const Language& running = LocaleService::shared().appLanguage();
    // Compared with what the next launch will run in, not only with the running language: a
    // choice made earlier in this run and not yet applied can be taken back.
    const auto pending = pendingLanguageKey();
    // If the selection and the running language are both English and nothing is pending, the
    // picker just closes. If German was chosen earlier this run, the pending key differs, so
    // English is written back and the earlier choice is undone.
    if (selectedLanguage == running && (!pending || *pending == running.key)) {
        dismiss(true);
        return;
    }
    auto& defaults = foundation::UserDefaults::standard();
    // Only German and English reset the stored time of the last guide cache update, to date zero;
    // every other language leaves it as it is.
    if (selectedLanguage == Languages::german() || selectedLanguage == Languages::english()) {
        defaults.setDate(SettingsKey::lastGuidesCacheUpdate, foundation::Date{0});
    }
    // Only the application's own override is written; the device's list stays as it is.
    defaults.setStringArray(SettingsKey::appleLanguages, {selectedLanguage.key});

    auto alert = ui::AlertController::make(foundation::localized("ios.alert.language_changed.title"),
                                           foundation::localized("ios.alert.language_changed.message"),
                                           ui::AlertController::Style::alert);
    // The alert's action holds only a weak handle, so the OK tap dismisses the picker only while
    // it still exists.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    alert->addAction(ui::AlertAction::make(foundation::localized("ios.generic.ok.button"),
                                           ui::AlertAction::Style::defaultStyle, [weak](ui::AlertAction&) {
                                               if (auto picker = weak.lock()) picker->dismiss(true);
                                           }));
    auto& analytics = AnalyticsService::shared();
    analytics.track(AnalyticsService::EVENT_LANGUAGE_CHANGED, {{AnalyticsService::PARAM_LANGUAGE, selectedLanguage.key}});
    // The user property records the running language, still in effect until the next launch, not
    // the selection.
    analytics.setUserProperty(AnalyticsService::STATE_APP_LANGUAGE, running.key);
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // With no key window or root controller, the override and analytics are already written, but
    // no alert appears and the picker stays open.
    if (!root) return;
    presentOnTopmost(alert, root, true);
}

void LanguagePickerViewController::closeButtonTapped(ui::Button&) {
    // Closing keeps nothing: a selection made on the wheel but not applied is dropped.
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

}  // namespace vantelo
