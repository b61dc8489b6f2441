#pragma once
// The line being typed at a terminal, through libedit: editing keys, the history of the lines
// typed (the arrow keys bring them back), and output kept off the line being typed: a text the
// program writes to the same terminal goes above it, and the line is drawn again below.
//
// One at a time (libedit's line-reading interface has one state per process). Lines are read on
// the thread that calls readAvailable(); write() may come from any thread: both go through one
// lock. Ending restores the terminal as it was.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace app {

class LineEditor {
public:
    // Edits the lines typed on `input` when it is a terminal that can also be drawn on (or
    // whose program output is one); none otherwise, or when another editor is open.
    static std::unique_ptr<LineEditor> open(int input, std::function<void(std::string line)> onLine);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Reads what the terminal holds now (call it when the input is readable); false once the
    // input has ended (Ctrl-D on an empty line, the terminal gone).
    bool readAvailable();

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
