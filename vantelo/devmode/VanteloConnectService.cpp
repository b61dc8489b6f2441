/*
 * Keeps the single WebSocket link of developer mode and its reconnect cycle. `connect` retires the
 * current client and opens a new one whose event handler forwards only that client's events to
 * `handleSocketEvent`; clients closed by this side are parked in `closing_` until their final
 * event. Errors and unwanted drops go through `handleDrop`, which either queues a reconnect with a
 * doubling delay or ends in READY, while a server's close, `disconnect` and a drop outside
 * CONNECTED or FAULTY all end the link. An accepted connection starts the live-data observer and
 * the 60 s status timer, and the connect-ID alert starts the whole cycle from the developer
 * screen.
 */
#include "vantelo/devmode/VanteloConnectService.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/WebSocketUrl.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "vantelo/app/AppDelegate.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

using Kind = network::WebSocketEvent::Kind;

// Every line of this service is prefixed "CONNECT | ".
void log(const std::string& line) { foundation::log("CONNECT | " + line); }

foundation::SharedInstance<VanteloConnectService>& connectServiceInstance() {
    // The foreground hook holds only a weak pointer, so the app delegate does not keep the service
    // alive.
    static foundation::SharedInstance<VanteloConnectService> shared([] {
        auto service = std::make_shared<VanteloConnectService>(Configuration::shared().remoteControlServerUrl());
        std::weak_ptr<VanteloConnectService> weak = service;
        AppDelegate::setForegroundRenewal([weak] {
            if (auto alive = weak.lock()) alive->applicationWillEnterForeground();
        });
        // The lux meter and the series logger are handed over by the developer screen when it
        // loads: that is where the meter's service comes into being.
        return service;
    });
    return shared;
}

}  // namespace

VanteloConnectService& VanteloConnectService::shared() { return connectServiceInstance().get(); }

std::shared_ptr<VanteloConnectService> VanteloConnectService::sharedPointer() { return connectServiceInstance().pointer(); }

// Only the URL is set here: the state starts READY, the delay at 1 s, and there is no client.
VanteloConnectService::VanteloConnectService(std::string serverUrl) : CONNECT_SERVER_URL(std::move(serverUrl)) {}

// Neither a timer nor a queued reconnect is left to fire once the service is gone.
VanteloConnectService::~VanteloConnectService() {
    stopTimers();
    cancelReconnect();
}

void VanteloConnectService::setState(VanteloConnectState state) {
    connectionState_ = state;
    log("state is now " + std::string(caseName(state)));
    // Posted on every call, even when the state is unchanged.
    foundation::NotificationCenter::defaultCenter().post(NotificationName::connectStateChanged);
}

std::string VanteloConnectService::connectUrl() const {
    return CONNECT_SERVER_URL + "?type=phone&connId=" + Util::percentEncodeQueryValue(connectId) +
           "&deviceId=" + Util::percentEncodeQueryValue(DeviceService::identifierForVendor());
}

void VanteloConnectService::connect() {
    // A queued reconnect is dropped first, so a manual connect and a pending one never both open a
    // client.
    cancelReconnect();
    const std::string url = connectUrl();
    // An invalid URL still retires the old client and ends in READY, with nothing opened.
    if (!network::WebSocketUrl::parse(url)) {
        log("no valid URL: " + url);
        retireSocket();
        setState(VanteloConnectState::READY);
        return;
    }
    // The 60 s given here is overridden by the 5 s REQUEST_TIMEOUT on the next line.
    foundation::URLRequest request(url, foundation::URLRequest::CachePolicy::useProtocolCachePolicy, 60);
    request.timeoutInterval = REQUEST_TIMEOUT;
    // The client in use is closed first, so that the server never sees two sessions of one ID.
    retireSocket();
    auto client = network::WebSocket::make(request);
    const std::weak_ptr<VanteloConnectService> weak = weak_from_this();
    // Kept only as an identity for comparison: the handler holds no ownership of its own client.
    const network::WebSocket* origin = client.get();
    client->setEventHandler([weak, origin](const network::WebSocketEvent& event) {
        const auto service = weak.lock();
        if (!service) return;
        // Events from an older client are dropped except its final one, which releases the entry
        // parked in `closing_`.
        if (service->socket.get() == origin) {
            service->handleSocketEvent(event);
        } else if (network::isFinal(event.kind)) {
            // A client closed earlier has ended: nothing of it is needed any more.
            std::erase_if(service->closing_, [origin](const auto& closed) { return closed.get() == origin; });
        }
    });
    socket = client;
    // Marked live before connecting, so a later retire sends this client a close.
    socketEnded_ = false;
    client->connect();
}

