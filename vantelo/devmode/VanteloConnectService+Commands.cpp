// What travels over the remote-control link: commands, replies, the status message and the live
// data.
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/ui/Device.h"
#include "vantelo/devmode/RemoteCommand.h"
#include "vantelo/devmode/VanteloConnectService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/Diffuser.h"
#include "vantelo/services/CalibrationHelper.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/FirebaseService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/Double.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {
namespace {

// A missing argument shows as "nil" in replies.
std::string orNil(const std::optional<std::string>& argument) { return argument.value_or("nil"); }

}  // namespace

// A null client drops the text, so a reply whose link is gone goes nowhere.
void VanteloConnectService::send(network::WebSocket* client, const std::string& text) {
    if (client) client->writeData(text);
}

void VanteloConnectService::send(const std::string& text) { send(socket.get(), text); }

void VanteloConnectService::handleCommand(const std::string& text) {
    const auto parsed = RemoteCommand::parse(text);
    const auto& command = parsed.command;
    const auto& argument = parsed.argument;
    // The echo goes out before any handling, so the sender gets it first for every command,
    // unknown ones included.
    send(text + " received");

    if (command == "CALIBRATE") {
        handleCalibrateCommand(argument);
    } else if (command == "CLEAR-LOG") {
        if (seriesLogger) seriesLogger->clearSeries();
    } else if (command == "DIFFUSER") {
        handleDiffuserCommand(argument);
    } else if (command == "FPS") {
        handleFpsCommand(argument);
    } else if (command == "HIOKI") {
        if (luxMeter) luxMeter->toggle(parseFlag(argument));
    } else if (command == "HOLD") {
        Core::shared().setHold(parseFlag(argument));
    } else if (command == "IS-READY-TO-LOG") {
        // The screen goes dark before the check, whatever its outcome.
        setScreenBrightness(0);
        const auto& reference = Core::shared().refLux;
        // Only a reference that exists and is exactly 0.0 counts as ready; no reference at all
        // gets the refusal too.
        if (reference && *reference == 0.0) {
            sendLogReady(false);
        } else {
            send("RefLux is not 0.0 \u274c");
        }
    } else if (command == "LOG") {
        if (seriesLogger) {
            // The logger may end the run after this service is gone: the weak capture then sends
            // nothing.
            const std::weak_ptr<VanteloConnectService> weak = weak_from_this();
            seriesLogger->startLogging(argument, [weak](bool timedOut) {
                if (auto service = weak.lock()) service->sendLogReady(timedOut);
            });
        }
    } else if (command == "UPLOAD") {
        uploadCoreLog(argument);
    } else if (command == "SCREEN") {
        handleScreenCommand(argument);
    } else if (command == "CLIENT-CONNECTED" || command == "HEARTBEAT") {
        // The status message below is the whole answer.
    } else {
        send("Command '" + command + "' unknown \u26a0\ufe0f");
    }

    // A status message is queued on the main queue after every command, so it follows the
    // command's own replies.
    const std::weak_ptr<VanteloConnectService> weak = weak_from_this();
    foundation::DispatchQueue::main().async([weak] {
        if (auto service = weak.lock()) service->sendHeartbeat();
    });
}

void VanteloConnectService::handleCalibrateCommand(const std::optional<std::string>& argument) {
    // No argument and an unreadable one both end here; only the argument's text, or "nil", goes
    // back.
    const auto reference = argument ? parseFloatingPoint(*argument) : std::nullopt;
    if (!reference) {
        send("Invalid reference: " + orNil(argument) + " \u274c");
        return;
    }
    const Core& core = Core::shared();
    // Read again when the reply is built, so the factor sent back is the one in force after the
    // calibration attempt.
    const auto activeFactor = [&core] { return core.isUserCalibrationEnabled() ? core.userCalibrationFactor() : 1.0; };
    // Undoes the active factor to get the raw reading: a lux of 500 under a factor of 1.25 gives
    // 400; with user calibration off the factor is 1 and the lux is taken as it is.
    const double measured = core.lux / activeFactor();
    // A reference that is not finite, or a factor that would not be, is refused as invalid
    // values: nothing is stored.
    const auto result =
        CalibrationHelper::shared().applyUserCalibration(CalibrationUnit::ILLUMINANCE, true, measured, *reference);
    send(std::string("Calibration ") + (result == CalibrationResult::APPLIED ? "successful \u2705" : "failed \u274c") +
         " | Factor: " + foundation::describe(activeFactor()));
}

std::string VanteloConnectService::diffuserChoices() {
    return std::string(caseName(Diffuser::PAP_80)) + ", " + std::string(caseName(Diffuser::ACCESSORY));
}

