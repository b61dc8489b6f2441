#pragma once
// An alert or action sheet. Its view holds a title label, a message label, text fields and one
// button per action (outlets "title", "message", "textField", "action"), so it shows in the text
// snapshot and can be tapped through the window. Tests may also answer it with tapAction().
// Choosing an action dismisses the alert and then runs the action's handler.
//
// Alerts cover the screen without removing the presenter: presenting one gives the presenter no
// appearance callbacks.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertAction.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Button;
class Label;
class ScrollView;
class TextField;

class AlertController : public ViewController {
public:
    enum class Style { actionSheet, alert };

    AlertController(std::optional<std::string> title, std::optional<std::string> message, Style style);
    static std::shared_ptr<AlertController> make(std::optional<std::string> title, std::optional<std::string> message,
                                                 Style style) {
        return std::make_shared<AlertController>(std::move(title), std::move(message), style);
    }

    std::optional<std::string> title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    std::optional<std::string> message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    // The platform keeps this behind a private key; here it is a plain field. It replaces the
    // message when shown.
    std::optional<AttributedString> attributedMessage() const { return attributedMessage_; }
    void setAttributedMessage(std::optional<AttributedString> message);
    Style preferredStyle() const { return style_; }

    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::shared_ptr<AlertAction> preferredAction() const { return preferred_; }
    void setPreferredAction(const std::shared_ptr<AlertAction>& action) { preferred_ = action; }
    // Alerts only.
    void addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // A person choosing the action titled `title`; false when there is none or it is disabled.
    bool tapAction(const std::string& title);

    void loadView() override;
    void viewWillLayoutSubviews() override;
    ModalPresentationStyle effectivePresentationStyle() const override;

private:
    void choose(const std::shared_ptr<AlertAction>& action);
    void refreshTexts();
    // Places the texts, fields and buttons for the texts' current lengths.
    void layOut();

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    std::optional<AttributedString> attributedMessage_;
    Style style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::shared_ptr<AlertAction> preferred_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::shared_ptr<ScrollView> textArea_;
    std::vector<std::shared_ptr<View>> rows_;  // the fields, then the buttons
    bool chosen_ = false;
};

}  // namespace ui
