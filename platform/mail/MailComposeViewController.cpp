/*
 * Builds the composer's screen from its mail and drives its one-time result: send and cancel each
 * end in finish, which reports to the delegate. The sending_ and finished_ flags keep a second
 * tap, or a Cancel while sending, from reporting twice.
 */
#include "platform/mail/MailComposeViewController.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/mail/MailTransport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace mail {
namespace {

// {"a@x", "b@y"} gives "a@x, b@y"; no recipients give an empty text.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::shared_ptr<ui::Label> line(ui::View& parent, const std::string& outlet, const std::string& text, ui::Rect frame,
                                int lines = 1) {
    auto label = std::make_shared<ui::Label>();
    label->setFrame(frame);
    label->setNumberOfLines(lines);
    label->setText(text);
    label->setOutletName(outlet);
    parent.addSubview(label);
    return label;
}

}  // namespace

bool MailComposeViewController::canSendMail() { return MailTransport::current()->canSend(); }

void MailComposeViewController::loadView() {
    const auto bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    auto root = std::make_shared<ui::View>(bounds);
    root->setBackgroundColor(ui::Color::whiteColor());
    // sharedFrom throws std::bad_weak_ptr unless a shared_ptr already owns the controller, so one
    // must hold it before its view loads.
    auto self = foundation::sharedFrom(this);
    auto cancelButton = std::make_shared<ui::Button>();
    cancelButton->setFrame({16, 16, 96, 44});
    cancelButton->setTitle("Cancel", ui::ControlState::normal);
    cancelButton->setOutletName("cancelButton");
    cancelButton->addTarget(self, &MailComposeViewController::cancelTapped, ui::ControlEvents::touchUpInside);
    root->addSubview(cancelButton);
    auto sendButton = std::make_shared<ui::Button>();
    // 112 is the button's width of 96 plus the 16 margin, mirroring Cancel on the left.
    sendButton->setFrame({W - 112, 16, 96, 44});
    sendButton->setTitle("Send", ui::ControlState::normal);
    sendButton->setOutletName("sendButton");
    sendButton->addTarget(self, &MailComposeViewController::sendTapped, ui::ControlEvents::touchUpInside);
    root->addSubview(sendButton);
    line(*root, "toLabel", "To: " + joined(mail_.toRecipients), {16, 72, W - 32, 24});
    line(*root, "subjectLabel", "Subject: " + mail_.subject, {16, 104, W - 32, 24});
    // The body starts at 136 and stops 16 above the bottom, hence height minus 152.
    line(*root, "bodyLabel", mail_.body, {16, 136, W - 32, bounds.height() - 152}, 0);
    setView(root);
}

void MailComposeViewController::send() {
    if (sending_ || finished_) return;  // a second tap while the first is under way sends nothing more
    sending_ = true;
    // The callback holds the composer weakly, so a composer destroyed before the transport answers
    // is not touched.
    MailTransport::current()->send(mail_, [weak = foundation::weakFrom(this)](bool handedOver) {
        auto composer = weak.lock();
        if (!composer) return;
        // sending_ is cleared before finish, which then sets finished_, so both buttons stay
        // blocked.
        composer->sending_ = false;
        if (handedOver) {
            composer->finish(MailComposeResult::sent, std::nullopt);
        } else {
            composer->finish(MailComposeResult::failed, "the mail could not be handed to the mail program");
        }
    });
}

void MailComposeViewController::cancel() {
    if (sending_ || finished_) return;
    finish(MailComposeResult::cancelled, std::nullopt);
}

// finished_ is set before the delegate is told, so a tap during or after the report does nothing.
// With no delegate left, the result is dropped.
void MailComposeViewController::finish(MailComposeResult result, std::optional<std::string> error) {
    finished_ = true;
    if (auto delegate = mailComposeDelegate.lock()) delegate->mailComposeControllerDidFinish(*this, result, error);
}

}  // namespace mail
