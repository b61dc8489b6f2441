#pragma once
// The language picker: a wheel of the eight languages. Applying a language other than the one
// pending for the next launch stores it as the application's language override and says that it
// applies from the next launch; the running interface keeps its language until then.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"
#include "vantelo/services/Language.h"

namespace vantelo {

class LanguagePickerViewController : public ui::ViewController,
                                     public ui::PickerViewDataSource,
                                     public ui::PickerViewDelegate {
public:
    LanguagePickerViewController();

    Language selectedLanguage;
    std::optional<std::vector<Language>> pickerContent;

    ui::Outlet<ui::Label> titleLabel{"titleLabel"};
    ui::Outlet<ui::Button> languageSelectionButton{"languageSelectionButton"};
    ui::Outlet<ui::Button> closeButton{"closeButton"};
    ui::Outlet<ui::PickerView> uiPickerView{"uiPickerView"};

    void viewDidLoad() override;

    void languageSelectionButtonTapped(ui::Button& sender);
    void closeButtonTapped(ui::Button& sender);

    // The language the next launch runs in: the stored override's first entry when the
    // application has one that is a list, else none (the device decides).
    static std::optional<std::string> pendingLanguageKey();

    // ui::PickerViewDataSource
    int numberOfComponents(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int component) override;
    // ui::PickerViewDelegate
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int component) override;
    std::shared_ptr<ui::View> viewForRow(ui::PickerView&, int row, int component,
                                         const std::shared_ptr<ui::View>& reusing) override;
    void didSelectRow(ui::PickerView&, int row, int component) override;
};

}  // namespace vantelo
