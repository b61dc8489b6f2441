#pragma once
// The remote control of developer mode: a WebSocket link to the lab's server, identified by the
// connect ID the operator types and the device's vendor identifier. Over it the server sends one
// command per text message; the device echoes each, replies and reports its status in binary
// messages, and streams the engine's live readings as text messages.
//
// The link: `connect` opens a client (the IDs percent-encoded into the query, so a pasted "&" or
// "#" cannot change the parameters); the client's events arrive on the main queue, and those of a
// client that is no longer the current one are ignored. A failed or lost link is opened again
// after a delay of 1 s that doubles up to 30 s and starts over once a connection is accepted, the
// operator connects or the link is ended, so a server that is down costs no busy loop. Main
// queue only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URLError.h"
#include "platform/network/WebSocket.h"
#include "vantelo/devmode/DeveloperModeDelegate.h"
#include "vantelo/devmode/MeasurementSeriesLogger.h"
#include "vantelo/devmode/ReferenceLuxMeter.h"
#include "vantelo/devmode/VanteloConnectState.h"

namespace ui {
class AlertController;
class ViewController;
}  // namespace ui

namespace vantelo {

class VanteloConnectService : public std::enable_shared_from_this<VanteloConnectService> {
public:
    static VanteloConnectService& shared();
    static std::shared_ptr<VanteloConnectService> sharedPointer();

    static constexpr double HEARTBEAT_INTERVAL = 0.9;        // s, status while the engine is on hold
    static constexpr double LONG_HEARTBEAT_INTERVAL = 60;    // s, status while connected
    static constexpr double REQUEST_TIMEOUT = 5;             // s, to open a connection
    static constexpr double RECONNECT_DELAY_FIRST = 1;       // s
    static constexpr double RECONNECT_DELAY_LONGEST = 30;    // s
    static constexpr std::uint16_t NORMAL_CLOSURE = 1000;
    static constexpr float SCREEN_ON_LEVEL = 0.2f;

    // `serverUrl`: the server's "wss" address, host only (the configuration's value).
    explicit VanteloConnectService(std::string serverUrl);
    ~VanteloConnectService();
    VanteloConnectService(const VanteloConnectService&) = delete;
    VanteloConnectService& operator=(const VanteloConnectService&) = delete;

    const std::string CONNECT_SERVER_URL;
    std::shared_ptr<network::WebSocket> socket;
    std::string connectId;
    std::shared_ptr<foundation::Timer> heartbeat;
    std::shared_ptr<foundation::Timer> longHeartbeat;
    bool screenOffState = false;
    bool enforcedOff = false;
    // Held strongly: the developer screen stays the cover's owner until the next one replaces it.
    std::shared_ptr<DeveloperModeDelegate> developerModeDelegate;
    // The instruments the commands drive; without one its commands do nothing (LOG, HIOKI) or
    // find no series (UPLOAD).
    std::shared_ptr<ReferenceLuxMeter> luxMeter;
    std::shared_ptr<MeasurementSeriesLogger> seriesLogger;

    VanteloConnectState connectionState() const { return connectionState_; }
    // Writes the state, logs it and always posts "ConnectStateChanged" on the default centre.
    void setState(VanteloConnectState state);

    // Opens a new connection to the server with `connectId`; the client in use before is closed.
    // Without a valid URL nothing is opened and the state becomes READY. Leaves the state alone
    // otherwise.
    void connect();
    void handleDrop(bool reconnect);
    void handleSocketEvent(const network::WebSocketEvent& event);
    // Ends the link for good: READY, the client closed with 1000, no timer and no reconnect left,
    // the delays started over. What the developer screen does when it goes and the Connect
    // button while connected.
    void disconnect();
    // Returning to the foreground renews a link that was CONNECTED.
    void applicationWillEnterForeground();
    // The delay before the next reconnect (s).
    double reconnectDelay() const { return reconnectDelay_; }

    // The developer screen's Connect button: disconnects while CONNECTED, else presents the
    // connect-ID entry over `presenter`.
    void connectButtonTapped(ui::ViewController& presenter);
    // The entry: a number-pad field prefilled with the last accepted connect ID, "Connect" and
    // "Cancel".
    std::shared_ptr<ui::AlertController> makeConnectIdEntry();
    // "Connect" in the entry with the field's text (not validated; none when there is no field).
    // A failure of this attempt is retried after the first delay again.
    void confirmConnectId(const std::optional<std::string>& text);

    // ---- What travels over the link ----
    void handleCommand(const std::string& text);
    // The status message, as a binary message.
    void sendHeartbeat();
    // The live data, as a text message, while CONNECTED; starts or stops the 0.9 s status.
    void updateConnect();
    void sendLogReady(bool timedOut);
    void setScreenBrightness(float level);
    void uploadCoreLog(const std::optional<std::string>& setup);
    // `requestedBy`: the link the UPLOAD came over, the only one that gets the reply.
    // `uploadedRevision`: the series' revision when it was sent; a stored upload drops the series
    // only if it has not changed since (a run started meanwhile goes on). None drops it as it is.
    void handleUploadResponse(const std::optional<foundation::HTTPURLResponse>& response,
                              const std::optional<foundation::URLError>& error,
                              const std::weak_ptr<network::WebSocket>& requestedBy = {},
                              std::optional<std::uint64_t> uploadedRevision = std::nullopt);
    void handleCalibrateCommand(const std::optional<std::string>& argument);
    void handleDiffuserCommand(const std::optional<std::string>& argument);
    void handleFpsCommand(const std::optional<std::string>& argument);
    void handleScreenCommand(const std::optional<std::string>& argument);
    // "PAP_80, ACCESSORY".
    static std::string diffuserChoices();

    // The messages as sent.
    std::string statusMessage() const;
    std::string liveData() const;
    // The server's URL with both IDs, percent-encoded.
    std::string connectUrl() const;

private:
    // A binary message holding the text's UTF-8 bytes, through `client` (the current one by default).
    void send(const std::string& text);
    static void send(network::WebSocket* client, const std::string& text);
    void observeLiveData();
    void stopTimers();
    void cancelReconnect();
    void scheduleReconnect();
    // Closes the current client, if it has not ended yet, and lets go of it once it has.
    void retireSocket();

    VanteloConnectState connectionState_ = VanteloConnectState::READY;
    double reconnectDelay_ = RECONNECT_DELAY_FIRST;
    std::shared_ptr<foundation::DispatchWorkItem> pendingReconnect_;
    bool socketEnded_ = true;
    // Clients closed by this side, kept until their final event.
    std::vector<std::shared_ptr<network::WebSocket>> closing_;
};

}  // namespace vantelo
