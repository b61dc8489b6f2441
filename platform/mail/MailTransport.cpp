#include "platform/mail/MailTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/web/HtmlDocument.h"

extern char** environ;

namespace mail {
namespace {

constexpr std::size_t kMostSaid = 16 * 1024;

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

std::optional<int> XdgEmailTransport::run(const std::vector<std::string>& arguments, std::string* errors) {
    if (arguments.empty()) return std::nullopt;
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // What the opener says on its error stream comes back through a pipe, when asked for.
    int said[2] = {-1, -1};
    if (errors && ::pipe2(said, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errors) posix_spawn_file_actions_adddup2(&actions, said[1], STDERR_FILENO);
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (errors) {
        ::close(said[1]);
        // Until the opener ends: a mail program it leaves running may hold the pipe open.
        const int ended = failed == 0 ? static_cast<int>(::syscall(SYS_pidfd_open, child, 0)) : -1;
        char buffer[4096];
        bool childEnded = ended < 0;
        for (;;) {
            pollfd fds[2] = {{said[0], POLLIN, 0}, {ended, POLLIN, 0}};
            if (failed != 0 || ::poll(fds, 2, childEnded ? 0 : -1) < 0) {
                if (failed == 0 && errno == EINTR) continue;
                break;
            }
            if (fds[1].revents != 0) childEnded = true;
            if (fds[0].revents == 0) {
                if (childEnded) break;
                continue;
            }
            const auto got = ::read(said[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            // Enough to say what went wrong; the rest is read and dropped, so the opener never waits.
            if (errors->size() < kMostSaid) errors->append(buffer, static_cast<std::size_t>(got));
        }
        if (ended >= 0) ::close(ended);
        ::close(said[0]);
    }
    if (failed != 0) return std::nullopt;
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
        std::string said;
        const auto status = run(arguments, &said);
        if (status != 0) foundation::log("mail: " + std::string(program) + " did not take the mail");
        // A mail that did not leave is said as the program says its other problems, with the
        // opener's own words, each line on the error stream from the main queue (so that at a
        // terminal they go above the line being typed, not onto it).
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < said.size();) {
            const auto end = std::min(said.find('\n', start), said.size());
            if (end > start) lines.push_back(said.substr(start, end - start));
            start = end + 1;
        }
        if (status != 0) {
            lines.push_back("vantelo: the mail could not be handed over: " + std::string(program) +
                            (status ? " ended with status " + std::to_string(*status) : std::string(" did not run to its end")) +
                            " (is a mail program set up?)");
        }
        if (!lines.empty()) {
            foundation::DispatchQueue::main().async([lines = std::move(lines)] {
                for (const auto& line : lines) std::cerr << line << '\n';
                std::cerr << std::flush;
            });
        }
        completeOnMain(std::move(completion), status == 0);
    }).detach();
}

// The recorder ----------------------------------------------------------------------------------

void RecordingMailTransport::send(const Mail& mail, Completion completion) {
    sent.push_back(mail);
    completeOnMain(std::move(completion), handsOver);
}

}  // namespace mail
