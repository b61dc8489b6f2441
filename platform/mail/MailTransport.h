#pragma once
// What carries a composed mail out of the program: on Linux the desktop's mail convention
// (XdgEmailTransport, the default), in tests a recorder. The composer asks it whether mail can be
// sent at all and hands it the mail when the person taps Send.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mail/Mail.h"

namespace mail {

class MailTransport {
public:
    // Called on the main queue: true once the mail was handed over, false when it could not be.
    using Completion = std::function<void(bool handedOver)>;

    virtual ~MailTransport() = default;
    virtual bool canSend() const = 0;
    virtual void send(const Mail& mail, Completion completion) = 0;

    // The transport every composer uses (a shared instance: each test starts with the default).
    static std::shared_ptr<MailTransport> current();
    static void setCurrent(std::shared_ptr<MailTransport> transport);

    // Whether every recipient is a plain address (local part and domain of letters, digits and
    // ".", "_", "+", "-", not starting with "-"): nothing a mail opener could read as an option,
    // a mailto link with attachments or a second header, percent-encoded or not.
    static bool isPlainAddress(const std::string& address);
};

// The desktop's convention: "xdg-email" started with the mail as its argument list, never through
// a shell, so no text of the mail can become a command. It can send when "xdg-email" is an
// executable file in one of the PATH folders.
class XdgEmailTransport : public MailTransport {
public:
    bool canSend() const override;
    // Refuses (false on the main queue) a mail whose recipients are not plain addresses; else
    // starts the opener and reports whether it ran and exited with status 0. The wait for it
    // happens on a thread of its own. What the opener writes on its error stream, and that it
    // failed, go to the program's error stream (std::cerr) from the main queue, a line at a time.
    void send(const Mail& mail, Completion completion) override;

    // The opener's argument list for `mail` (the program's name first); an HTML body is given as
    // plain text.
    static std::vector<std::string> arguments(const Mail& mail);
    // Runs the opener with `arguments` and waits for it: its exit status, none when it could not
    // be started. With `errors`, what it writes on its error stream is kept there (the start of it)
    // instead of going to the program's.
    static std::optional<int> run(const std::vector<std::string>& arguments, std::string* errors = nullptr);
    // The executable `program` in PATH, none when there is none.
    static std::optional<std::string> findInPath(const std::string& program);

    static constexpr const char* program = "xdg-email";
};

// Records what would have been sent; tests choose whether mail can be sent and whether the
// hand-over succeeds.
class RecordingMailTransport : public MailTransport {
public:
    bool canSend() const override { return available; }
    void send(const Mail& mail, Completion completion) override;

    bool available = true;
    bool handsOver = true;
    std::vector<Mail> sent;
};

}  // namespace mail
