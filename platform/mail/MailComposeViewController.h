#pragma once
// The mail composer: a screen showing the recipients, the subject and the body, with a Send and a
// Cancel button (outlets "sendButton" and "cancelButton"). Send hands the mail to the current
// MailTransport; when that has answered, or on Cancel, the composer reports the result to its
// delegate, which dismisses it. The composer never closes itself.
//
// `canSendMail()` is false when the transport cannot send (on Linux: no "xdg-email"); a composer
// must not be presented then. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mail/Mail.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
}

namespace mail {

enum class MailComposeResult { cancelled, saved, sent, failed };

class MailComposeViewController;

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result,
                                                const std::optional<std::string>& error) = 0;
};

class MailComposeViewController : public ui::ViewController {
public:
    static bool canSendMail();

    void setToRecipients(std::vector<std::string> recipients) { mail_.toRecipients = std::move(recipients); }
    void setSubject(std::string subject) { mail_.subject = std::move(subject); }
    void setMessageBody(std::string body, bool isHTML) {
        mail_.body = std::move(body);
        mail_.isHTML = isHTML;
    }
    const Mail& mail() const { return mail_; }

    std::weak_ptr<MailComposeViewControllerDelegate> mailComposeDelegate;

    void loadView() override;

    // What the two buttons do.
    void send();
    void cancel();

private:
    void finish(MailComposeResult result, std::optional<std::string> error);
    void sendTapped(ui::Button&) { send(); }
    void cancelTapped(ui::Button&) { cancel(); }

    Mail mail_;
    bool sending_ = false;
    bool finished_ = false;
};

}  // namespace mail
