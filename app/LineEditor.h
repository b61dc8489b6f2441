#pragma once
// The line being typed at a terminal, through libedit: editing keys, the history of the lines
// typed (the arrow keys bring them back), and output kept off the line being typed: a text the
// program writes to the same terminal goes above it, and the line is drawn again below.
//
// One at a time (libedit's line-reading interface has one state per process). Lines are read on
// the thread that calls readAvailable(); writeAbove() may come from any thread: both go through
// one lock, which the reading lets go of whenever it waits for a key (a key sequence begun with
// Esc waits for the next key), so the program's output and its end never wait for a person.
//
// The keys are read as the characters of UTF-8 (whatever the locale says, as the program's
// texts are UTF-8), so a name is typed in any of the interface's languages. The editor's own
// command prompt (Esc x) is switched off: it would take the lines typed as its own.
//
// The terminal is put back as it was on every way out: when the editor ends, when the input
// ends (no prompt is drawn after that), on a second termination signal (which ends the process
// at once) and on a crash signal.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace app {

class LineEditor {
public:
    // Edits the lines typed on `input` when it is a terminal that can also be drawn on (or
    // whose program output is one); none otherwise, or when another editor is open. `interrupt`
    // becomes readable when the reading must stop (it is not read).
    static std::unique_ptr<LineEditor> open(int input, int interrupt, std::function<void(std::string line)> onLine);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Reads what the terminal holds now (call it when the input is readable), waiting for the
    // rest of a key or a character begun. `ended` once the input has ended (Ctrl-D on an empty
    // line, the terminal gone), `interrupted` when `interrupt` became readable first.
    enum class Reading { goesOn, ended, interrupted };
    Reading readAvailable();

    // Puts the terminal's settings back as they were before the editor; async-signal-safe.
    static void restoreTerminal();

    // Whether `descriptor` writes to the terminal the line is drawn on.
    bool drawsOn(int descriptor) const;
    // Writes `text` to `descriptor` above the line being typed, which is drawn again after it;
    // `text` ends with a newline.
    void writeAbove(int descriptor, std::string_view text);

    static constexpr const char* prompt = "> ";

    struct Terminal;  // the terminal's streams and what libedit reports, in LineEditor.cpp

private:
    explicit LineEditor(std::unique_ptr<Terminal> terminal);
    std::unique_ptr<Terminal> terminal_;
};

// While it lives, what a standard stream writes to a terminal the editor draws on goes above the
// line being typed, a whole line at a time.
class AboveTheLine {
public:
    AboveTheLine(LineEditor& editor, std::ostream& stream, int descriptor);
    ~AboveTheLine();
    AboveTheLine(const AboveTheLine&) = delete;
    AboveTheLine& operator=(const AboveTheLine&) = delete;

private:
    class Buffer;
    std::ostream& stream_;
    std::unique_ptr<Buffer> buffer_;
    std::streambuf* previous_ = nullptr;
};

}  // namespace app
