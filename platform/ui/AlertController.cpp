#include "platform/ui/AlertController.h"

#include <algorithm>

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchArea.h"

namespace ui {
namespace {
constexpr double boxWidth = 270;       // points
constexpr double rowHeight = 44;       // points
constexpr double margin = 8;           // points kept free inside the safe area around the box
constexpr double unbounded = 1e9;      // points

// The height `label` needs at the box's width, never less than a row.
double heightFor(const Label& label) {
    return std::max(rowHeight, label.sizeThatFits({boxWidth, unbounded}).height);
}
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
    if (textArea_) layOut();
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (!action) return;
    actions_.push_back(action);
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    if (style_ != Style::alert) return;
    auto field = std::make_shared<TextField>(Rect(0, 0, boxWidth - 32, 30));
    reachByFinger(*field);
    if (configure) configure(*field);
    textFields_.push_back(field);
}

// As on the phone, the box is as tall as its texts need: an alert in the middle of the safe area,
// an action sheet along its bottom. Texts too long for the screen scroll above the buttons, which
// stay in reach.
void AlertController::loadView() {
    const Rect screen = Screen::main().bounds();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(Color::white(0, 0.2));
    textArea_ = std::make_shared<ScrollView>();
    root->addSubview(textArea_);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setOutletName("title");
    titleLabel_->setNumberOfLines(0);
    textArea_->addSubview(titleLabel_);
    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setOutletName("message");
    messageLabel_->setNumberOfLines(0);
    textArea_->addSubview(messageLabel_);
    for (const auto& field : textFields_) {
        // A name for the touch console, as the labels and buttons have: an empty field shows no text.
        field->setOutletName("textField");
        root->addSubview(field);
        rows_.push_back(field);
    }
    for (const auto& action : actions_) {
        auto button = std::make_shared<Button>();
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
        rows_.push_back(button);
    }
    setView(root);
    refreshTexts();
}

void AlertController::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    layOut();
}

// From the view's own safe area as it stands: none before the alert is on screen, the window's
// once it is laid out there.
void AlertController::layOut() {
    const Rect screen = view()->bounds();
    const Rect safe = screen.inset(view()->safeAreaInsets()).inset({margin, 0, margin, 0});
    const double left = (screen.width() - boxWidth) / 2;
    const double titleHeight = heightFor(*titleLabel_);
    const double messageHeight = heightFor(*messageLabel_);
    const double rowsHeight = rowHeight * static_cast<double>(rows_.size());
    const double textHeight = std::max(0.0, std::min(titleHeight + messageHeight, safe.height() - rowsHeight));
    const double total = textHeight + rowsHeight;
    double y = style_ == Style::alert ? safe.minY() + (safe.height() - total) / 2 : safe.maxY() - total;
    y = std::max(y, safe.minY());
    textArea_->setFrame({left, y, boxWidth, textHeight});
    textArea_->setContentSize({boxWidth, titleHeight + messageHeight});
    titleLabel_->setFrame({0, 0, boxWidth, titleHeight});
    messageLabel_->setFrame({0, titleHeight, boxWidth, messageHeight});
    y += textHeight;
    for (const auto& row : rows_) {
        if (std::dynamic_pointer_cast<TextField>(row)) {
            row->setFrame({left + 16, y + (rowHeight - 30) / 2, boxWidth - 32, 30});
        } else {
            row->setFrame({left, y, boxWidth, rowHeight});
        }
        y += rowHeight;
    }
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
