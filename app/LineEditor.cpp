#include "app/LineEditor.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>

#include "platform/ui/TerminationSignals.h"

namespace app {
namespace {

constexpr int kHistoryLines = 1000;
// Every signal whose default ends the process (SIGINT and SIGTERM go through the program's own
// handling): the terminal is put back first. Those the process ignores stay ignored.
constexpr int kEndingSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGHUP, SIGTRAP, SIGSYS,
                                  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL,
                                  SIGPWR, SIGSTKFLT};
// The terminal's own signals: a new size, a stop (Ctrl-Z) and the continuation after it.
constexpr int kTerminalSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

std::mutex editorMutex;  // libedit's state, the terminal's line, and which editor is open
LineEditor* openEditor = nullptr;
// The reading's hold on editorMutex, let go of while it waits for a key.
std::unique_lock<std::mutex>* readingLock = nullptr;

// The terminal's settings before the editor, for a signal handler: `savedTerminal` is -1 or the
// descriptor they belong to, set once they are written.
termios savedSettings{};
std::atomic<int> savedTerminal{-1};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction previousEndingActions[std::size(kEndingSignals)];
struct sigaction previousTerminalActions[std::size(kTerminalSignals)];

// What the terminal's signals ask of the reading, which does it under the editor's lock: a byte
// on `signalPipe` wakes it.
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
std::atomic<bool> stoppedHere{false};  // the stop was ours: the terminal was given back before it
int signalPipe[2] = {-1, -1};
static_assert(std::atomic<bool>::is_always_lock_free);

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

// The terminal is put back, then the signal does what it did before: the sanitizers' report, or
// the default end (raised again, it arrives once this handler returns).
void ending(int signal, siginfo_t* info, void* context) {
    LineEditor::restoreTerminal();
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i] != signal) continue;
        const struct sigaction previous = previousEndingActions[i];
        ::sigaction(signal, &previous, nullptr);
        if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
        } else {
            ::raise(signal);
        }
    }
}

// A second termination signal ends the process at once; the terminal first.
void exitAtOnce(int status) {
    LineEditor::restoreTerminal();
    ::_exit(status);
}

void wakeTheReading() {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);  // a full pipe wakes it already
    errno = saved;
}

// Ctrl-Z: the shell gets the terminal as it was before the editor, and the process stops as the
// signal's default would stop it; it goes on here once continued.
void stopping(int) {
    const int saved = errno;
    LineEditor::restoreTerminal();
    stoppedHere = true;
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::raise(SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);  // the stop happens here
    ::pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    // Also when there was no stop (a process group without a shell to continue it is not
    // stopped): the editor takes the terminal back either way.
    continued = true;
    wakeTheReading();
    errno = saved;
}

void terminalSignal(int signal) {
    if (signal == SIGWINCH) resized = true;
    if (signal == SIGCONT) continued = true;
    wakeTheReading();
}

bool ignored(const struct sigaction& action) { return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN; }

void catchSignals() {
    struct sigaction end {};
    end.sa_sigaction = &ending;
    end.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&end.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        ::sigaction(kEndingSignals[i], nullptr, &previousEndingActions[i]);
        if (!ignored(previousEndingActions[i])) ::sigaction(kEndingSignals[i], &end, nullptr);
    }
    for (std::size_t i = 0; i < std::size(kTerminalSignals); ++i) {
        const int signal = kTerminalSignals[i];
        ::sigaction(signal, nullptr, &previousTerminalActions[i]);
        // A shell without job control has the stop ignored: it stays so.
        if (signal == SIGTSTP && previousTerminalActions[i].sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = signal == SIGTSTP ? &stopping : &terminalSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void releaseSignals() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &previousEndingActions[i], nullptr);
    for (std::size_t i = 0; i < std::size(kTerminalSignals); ++i) {
        ::sigaction(kTerminalSignals[i], &previousTerminalActions[i], nullptr);
    }
}

}  // namespace

struct LineEditor::Terminal {
    FILE* in = nullptr;
    FILE* out = nullptr;
    dev_t device = 0;
    int interrupt = -1;
    std::function<void(std::string)> onLine;
    bool ended = false;
    bool interrupted = false;
};

