#include "platform/ui/AlertController.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace ui {
namespace {
constexpr double boxWidth = 270;       // points
constexpr double rowHeight = 44;       // points
}  // namespace

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message, Style style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {}

ModalPresentationStyle AlertController::effectivePresentationStyle() const {
    const auto requested = modalPresentationStyle();
    if (requested == ModalPresentationStyle::automatic) return ModalPresentationStyle::overFullScreen;
    return requested;
}

void AlertController::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    refreshTexts();
}

void AlertController::setMessage(std::optional<std::string> message) {
    message_ = std::move(message);
    refreshTexts();
}

void AlertController::setAttributedMessage(std::optional<AttributedString> message) {
    attributedMessage_ = std::move(message);
    refreshTexts();
}

void AlertController::refreshTexts() {
    if (titleLabel_) titleLabel_->setText(title_);
    if (messageLabel_) {
        if (attributedMessage_) messageLabel_->setAttributedText(attributedMessage_);
        else messageLabel_->setText(message_);
    }
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (!action) return;
    actions_.push_back(action);
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    if (style_ != Style::alert) return;
    auto field = std::make_shared<TextField>(Rect(0, 0, boxWidth - 32, 30));
    if (configure) configure(*field);
    textFields_.push_back(field);
}

void AlertController::loadView() {
    const Rect screen = Screen::main().bounds();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(Color::white(0, 0.2));
    const double left = (screen.width() - boxWidth) / 2;
    double y = style_ == Style::alert ? screen.height() / 3 : screen.height() / 2;
    titleLabel_ = std::make_shared<Label>(Rect(left, y, boxWidth, rowHeight));
    titleLabel_->setOutletName("title");
    titleLabel_->setNumberOfLines(0);
    root->addSubview(titleLabel_);
    y += rowHeight;
    messageLabel_ = std::make_shared<Label>(Rect(left, y, boxWidth, rowHeight));
    messageLabel_->setOutletName("message");
    messageLabel_->setNumberOfLines(0);
    root->addSubview(messageLabel_);
    y += rowHeight;
    for (const auto& field : textFields_) {
        // A name for the touch console, as the labels and buttons have: an empty field shows no text.
        field->setOutletName("textField");
        field->setFrame({left + 16, y, boxWidth - 32, 30});
        root->addSubview(field);
        y += rowHeight;
    }
    for (const auto& action : actions_) {
        auto button = std::make_shared<Button>(Rect(left, y, boxWidth, rowHeight));
        button->setTitle(action->title(), ControlState::normal);
        button->setOutletName("action");
        button->setEnabled(action->isEnabled());
        auto weakSelf = foundation::weakFrom(this);
        std::weak_ptr<AlertAction> weakAction = action;
        button->addAction(ControlEvents::touchUpInside, [weakSelf, weakAction](Control&) {
            auto self = weakSelf.lock();
            auto chosen = weakAction.lock();
            if (self && chosen) self->choose(chosen);
        });
        root->addSubview(button);
        y += rowHeight;
    }
    setView(root);
    refreshTexts();
}

bool AlertController::tapAction(const std::string& title) {
    if (chosen_) return false;
    for (const auto& action : actions_) {
        if (action->title() == title && action->isEnabled()) {
            choose(action);
            return true;
        }
    }
    return false;
}

void AlertController::choose(const std::shared_ptr<AlertAction>& action) {
    if (chosen_) return;
    chosen_ = true;
    auto self = shared_from_this();
    dismiss(true);
    action->perform();
}

}  // namespace ui
