// The alert screen, the support action sheet and the support e-mail as a person meets them: the
// dialog's texts and buttons, the pause and resume of measuring around it, the composer handed to
// the desktop's mail program, and the alert that offers the support ID when there is no mail.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/analytics/CrashReporter.h"
#include "platform/analytics/ProductAnalytics.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/mail/MailTransport.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/ImageResource.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/main/FirstStartFixture.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/main/AlertScreenViewController.h"
#include "vantelo/main/Alerts.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/SendEmail.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/AppState.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

using test::contains;

// The view under `root` with this outlet name (also views connected by their action only).
std::shared_ptr<ui::View> named(const std::shared_ptr<ui::View>& root, const std::string& name) {
    // Walks the tree depth first, checking a view before its subviews, and returns the first
    // match, so with duplicate names the one met earliest wins; nullptr when no view carries the
    // name.
    if (root->outletName() == name) return root;
    for (const auto& child : root->subviews()) {
        if (auto found = named(child, name)) return found;
    }
    return nullptr;
}

// The main screen as the alert screen sees it.
class HoldStateRecorder : public ReturnedToMainDelegate {
public:
    // Counts each call, so a test can tell whether closing the alert asked the main screen to
    // refresh its hold state, and how often.
    void updateHoldState() override { ++updates; }
    int updates = 0;
};

// A bare screen to present from: its view is a plain view the size of the main screen, with no
// outlets.
class Host : public ui::ViewController {
public:
    void loadView() override { setView(std::make_shared<ui::View>(ui::Screen::main().bounds())); }
};

class AlertScreenTest : public ::testing::Test {
protected:
    // The interface extensions and files are registered before any storyboard is read, the terms
    // are marked accepted, and the recording transport is installed before any test sends mail;
    // only then is the host shown in the key window and pending work drained.
    AlertScreenTest() {
        installInterfaceExtensions();
        registerInterfaceFiles();
        test::usePhoneScreen();
        foundation::UserDefaults::standard().setBool(SettingsKey::hasAcceptedTerms, true);
        AnalyticsService::shared().configure();
        mail::MailTransport::setCurrent(transport);
        host = std::make_shared<Host>();
        window = test::showInKeyWindow(host);
        env.drain();
    }
    // Closes the window and drops the host before a last drain, so work queued by closing them
    // runs while the fixture's members still exist.
    ~AlertScreenTest() override {
        test::closeKeyWindow(window);
        host.reset();
        env.drain();
    }

    // Loads the screen from the "Main" storyboard so its outlets are connected; tests call setup()
    // on it before presenting.
    std::shared_ptr<AlertScreenViewController> makeAlert() {
        return ui::Storyboard::named("Main")->instantiate<AlertScreenViewController>("AlertScreenViewController");
    }
    // Presents animated and advances the environment by one, so the presentation has finished
    // before the test reads the window.
    void present(const std::shared_ptr<ui::ViewController>& screen) {
        host->present(screen, true);
        env.advanceBy(1);
    }
    // The window's text as the snapshot renders it, one element per line such as "label
    // titleLabel: The title".
    std::string text() const { return ui::textSnapshot(*window); }
    // Names only, in the order the analytics recorded them.
    static std::vector<std::string> eventNames() {
        std::vector<std::string> names;
        for (const auto& event : analytics::ProductAnalytics::shared().events()) names.push_back(event.name);
        return names;
    }
    // Lets the diagnostic uploads finish and runs their completions.
    void finishUploads() {
        // Waits up to 10 for the shared session to go idle, then drains so the completions the
        // uploads queued run; a session still busy fails the test here.
        ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
        env.drain();
    }
    // One entry per stored record: its "subject", or an empty string when the record has none.
    std::vector<std::string> uploadedSubjects() const {
        std::vector<std::string> subjects;
        for (const auto& [path, record] : database.stored()) subjects.push_back(record.value("subject", ""));
        return subjects;
    }

