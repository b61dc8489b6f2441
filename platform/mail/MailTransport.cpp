#include "platform/mail/MailTransport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/web/HtmlDocument.h"

extern char** environ;

namespace mail {
namespace {

foundation::SharedInstance<MailTransport>& instance() {
    static foundation::SharedInstance<MailTransport> shared([] { return std::make_shared<XdgEmailTransport>(); });
    return shared;
}

void completeOnMain(MailTransport::Completion completion, bool handedOver) {
    if (!completion) return;
    foundation::DispatchQueue::main().async([completion = std::move(completion), handedOver] { completion(handedOver); });
}

}  // namespace

std::shared_ptr<MailTransport> MailTransport::current() { return instance().pointer(); }

void MailTransport::setCurrent(std::shared_ptr<MailTransport> transport) { instance().replace(std::move(transport)); }

// The desktop's opener --------------------------------------------------------------------------

std::optional<std::string> XdgEmailTransport::findInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string folders(path);
    std::size_t start = 0;
    while (start <= folders.size()) {
        const auto end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const auto candidate = std::filesystem::path(folder) / program;
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate.string();
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

bool XdgEmailTransport::canSend() const { return findInPath(program).has_value(); }

std::vector<std::string> XdgEmailTransport::arguments(const Mail& mail) {
    // Each value follows its option as the option's own argument, so a subject or body starting
    // with "-" stays text; the recipients, checked to be plain addresses, come last.
    // The opener takes plain text: an HTML body goes as its text, paragraphs and line breaks kept.
    const std::string body = mail.isHTML ? web::plainTextOfHtml(mail.body) : mail.body;
    std::vector<std::string> arguments{program, "--utf8", "--subject", mail.subject, "--body", body};
    arguments.insert(arguments.end(), mail.toRecipients.begin(), mail.toRecipients.end());
    return arguments;
}

std::optional<int> XdgEmailTransport::run(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

void XdgEmailTransport::send(const Mail& mail, Completion completion) {
    if (mail.toRecipients.empty() ||
        !std::all_of(mail.toRecipients.begin(), mail.toRecipients.end(), &MailTransport::isPlainAddress)) {
        foundation::log("mail: not sending, a recipient is not a plain address");
        completeOnMain(std::move(completion), false);
        return;
    }
    // The opener may take a moment to hand over to the mail program; nothing waits for it on the
    // main thread.
    std::thread([arguments = arguments(mail), completion = std::move(completion)]() mutable {
        const auto status = run(arguments);
        if (status != 0) foundation::log("mail: " + std::string(program) + " did not take the mail");
        completeOnMain(std::move(completion), status == 0);
    }).detach();
}

// The recorder ----------------------------------------------------------------------------------

void RecordingMailTransport::send(const Mail& mail, Completion completion) {
    sent.push_back(mail);
    completeOnMain(std::move(completion), handsOver);
}

}  // namespace mail
