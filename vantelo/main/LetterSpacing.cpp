/*
 * Sets the letter spacing of labels and buttons loaded from interface files through a nib awake
 * extension. Each apply first checks the main-screen height, so short screens keep the font's own
 * spacing. The text's existing attributes are kept, and only the kern (and a button's colour per
 * state) is set.
 */
#include "vantelo/main/LetterSpacing.h"

#include <array>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "vantelo/support/ScreenHeights.h"

namespace vantelo {
namespace {

// Automatic spacing is part of the program wherever this file is linked.
[[maybe_unused]] const bool installedAtStart = [] {
    // Runs during static initialisation of this file. The returned true only gives the call a
    // variable to live in.
    installInterfaceExtensions();
    return true;
}();

}  // namespace

bool isShortScreen() { return !screenIsAtLeast(kShortScreenHeight); }

void applyLetterSpacing(ui::Label& label) {
    if (isShortScreen()) return;
    const auto text = label.text();
    if (!text || text->empty()) return;
    // The family name must match exactly; every other family gets kern 1.
    const double kern = label.font().familyName() == "Source Serif Pro" ? 2 : 1;
    const auto current = label.attributedText();
    // The attributes of the first character are taken for the whole text, so later runs with other
    // attributes take the first run's attributes too.
    ui::TextAttributes attributes = current ? current->attributesAt(0) : ui::TextAttributes{};
    attributes.kern = kern;
    label.setAttributedText(ui::AttributedString(*text, attributes));
}

void applyLetterSpacing(ui::Button& button) {
    if (isShortScreen()) return;
    constexpr std::array<unsigned, 4> states = {ui::ControlState::normal, ui::ControlState::highlighted,
                                                ui::ControlState::disabled, ui::ControlState::selected};
    for (unsigned state : states) {
        const auto attributed = button.attributedTitle(state);
        // An empty attributed title has no attributes at index 0, hence the emptiness check.
        ui::TextAttributes attributes =
            attributed && !attributed->empty() ? attributed->attributesAt(0) : ui::TextAttributes{};
        attributes.kern = 1;
        // The state's plain title colour goes into the attributes, so the attributed title shows
        // the colour set for that state.
        attributes.foregroundColor = button.titleColor(state);
        // A state without a title gets an empty attributed title.
        button.setAttributedTitle(ui::AttributedString(button.title(state).value_or(""), attributes), state);
    }
}

void installInterfaceExtensions() {
    ui::Nib::addAwakeExtension("letter spacing", [](ui::View& view) {
        // A button is handled whole, covering its titles in all four states, so its own title
        // label is then skipped below.
        if (auto* button = dynamic_cast<ui::Button*>(&view)) {
            applyLetterSpacing(*button);
            return;
        }
        // A button's own title label is not an object of the interface file.
        if (dynamic_cast<ui::Button*>(view.superview().get())) return;
        // Views that are neither buttons nor labels are left alone.
        if (auto* label = dynamic_cast<ui::Label*>(&view)) applyLetterSpacing(*label);
    });
}

}  // namespace vantelo
