#include "app/MeterHost.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <exception>
#include <iomanip>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>
#include <unistd.h>

#include "app/ConsoleInput.h"
#include "app/DataFolderLock.h"
#include "app/DeliberateOverlays.h"
#include "app/DeviceEmulation.h"
#include "app/LineEditor.h"
#include "app/MessageText.h"
#include "app/ScreenChanges.h"
#include "app/TouchConsole.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/FrameSource.h"
#include "platform/av/FrameSourceError.h"
#include "platform/av/RecordedFrameSource.h"
#include "platform/av/SpeechSynthesizer.h"
#include "platform/bluetooth/LuxMeterSimulator.h"
#include "platform/bluetooth/Radio.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "vantelo/app/AppDelegate.h"
#include "vantelo/app/FastlaneAppConfiguration.h"
#include "vantelo/calibration/CalibrationStoryboard.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/diffuser/DiffuserStoryboard.h"
#include "vantelo/devmode/DeveloperModeStoryboard.h"
#include "vantelo/guides/GuidesStoryboard.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationMapping.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/SystemBrowser.h"
#include "vantelo/settings/SettingsStoryboard.h"
#include "vantelo/support/CoreErrorCode.h"

namespace app {
namespace {

constexpr double kReadingsInterval = 1.0;  // s
constexpr double kReadingsPhase = 0.02;    // s, half the engine's tick

// The one place that decides what the program shows and who starts the camera. Once the main
// storyboard is registered, the application launches with the main screen in its key window:
// the program then prints that screen's text, and the main screen starts the camera itself.
// Until then the program prints the engine's readings and starts the camera in its stead.
std::shared_ptr<ui::Window> mainScreenWindow() {
    auto window = ui::Application::shared().keyWindow();
    return window && window->rootViewController() ? window : nullptr;
}

bool isScreenshotMode() {
    return foundation::ProcessInfo::processInfo().hasArgument(vantelo::FastlaneAppConfiguration::launchArgument);
}

// A reading with a fixed number of decimals; a dash while there is none.
std::string reading(double value, int decimals) {
    if (std::isnan(value)) return "-";
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string diffuserState(const vantelo::Core& core) {
    std::string text = core.diffuser() == vantelo::Diffuser::ACCESSORY ? "accessory" : "paper";
    if (!core.isDiffused) return text + ", detecting";
    return text + (*core.isDiffused ? ", on the camera" : ", lifted (sharp image)");
}

// Whether `command` is an executable file in one of the PATH's folders.
bool isInstalled(const std::string& command) {
    const char* path = std::getenv("PATH");
    if (!path || command.empty() || command.find('/') != std::string::npos) return false;
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((folder + "/" + command).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// What the phone provides around the application: a browser for the links it opens, a voice,
// and the interface files' letter spacing.
void connectTheDevice() {
    ui::Application::shared().setURLOpener(&vantelo::SystemBrowser::open);
    // Without a speech command the synthesizer would print the texts among the readings.
    const auto speech = av::SpeechSynthesizer::speechCommand();
    if (!speech.empty() && isInstalled(speech.front())) {
        av::SpeechSynthesizer::setOutput(av::SpeechSynthesizer::Output::audible);
    }
    MeterHost::registerScreens();
    // A button that leads to a screen not built yet writes a diagnostic line and does nothing.
    ui::setProgrammingErrorsThrow(false);
}

// A pipe whose reader went away (`| head -1`) ends the program at once, not at its next write,
// which may be long in coming while the screen stays still.
class ReaderGoneWatch {
public:
    ReaderGoneWatch(int descriptor, std::function<void()> onGone) {
        struct stat status {};
        if (::fstat(descriptor, &status) != 0 || !S_ISFIFO(status.st_mode) || ::pipe2(stop_, O_CLOEXEC) != 0) return;
        watcher_ = std::thread([descriptor, stop = stop_[0], onGone = std::move(onGone)] {
            // No events asked for: a pipe's writing end reports an error once no reader is left.
            pollfd fds[2] = {{descriptor, 0, 0}, {stop, POLLIN, 0}};
            while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
            }
            if (fds[1].revents == 0 && (fds[0].revents & (POLLERR | POLLHUP)) != 0) foundation::RunLoop::main().post(onGone);
        });
    }
    ~ReaderGoneWatch() {
        if (watcher_.joinable()) {
            const char byte = 1;
            while (::write(stop_[1], &byte, 1) < 0 && errno == EINTR) {
            }
            watcher_.join();
        }
        for (int end : stop_) {
            if (end >= 0) ::close(end);
        }
    }
    ReaderGoneWatch(const ReaderGoneWatch&) = delete;
    ReaderGoneWatch& operator=(const ReaderGoneWatch&) = delete;

private:
    int stop_[2] = {-1, -1};
    std::thread watcher_;
};

}  // namespace

void MeterHost::registerScreens() {
    vantelo::installInterfaceExtensions();
    vantelo::registerInterfaceFiles();
    vantelo::registerCalibrationStoryboard();
    vantelo::registerSettingsStoryboard();
    vantelo::registerDiffuserStoryboard();
    vantelo::registerDeveloperModeStoryboard();
    vantelo::registerGuidesStoryboard();
}

int MeterHost::runProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                          const std::string& programName) {
    auto parsed = ProgramOptions::parse(arguments);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        err << "vantelo: " << *error << "; see `vantelo --help`" << std::endl;
        return badInput;
    }
    const auto& options = std::get<ProgramOptions>(parsed);
    if (options.help) {
        out << ProgramOptions::usage(foundation::dataDirectory());
        return success;
    }
    if (options.deviceName && *options.deviceName == "list") {
        out << modelList(device::ModelCatalogue::shared());
        return success;
    }
    const auto folder = foundation::dataDirectory();
    const DataFolderLock lock(folder);
    if (lock.outcome() == DataFolderLock::Outcome::heldByAnother) {
        err << "vantelo: the data folder " << folder.string() << " is in use by another vantelo ("
            << (lock.holder() ? "process " + std::to_string(*lock.holder()) : std::string("its process id unknown"))
            << "); one program at a time uses a data folder (VANTELO_HOME chooses another)" << std::endl;
        return badInput;
    }
    if (lock.outcome() == DataFolderLock::Outcome::unusable) {
        // Said once here for everything the program would keep there.
        foundation::setDataDirectoryUnusable();
        err << "vantelo: the data folder " << folder.string() << " cannot be used (" << lock.problem()
            << "); the settings and reports are kept in memory while the program runs" << std::endl;
    }
    MeterHost host(options, out, err);
    if (!host.prepare()) return host.exitCode();
    connectTheDevice();
    // Made after the host, so gone before it: its thread ends before the console it feeds.
    std::unique_ptr<ConsoleInput> input;
    const bool atTerminal = ::isatty(STDIN_FILENO) != 0;
    if (ConsoleInput::bringsCommands(STDIN_FILENO)) {
        const std::weak_ptr<TouchConsole> console = host.console();
        input = std::make_unique<ConsoleInput>(
            STDIN_FILENO,
            [console] {
                if (auto alive = console.lock()) alive->takeLines();
            },
            [console, &err, &host, atTerminal, notice = endOfInputNotice(options)] {
                // At a terminal the end of input (Ctrl-D) ends the program as `quit` does, as at
                // every interactive prompt; a script's pipe or file leaves it running.
                if (auto alive = console.lock()) {
                    alive->whenIdle([&err, &host, atTerminal, notice] {
                        if (atTerminal) {
                            host.quit();
                        } else {
                            err << "vantelo: " << notice << std::endl;
                        }
                    });
                }
            },
            ConsoleInput::defaultCapacity, atTerminal);
        host.console()->setSource([source = input.get()] { return source->take(); });
    }
    // At a terminal, the program's output goes above the line being typed. Gone before the input.
    std::optional<AboveTheLine> outAbove;
    std::optional<AboveTheLine> errAbove;
    if (auto* editor = input ? input->editor() : nullptr) {
        if (&out == &std::cout) outAbove.emplace(*editor, out, STDOUT_FILENO);
        if (&err == &std::cerr) errAbove.emplace(*editor, err, STDERR_FILENO);
    }

