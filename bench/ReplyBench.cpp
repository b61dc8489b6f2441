// The remote control's reply time: from the server sending a command to the server receiving the
// second of the two messages the device answers with, the echo at once and the status from the
// main queue after it, as the developer mode answers every command. Over TLS on loopback,
// through the real WebSocket client and the main run loop on the steady clock. Reports the
// median and the 90th percentile; exits 1 when the median misses its target. With Nagle's
// algorithm on the client's socket the status waited for the server's delayed acknowledgement of
// the echo, about 40 ms.
//
//   reply_bench [RUNS]     (default 200)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLRequest.h"
#include "platform/network/WebSocket.h"
#include "tests/support/LoopbackWebSocketServer.h"
#include "tests/support/TestCertificateAuthority.h"

namespace {

using Clock = std::chrono::steady_clock;
using network::WebSocket;
using network::WebSocketEvent;

constexpr double kTargetMilliseconds = 10;

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    vantelo::test::TestCertificateAuthority authority;
    vantelo::test::LoopbackWebSocketServer server(authority.issueServerCertificate({"localhost"}));
    WebSocket::setAdditionalTrustAnchors(authority.certificatePem());

    auto client = WebSocket::make(foundation::URLRequest(server.url()));
    WebSocket* device = client.get();
    bool failed = false;
    client->setEventHandler([device, &failed](const WebSocketEvent& event) {
        if (event.kind == WebSocketEvent::Kind::text) {
            device->writeData(event.data + " received");
            foundation::DispatchQueue::main().async([device] {
                device->writeData(R"({"heartbeat":{"device":"iPhone 14","battery":35,"screenOff":false,"onHold":false}})");
            });
        } else if (event.kind != WebSocketEvent::Kind::connected) {
            std::fprintf(stderr, "reply_bench: the link ended (%s %s)\n", network::kindName(event.kind), event.error.c_str());
            failed = true;
            foundation::RunLoop::main().stop();
        }
    });
    client->connect();

    std::vector<double> milliseconds;
    std::thread serverSide([&] {
        if (!server.waitForUpgrades(1)) {
            foundation::RunLoop::main().stop();
            return;
        }
        for (int run = 0; run < runs; ++run) {
            const auto before = server.messages().size();
            const auto start = Clock::now();
            server.sendText("heartbeat");
            if (!server.waitForMessages(before + 2)) break;
            milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        foundation::RunLoop::main().stop();
    });
    foundation::RunLoop::main().run();
    serverSide.join();
    client.reset();

    if (failed || milliseconds.size() != static_cast<std::size_t>(runs)) {
        std::fprintf(stderr, "reply_bench: %zu of %d replies arrived\n", milliseconds.size(), runs);
        return 1;
    }
    const double median = percentile(milliseconds, 0.5);
    const double ninetieth = percentile(milliseconds, 0.9);
    const bool met = median <= kTargetMilliseconds;
    std::printf("reply (echo, then status) over wss on loopback, %d commands: median %.2f ms, 90th percentile %.2f ms; "
                "target: median %.0f ms %s\n",
                runs, median, ninetieth, kTargetMilliseconds, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