void VanteloConnectService::handleDiffuserCommand(const std::optional<std::string>& argument) {
    // Both sides are upper-cased, so any letter case of a case name matches; a missing argument
    // compares as empty text.
    const std::string wanted = upperCased(argument.value_or(""));
    for (const auto diffuser : {Diffuser::PAP_80, Diffuser::ACCESSORY}) {
        if (wanted == upperCased(caseName(diffuser))) {
            Core::shared().setDiffuser(diffuser);
            return;
        }
    }
    send(orNil(argument) + " is invalid \u274c\nChoose from: " + diffuserChoices());
}

void VanteloConnectService::handleFpsCommand(const std::optional<std::string>& argument) {
    // Only a decimal integer is read: "2.5" and " 5" are invalid fps, while "0" and "26" reach the
    // range check.
    const auto rate = argument ? parseInteger(*argument) : std::nullopt;
    if (!rate) {
        send("Invalid fps: " + orNil(argument) + " \u274c");
        return;
    }
    // 1 to 25 inclusive; the reply quotes the argument as sent.
    if (*rate < 1 || *rate > 25) {
        send("Invalid range: " + *argument + " \u274c");
        return;
    }
    // The rate is turned into a tick count by the engine and stored as its custom update interval.
    Core::shared().customUpdateEveryNTicks = Core::updateEveryNTicks(static_cast<int>(*rate));
    // Subscribes to the engine's custom-rate updates again, so live data follows the new rate.
    observeLiveData();
}

void VanteloConnectService::handleScreenCommand(const std::optional<std::string>& argument) {
    // Cleared on every SCREEN command, invalid ones included; only "off-enforced" sets it again.
    enforcedOff = false;
    float level = 0;
    // A number is tried first and taken as a percentage: "50" gives 0.5 and "100" gives 1.
    if (const auto percent = argument ? parseSinglePrecision(*argument) : std::nullopt) {
        level = *percent / 100.0f;
    } else if (argument == "on") {
        level = SCREEN_ON_LEVEL;
    } else if (argument == "off") {
        level = 0;
    } else if (argument == "off-enforced") {
        level = 0;
        enforcedOff = true;
    } else {
        send(orNil(argument) + " is invalid \u274c\nChoose from: on, off, off-enforced or {0-100}");
        return;
    }
    setScreenBrightness(level);
}

void VanteloConnectService::setScreenBrightness(float level) {
    // The level is widened to double for the platform call.
    Util::setBrightnessOnMain(static_cast<double>(level));
    if (developerModeDelegate) {
        // Level 0 shows the black cover and any other level hides it; without a delegate only the
        // brightness changes.
        if (level == 0) {
            developerModeDelegate->showBlackoutView();
        } else {
            developerModeDelegate->hideBlackoutView();
        }
    }
    // The status message reports this flag.
    screenOffState = level == 0;
}

void VanteloConnectService::sendLogReady(bool timedOut) {
    send(timedOut ? "log-ready timeout \u26a0\ufe0f" : "log-ready");
}

std::string VanteloConnectService::statusMessage() const {
    auto& device = ui::Device::current();
    // Monitoring is switched on only for the one read and off again straight after.
    device.setBatteryMonitoringEnabled(true);
    const float level = device.batteryLevel();
    device.setBatteryMonitoringEnabled(false);
    // In single precision, as the platform gives the level: 0.35 reads as 35, not 34. An unknown
    // level (-1), or one that is no level at all, gives -100.
    const int battery = level >= 0.0f && level <= 1.0f ? static_cast<int>(std::trunc(level * 100.0f)) : -100;

    nlohmann::json status = {
        {"device", DeviceService::deviceName()},
        {"battery", battery},
        {"screenOff", screenOffState},
        {"onHold", Core::shared().onHold},
    };
    // The entry count appears only when the logger exists, knows its count and holds at least one
    // entry.
    if (seriesLogger) {
        const auto entries = seriesLogger->seriesEntryCount();
        if (entries && *entries >= 1) status["coreLogs"] = *entries;
    }
    // Wrapped as {"heartbeat": {...}}; plain nlohmann::json keeps its keys sorted by name, not in
    // the order written above.
    return nlohmann::json{{"heartbeat", status}}.dump();
}

void VanteloConnectService::sendHeartbeat() {
    // Without a link nothing is built, so the battery is not read either.
    if (!socket) return;
    send(statusMessage());
}

std::string VanteloConnectService::liveData() const {
    const Core& core = Core::shared();
    // ordered_json keeps the insertion order: RefLux first when there is one, FPS last.
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    if (core.refLux) data["RefLux"] = jsonValue(*core.refLux);
    data["Lux"] = jsonValue(core.lux);
    data["I_lin"] = jsonValue(core.I_lin);
    data["I_raw"] = jsonValue(core.I_raw);
    data["Offset"] = jsonValue(core.offset);
    data["ISO"] = jsonValue(core.iso);
    data["Time"] = jsonValue(core.time);
    data["FPS"] = core.fps;
    return data.dump();
}