void VanteloConnectService::retireSocket() {
    // With no client, nothing happens.
    if (!socket) return;
    // A client that has already ended is released without a close and is not parked.
    if (!socketEnded_) {
        socket->disconnect(NORMAL_CLOSURE);
        closing_.push_back(socket);
    }
    socket.reset();
    // Set so that a retire with no client left does nothing more.
    socketEnded_ = true;
}

void VanteloConnectService::handleDrop(bool reconnect) {
    const auto state = connectionState_;
    // Only a link that was up or faulty is reopened; the error case sets FAULTY first. A cancel or
    // peer close while CONNECTING or READY ends in READY. On the reconnect path the old client
    // stays until `connect` retires it.
    if (reconnect && (state == VanteloConnectState::CONNECTED || state == VanteloConnectState::FAULTY)) {
        log("Disconnected unwillingly! Will reconnect \U0001F60F");
        scheduleReconnect();
    } else {
        setState(VanteloConnectState::READY);
        cancelReconnect();
        retireSocket();
    }
    // Both branches stop the status timers; an accepted reconnect starts them again.
    stopTimers();
}

void VanteloConnectService::scheduleReconnect() {
    cancelReconnect();
    const std::weak_ptr<VanteloConnectService> weak = weak_from_this();
    pendingReconnect_ = std::make_shared<foundation::DispatchWorkItem>([weak] {
        const auto service = weak.lock();
        if (!service) return;
        // Cleared before the state check, so a finished item is never cancelled later by mistake.
        service->pendingReconnect_.reset();
        // The link may have been ended meanwhile (the screen left, the button tapped).
        const auto state = service->connectionState_;
        if (state == VanteloConnectState::CONNECTED || state == VanteloConnectState::FAULTY) service->connect();
    });
    // The delay is logged in whole seconds, cut off rather than rounded.
    log("next attempt in " + std::to_string(static_cast<int>(reconnectDelay_)) + " s");
    foundation::DispatchQueue::main().asyncAfter(reconnectDelay_, pendingReconnect_);
    // The delay just scheduled is used, the next one doubles and is capped: 1, 2, 4, 8, 16, then
    // 30 (16 × 2 = 32 is capped), then 30 from then on.
    reconnectDelay_ = std::min(reconnectDelay_ * 2, RECONNECT_DELAY_LONGEST);
}

void VanteloConnectService::cancelReconnect() {
    // Cancelling before letting go keeps a queued item from running once it is no longer wanted.
    if (pendingReconnect_) pendingReconnect_->cancel();
    pendingReconnect_.reset();
}

void VanteloConnectService::stopTimers() {
    if (heartbeat) heartbeat->invalidate();
    if (longHeartbeat) longHeartbeat->invalidate();
    heartbeat.reset();
    longHeartbeat.reset();
}

void VanteloConnectService::disconnect() {
    // READY is set first, so a reconnect item that still runs finds the link ended and does not
    // connect.
    setState(VanteloConnectState::READY);
    cancelReconnect();
    reconnectDelay_ = RECONNECT_DELAY_FIRST;
    retireSocket();
    stopTimers();
}

void VanteloConnectService::applicationWillEnterForeground() {
    // Only a CONNECTED link is renewed; the state stays CONNECTED while the new client opens.
    if (connectionState_ == VanteloConnectState::CONNECTED) connect();
}

void VanteloConnectService::observeLiveData() {
    auto& notifications = Core::shared().notifications;
    // Removed first so repeated calls (each accepted connection, each FPS command) leave exactly
    // one observer.
    notifications.removeObserver(this, NotificationName::coreUpdatedCustomFps);
    const std::weak_ptr<VanteloConnectService> weak = weak_from_this();
    // shared_from_this requires the service to be owned by a shared_ptr, as the shared instance
    // is.
    notifications.addObserver(shared_from_this(), NotificationName::coreUpdatedCustomFps,
                              [weak](const foundation::Notification&) {
                                  if (auto service = weak.lock()) service->updateConnect();
                              });
}

