#pragma once
// The in-app browser. Headless: it shows the address it was opened with and a Done button that
// closes it. Every browser that appears is recorded (shownURLs, the newest ones,
// foundation/RecentRecords.h), for tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace web {

struct SafariViewControllerConfiguration {
    bool entersReaderIfAvailable = false;
    bool barCollapsingEnabled = true;
};

class SafariViewController;

// Held weakly.
class SafariViewControllerDelegate {
public:
    virtual ~SafariViewControllerDelegate() = default;
    // The person closed the browser with Done.
    virtual void safariViewControllerDidFinish(SafariViewController&) {}
};

class SafariViewController : public ui::ViewController {
public:
    explicit SafariViewController(std::string url, SafariViewControllerConfiguration configuration = {});

    const std::string& url() const { return url_; }
    const SafariViewControllerConfiguration& configuration() const { return configuration_; }
    std::shared_ptr<SafariViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SafariViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // A person tapping Done.
    void done();

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // Addresses of the browsers shown since the test environment's last reset, in order.
    static std::vector<std::string> shownURLs();

private:
    std::string url_;
    SafariViewControllerConfiguration configuration_;
    std::weak_ptr<SafariViewControllerDelegate> delegate_;
};

}  // namespace web
