#pragma once
// The line being typed at a terminal, through libedit: editing keys, the history of the lines
// typed (the arrow keys bring them back), and output kept off the line being typed: a text the
// program writes to the same terminal goes above it, and the line is drawn again below.
//
// One at a time (libedit's line-reading interface has one state per process, made again for each
// editor on its own terminal). Lines are read on
// the thread that calls readAvailable(); writeAbove() may come from any thread: both go through
// one lock, which the reading lets go of whenever it waits for a key (a key sequence begun with
// Esc waits for the next key), so the program's output and its end never wait for a person.
//
// The keys are read as the characters of UTF-8 (whatever the locale says, as the program's
// texts are UTF-8), so a name is typed in any of the interface's languages; bytes that are not
// UTF-8 become U+FFFD (Utf8Decoder). The editor's own command prompt (Esc x) is switched off: it
// would take the lines typed as its own.
//
// The terminal is kept as an interactive program keeps it: a new size (SIGWINCH) draws the line
// again at that size; Ctrl-Z gives the shell the terminal as it was before the stop, and the
// continuation takes it back and draws the line again. The terminal is put back as it was on
// every way out: when the editor ends, when the input ends (no prompt is drawn after that), on a
// second termination signal (which ends the process at once) and on every other signal that ends
// the process (which then ends as that signal would).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The characters of UTF-8 bytes as the Unicode standard reads them: each maximal subpart of an
// ill-formed sequence (the longest start of a well-formed one, or else one byte) is one U+FFFD,
// and the byte that broke a sequence is read again as the start of the next character.
class Utf8Decoder {
public:
    static constexpr int replacement = 0xfffd;

    // The next character of the bytes `nextByte()` gives (each 0 to 255, below 0 at their end):
    // its code point, or -1 at the end.
    template <typename NextByte>
    int next(NextByte&& nextByte) {
        int byte = 0;
        if (pending_) {
            byte = *pending_;
            pending_.reset();
        } else {
            byte = nextByte();
        }
        if (byte < 0x80) return byte < 0 ? -1 : byte;
        int length = 0;
        int low = 0x80;  // the second byte's range (Table 3-7 of the standard)
        int high = 0xbf;
        if (byte >= 0xc2 && byte <= 0xdf) {
            length = 2;
        } else if (byte >= 0xe0 && byte <= 0xef) {
            length = 3;
            if (byte == 0xe0) low = 0xa0;   // no overlong forms
            if (byte == 0xed) high = 0x9f;  // no surrogates
        } else if (byte >= 0xf0 && byte <= 0xf4) {
            length = 4;
            if (byte == 0xf0) low = 0x90;
            if (byte == 0xf4) high = 0x8f;  // nothing past U+10FFFF
        } else {
            return replacement;  // a byte that begins nothing
        }
        int code = byte & (0x7f >> length);
        for (int i = 1; i < length; ++i) {
            const int continuation = nextByte();
            if (continuation < low || continuation > high) {
                pending_ = continuation;
                return replacement;
            }
            code = (code << 6) | (continuation & 0x3f);
            low = 0x80;
            high = 0xbf;
        }
        return code;
    }

    // Every character of `bytes`.
    static std::u32string decode(std::string_view bytes) {
        Utf8Decoder decoder;
        std::size_t at = 0;
        std::u32string characters;
        for (int c; (c = decoder.next([&] { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; })) >= 0;) {
            characters += static_cast<char32_t>(c);
        }
        return characters;
    }

private:
    std::optional<int> pending_;  // the byte that broke a sequence (or the end that cut it)
};

class LineEditor {
public:
    // Edits the lines typed on `input` when it is a terminal that can also be drawn on (or
    // whose program output is one); none otherwise, or when another editor is open. `interrupt`
    // becomes readable when the reading must stop (it is not read).
    static std::unique_ptr<LineEditor> open(int input, int interrupt, std::function<void(std::string line)> onLine);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Reads what the terminal holds now (call it when the input or wakeup() is readable),
    // waiting for the rest of a key or a character begun. `ended` once the input has ended (Ctrl-D on an empty
    // line, the terminal gone), `interrupted` when `interrupt` became readable first.
    enum class Reading { goesOn, ended, interrupted };
    Reading readAvailable();

    // Puts the terminal's settings back as they were before the editor; async-signal-safe.
    static void restoreTerminal();

    // Becomes readable when the editor has work without a key (a new size, a continuation):
    // readAvailable() does it.
    int wakeup() const;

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
