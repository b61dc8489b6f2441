#include "app/ConsoleInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <variant>

#include "app/ConsoleCommand.h"
#include "app/LineEditor.h"
#include "platform/foundation/RunLoop.h"

namespace app {

// Shared with the tasks posted to the run loop, which may outlive the reader.
struct ConsoleInput::State {
    std::mutex mutex;
    std::deque<std::string> lines;
    std::size_t capacity = 0;
    bool ended = false;   // the input's end was read
    int resume[2] = {-1, -1};  // a byte when a full queue has room again
    std::function<void()> onLines;

    ~State() {
        ::close(resume[0]);
        ::close(resume[1]);
    }
};

namespace {

void writeByte(int descriptor) {
    const char byte = 1;
    while (::write(descriptor, &byte, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace

// Splits what is read into lines as the console takes them.
class ConsoleInput::LineSplitter {
public:
    template <typename Emit>
    void feed(const char* bytes, std::size_t size, Emit&& emit) {
        constexpr std::size_t limit = ConsoleCommand::maximumLineLength;
        for (std::size_t i = 0; i < size; ++i) {
            const char c = bytes[i];
            if (c == '\n') {
                if (!skipping_) emit(std::move(pending_));
                pending_.clear();
                skipping_ = false;
            } else if (!skipping_) {
                pending_ += c;
                if (pending_.size() > limit) {
                    emit(std::move(pending_));
                    pending_.clear();
                    skipping_ = true;
                }
            }
        }
    }
    template <typename Emit>
    void finish(Emit&& emit) {
        if (!pending_.empty() && !skipping_) emit(std::move(pending_));
        pending_.clear();
    }

private:
    std::string pending_;
    bool skipping_ = false;  // the rest of a line that was too long
};

namespace {

bool isCommand(const std::string& line) { return !std::holds_alternative<std::monostate>(ConsoleCommand::parse(line)); }

}  // namespace

bool ConsoleInput::bringsCommands(int descriptor) {
    if (::isatty(descriptor)) return true;
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode));
}

ConsoleInput::ConsoleInput(int descriptor, std::function<void()> onLines, std::function<void()> onEnd, std::size_t capacity,
                           bool edit)
    : descriptor_(descriptor), state_(std::make_shared<State>()), splitter_(std::make_unique<LineSplitter>()), onEnd_(std::move(onEnd)) {
    state_->capacity = std::max<std::size_t>(capacity, 1);
    state_->onLines = std::move(onLines);
    if (::pipe(stop_) != 0 || ::pipe2(state_->resume, O_NONBLOCK) != 0) {
        throw std::runtime_error("the console's pipes could not be made");
    }
    if (edit) editor_ = LineEditor::open(descriptor_, stop_[0], [this](std::string line) { queue(std::move(line)); });
    reader_ = std::thread([this] { read(); });
}

ConsoleInput::~ConsoleInput() {
    stop();
    editor_.reset();
    ::close(stop_[0]);
    ::close(stop_[1]);
}

void ConsoleInput::stop() {
    if (!reader_.joinable()) return;
    writeByte(stop_[1]);
    reader_.join();
}

std::optional<std::string> ConsoleInput::take() {
    std::lock_guard lock(state_->mutex);
    if (state_->lines.empty()) return std::nullopt;
    const bool wasFull = state_->lines.size() >= state_->capacity;
    std::string line = std::move(state_->lines.front());
    state_->lines.pop_front();
    if (wasFull) writeByte(state_->resume[1]);
    return line;
}

void ConsoleInput::queue(std::string line) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(state_->mutex);
        wasEmpty = state_->lines.empty();
        state_->lines.push_back(std::move(line));
    }
    // One task for lines that come together: the console takes them all.
    if (wasEmpty) foundation::RunLoop::main().post([state = state_] { state->onLines(); });
}

void ConsoleInput::read() {
    auto& splitter = *splitter_;
    const auto emit = [this](std::string line) { queue(std::move(line)); };
    const auto full = [this] {
        std::lock_guard lock(state_->mutex);
        return state_->lines.size() >= state_->capacity;
    };
    char buffer[4096];
    for (;;) {
        // While the queue is full only the stop and the room made are waited for; the line in
        // reading stays where it is, in the splitter, the editor or the input.
        const bool paused = full();
        pollfd fds[3] = {{paused ? state_->resume[0] : descriptor_, POLLIN, 0},
                         {stop_[0], POLLIN, 0},
                         {editor_ ? editor_->wakeup() : -1, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[2].revents != 0 && editor_->readAvailable() == LineEditor::Reading::interrupted) return;
        if (fds[0].revents == 0) continue;
        if (paused) {
            char drained[64];
            while (::read(state_->resume[0], drained, sizeof drained) > 0) {
            }
            continue;
        }
        if (editor_) {
            // A terminal that hung up has nothing more to read.
            if ((fds[0].revents & POLLIN) == 0) break;
            const auto reading = editor_->readAvailable();
            if (reading == LineEditor::Reading::interrupted) return;
            if (reading == LineEditor::Reading::ended) break;
            continue;
        }
        // The queue may pass its capacity by the lines of this one read, no more.
        const auto got = ::read(descriptor_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;  // the end of the input
        splitter.feed(buffer, static_cast<std::size_t>(got), emit);
    }
    splitter.finish(emit);
    {
        std::lock_guard lock(state_->mutex);
        state_->ended = true;
    }
    if (onEnd_) foundation::RunLoop::main().post(onEnd_);
}

ConsoleInput::Leftover ConsoleInput::stopAndCollect() {
    stop();
    Leftover leftover;
    const auto count = [&leftover](std::string line) {
        if (!isCommand(line)) return;
        if (leftover.commands++ == 0) leftover.first = std::move(line);
    };
    bool ended = false;
    {
        std::lock_guard lock(state_->mutex);
        for (auto& line : state_->lines) count(std::move(line));
        state_->lines.clear();
        ended = state_->ended;
    }
    // A terminal's keys not yet read are not lines yet.
    if (ended || editor_) return leftover;
    // The rest of the input, as far as it is there now: a file to its end, a pipe as far as its
    // writer got. Bounded, so that neither an endless writer nor a huge file holds up the end:
    // past the bound the count says "or more".
    constexpr std::size_t kMostRead = 1u << 20;
    std::size_t readSoFar = 0;
    char buffer[65536];
    while (readSoFar < kMostRead) {
        pollfd fd{descriptor_, POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0) break;
        const auto got = ::read(descriptor_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended = got == 0;
            break;
        }
        readSoFar += static_cast<std::size_t>(got);
        splitter_->feed(buffer, static_cast<std::size_t>(got), count);
    }
    if (ended) splitter_->finish(count);
    leftover.complete = ended;
    return leftover;
}

}  // namespace app
