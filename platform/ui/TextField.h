#pragma once
// A one-line text field. Code sets the text with setText (no events); a person's typing goes
// through type(), deleteBackward() or replace(): the delegate may refuse each change, an accepted
// change sends editingChanged. A delegate that changes the text while asked gets the change applied
// to its new text, the range clamped to it. A tap (or becomeFirstResponder) starts editing,
// endEditing on any ancestor ends it.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFieldDelegate.h"

namespace ui {

enum class KeyboardType { defaultType, asciiCapable, numbersAndPunctuation, url, numberPad, phonePad, namePhonePad, emailAddress, decimalPad };

class TextField : public Control {
public:
    using Control::Control;

    std::optional<std::string> text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    std::optional<std::string> placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder) { placeholder_ = std::move(placeholder); }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    const Font& font() const { return font_; }
    void setFont(const Font& font) { font_ = font; }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isEditing() const { return editing_; }
    bool isFirstResponder() const override { return editing_; }
    bool becomeFirstResponder();
    bool resignFirstResponder() override;
    void forceResignFirstResponder() override;

    // A person typing `characters` at the end of the text; false when refused.
    bool type(const std::string& characters);
    // A person deleting the last character; false when refused or empty.
    bool deleteBackward();
    // A person replacing `range` (UTF-16) with `replacement`; false when refused.
    bool replace(TextRange range, const std::string& replacement);
    // The return key.
    void pressReturn();

    std::optional<SnapshotText> snapshotText() override;

protected:
    void handleTouchUpInside(const Touch& touch) override;

private:
    void endEditingNow();

    std::optional<std::string> text_;
    std::optional<std::string> placeholder_;
    KeyboardType keyboardType_ = KeyboardType::defaultType;
    bool secure_ = false;
    Font font_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
};

}  // namespace ui