    test::TestEnvironment env;
    test::LoopbackDatabase database;
    // Declared after `database`, so `database.root()` is ready when this member is built. The
    // device data then lands in the loopback database that `uploadedSubjects()` reads.
    test::ScopedEnvironmentVariable root{"VANTELO_DATABASE_DEVICE_DATA_ROOT", database.root()};
    // Current mail transport from the constructor on; tests switch its available and handsOver
    // flags and read what it sent.
    std::shared_ptr<mail::RecordingMailTransport> transport = std::make_shared<mail::RecordingMailTransport>();
    std::shared_ptr<Host> host;
    std::shared_ptr<ui::Window> window;
};

// The alert screen --------------------------------------------------------------------------------

TEST_F(AlertScreenTest, TheDialogShowsItsTextsAndMarksTheRunsDialogOnlyOnceLoaded) {
    struct Case {
        const char* name;
        bool picture;
        const char* button;
    };
    // Without a picture the button title is empty too, which is what value_or("") yields for a
    // button without a title.
    const Case cases[] = {{"with picture", true, "Tell a friend"}, {"without picture", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case, so the true read after present() comes from this case's load alone.
        AppState::setAppOpenDialogShown(false);
        auto alert = makeAlert();
        alert->setup("The title", "Upper", "Lower", c.picture ? ui::requiredImage("sun") : nullptr, c.button);
        // setup() alone leaves the flag unset; it turns true only once present() has loaded the
        // view.
        EXPECT_FALSE(AppState::appOpenDialogShown()) << "set up, not loaded";
        present(alert);
        EXPECT_TRUE(AppState::appOpenDialogShown());
        const auto shown = text();
        EXPECT_TRUE(contains(shown, "label titleLabel: The title")) << shown;
        EXPECT_TRUE(contains(shown, "label upperParagraphLabel: Upper")) << shown;
        EXPECT_TRUE(contains(shown, "label lowerParagraphLabel: Lower")) << shown;
        // The image view hides exactly when no picture was passed.
        EXPECT_EQ(alert->imageView->isHidden(), !c.picture);
        EXPECT_EQ(alert->actionButton->title(ui::ControlState::normal).value_or(""), c.button);
        // Closed without animation and given time, so the next case presents on a host with
        // nothing presented.
        alert->dismiss(false);
        env.advanceBy(1);
    }
}

TEST_F(AlertScreenTest, TheActionButtonRunsItsCallbackWithTheScreenWhichStaysOpenUntilClosed) {
    auto alert = makeAlert();
    alert->setup("T", "", "L", nullptr, "Go");
    std::vector<AlertScreenViewController*> called;
    // Records the screen passed in, to show the callback receives the very screen that was
    // presented.
    alert->buttonMethod = [&](AlertScreenViewController& screen) { called.push_back(&screen); };
    present(alert);
    const auto impacts = ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium);
    // Two medium impacts are expected in all: one for this tap and one for the dismiss button's
    // below.
    ASSERT_TRUE(window->tap(*alert->actionButton));
    env.drain();
    EXPECT_EQ(called, std::vector<AlertScreenViewController*>{alert.get()});
    EXPECT_EQ(host->presentedViewController(), alert) << "the callback decides whether it closes";
    // The dismiss button is found by its outlet name; tapping it closes the screen within the
    // advance that follows.
    ASSERT_TRUE(window->tap(*named(alert->view(), "dismissButton")));
    env.advanceBy(1);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), impacts + 2);
}

