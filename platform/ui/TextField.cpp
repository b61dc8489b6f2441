/*
 * Tracks whether this field is editing and applies the changes a person makes to its text.
 * becomeFirstResponder and resignFirstResponder bracket editing: each asks the delegate, then
 * tells it and sends editingDidBegin or editingDidEnd. type and deleteBackward both reduce to
 * replace. replace maps a UTF-16 range onto the UTF-8 text through replacingCharacters and asks
 * the delegate before storing the result.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Window.h"

namespace ui {

bool TextField::becomeFirstResponder() {
    // When already editing, this returns true without asking the delegate again or sending events.
    if (editing_) return true;
    if (!isEnabled()) return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    // One field edits at a time: whoever edits in the same window stops.
    if (auto w = window()) w->endEditing(true);
    editing_ = true;
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvents::editingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!editing_) return true;
    // A refusal leaves the field editing. forceResignFirstResponder skips this question.
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    endEditingNow();
    return true;
}

void TextField::forceResignFirstResponder() {
    if (editing_) endEditingNow();
}

void TextField::endEditingNow() {
    editing_ = false;
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActions(ControlEvents::editingDidEnd);
}

bool TextField::replace(TextRange range, const std::string& replacement) {
    // A missing text is edited as an empty one, so range {0,0} inserts into it.
    const std::string current = text_.value_or("");
    auto changed = replacingCharacters(current, range, replacement);
    // The range is checked before the delegate is asked, so a range outside the text or inside a
    // character is refused without a delegate call.
    if (!changed) return false;
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return false;
    // A delegate may have changed the text while it was asked; the platform then applies the
    // change to the text as it now stands, with the range clamped to it.
    if (const std::string now = text_.value_or(""); now != current) {
        const std::size_t length = utf16Length(now);
        const std::size_t start = std::min(range.location, length);
        // For example, if the text became "ab" (length 2) and the range was {3,1}, then start = 2
        // and length = min(1, 0) = 0, so the replacement is appended.
        changed = replacingCharacters(now, {start, std::min(range.length, length - start)}, replacement);
        if (!changed) return false;
    }
    text_ = *changed;
    sendActions(ControlEvents::editingChanged);
    return true;
}

bool TextField::type(const std::string& characters) {
    // The end is counted in UTF-16 units: "é" is 2 bytes but 1 unit.
    const std::size_t end = utf16Length(text_.value_or(""));
    return replace({end, 0}, characters);
}

bool TextField::deleteBackward() {
    const std::string current = text_.value_or("");
    if (current.empty()) return false;
    std::size_t start = current.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(current[start]) & 0xC0) == 0x80) --start;
    const std::size_t length = utf16Length(current.substr(start));
    return replace({utf16Length(current) - length, length}, "");
}

void TextField::pressReturn() {
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
    // Editing does not end here; only the editingDidEndOnExit action is sent.
    sendActions(ControlEvents::editingDidEndOnExit);
}

void TextField::handleTouchUpInside(const Touch&) { becomeFirstResponder(); }

std::optional<SnapshotText> TextField::snapshotText() {
    const auto shown = text();
    // An empty or missing text shows the placeholder in parentheses, or "()" when there is no
    // placeholder.
    return SnapshotText{"field", shown && !shown->empty() ? *shown : "(" + placeholder().value_or("") + ")"};
}

}  // namespace ui
