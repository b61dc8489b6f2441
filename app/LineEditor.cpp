#include "app/LineEditor.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>

namespace app {
namespace {

constexpr int kHistoryLines = 1000;

std::mutex editorMutex;  // libedit's state, the terminal's line, and which editor is open
LineEditor* openEditor = nullptr;

bool writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const auto written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool canWrite(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && ((flags & O_ACCMODE) == O_RDWR || (flags & O_ACCMODE) == O_WRONLY);
}

// The terminal device a descriptor writes to, if it is one.
std::optional<dev_t> terminalOf(int descriptor) {
    struct stat status {};
    if (!::isatty(descriptor) || ::fstat(descriptor, &status) != 0) return std::nullopt;
    return status.st_rdev;
}

}  // namespace

struct LineEditor::Terminal {
    FILE* in = nullptr;
    FILE* out = nullptr;
    dev_t device = 0;
    std::function<void(std::string)> onLine;
    bool ended = false;
};

namespace {

LineEditor::Terminal* current = nullptr;  // for libedit's callback, under editorMutex

void lineTyped(char* line) {
    if (!current) return;
    if (!line) {
        current->ended = true;
        return;
    }
    std::string text(line);
    std::free(line);
    if (text.find_first_not_of(" \t") != std::string::npos) add_history(text.c_str());
    // libedit reads the next line whole, blocking, unless it is told again to read by the key.
    rl_callback_handler_install(LineEditor::prompt, &lineTyped);
    current->onLine(std::move(text));
}

}  // namespace

std::unique_ptr<LineEditor> LineEditor::open(int input, std::function<void(std::string)> onLine) {
    const auto device = terminalOf(input);
    if (!device) return nullptr;
    // Drawn on the input's own terminal when it can be written, else on the standard output or
    // error that is that terminal.
    int drawOn = canWrite(input) ? input : -1;
    for (int candidate : {STDOUT_FILENO, STDERR_FILENO}) {
        if (drawOn < 0 && terminalOf(candidate) == device) drawOn = candidate;
    }
    if (drawOn < 0) return nullptr;
    std::lock_guard lock(editorMutex);
    if (openEditor) return nullptr;
    auto terminal = std::make_unique<Terminal>();
    terminal->device = *device;
    terminal->onLine = std::move(onLine);
    const int inCopy = ::fcntl(input, F_DUPFD_CLOEXEC, 0);
    const int outCopy = ::fcntl(drawOn, F_DUPFD_CLOEXEC, 0);
    terminal->in = inCopy >= 0 ? ::fdopen(inCopy, "r") : nullptr;
    terminal->out = outCopy >= 0 ? ::fdopen(outCopy, "w") : nullptr;
    if (!terminal->in || !terminal->out) {
        if (terminal->in) std::fclose(terminal->in); else if (inCopy >= 0) ::close(inCopy);
        if (terminal->out) std::fclose(terminal->out); else if (outCopy >= 0) ::close(outCopy);
        return nullptr;
    }
    // The program's own signal handling stays: Ctrl-C ends it through the background.
    rl_catch_signals = 0;
    rl_instream = terminal->in;
    rl_outstream = terminal->out;
    using_history();
    // The history of a session, not of a life: the oldest lines go first.
    stifle_history(kHistoryLines);
    current = terminal.get();
    rl_callback_handler_install(prompt, &lineTyped);
    std::unique_ptr<LineEditor> editor(new LineEditor(std::move(terminal)));
    openEditor = editor.get();
    return editor;
}

LineEditor::LineEditor(std::unique_ptr<Terminal> terminal) : terminal_(std::move(terminal)) {}

LineEditor::~LineEditor() {
    std::lock_guard lock(editorMutex);
    rl_callback_handler_remove();
    // The prompt and what was typed after the last line stay on the line: the shell's prompt
    // begins on a line of its own.
    std::fputs("\n", terminal_->out);
    std::fflush(terminal_->out);
    current = nullptr;
    openEditor = nullptr;
    rl_instream = nullptr;
    rl_outstream = nullptr;
    std::fclose(terminal_->in);
    std::fclose(terminal_->out);
}

bool LineEditor::readAvailable() {
    std::lock_guard lock(editorMutex);
    if (!terminal_->ended) rl_callback_read_char();
    std::fflush(terminal_->out);
    return !terminal_->ended;
}

bool LineEditor::drawsOn(int descriptor) const { return terminalOf(descriptor) == terminal_->device; }

void LineEditor::writeAbove(int descriptor, std::string_view text) {
    std::lock_guard lock(editorMutex);
    // Off the line being typed (the cursor to its start, the line cleared), the text, and the
    // line drawn again below it.
    std::fflush(terminal_->out);
    writeAll(fileno(terminal_->out), "\r\x1b[K");
    writeAll(descriptor, text);
    rl_forced_update_display();
    std::fflush(terminal_->out);
}

class AboveTheLine::Buffer : public std::streambuf {
public:
    Buffer(LineEditor& editor, int descriptor) : editor_(editor), descriptor_(descriptor) {}
    ~Buffer() override {
        // A last line without its newline still shows.
        if (!pending_.empty()) writeAll(descriptor_, pending_);
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        std::lock_guard lock(mutex_);
        pending_ += traits_type::to_char_type(c);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        std::lock_guard lock(mutex_);
        pending_.append(text, static_cast<std::size_t>(size));
        return size;
    }
    int sync() override {
        std::lock_guard lock(mutex_);
        const auto end = pending_.rfind('\n');
        if (end == std::string::npos) return 0;
        editor_.writeAbove(descriptor_, std::string_view(pending_).substr(0, end + 1));
        pending_.erase(0, end + 1);
        return 0;
    }

private:
    LineEditor& editor_;
    int descriptor_;
    std::mutex mutex_;
    std::string pending_;
};

AboveTheLine::AboveTheLine(LineEditor& editor, std::ostream& stream, int descriptor) : stream_(stream) {
    if (!editor.drawsOn(descriptor)) return;
    stream_.flush();
    buffer_ = std::make_unique<Buffer>(editor, descriptor);
    previous_ = stream_.rdbuf(buffer_.get());
}

AboveTheLine::~AboveTheLine() {
    if (!buffer_) return;
    stream_.flush();
    stream_.rdbuf(previous_);
}

}  // namespace app
