/*
 * Builds the support mail. The subject is cut to one line, the footer is appended to the body, and
 * the diagnostic record is sent with that subject. Then either the mail composer is presented or,
 * when the device cannot send mail, an alert offers to copy an ID. One shared delegate dismisses
 * every composer when the person is done.
 */
#include "vantelo/main/SendEmail.h"

#include <memory>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringFormat.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/DataCollectionService.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/OkAlert.h"
#include "vantelo/services/PresentOnTopmost.h"
#include "vantelo/services/Util.h"

namespace vantelo {
namespace {

// Whatever screen presented the composer takes it away again when the person is done; the result
// is not looked at.
class ComposerDismissal : public mail::MailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinish(mail::MailComposeViewController& controller, mail::MailComposeResult,
                                        const std::optional<std::string>&) override {
        // The composer dismisses itself, so the delegate needs no reference to the screen that
        // presented it.
        controller.dismiss(true);
    }
};

std::shared_ptr<ComposerDismissal> composerDismissal() {
    // Made once, on the first call, and then handed to every composer.
    static const auto dismissal = std::make_shared<ComposerDismissal>();
    return dismissal;
}

void showNoMailAlert(const std::string& recipient) {
    AnalyticsService::shared().logInfo(InfoCode::unableToSendEmail);
    auto alert = okAlert(foundation::localized("alert.no_email.title"),
                         foundation::formatString(foundation::localized("alert.no_email.message"),
                                                  {recipient, DeviceService::identifierForVendor()}));
    alert->addAction(ui::AlertAction::make(foundation::localized("alert.no_email.copy_id.button"),
                                           ui::AlertAction::Style::defaultStyle, [](ui::AlertAction&) {
                                               ui::Pasteboard::general().setString(DeviceService::deviceLabel());
                                           }));
    auto window = ui::Application::shared().keyWindow();
    // With no key window or no root controller the alert is dropped, although the analytics entry
    // above has already been logged.
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return;
    presentOnTopmost(alert, root, true);
}

}  // namespace

std::string withoutControlCharacters(const std::string& text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C0 controls (tab, line feed and carriage return included) and DEL are single bytes and
        // are dropped one by one.
        if (c < 0x20 || c == 0x7f) continue;
        // next is 0 past the end, which matches neither lead-byte test, so a trailing 0xC2 or 0xE2
        // is copied as it is.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // In UTF-8 a C1 control is 0xC2 followed by 0x80 to 0x9F, and both bytes are skipped.
        // Example: 0xC2 0x85 vanishes, while 0xC2 0xA0 falls through and stays.
        if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {  // U+0080 ... U+009F
            ++i;
            continue;
        }
        // U+2028 and U+2029 are 0xE2 0x80 0xA8 and 0xE2 0x80 0xA9, and all three bytes are
        // skipped. Any other 0xE2 0x80 sequence falls through and is copied byte by byte.
        if (c == 0xe2 && next == 0x80 && i + 2 < text.size()) {  // U+2028, U+2029
            const auto last = static_cast<unsigned char>(text[i + 2]);
            if (last == 0xa8 || last == 0xa9) {
                i += 2;
                continue;
            }
        }
        // Every other byte is copied unchanged, the continuation bytes of multibyte characters
        // included.
        kept.push_back(text[i]);
    }
    return kept;
}

void sendEmail(ui::ViewController& controller, const std::string& recipient, const std::string& subject,
               const std::string& body) {
    const auto oneLineSubject = withoutControlCharacters(subject);
    const auto fullBody = body + Util::supportFooter(true);
    // The record goes out before the mail check, so it is sent even when no composer can open.
    DataCollectionService::shared().diagnostics(oneLineSubject, {});

    if (!mail::MailComposeViewController::canSendMail()) {
        showNoMailAlert(recipient);
        return;
    }
    auto composer = std::make_shared<mail::MailComposeViewController>();
    composer->mailComposeDelegate = composerDismissal();
    composer->setToRecipients({recipient});
    composer->setSubject(oneLineSubject);
    // true passes the body as HTML.
    composer->setMessageBody(fullBody, true);
    controller.present(composer, true);
}

}  // namespace vantelo
