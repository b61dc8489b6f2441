/*
 * LoggingController appends "name.event" entries to a vector that it shares with the fixture, and
 * UiTest hands that same vector to every controller it makes, so one test reads one ordered log
 * across all its screens. show() lets the queued appearance work finish and then empties the log,
 * so a test sees only the entries caused by its own later steps. ShownRootTest puts that to use in
 * SetUp, which leaves a root screen already on display with a blank log.
 */
#pragma once
// Helpers shared by the interface tests: a controller that logs its appearance callbacks, and a
// fixture with the test environment and a key window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace vantelo::test {

using Log = std::shared_ptr<std::vector<std::string>>;

class LoggingController : public ui::ViewController {
public:
    LoggingController(std::string name, Log log) : name_(std::move(name)), log_(std::move(log)) {}

    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool animated) override {
        // Each appearance override calls the base method before noting, so the entry is written
        // after the base behaviour has run.
        ui::ViewController::viewWillAppear(animated);
        note("willAppear");
    }
    void viewDidAppear(bool animated) override {
        ui::ViewController::viewDidAppear(animated);
        note("didAppear");
    }
    void viewWillDisappear(bool animated) override {
        ui::ViewController::viewWillDisappear(animated);
        // isBeingDismissed tells a dismissal apart from being covered by another screen, and the
        // log records the two differently.
        note(isBeingDismissed() ? "willDisappear(dismissed)" : "willDisappear");
    }
    void viewDidDisappear(bool animated) override {
        ui::ViewController::viewDidDisappear(animated);
        note("didDisappear");
    }
    // This only counts passes and does not call the base method; tests compare the count before
    // and after a change.
    void viewDidLayoutSubviews() override { ++layouts; }

    int layouts = 0;

private:
    void note(const std::string& what) { log_->push_back(name_ + "." + what); }

    std::string name_;
    Log log_;
};

class UiTest : public ::testing::Test {
protected:
    std::shared_ptr<LoggingController> controller(const std::string& name) {
        // Every controller made here writes into the fixture's own log.
        return std::make_shared<LoggingController>(name, log);
    }
    // A key window showing `root`, after its appearance finished.
    std::shared_ptr<ui::Window> show(const std::shared_ptr<ui::ViewController>& root) {
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The drain comes before the clear so the callbacks that makeKeyAndVisible queues land in
        // the log first and are then discarded.
        env.drain();
        log->clear();
        return window;
    }
    std::vector<std::string> takeLog() {
        // This copies the entries before clearing, so the caller keeps them while the next steps
        // start from an empty log.
        auto entries = *log;
        log->clear();
        return entries;
    }

    TestEnvironment env;
    Log log = std::make_shared<std::vector<std::string>>();
};

// A key window already showing a plain root screen.
class ShownRootTest : public UiTest {
protected:
    void SetUp() override {
        root = controller("Root");
        window = show(root);
    }
    std::shared_ptr<LoggingController> root;
    std::shared_ptr<ui::Window> window;
};

}  // namespace vantelo::test
