#include "app/ConsoleInput.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

#include "app/ConsoleCommand.h"
#include "platform/foundation/RunLoop.h"

namespace app {

bool ConsoleInput::bringsCommands(int descriptor) {
    if (::isatty(descriptor)) return true;
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode));
}

ConsoleInput::ConsoleInput(int descriptor, std::function<void(std::string line)> onLine, std::function<void()> onEnd)
    : descriptor_(descriptor), onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {
    if (::pipe(stop_) != 0) throw std::runtime_error("the console's stop pipe could not be made");
    reader_ = std::thread([this] { read(); });
}

ConsoleInput::~ConsoleInput() {
    const char stop = 1;
    while (::write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
    ::close(stop_[0]);
    ::close(stop_[1]);
}

void ConsoleInput::post(std::string line) {
    // The callback is the host's, which outlives the run loop's last turn.
    foundation::RunLoop::main().post([onLine = onLine_, line = std::move(line)]() mutable { onLine(std::move(line)); });
}

void ConsoleInput::read() {
    constexpr std::size_t limit = ConsoleCommand::maximumLineLength;
    std::string pending;
    bool skipping = false;  // the rest of a line that was too long
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{descriptor_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents == 0) continue;
        const auto got = ::read(descriptor_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;  // the end of the input
        for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                if (!skipping) post(std::move(pending));
                pending.clear();
                skipping = false;
            } else if (!skipping) {
                pending += c;
                if (pending.size() > limit) {
                    post(std::move(pending));
                    pending.clear();
                    skipping = true;
                }
            }
        }
    }
    if (!pending.empty() && !skipping) post(std::move(pending));
    if (onEnd_) foundation::RunLoop::main().post(onEnd_);
}

}  // namespace app