    std::optional<ReaderGoneWatch> readerGone;
    if (&out == &std::cout) {
        readerGone.emplace(STDOUT_FILENO, [alive = std::weak_ptr<bool>(host.alive_), &host] {
            if (!alive.expired()) host.outputFailed(EPIPE);
        });
    }

    // Every argument goes to the application, as the platform passes them on.
    std::vector<std::string> commandLine{programName};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : commandLine) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ui::ApplicationMainOptions mainOptions;
    mainOptions.didLaunch = [&host] { host.didLaunch(); };
    const int status = ui::ApplicationMain(static_cast<int>(commandLine.size()), argv.data(), &makeAppDelegate, mainOptions);
    host.console()->setSource(nullptr);
    if (!input) return status;
    // The lines typed or sent ahead that were never run are said; a person at the terminal saw
    // each refusal as it came, and the status stays theirs; a script learns of both by it.
    const auto leftover = input->stopAndCollect();
    if (leftover.commands > 0) err << "vantelo: " << unrunCommandsNotice(leftover.commands, leftover.complete, leftover.first) << std::endl;
    if (!atTerminal && status == success && (host.console()->refusals() > 0 || leftover.commands > 0)) return refusedCommand;
    return status;
}

std::string MeterHost::unrunCommandsNotice(std::size_t commands, bool complete, const std::string& first) {
    const bool one = commands == 1 && complete;
    return std::to_string(commands) + (complete ? "" : " or more") + (one ? " command" : " commands") +
           " of the input " + (one ? "was" : "were") + " not run before the end (the first: " + quotedLineForMessage(first) + ")";
}