namespace {

LineEditor::Terminal* current = nullptr;  // for libedit's callbacks, under editorMutex
std::pair<FILE*, FILE*> retiredStreams;    // the last editor's, which libedit's state still holds
Utf8Decoder decoder;                       // the characters typed, under editorMutex

void catchUp();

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

// One byte of the terminal; -1 at its end or when the reading is interrupted. Waits without the
// editor's lock, so that the output goes on while a key sequence waits for its next key; a new
// size or a continuation after a stop is taken care of meanwhile.
int nextByte() {
    if (!current) return -1;
    const int input = fileno(current->in);
    for (;;) {
        catchUp();
        pollfd fds[3] = {{input, POLLIN, 0}, {current->interrupt, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
        int ready = ::poll(fds, 3, 0);
        if (ready == 0 && readingLock) {
            readingLock->unlock();
            ready = ::poll(fds, 3, -1);
            readingLock->lock();
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (fds[1].revents != 0) {
            current->interrupted = true;
            return -1;
        }
        if (fds[0].revents == 0) continue;
        unsigned char byte = 0;
        const auto got = ::read(input, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got == 1) return byte;
        current->ended = true;  // the terminal is gone
        return -1;
    }
}

// The next character typed, as libedit takes it from a reading function: a code point.
int nextCharacter(FILE*) { return decoder.next(&nextByte); }

// libedit turns the characters it reads into the line's bytes by the locale's character type: a
// UTF-8 one, the environment's when it is UTF-8.
void useUtf8Characters() {
    if (std::setlocale(LC_CTYPE, "") && std::string_view(::nl_langinfo(CODESET)) == "UTF-8") return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

// The columns `text` takes on the terminal.
std::size_t columnsOf(std::string_view text) {
    std::size_t columns = 0;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        wchar_t character = 0;
        const std::size_t length = std::mbrtowc(&character, text.data() + i, text.size() - i, &state);
        if (length == 0 || length > text.size() - i) {
            state = {};
            ++i;
            ++columns;
            continue;
        }
        const int width = ::wcwidth(character);
        columns += width < 0 ? 1 : static_cast<std::size_t>(width);
        i += length;
    }
    return columns;
}

// From the cursor to the start of the line being typed (prompt included), and what follows
// cleared: a line wider than the terminal takes several rows (as many as the editor drew it on).
std::string eraseTheLine() {
    int rows = 0;
    int width = 0;
    rl_get_screen_size(&rows, &width);
    std::size_t cursorRow = 0;
    if (width > 0 && rl_line_buffer) {
        const std::string_view line(rl_line_buffer);
        const auto point = std::min<std::size_t>(rl_point < 0 ? 0 : static_cast<std::size_t>(rl_point), line.size());
        cursorRow = (columnsOf(LineEditor::prompt) + columnsOf(line.substr(0, point))) / static_cast<std::size_t>(width);
    }
    std::string erase = "\r";
    if (cursorRow > 0) erase += "\x1b[" + std::to_string(cursorRow) + "A";
    return erase + "\x1b[J";
}

// Under the editor's lock: what the terminal's signals asked for. After a new size the line is
// drawn again at that size; after a stop and the continuation the editor's settings come back
// (the shell's are on the terminal) and the line is drawn again, on a line of its own when the
// shell's lines came below it.
void catchUp() {
    if (!current || current->ended) return;
    char drained[64];
    while (::read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    const bool goesOn = continued.exchange(false);
    const bool newSize = resized.exchange(false);
    if (!goesOn && !newSize) return;
    const bool wasStopped = goesOn && stoppedHere.exchange(false);
    std::fflush(current->out);
    if (goesOn) {
        rl_deprep_terminal();
        rl_prep_terminal(0);
    }
    const std::string erase = wasStopped ? "\r\x1b[J" : eraseTheLine();
    if (newSize) rl_resize_terminal();
    writeAll(fileno(current->out), erase);
    rl_forced_update_display();
    std::fflush(current->out);
}

}  // namespace

void LineEditor::restoreTerminal() {
    if (const int terminal = savedTerminal.load(); terminal >= 0) ::tcsetattr(terminal, TCSANOW, &savedSettings);
}

std::unique_ptr<LineEditor> LineEditor::open(int input, int interrupt, std::function<void(std::string)> onLine) {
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
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return nullptr;
    auto terminal = std::make_unique<Terminal>();
    terminal->device = *device;
    terminal->interrupt = interrupt;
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
    if (::tcgetattr(inCopy, &savedSettings) == 0) {
        savedTerminal = inCopy;
        ui::TerminationSignals::setImmediateExit(&exitAtOnce);
        catchSignals();
    }
    useUtf8Characters();
    // The program's own signal handling stays: Ctrl-C ends it through the background.
    rl_catch_signals = 0;
    rl_getc_function = &nextCharacter;
    rl_instream = terminal->in;
    rl_outstream = terminal->out;
    // libedit makes its state for the streams of the first editor only; a later one makes it
    // again, on its own streams, and the earlier ones go.
    if (retiredStreams.first) {
        rl_initialize();
        std::fclose(retiredStreams.first);
        std::fclose(retiredStreams.second);
        retiredStreams = {};
    }
    decoder = {};
    using_history();
    // The history of a session, not of a life: the oldest lines go first.
    stifle_history(kHistoryLines);
    current = terminal.get();
    rl_callback_handler_install(prompt, &lineTyped);
    // Esc x (and ":" in vi's command mode) would open the editor's own command prompt, which
    // reads a whole line of its own.
    for (const char* binding : {"bind ^[x ed-unassigned", "bind ^[X ed-unassigned", "bind -a : ed-unassigned"}) {
        rl_parse_and_bind(binding);
    }
    std::unique_ptr<LineEditor> editor(new LineEditor(std::move(terminal)));
    openEditor = editor.get();
    return editor;
}

LineEditor::LineEditor(std::unique_ptr<Terminal> terminal) : terminal_(std::move(terminal)) {}

LineEditor::~LineEditor() {
    std::lock_guard lock(editorMutex);
    if (!terminal_->ended) {
        rl_callback_handler_remove();
        // The prompt and what was typed after the last line stay on the line: the shell's
        // prompt begins on a line of its own.
        std::fputs("\n", terminal_->out);
        std::fflush(terminal_->out);
    }
    restoreTerminal();
    if (savedTerminal.exchange(-1) >= 0) {
        ui::TerminationSignals::setImmediateExit(nullptr);
        releaseSignals();
    }
    current = nullptr;
    openEditor = nullptr;
    // libedit's state keeps these streams until the next editor begins another (it puts its own
    // terminal back as it ends): they are closed then.
    std::fflush(terminal_->out);
    retiredStreams = {terminal_->in, terminal_->out};
}

LineEditor::Reading LineEditor::readAvailable() {
    std::unique_lock lock(editorMutex);
    if (!terminal_->ended) {
        catchUp();
        pollfd input{fileno(terminal_->in), POLLIN, 0};
        if (::poll(&input, 1, 0) > 0) {
            readingLock = &lock;
            rl_callback_read_char();
            readingLock = nullptr;
        }
        // The end of the input: the prompt goes, and the terminal is as it was before.
        if (terminal_->ended && !terminal_->interrupted) {
            std::fflush(terminal_->out);
            writeAll(fileno(terminal_->out), eraseTheLine());
            rl_callback_handler_remove();
        }
    }
    std::fflush(terminal_->out);
    if (terminal_->interrupted) return Reading::interrupted;
    return terminal_->ended ? Reading::ended : Reading::goesOn;
}

int LineEditor::wakeup() const { return signalPipe[0]; }

bool LineEditor::drawsOn(int descriptor) const { return terminalOf(descriptor) == terminal_->device; }

void LineEditor::writeAbove(int descriptor, std::string_view text) {
    std::lock_guard lock(editorMutex);
    if (terminal_->ended) {
        writeAll(descriptor, text);
        return;
    }
    // Off the line being typed (the cursor to its start, the rows it takes cleared), the text,
    // and the line drawn again below it.
    std::fflush(terminal_->out);
    writeAll(fileno(terminal_->out), eraseTheLine());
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
