/*
 * A button of an alert or action sheet. The title and style are fixed at construction, the enabled
 * flag can be changed, and the handler is optional. `perform` calls the handler with the action
 * itself.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace ui {

// A button of an alert or action sheet.
class AlertAction {
public:
    enum class Style { defaultStyle, cancel, destructive };
    using Handler = std::function<void(AlertAction&)>;

    // Wraps construction in a shared_ptr, with no handler by default.
    static std::shared_ptr<AlertAction> make(std::string title, Style style, Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }
    AlertAction(std::string title, Style style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    const std::string& title() const { return title_; }
    Style style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Does not check `isEnabled`; callers that honour the flag must check it first. With no
    // handler it does nothing.
    void perform() {
        if (handler_) handler_(*this);
    }

private:
    std::string title_;
    Style style_;
    Handler handler_;
    bool enabled_ = true;
};

}  // namespace ui