TEST_F(AlertScreenTest, MeasuringResumesOnlyWhenTheMainScreenOpenedItAndTheHoldIsNotLatched) {
    struct Case {
        const char* name;
        bool delegate, latched;
        bool onHoldAfter;
        int holdStateUpdates;
    };
    // Resuming needs both a delegate and an unlatched hold; with the hold latched the delegate is
    // still told once but measuring stays paused, and with no delegate nothing is told and the
    // pause stays.
    const Case cases[] = {
        {"opened by the main screen", true, false, false, 1},
        {"opened by the main screen, hold latched", true, true, true, 1},
        {"opened by another screen", false, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& core = Core::shared();
        // Start unpaused, so the true read after present() shows that the alert itself paused
        // measuring.
        core.onHold = false;
        AppState::setHoldLatched(c.latched);
        auto recorder = std::make_shared<HoldStateRecorder>();
        auto alert = makeAlert();
        if (c.delegate) alert->mainViewDelegate = recorder;
        int posts = 0;
        // Counts the engine's 5 fps updates; the observation lives for this case only.
        auto observation = core.notifications.addObserver(NotificationName::coreUpdated5Fps,
                                                          [&](const foundation::Notification&) { ++posts; });
        present(alert);
        EXPECT_TRUE(core.onHold) << "paused while shown";
        // While the alert is up the idle timer is not disabled.
        EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
        // Something covering it is no dismissal: nothing resumes.
        auto cover = std::make_shared<Host>();
        // A full-screen cover takes the alert out of sight without closing it.
        cover->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
        alert->present(cover, false);
        env.advanceBy(1);
        EXPECT_TRUE(core.onHold);
        EXPECT_EQ(recorder->updates, 0);
        cover->dismiss(false);
        env.advanceBy(1);
        // The engine's own ticker posts as time goes on; only the dismissal's own posts count.
        posts = 0;
        // Counted before any time passes: a resumed engine has already posted exactly one update,
        // a paused one none.
        alert->dismiss(true);
        EXPECT_EQ(posts, c.onHoldAfter ? 0 : 1);
        env.advanceBy(1);
        EXPECT_EQ(core.onHold, c.onHoldAfter);
        EXPECT_EQ(recorder->updates, c.holdStateUpdates);
        // Resuming disables the idle timer again; staying on hold leaves it enabled.
        EXPECT_EQ(ui::Application::shared().isIdleTimerDisabled(), !c.onHoldAfter);
    }
    // Leaves the hold unlatched after the loop.
    AppState::setHoldLatched(false);
}

// The support e-mail -----------------------------------------------------------------------------

TEST_F(AlertScreenTest, TheSupportMailGoesToTheMailProgramWithTheFooterAndAOneLineSubject) {
    // The subject carries a CR LF pair and further bytes after the address; the expected subject
    // shows them removed, while the other characters, "Bcc:" included, stay on one line.
    sendEmail(*host, "support@example.com", "Help\r\nBcc: x@example.com\x7f\xc2\x85 now", "<p>Hi</p>");
    env.advanceBy(1);
    // With mail available the composer itself is presented on the host.
    auto composer = std::dynamic_pointer_cast<mail::MailComposeViewController>(host->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->mail().toRecipients, std::vector<std::string>{"support@example.com"});
    EXPECT_EQ(composer->mail().subject, "HelpBcc: x@example.com now");
    // The given HTML followed by Util::supportFooter(true), and the mail flagged as HTML.
    EXPECT_EQ(composer->mail().body, "<p>Hi</p>" + Util::supportFooter(true));
    EXPECT_TRUE(composer->mail().isHTML);
    EXPECT_TRUE(contains(text(), "button sendButton: Send")) << text();

    ASSERT_TRUE(window->tap(*named(composer->view(), "sendButton")));
    env.advanceBy(1);
    ASSERT_EQ(transport->sent.size(), 1u);
    // The transport receives the mail exactly as the composer held it.
    EXPECT_EQ(transport->sent[0], composer->mail());
    EXPECT_EQ(host->presentedViewController(), nullptr) << "the composer is closed once sent";
    finishUploads();
    // The diagnostics upload carries the same cleaned subject.
    EXPECT_EQ(uploadedSubjects(), std::vector<std::string>{"HelpBcc: x@example.com now"});
}

TEST_F(AlertScreenTest, EveryEndOfTheComposerClosesItAndSendsNothingTwice) {
    struct Case {
        const char* name;
        bool cancel, handsOver;
        std::size_t sent;
    };
    // Cancelling sends nothing; with the hand-over failing, the first send still reaches the
    // transport once and the second tap adds nothing.
    const Case cases[] = {{"cancelled", true, true, 0}, {"hand-over failed", false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, since the transport is shared across the loop.
        transport->sent.clear();
        // With handsOver false the recording transport still records the mail, hence the expected
        // count of 1.
        transport->handsOver = c.handsOver;
        sendEmail(*host, "support@example.com", "S", "");
        env.advanceBy(1);
        auto composer = std::dynamic_pointer_cast<mail::MailComposeViewController>(host->presentedViewController());
        ASSERT_TRUE(composer);
        if (c.cancel) {
            composer->cancel();
        } else {
            composer->send();
            composer->send();  // a second tap while the first is under way
        }
        env.advanceBy(1);
        EXPECT_EQ(transport->sent.size(), c.sent);
        // Either way the composer is gone from the host.
        EXPECT_EQ(host->presentedViewController(), nullptr);
    }
}

TEST_F(AlertScreenTest, WithoutMailAnAlertOffersToCopyTheSupportIdAndTheDiagnosticsStillGoOut) {
    // With no mail program available, sendEmail shows an alert instead of a composer.
    transport->available = false;
    sendEmail(*host, "support@example.com", "Support", "");
    env.advanceBy(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(host->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), foundation::localized("alert.no_email.title"));
    const auto message = alert->message().value_or("");
    EXPECT_TRUE(contains(message, "support@example.com")) << message;
    // The message names the address to write to and the device's vendor identifier.
    EXPECT_TRUE(contains(message, DeviceService::identifierForVendor())) << message;
    std::vector<std::string> actions;
    for (const auto& action : alert->actions()) actions.push_back(action->title());
    // OK comes first, the copy action second.
    EXPECT_EQ(actions, (std::vector<std::string>{foundation::localized("ios.generic.ok.button"),
                                                 foundation::localized("alert.no_email.copy_id.button")}));
    ASSERT_TRUE(alert->tapAction(foundation::localized("alert.no_email.copy_id.button")));
    env.advanceBy(1);
    // The copied text is the device name, a space, then the vendor identifier.
    EXPECT_EQ(ui::Pasteboard::general().string(), DeviceService::deviceName() + " " + DeviceService::identifierForVendor());
    // Nothing reaches the transport.
    EXPECT_TRUE(transport->sent.empty());
    const auto lines = analytics::CrashReporter::shared().lines();
    // The crash reporter records an info line for the failed attempt.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ℹ️ Info: unable to send email"), lines.end());
    finishUploads();
    // The diagnostics still go out, with the subject as given.
    EXPECT_EQ(uploadedSubjects(), std::vector<std::string>{"Support"});
}

TEST_F(AlertScreenTest, WithoutMailAndWithoutAWindowNothingIsShown) {
    // No mail, no root view controller left in the window, and a host that was never shown: there
    // is nowhere to put the alert.
    transport->available = false;
    auto loose = std::make_shared<Host>();
    window->setRootViewController(nullptr);
    env.drain();
    sendEmail(*loose, "support@example.com", "Support", "");
    env.advanceBy(1);
    EXPECT_EQ(loose->presentedViewController(), nullptr);
    // The upload still runs and must finish before the test ends.
    finishUploads();
}

// The support action sheet -----------------------------------------------------------------------

TEST_F(AlertScreenTest, TheSupportSheetOffersTheFaqAndASupportMailAboutTheTopic) {
    // The sender sits at x 40, y 300, 120 by 44 in the host's view; the sheet's popover anchors on
    // it.
    auto sender = std::make_shared<ui::View>(ui::Rect{40, 300, 120, 44});
    host->view()->addSubview(sender);
    Alerts::showSupportActionSheet(*host, *sender, "Settings");
    env.advanceBy(1);
    auto sheet = std::dynamic_pointer_cast<ui::AlertController>(host->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertController::Style::actionSheet);
    std::vector<std::string> actions;
    for (const auto& action : sheet->actions()) actions.push_back(action->title());
    EXPECT_EQ(actions, (std::vector<std::string>{foundation::localized("settings.pro_support.action_sheet.faq.button"),
                                                 foundation::localized("settings.pro_support.action_sheet.contact.button"),
                                                 foundation::localized("generic.cancel.button")}));
    // The cancel action comes last, with the cancel style.
    EXPECT_EQ(sheet->actions().back()->style(), ui::AlertAction::Style::cancel);
    // The anchor keeps the sender's x, width and height, but its y is 844 − 64 = 780 rather than
    // the sender's 300.
    EXPECT_EQ(sheet->popoverPresentationController()->sourceRect(), (ui::Rect{40, 844 - 64, 120, 44}));

    // Contact opens the composer, addressed to the configured support address.
    ASSERT_TRUE(sheet->tapAction(foundation::localized("settings.pro_support.action_sheet.contact.button")));
    env.advanceBy(1);
    auto composer = std::dynamic_pointer_cast<mail::MailComposeViewController>(host->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->mail().toRecipients, std::vector<std::string>{Configuration::shared().supportEmailAddress()});
    EXPECT_EQ(composer->mail().subject, Alerts::supportSubject("Settings"));
    EXPECT_TRUE(contains(composer->mail().subject, "iOS")) << composer->mail().subject;
    // ": Settings" is ten characters long, so the subject ends with the topic after a colon and a
    // space.
    EXPECT_EQ(composer->mail().subject.substr(composer->mail().subject.size() - 10), ": Settings");
    // Cancelled and given time, so the host is free for the second sheet.
    composer->cancel();
    env.advanceBy(1);

    Alerts::showSupportActionSheet(*host, *sender, "Settings");
    env.advanceBy(1);
    sheet = std::dynamic_pointer_cast<ui::AlertController>(host->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapAction(foundation::localized("settings.pro_support.action_sheet.faq.button")));
    env.advanceBy(1);
    // Each round records the support button event before the chosen action's own event: contact in
    // the first round, FAQ in the second.
    EXPECT_EQ(eventNames(), (std::vector<std::string>{AnalyticsService::EVENT_SUPPORT_BUTTON_PRESSED,
                                                      AnalyticsService::EVENT_PRO_SUPPORT_PRESSED,
                                                      AnalyticsService::EVENT_SUPPORT_BUTTON_PRESSED,
                                                      AnalyticsService::EVENT_SHOW_FAQ_PRESSED}));
    const auto& opened = ui::Application::shared().openedURLs();
    // Only the FAQ opened a URL; the contact choice opened the composer instead.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(contains(opened[0], "/faq/")) << opened[0];
    EXPECT_TRUE(contains(opened[0], "pro-support")) << opened[0];
    // Lets any uploads started here finish before the test ends.
    finishUploads();
}

// The desktop's mail program ----------------------------------------------------------------------

TEST(MailTransportTest, OnlyPlainAddressesAreHandedOver) {
    // Accepted: a plain local part and domain, with dots, plus and hyphen. Rejected: empty, a
    // missing side, a leading hyphen, a mailto URL, more than one @, a space or newline, and the
    // percent-encoded cases below.
    const std::pair<const char*, bool> cases[] = {
        {"support@example.com", true}, {"first.last+tag@mail-host.example", true},
        {"", false}, {"no-at-sign", false}, {"@example.com", false}, {"a@", false},
        {"-a@example.com", false}, {"--attach=/etc/passwd@x", false},
        {"mailto:a@example.com?attach=/etc/passwd", false}, {"a@b@c", false},
        {"a b@example.com", false}, {"a@example.com\n", false},
        // Percent-encoded mailto syntax: a second recipient, a header, another field.
        {"support%2Cevil@example.com", false}, {"a%3Db@example.com", false}, {"a%26body=x@example.com", false},
        {"support@example.com%3Fattach%3D%2Fetc%2Fpasswd", false},
    };
    // Each address is printed when it fails.
    for (auto [address, plain] : cases) EXPECT_EQ(mail::MailTransport::isPlainAddress(address), plain) << address;
}

// A stand-in "xdg-email" first in PATH that writes each argument it gets, followed by a line "--".
struct StandInMailProgram {
    // The script goes to <directory>/bin/xdg-email and writes to <directory>/arguments, replacing
    // that file on each run.
    explicit StandInMailProgram(const std::filesystem::path& directory)
        : folder(directory / "bin"), output(directory / "arguments") {
        std::filesystem::create_directories(folder);
        {
            std::ofstream script(folder / "xdg-email");
            // Each argument is printed followed by a "--" line, so "--subject" shows as
            // "--subject\n--\n", and an argument holding a newline still reads as one argument.
            script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '" << output.string() << "'\n";
        }
        // owner_all gives the owner read, write and execute, which running the script needs.
        std::filesystem::permissions(folder / "xdg-email", std::filesystem::perms::owner_all);
    }
    std::string received() const {
        std::ifstream written(output);
        return std::string((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    }
    std::filesystem::path folder;
    std::filesystem::path output;
    // Declared last so `folder` is built first; PATH then holds only this folder, so the script is
    // the only xdg-email found.
    test::ScopedEnvironmentVariable path{"PATH", folder.string()};
};

TEST_F(AlertScreenTest, TheMailProgramGetsThePlainTextOfTheMailWithItsParagraphsAndLineBreaks) {
    // In place before the mail is sent, so the hand-over below runs it.
    const StandInMailProgram program(env.directory());
    const std::string body = foundation::localized("generic.translation_improvement_email.body");
    // The localized body is HTML with <p> paragraphs.
    ASSERT_NE(body.find("<p>"), std::string::npos);
    sendEmail(*host, "translations@example.com", "Translation", body);
    env.advanceBy(1);
    auto composer = std::dynamic_pointer_cast<mail::MailComposeViewController>(host->presentedViewController());
    ASSERT_TRUE(composer);
    ASSERT_TRUE(window->tap(*named(composer->view(), "sendButton")));
    env.advanceBy(1);
    ASSERT_EQ(transport->sent.size(), 1u);

    // What the desktop's mail program is started with for that mail.
    ASSERT_EQ(mail::XdgEmailTransport::run(mail::XdgEmailTransport::arguments(transport->sent[0])), 0);
    // The plain text: each paragraph followed by a blank line, then Util::supportFooter(false).
    const std::string text = "Hello Vantelo team,\n\nI would like to suggest a better translation:\n\nScreen:\n\n"
                             "Current text:\n\nSuggested text:\n\n" + Util::supportFooter(false);
    // Argument order: --utf8, --subject and its value, --body and its value, and the recipient
    // last.
    EXPECT_EQ(program.received(), "--utf8\n--\n--subject\n--\nTranslation\n--\n--body\n--\n" + text +
                                      "\n--\ntranslations@example.com\n--\n");
    // No markup survives into the text.
    EXPECT_EQ(program.received().find('<'), std::string::npos);
    finishUploads();
}

TEST(MailTransportTest, TheMailProgramGetsEachPartAsOneArgumentWithoutAShell) {
    // A fresh environment gives the script its own directory.
    test::TestEnvironment env;
    const StandInMailProgram program(env.directory());

    mail::XdgEmailTransport transport;
    // True here because xdg-email is found on PATH.
    EXPECT_TRUE(transport.canSend());
    // The subject holds shell syntax and the body an option-like second line; isHTML false keeps
    // the body as given.
    const mail::Mail mail{{"support@example.com"}, "$(touch pwned); `id` -x", "a\n--attach /etc/passwd", false};
    const auto arguments = mail::XdgEmailTransport::arguments(mail);
    // The vector is the command line itself, program name first, with subject and body each one
    // element however they read.
    EXPECT_EQ(arguments, (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "$(touch pwned); `id` -x", "--body",
                                                   "a\n--attach /etc/passwd", "support@example.com"}));
    // With no shell in between, the script prints the subject and body verbatim.
    EXPECT_EQ(mail::XdgEmailTransport::run(arguments), 0);
    EXPECT_EQ(program.received(),
              "--utf8\n--\n--subject\n--\n$(touch pwned); `id` -x\n--\n--body\n--\na\n--attach /etc/passwd\n--\n"
              "support@example.com\n--\n");
    // Had a shell expanded the subject, a file named pwned would appear in the working directory.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));

    // PATH now names a folder this test never creates, so xdg-email is not found and canSend()
    // turns false.
    test::ScopedEnvironmentVariable empty{"PATH", (env.directory() / "nothing").string()};
    EXPECT_FALSE(transport.canSend());
}

}  // namespace
}  // namespace vantelo