std::string MeterHost::endOfInputNotice(const ProgramOptions& options) {
    std::string notice = "end of input: no more commands are read; ";
    if (options.seconds) {
        return notice + "the program ends at " + std::to_string(*options.seconds) + " s (--seconds), or on Ctrl-C or SIGTERM";
    }
    return notice + "the program runs until Ctrl-C or SIGTERM";
}

std::shared_ptr<ui::ApplicationDelegate> MeterHost::makeAppDelegate() { return std::make_shared<vantelo::AppDelegate>(); }

MeterHost::MeterHost(ProgramOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {
    TouchConsole::Hooks hooks;
    hooks.window = &mainScreenWindow;
    hooks.quit = [this] { finish(success); };
    hooks.show = [this](const std::string& line) {
        if (auto window = mainScreenWindow()) printScreen(*window, "after " + quotedForMessage(line));
    };
    hooks.showFrames = [this](const std::string& line) {
        if (auto window = mainScreenWindow()) printScreen(*window, "after " + quotedForMessage(line), true);
    };
    hooks.firstScreen = [this] {
        if (auto window = mainScreenWindow()) printScreen(*window, "at launch");
    };
    hooks.help = [this](const std::string& commands) {
        out_ << commands << std::flush;
        checkOutput();
    };
    console_ = std::make_shared<TouchConsole>(err_, std::move(hooks));
}

MeterHost::~MeterHost() {
    console_->stop();
    stopTimers();
}

void MeterHost::stopTimers() {
    for (auto* timer : {&readingsStart_, &readingsTimer_, &cameraWatchdog_}) {
        if (*timer) (*timer)->invalidate();
    }
}

bool MeterHost::prepare() {
    crashLinesBefore_ = analytics::CrashReporter::shared().lines().size();
    // The application ignores the launch arguments it does not know, as on the phone; a person
    // who typed one meant something by it.
    for (const auto& word : options_.launchArguments) {
        if (word == vantelo::FastlaneAppConfiguration::launchArgument) continue;
        err_ << "vantelo: the application knows no launch argument " << quotedForMessage(word) << " and ignores it (it knows "
             << vantelo::FastlaneAppConfiguration::launchArgument << "; options begin with --, see `vantelo --help`)" << std::endl;
    }
    std::string taken;
    if (auto error = applyEmulatedDevice(options_.deviceName, &taken)) {
        finish(badInput, *error);
        return false;
    }
    if (!taken.empty()) err_ << "vantelo: " << taken << std::endl;
    if (auto notice = applyEmulatedScreen()) err_ << "vantelo: " << *notice << std::endl;

    if (options_.luxMeterSimLux) {
        // There is no Bluetooth radio behind the program: the simulated one is switched on with
        // the meter in range.
        auto& radio = bluetooth::Radio::shared();
        radio.setState(bluetooth::ManagerState::poweredOn);
        radio.addDevice(std::make_shared<bluetooth::LuxMeterSimulator>(*options_.luxMeterSimLux));
    }

    const auto framesFile = options_.framesFile.value_or(foundation::resourcesDirectory() / "demo" / "sequence.json");
    std::shared_ptr<av::FrameSource> source;
    try {
        // A camera reports no exposure of zero, below zero or beyond any number: such a file was
        // written wrong, and its readings would mean nothing.
        source = av::FrameSource::recorded(framesFile, true);
    } catch (const av::FrameSourceError& error) {
        finish(badInput, error.what());
        return false;
    } catch (const std::exception& error) {
        finish(badInput, framesFile.string() + ": " + error.what());
        return false;
    }
    av::CaptureDevice::setFrontCamera(av::CaptureDevice::make(source));
    return true;
}

bool MeterHost::start(const std::function<void()>& beforeLaunch) {
    if (!prepare()) return false;
    if (beforeLaunch) beforeLaunch();
    ui::ApplicationMainOptions options;
    options.didLaunch = [this] { didLaunch(); };
    ui::launchApplication(&makeAppDelegate, options);
    return !finished_;
}

void MeterHost::didLaunch() {
    launched_ = true;
    launchedAt_ = foundation::RunLoop::main().nowSeconds();
    // On the loop's first turn, once the first screen has appeared (the console prints it, whole,
    // once it is still, and then takes the commands).
    foundation::RunLoop::main().post([console = std::weak_ptr<TouchConsole>(console_)] {
        if (auto alive = console.lock()) alive->start();
    });
    const auto model = vantelo::DeviceService::shared().currentDevice();
    if (model.isUnrecognised()) {
        // No model was chosen, so the model is the machine's, which is no phone: its name (the
        // architecture) would tell the person nothing. Screenshot mode measures a still frame
        // whatever the model.
        if (!isScreenshotMode()) {
            err_ << "vantelo: no model given: measuring as " << fallbackModelName
                 << ", the newest calibration (choose the model with --device; `vantelo --device list` shows them)" << std::endl;
        }
    } else if (!vantelo::DeviceCalibrationMapping::calibrationId(model)) {
        err_ << "vantelo: no calibration for " << model.description() << "; measuring as " << fallbackModelName
             << ", the newest calibration" << std::endl;
    }

    // Screenshot mode measures its still frame; a camera would overwrite it.
    if (!mainScreenWindow() && !isScreenshotMode()) {
        vantelo::CameraService::shared().prepare([this] { cameraPrepared(); });
        cameraWatchdog_ = foundation::Timer::scheduledTimer(cameraStartTimeout, false, [this](foundation::Timer&) {
            checkCameraStarted();
        });
    }
    // Half a tick after the engine's, so that each output shows a second the engine has finished.
    readingsStart_ = foundation::Timer::scheduledTimer(kReadingsPhase, false, [this](foundation::Timer&) {
        readingsTimer_ = foundation::Timer::scheduledTimer(kReadingsInterval, true, [this](foundation::Timer&) {
            showOnce();
        });
    });
}

void MeterHost::cameraPrepared() {
    if (vantelo::CameraService::shared().hasCameraAccess.load() != true) {
        finish(cameraFailure, "camera access was denied");
    } else if (auto problem = lastCameraProblem(); !problem.empty()) {
        finish(cameraFailure, "the camera could not be set up: " + problem);
    }
}

void MeterHost::checkCameraStarted() {
    if (finished_ || vantelo::CameraService::shared().isRunning) return;
    std::ostringstream message;
    message << "the camera did not start within " << cameraStartTimeout << " s";
    if (auto problem = lastCameraProblem(); !problem.empty()) message << " (" << problem << ")";
    finish(cameraFailure, message.str());
}

std::string MeterHost::lastCameraProblem() const {
    // The camera reports its problems to the application's analytics, which hands them to the
    // crash reporter; the host reads them there.
    using vantelo::CoreErrorCode;
    const auto lines = analytics::CrashReporter::shared().lines();
    for (std::size_t i = lines.size(); i > crashLinesBefore_; --i) {
        for (auto code : {CoreErrorCode::userDeniedCameraAccess, CoreErrorCode::manualCameraSettingError,
                          CoreErrorCode::noCameraFound, CoreErrorCode::sessionPresetNotSupported}) {
            if (lines[i - 1] == vantelo::message(code)) return lines[i - 1];
        }
    }
    return {};
}

void MeterHost::showOnce() {
    if (finished_) return;
    ++secondsShown_;
    if (console_->isSettling()) {
        // The command's own screen follows within a second.
    } else if (auto window = mainScreenWindow()) {
        // Only what changed: a still screen is not printed again, a changed one as its changes
        // when they can be told so (ScreenChanges).
        if (auto screen = ui::textSnapshot(*window); screen != lastScreen_) {
            const auto changes = lastScreen_.empty() ? std::nullopt : screenChanges(lastScreen_, screen);
            lastScreen_ = std::move(screen);
            if (!changes || !changes->empty()) {
                out_ << std::setw(4) << secondsShown_ << " s\n" << (changes ? *changes : lastScreen_) << std::flush;
                checkOutput();
            }
        }
    } else {
        out_ << readingsLine(vantelo::Core::shared(), secondsShown_) << std::endl;
        checkOutput();
    }
    if (options_.seconds && secondsShown_ >= *options_.seconds) finish(success);
}

void MeterHost::printScreen(const ui::Window& window, const std::string& heading, bool withFrames) {
    // The lines that change later are told against the screen without frames.
    lastScreen_ = ui::textSnapshot(window);
    out_ << std::fixed << std::setprecision(1) << std::setw(6) << foundation::RunLoop::main().nowSeconds() - launchedAt_
         << std::defaultfloat << " s  " << heading << "\n"
         << (withFrames ? ui::textSnapshot(window, true) : lastScreen_);
    // What the layout tests would find on this screen, so a person and a script see it too.
    if (withFrames) {
        for (const auto& problem : ui::layoutProblems(window, deliberateOverlays())) {
            out_ << "layout check: [" << problem.screen << "] " << problem.description << "\n";
        }
    }
    out_ << std::flush;
    checkOutput();
}

void MeterHost::checkOutput() {
    if (out_.good()) return;
    const int error = errno;
    outputFailed(error != 0 ? error : EIO);
}

void MeterHost::outputFailed(int error) {
    finish(outputFailure, std::string("the output cannot be written (") + std::strerror(error) + ")");
}

std::string MeterHost::readingsLine(const vantelo::Core& core, int seconds) {
    std::ostringstream line;
    line << std::setw(4) << seconds << " s  " << reading(core.lux, 0) << " lux (" << reading(core.fc, 1)
         << " fc)  PPFD " << reading(core.ppfd, 1) << " µmol/m²/s  DLI " << reading(core.dli, 2) << " mol/m²/day ("
         << reading(core.dliHours(), 0) << " h)  " << reading(core.cct, 0) << " K  light source "
         << core.activeLightSource().key << "  diffuser " << diffuserState(core);
    return line.str();
}

void MeterHost::finish(int exitCode, const std::string& message) {
    if (finished_) return;
    finished_ = true;
    exitCode_ = exitCode;
    console_->stop();
    if (!message.empty()) err_ << "vantelo: " << message << std::endl;
    stopTimers();
    // Through the life cycle, so that the application stores what it must before the end.
    if (launched_) ui::Application::shared().terminate(exitCode);
}

}  // namespace app