void VanteloConnectService::handleSocketEvent(const network::WebSocketEvent& event) {
    // A final event marks the client ended before the switch, so a retire below releases it
    // without sending another close.
    if (network::isFinal(event.kind)) socketEnded_ = true;
    switch (event.kind) {
        case Kind::connected: {
            // Header values may carry cookies or tokens: only the names are logged.
            std::string names;
            // Header names joined with ", ".
            for (const auto& [name, value] : event.headers) names += (names.empty() ? "" : ", ") + name;
            log("websocket is connected: " + names);
            setState(VanteloConnectState::CONNECTED);
            // An accepted connection starts the reconnect delays over at 1 s.
            reconnectDelay_ = RECONNECT_DELAY_FIRST;
            // The connect ID is remembered only once a connection is accepted; the entry prefills
            // it next time.
            foundation::UserDefaults::standard().setString(SettingsKey::lastConnectId, connectId);
            observeLiveData();
            sendHeartbeat();
            // The previous 60 s timer is ended so that reconnects do not stack repeating timers.
            if (longHeartbeat) longHeartbeat->invalidate();
            const std::weak_ptr<VanteloConnectService> weak = weak_from_this();
            longHeartbeat = foundation::Timer::scheduledTimer(LONG_HEARTBEAT_INTERVAL, true, [weak](foundation::Timer&) {
                if (auto service = weak.lock()) service->sendHeartbeat();
            });
            break;
        }
        // The server's close ends the link: READY, no reconnect, and the client released.
        case Kind::disconnected:
            log("websocket is disconnected: " + event.reason + " with code: " + std::to_string(event.code));
            setState(VanteloConnectState::READY);
            cancelReconnect();
            retireSocket();
            stopTimers();
            break;
        case Kind::text:
            log("Received text: " + foundation::logExcerpt(event.data));
            handleCommand(event.data);
            break;
        case Kind::binary: log("Received data: " + std::to_string(event.data.size())); break;
        case Kind::pong: log("Got pong"); break;
        case Kind::ping: log("Got ping"); break;
        // FAULTY before the drop makes the reconnect condition hold whatever state came before.
        case Kind::error:
            log("There was an error with them sockets " + (event.error.empty() ? std::string("N/A") : event.error));
            setState(VanteloConnectState::FAULTY);
            handleDrop(true);
            break;
        case Kind::viabilityChanged: log("Viability Changed"); break;
        case Kind::reconnectSuggested: log("Reconnect suggested"); break;
        // A cancel or a peer close reconnects only if the link was CONNECTED or FAULTY.
        case Kind::cancelled:
            log("Cancelled");
            handleDrop(true);
            break;
        case Kind::peerClosed:
            log("Peer closed");
            handleDrop(true);
            break;
    }
}

void VanteloConnectService::connectButtonTapped(ui::ViewController& presenter) {
    // Any other state, including CONNECTING and FAULTY, shows the entry instead.
    if (connectionState_ == VanteloConnectState::CONNECTED) {
        disconnect();
        return;
    }
    presenter.present(makeConnectIdEntry(), true);
}

std::shared_ptr<ui::AlertController> VanteloConnectService::makeConnectIdEntry() {
    auto alert = ui::AlertController::make("Vantelo Connect", std::nullopt, ui::AlertController::Style::alert);
    // The stored ID is read once, when the alert is built.
    const auto stored = foundation::UserDefaults::standard().string(SettingsKey::lastConnectId);
    alert->addTextField([&stored](ui::TextField& field) {
        field.setKeyboardType(ui::KeyboardType::numberPad);
        field.setPlaceholder("Enter Connect ID \u2026");
        field.setText(stored.value_or(""));
    });
    const std::weak_ptr<VanteloConnectService> weak = weak_from_this();
    // The action reads the field after the alert has gone away.
    const std::shared_ptr<ui::TextField> field = alert->textFields().front();
    alert->addAction(ui::AlertAction::make("Connect", ui::AlertAction::Style::defaultStyle, [weak, field](ui::AlertAction&) {
        if (const auto service = weak.lock()) service->confirmConnectId(field->text());
    }));
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
    return alert;
}

void VanteloConnectService::confirmConnectId(const std::optional<std::string>& text) {
    // No text does nothing; an empty text is accepted and used as it is.
    if (!text) return;
    connectId = *text;
    // The operator's own attempt starts the delays over, whatever failed before it.
    reconnectDelay_ = RECONNECT_DELAY_FIRST;
    // CONNECTING is set before connecting, so a cancel or peer close in this phase ends in READY
    // instead of reconnecting.
    setState(VanteloConnectState::CONNECTING);
    connect();
}

}  // namespace vantelo
