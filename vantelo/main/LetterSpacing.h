#pragma once
// The letter spacing every label and button of the interface files gets, switched off on short
// screens (a main-screen height below 600 points). Code that sets a title afterwards applies it
// again.
namespace ui {
class Button;
class Label;
}  // namespace ui

namespace vantelo {

// A main-screen height below kShortScreenHeight (600 points).
bool isShortScreen();

// Kern 2 in "Source Serif Pro", else 1, over the whole text in the attributes the text starts
// with; nothing on a short screen or for an absent or empty text.
void applyLetterSpacing(ui::Label& label);
// For the normal, highlighted, disabled and selected states: the state's title (empty when none)
// with the attributes its attributed title starts with, kern 1 and the state's title colour;
// nothing on a short screen.
void applyLetterSpacing(ui::Button& button);

// Gives every label and button that an interface file loads its letter spacing right after the
// platform's awakeFromNib. Idempotent; the program calls it at start (linking this file does too).
void installInterfaceExtensions();

}  // namespace vantelo