void VanteloConnectService::updateConnect() {
    // Live data goes out only while CONNECTED, as a text message through write rather than send.
    if (connectionState_ != VanteloConnectState::CONNECTED) return;
    if (socket) socket->write(liveData());
    // The 0.9 s timer is replaced on every update and made again only while the engine is on hold,
    // so ending the hold stops it at the next update.
    if (heartbeat) heartbeat->invalidate();
    heartbeat.reset();
    if (Core::shared().onHold) {
        const std::weak_ptr<VanteloConnectService> weak = weak_from_this();
        heartbeat = foundation::Timer::scheduledTimer(HEARTBEAT_INTERVAL, true, [weak](foundation::Timer&) {
            if (auto service = weak.lock()) service->sendHeartbeat();
        });
    }
}

void VanteloConnectService::uploadCoreLog(const std::optional<std::string>& setup) {
    // No logger, an unknown count and zero entries all get the same reply, and nothing is
    // uploaded.
    const auto entries = seriesLogger ? seriesLogger->seriesEntryCount() : std::nullopt;
    if (!entries || *entries == 0) {
        send("Core Logs are empty \u26a0\ufe0f");
        return;
    }
    // The setup text is stored into the series before it is sent; without an argument a fixed
    // marker text is used.
    seriesLogger->setSeriesSetup(setup.value_or("not set by upload cmd!"));
    // The path reads measurements/<date created>/<device name> <time created>.
    const std::string path = "measurements/" + seriesLogger->seriesDateCreated() + "/" + DeviceService::deviceName() +
                             " " + seriesLogger->seriesTimeCreated();
    const std::weak_ptr<VanteloConnectService> weak = weak_from_this();
    // Only a weak hold on the asking link, so the reply can tell later whether that link is still
    // the current one.
    const std::weak_ptr<network::WebSocket> requestedBy = socket;
    // Taken before the upload starts, for the check against changes once it is stored.
    const auto revision = seriesLogger->seriesRevision();
    FirebaseService::put(Configuration::shared().seriesDatabaseRoot(), path, seriesLogger->seriesDictionary(),
                         [weak, requestedBy, revision](std::optional<foundation::Data>,
                                                       std::optional<foundation::HTTPURLResponse> response,
                                                       std::optional<foundation::URLError> error) {
                             // The session answers on its own queue; the series and the link
                             // belong to the main one.
                             foundation::DispatchQueue::main().async([weak, requestedBy, revision, response, error] {
                                 if (auto service = weak.lock()) {
                                     service->handleUploadResponse(response, error, requestedBy, revision);
                                 }
                             });
                         });
}

void VanteloConnectService::handleUploadResponse(const std::optional<foundation::HTTPURLResponse>& response,
                                                 const std::optional<foundation::URLError>& error,
                                                 const std::weak_ptr<network::WebSocket>& requestedBy,
                                                 std::optional<std::uint64_t> uploadedRevision) {
    // The status code as text, or a shrug emoji when no response came.
    const std::string status = response ? std::to_string(response->statusCode) : std::string("\U0001F937\u200D");
    // The reply belongs to the link that asked; once that has dropped it goes nowhere, never to
    // a newer link.
    const auto client = requestedBy.lock();
    // Null once the asking link has dropped or been replaced, which silences the replies below.
    network::WebSocket* replyTo = client && client == socket ? client.get() : nullptr;
    // Only 204 with no error counts as stored; a 200, for example, is reported as a failure.
    if (!error && status == "204") {
        send(replyTo, "Upload successful \u2705");
        if (seriesLogger) {
            // Without a revision the series is dropped without any check.
            if (!uploadedRevision) {
                seriesLogger->clearSeries();
            } else if (!seriesLogger->clearSeriesUnchangedSince(*uploadedRevision) && seriesLogger->seriesEntryCount()) {
                // A run started while the upload was under way, into this series or a new one
                // after CLEAR-LOG: dropping the series would lose its new entries and end the run
                // without its "log-ready". The next UPLOAD stores it whole.
                foundation::log("CONNECT | The series changed during its upload: kept for the next upload");
            }
        }
        // Goes to the current link, whichever it is, so its entry count shows the series cleared
        // or kept.
        sendHeartbeat();
    } else {
        // The lab mends what it is told: the status's meaning, or why no status came.
        std::string reason;
        // A transport error's explanation is preferred; otherwise the status code's standard text
        // is used; with neither, the parenthesis is left out.
        if (error) {
            reason = error->explained();
        } else if (response) {
            reason = foundation::HTTPURLResponse::localizedString(response->statusCode);
        }
        send(replyTo, "Upload failed with HTTP " + status + " \u274c" + (reason.empty() ? "" : " (" + reason + ")"));
    }
}

}  // namespace vantelo
