// The URL session against a real HTTP server on loopback: what goes over the wire, what the
// completion receives, and that failures arrive as errors on the session's queue.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "platform/foundation/NameLookups.h"
#include "platform/foundation/URLSession.h"
#include "tests/support/AtOnce.h"
#include "tests/support/HeldNameLookup.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/Patience.h"
#include "tests/support/TestEnvironment.h"

namespace {
using foundation::Data;
using foundation::HTTPURLResponse;
using foundation::URLError;
using foundation::URLRequest;
using foundation::URLSession;

// Records what one completion received; `called` tells a completion that never ran apart from one
// that ran with every argument empty, and the handler moves each argument in as it arrived.
struct Outcome {
    bool called = false;
    std::optional<Data> data;
    std::optional<HTTPURLResponse> response;
    std::optional<URLError> error;
};

// Converts between std::string and Data byte for byte, with no encoding, so bytes such as
// "\x01\xff" survive the round trip unchanged.
Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }
std::string text(const Data& data) { return std::string(data.begin(), data.end()); }

// A port on which nothing listens for as long as the object lives: bound, never listening, so a
// connection is refused at once.
class ClosedPort {
public:
    // Binding to port 0 on loopback lets the kernel pick a free port, which getsockname then reads
    // back; since listen is never called, a connect to it is refused, and holding the bound socket
    // keeps any other socket from taking the port meanwhile.
    ClosedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    // Closing the socket frees the port, so any URL built from root() is only refused while this
    // object lives.
    ~ClosedPort() { ::close(fd_); }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Members are built in declaration order, env, session, server, and destroyed in reverse, so the
// environment exists before the session is made and outlives both the session and the loopback
// database.
class URLSessionTest : public ::testing::Test {
protected:
    // Starts `request` and returns where its outcome will land once the queue is drained.
    std::shared_ptr<Outcome> start(URLRequest request) {
        // The outcome is shared between the caller and the handler, so it stays valid whenever the
        // completion runs, and even if it never does.
        auto outcome = std::make_shared<Outcome>();
        session.dataTask(std::move(request), [outcome](auto data, auto response, auto error) {
            outcome->called = true;
            outcome->data = std::move(data);
            outcome->response = std::move(response);
            outcome->error = std::move(error);
        })->resume();
        // The outcome is still empty here; it is filled only once the completion has run on the
        // delegate queue, which finish() drains.
        return outcome;
    }

    // Waiting until idle only ends the transfers: their completions still sit on the session's
    // delegate queue, and env.drain() is what runs them. A failing ASSERT_TRUE returns from this
    // helper only, so the calling test carries on after it.
    void finish() {
        ASSERT_TRUE(session.waitUntilIdle(vantelo::test::kPatienceSeconds));
        env.drain();
    }

    vantelo::test::TestEnvironment env;
    URLSession session{"URLSessionTest"};
    vantelo::test::LoopbackDatabase server;
};

// The percent escape in the path and the query reach the server exactly as written; the server's
// answer to this request is expected to be a 204 with an empty body, which still yields data
// present but empty rather than no data.
TEST_F(URLSessionTest, PutSendsExactlyTheBodyAndNoHeaderOfItsOwnChoosing) {
    URLRequest request(server.root() + "/a%20b.json?print=silent");
    request.httpMethod = "PUT";
    request.httpBody = bytes(R"({"x":1})");
    auto outcome = start(request);
    finish();

    auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "PUT");
    EXPECT_EQ(received[0].target, "/a%20b.json?print=silent");
    EXPECT_EQ(received[0].body, R"({"x":1})");
    // Names are collected and sorted so the comparison ignores the order in which the headers were
    // sent.
    std::vector<std::string> names;
    for (const auto& [name, value] : received[0].headers) names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Accept", "Content-Length", "Host"}));

    ASSERT_TRUE(outcome->called);
    EXPECT_FALSE(outcome->error);
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(outcome->response->statusCode, 204);
    EXPECT_EQ(outcome->response->url, request.url);
    ASSERT_TRUE(outcome->data);
    EXPECT_TRUE(outcome->data->empty());
    // The session keeps each resumed request, here exactly one, equal to the one started.
    EXPECT_EQ(session.resumedRequests(), std::vector<URLRequest>{request});
}

// Once the transfer is idle, the completion is queued but has not run: one entry is pending until
// the delegate queue is drained by hand. The server then echoes the PUT body "[1]" with a JSON
// content type.
TEST_F(URLSessionTest, CompletionWaitsForTheSessionQueue) {
    URLRequest request(server.root() + "/x.json");
    request.httpMethod = "PUT";
    request.httpBody = bytes("[1]");
    auto outcome = start(request);
    ASSERT_TRUE(session.waitUntilIdle(vantelo::test::kPatienceSeconds));
    EXPECT_FALSE(outcome->called);
    EXPECT_EQ(session.delegateQueue().pendingCount(), 1u);
    session.delegateQueue().drain();
    ASSERT_TRUE(outcome->called);
    EXPECT_EQ(outcome->response->statusCode, 200);
    EXPECT_EQ(text(*outcome->data), "[1]");
    EXPECT_EQ(outcome->response->value("content-type"), "application/json");
}

// A 503 status is delivered as a response, not a URLError, and its body is passed on byte for byte
// even though it is neither JSON nor valid UTF-8.
TEST_F(URLSessionTest, AnErrorStatusWithGarbageIsAResponseNotAnError) {
    server.answerWith(503, "\x01\xff not json");
    URLRequest request(server.root() + "/x.json");
    request.httpMethod = "PUT";
    request.httpBody = bytes("{}");
    auto outcome = start(request);
    finish();
    ASSERT_TRUE(outcome->called);
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(outcome->response->statusCode, 503);
    EXPECT_EQ(text(*outcome->data), "\x01\xff not json");
}

// Every failing case must produce an error alone, with neither response nor data; none of them may
// reach the loopback database, which the final check confirms.
TEST_F(URLSessionTest, FailuresCompleteWithAnErrorAndNothingElse) {
    ClosedPort closed;
    struct Case {
        std::string url;
        URLError::Code code;
    };
    // The closed port refuses the connection; a string that is no URL, a scheme other than http(s)
    // and an empty string are each expected as badURL.
    const Case cases[] = {
        {closed.root() + "/x.json", URLError::cannotConnectToHost},
        {"not a url", URLError::badURL},
        {"ftp://127.0.0.1/x", URLError::badURL},
        {"", URLError::badURL},
    };
    for (const auto& c : cases) {
        // Adds the case's URL to any failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.url);
        URLRequest request(c.url);
        request.httpMethod = "PUT";
        request.httpBody = bytes("{}");
        auto outcome = start(request);
        finish();
        ASSERT_TRUE(outcome->called);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, c.code);
        EXPECT_FALSE(outcome->response);
        EXPECT_FALSE(outcome->data);
    }
    EXPECT_TRUE(server.requests().empty());
}

// The hanging server holds its answer; waiting for its one request makes sure the stuck transfer
// is really in flight before the second one starts.
TEST_F(URLSessionTest, AServerThatHangsNeitherBlocksTheCallerNorOtherTransfers) {
    vantelo::test::LoopbackDatabase hanging;
    hanging.holdAnswers();
    URLRequest stuck(hanging.root() + "/stuck.json");
    stuck.httpMethod = "PUT";
    stuck.httpBody = bytes("{}");
    auto stuckOutcome = start(stuck);  // returns at once although nobody answers
    ASSERT_TRUE(hanging.waitForRequests(1));

    URLRequest other(server.root() + "/other.json?print=silent");
    other.httpMethod = "PUT";
    other.httpBody = bytes("{}");
    auto otherOutcome = start(other);
    // The second transfer finishes while the first still waits for its answer.
    ASSERT_TRUE(session.waitUntilIdle(vantelo::test::kPatienceSeconds, 1));
    env.drain();
    ASSERT_TRUE(otherOutcome->called);
    EXPECT_EQ(otherOutcome->response->statusCode, 204);
    EXPECT_FALSE(stuckOutcome->called);
    // Releasing the held answer lets the stuck transfer end with the server's 200, which the final
    // finish() delivers.
    hanging.releaseAnswers();
    finish();
    EXPECT_EQ(stuckOutcome->response->statusCode, 200);
}

// The server holds every answer, so the slow transfer can end only through its 0.2 s time-out and
// the other only through cancel(). Waiting for both requests to arrive makes the cancel hit a
// transfer already under way.
TEST_F(URLSessionTest, TimedOutAndCancelledTransfersReportWhy) {
    server.holdAnswers();
    URLRequest slow(server.root() + "/slow.json");
    slow.httpMethod = "PUT";
    slow.httpBody = bytes("{}");
    slow.timeoutInterval = 0.2;  // s; the server never answers in time
    auto timedOut = start(slow);

    URLRequest cancelled(server.root() + "/cancelled.json");
    cancelled.httpMethod = "PUT";
    cancelled.httpBody = bytes("{}");
    auto cancelledOutcome = std::make_shared<Outcome>();
    auto task = session.dataTask(cancelled, [cancelledOutcome](auto data, auto response, auto error) {
        cancelledOutcome->called = true;
        cancelledOutcome->data = std::move(data);
        cancelledOutcome->response = std::move(response);
        cancelledOutcome->error = std::move(error);
    });
    task->resume();
    ASSERT_TRUE(server.waitForRequests(2));
    task->cancel();
    // Both transfers must end before the answers are released; releasing first would let a 200
    // arrive instead of the time-out or the cancellation.
    finish();
    server.releaseAnswers();

    ASSERT_TRUE(timedOut->error);
    EXPECT_EQ(timedOut->error->code, URLError::timedOut);
    ASSERT_TRUE(cancelledOutcome->error);
    EXPECT_EQ(cancelledOutcome->error->code, URLError::cancelled);
    EXPECT_FALSE(cancelledOutcome->response);
    // A cancelled task still ends in the completed state, with its completion called once with the
    // cancelled error.
    EXPECT_EQ(task->state(), foundation::URLSessionDataTask::State::completed);
}

// The request reaches the held server before shortLived goes out of scope, so the session is
// destroyed with the transfer still in flight; its completion must never run, even after the
// answer is released and the queue drained.
TEST_F(URLSessionTest, ASessionGoneBeforeItsTransfersNeverCallsThem) {
    server.holdAnswers();
    auto outcome = std::make_shared<Outcome>();
    {
        URLSession shortLived("ShortLived");
        URLRequest request(server.root() + "/x.json");
        request.httpMethod = "PUT";
        request.httpBody = bytes("{}");
        shortLived.dataTask(request, [outcome](auto, auto, auto) { outcome->called = true; })->resume();
        ASSERT_TRUE(server.waitForRequests(1));
    }
    server.releaseAnswers();
    env.drain();
    EXPECT_FALSE(outcome->called);
}

}  // namespace

namespace {

// A task resumed on one thread while the session goes on another: the transfer thread must
// either be joined by the session's end or never start (one started after it was ended the
// program with std::terminate when the engine went).
TEST(URLSessionRaceTest, AResumeRacingTheSessionsEndLeavesNoThreadBehind) {
    // Two hundred rounds give the race between resume() and the session's destruction many chances
    // to show; port 9 on loopback is only a target, the transfer's result is ignored.
    vantelo::test::TestEnvironment env;
    for (int round = 0; round < 200; ++round) {
        auto session = std::make_unique<URLSession>("URLSessionRaceTest");
        auto task = session->dataTask(URLRequest("http://127.0.0.1:9/"), [](auto, auto, auto) {});
        // atOnce runs both lambdas, one resuming the task and the other destroying the session, so
        // the order between them varies from round to round.
        vantelo::test::atOnce([&] { task->resume(); }, [&] { session.reset(); });
        task.reset();  // the last owner of the engine
    }
}

// The loopback database declares a 100-byte body's length; the streaming server sends chunked
// 4096-byte pieces up to 1 MiB (256 chunks) without a length, so a 64 KiB cap is crossed after 16
// chunks.
TEST_F(URLSessionTest, AResponseAboveTheCapFailsInsteadOfFillingTheMemory) {
    // One server that declares its length, one that streams without declaring it.
    httplib::Server streaming;
    streaming.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
        // `sent` lives in the mutable lambda, so each call of the provider adds one chunk until
        // 1024 * 1024 bytes have gone and the sink is closed.
        response.set_chunked_content_provider("text/html", [sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
            const std::string chunk(4096, 'x');
            if (sent >= 1024 * 1024) {
                sink.done();
                return true;
            }
            sent += chunk.size();
            return sink.write(chunk.data(), chunk.size());
        });
    });
    // One request per connection, so no kept-alive connection holds the server's thread when it is
    // stopped.
    streaming.set_keep_alive_max_count(1);
    // Binding to any port returns the port chosen; the loop below waits until the server thread is
    // listening before a request is sent.
    const int port = streaming.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { streaming.listen_after_bind(); });
    while (!streaming.is_running()) std::this_thread::yield();

    server.answerWith(200, std::string(100, 'y'));
    URLRequest declared(server.root() + "/x.json");
    declared.maximumResponseBytes = 10;
    auto tooLong = start(declared);
    URLRequest undeclared("http://127.0.0.1:" + std::to_string(port) + "/endless");
    undeclared.maximumResponseBytes = 64 * 1024;
    auto endless = start(undeclared);
    URLRequest fits(server.root() + "/x.json");
    fits.maximumResponseBytes = 100;
    // A cap equal to the 100-byte body is allowed, so the limit is inclusive: only more bytes than
    // the cap fail.
    auto exact = start(fits);
    finish();
    streaming.stop();
    thread.join();

    // Both oversized responses must fail the same way, whether their length was declared or only
    // discovered while streaming, and must hand over no partial data.
    for (const auto& outcome : {tooLong, endless}) {
        ASSERT_TRUE(outcome->called);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, URLError::dataLengthExceedsMaximum) << outcome->error->description;
        EXPECT_FALSE(outcome->data);
    }
    ASSERT_TRUE(exact->called);
    EXPECT_FALSE(exact->error);
    EXPECT_EQ(exact->data->size(), 100u);
}

}  // namespace

namespace {

// An https server on loopback with a certificate for 127.0.0.1 that a test authority signed.
class LoopbackHttpsServer {
public:
    // Writes the certificate and key to files and hands their paths to the SSL server; each
    // c_str() points into a temporary string that lives until the end of the full expression,
    // which includes the server's construction.
    LoopbackHttpsServer(const vantelo::test::TestIdentity& identity, const std::filesystem::path& folder)
        : server_(write(folder / "server.pem", identity.certificatePem).c_str(),
                  write(folder / "server.key", identity.privateKeyPem).c_str()) {
        // Every GET path gets the same JSON answer, so any path used below reaches a 200 once the
        // certificate is trusted.
        server_.Get(".*", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("[1]", "application/json");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Unlike the other servers in this document, the wait for the listener is bounded, here by
        // the patience time truncated to whole seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(vantelo::test::kPatienceSeconds));
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
    // stop() makes listen_after_bind return on the server thread, which the join then waits for.
    ~LoopbackHttpsServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }

private:
    // The temporary stream is flushed and closed at the end of its statement, so the file is
    // complete before its path is returned to the server.
    static std::string write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text;
        return file.string();
    }
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

// A lab's own authority is trusted through OpenSSL's variables, as by the WebSocket client, and
// a certificate refused is logged with the reason, whoever asked for the transfer.
TEST_F(URLSessionTest, TrustsTheAuthorityTheTrustStoreVariablesNameAndLogsWhyACertificateWasRefused) {
    // The authority's certificate is stored under its hashed file name, the name OpenSSL looks for
    // in a directory named by SSL_CERT_DIR.
    vantelo::test::TestCertificateAuthority authority;
    const auto folder = env.directory() / "authorities";
    std::filesystem::create_directories(folder);
    const auto file = folder / authority.hashedFileName();
    std::ofstream(file) << authority.certificatePem();
    // This local server shadows the fixture's loopback database for the rest of the test; its
    // certificate names localhost and 127.0.0.1.
    LoopbackHttpsServer server(authority.issueServerCertificate({"localhost"}, {"127.0.0.1"}), env.directory());

    // Without either variable the test authority is not trusted, so the transfer fails as
    // untrusted and the refusal is logged with the host, the port and the verification reason.
    auto refused = start(URLRequest(server.url("/refused.json")));
    finish();
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, URLError::serverCertificateUntrusted) << refused->error->description;
    EXPECT_TRUE(env.logged("URLSession | The certificate of 127.0.0.1:" + std::to_string(server.port()) +
                           " was refused: SSL certificate problem: unable to get local issuer certificate"))
        << ::testing::PrintToString(env.logLines());

    // Each variable is set alone for one iteration and restored when the scoped object ends, so
    // the second case does not inherit the first's trust.
    for (const auto& [variable, value] : {std::pair{"SSL_CERT_FILE", file.string()}, std::pair{"SSL_CERT_DIR", folder.string()}}) {
        SCOPED_TRACE(variable);
        vantelo::test::ScopedEnvironmentVariable trusted(variable, value);
        auto trustedOutcome = start(URLRequest(server.url("/trusted.json")));
        finish();
        ASSERT_TRUE(trustedOutcome->called);
        // The streamed description is evaluated only when the expectation fails, that is only when
        // an error is present to dereference.
        EXPECT_FALSE(trustedOutcome->error) << trustedOutcome->error->description;
        ASSERT_TRUE(trustedOutcome->response);
        EXPECT_EQ(trustedOutcome->response->statusCode, 200);
    }
}

}  // namespace

namespace {

// Counts the entries of /proc/self/task, one per thread of this process on Linux.
std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& thread : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Transfers to a host whose lookup hangs wait for one lookup between them, on one thread, and
// none leaves a resolver thread of its own behind; each ends with its time-out, counted on the
// main run loop. A transfer after that time-out asks afresh, and reaches the host once the
// resolver answers again.
TEST_F(URLSessionTest, TransfersShareOneLookupPerHostWithinTheirTimeOutAndLeaveNoThreadBehind) {
    vantelo::test::HeldNameLookup lookup({{"127.0.0.1"}, {}});
    start(URLRequest(server.root() + "/first.json"));  // the transfer thread runs before the count
    finish();
    const auto threads = threadCount();
    const std::string url = "http://lab-db.test:" + std::to_string(server.port()) + "/x.json";
    std::vector<std::shared_ptr<Outcome>> hanging;
    // Six transfers to the same held name, each with a 5 s time-out, all started before any
    // answer; only one lookup may begin for them.
    for (int i = 0; i < 6; ++i) hanging.push_back(start(URLRequest(url, URLRequest::CachePolicy::useProtocolCachePolicy, 5)));
    ASSERT_TRUE(lookup.waitForLookups(1));
    // Advancing the test clock by 5 s ends all six transfers with their time-out on the main run
    // loop, without waiting in real time.
    env.advanceBy(5);
    finish();
    for (const auto& outcome : hanging) {
        ASSERT_TRUE(outcome->called);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, URLError::timedOut) << outcome->error->description;
    }
    EXPECT_EQ(lookup.hosts(), std::vector<std::string>{"lab-db.test"});
    // At most one thread more than before, the one still inside the held lookup.
    EXPECT_LE(threadCount(), threads + 1) << "the one lookup's thread, and no other";

    // After the time-out the shared lookup is not reused: a new transfer starts a second lookup of
    // the same host, and releasing the answer lets it reach the database, whose answer to a GET is
    // 405.
    auto later = start(URLRequest(url, URLRequest::CachePolicy::useProtocolCachePolicy, 5));
    ASSERT_TRUE(lookup.waitForLookups(2));
    EXPECT_EQ(lookup.hosts(), (std::vector<std::string>{"lab-db.test", "lab-db.test"}));
    lookup.release();
    finish();
    ASSERT_TRUE(later->called);
    EXPECT_FALSE(later->error) << later->error->description;
    ASSERT_TRUE(later->response);
    EXPECT_EQ(later->response->statusCode, 405) << "the database's answer to a GET";
    EXPECT_EQ(later->response->url, url);
    const auto received = server.requests();
    // Two requests in all: the first transfer's and the later one; none of the six timed-out
    // transfers reached the server.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received.back().target, "/x.json");
}

// A redirect to a host this transfer has not looked up: curl is not let look it up itself; the
// transfer starts again once it is looked up here, and its response is the last answer's.
TEST_F(URLSessionTest, ARedirectToAnotherHostHasThatHostLookedUpByTheSharedLookups) {
    vantelo::test::HeldNameLookup lookup({{"127.0.0.1"}, {}});
    lookup.release();
    httplib::Server site;
    site.Get("/moved", [](const httplib::Request& request, httplib::Response& response) {
        // The redirect points to another name on the same port; /here answers with the Host header
        // it received, which shows the name the redirected request carried.
        response.set_redirect("http://mirror.test:" + std::to_string(request.local_port) + "/here");
    });
    site.Get("/here", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_header_value("Host"), "text/plain");
    });
    site.set_keep_alive_max_count(1);
    const int port = site.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { site.listen_after_bind(); });
    while (!site.is_running()) std::this_thread::yield();

    const std::string url = "http://origin.test:" + std::to_string(port) + "/moved";
    auto outcome = start(URLRequest(url));
    finish();
    site.stop();
    thread.join();
    ASSERT_TRUE(outcome->called);
    ASSERT_FALSE(outcome->error) << outcome->error->description;
    EXPECT_EQ(outcome->response->statusCode, 200);
    EXPECT_EQ(text(*outcome->data), "mirror.test:" + std::to_string(port));
    const std::string here = "http://mirror.test:" + std::to_string(port) + "/here";
    EXPECT_EQ(outcome->response->url, here);
    // The response lists every URL the transfer went through, in order, and the final URL is the
    // redirect's target.
    EXPECT_EQ(outcome->response->addresses, (std::vector<std::string>{url, here}));
    EXPECT_EQ(lookup.hosts(), (std::vector<std::string>{"origin.test", "mirror.test"}));
}

}  // namespace

namespace {

// The proxy variables as the test sets them, none of the process's own meanwhile.
class ProxyVariables {
public:
    // Each value present is copied into a std::string before the variable is unset, since unsetenv
    // may invalidate the pointer getenv returned.
    ProxyVariables() {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
    }
    // Clears whatever a test set, then puts back the values the process had before the object was
    // made.
    ~ProxyVariables() {
        set({});
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Every name is unset first, so each call replaces the whole set rather than adding to it.
    void set(const std::vector<std::pair<std::string, std::string>>& variables) {
        for (const char* name : kNames) ::unsetenv(name);
        for (const auto& [name, value] : variables) ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    // Eight names: each proxy variable in lower and upper case.
    static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                             "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

// A proxy on loopback whose name the resolver knows, carrying transfers to a site whose name only
// the proxy knows: the transfer reaches the site through it, and the site's name is never looked
// up here. Where the variables leave the site out (no_proxy, the upper-case HTTP_PROXY that curl
// does not read, a proxy for https alone), the site's name is looked up, and not found.
TEST_F(URLSessionTest, AProxyCarriesTheTransfersTheEnvironmentGivesItAndAloneIsLookedUp) {
    ProxyVariables variables;
    struct Looked {
        std::mutex mutex;
        std::vector<std::string> hosts;
    };
    auto looked = std::make_shared<Looked>();
    // The installed lookup resolves only proxy.test and records every host it is asked for; the
    // mutex guards the list against lookups on other threads, and the previous lookup is kept for
    // restoring at the end.
    const auto previous = foundation::NameLookups::shared().setLookup([looked](const std::string& host, const std::string&) {
        std::lock_guard lock(looked->mutex);
        looked->hosts.push_back(host);
        return host == "proxy.test" ? foundation::NameLookupResult{{"127.0.0.1"}, {}}
                                    : foundation::NameLookupResult{{}, "Name or service not known"};
    });
    struct Proxied {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> targets;  // as the proxy received them
        bool released = false;
    };
    auto proxied = std::make_shared<Proxied>();
    httplib::Server proxy;
    // The handler records the target, wakes the test, then holds its answer until released or
    // until the patience time passes, so the test can check that no completion runs while the
    // proxy holds the answer.
    proxy.Get(".*", [proxied](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(proxied->mutex);
        proxied->targets.push_back(request.target);
        proxied->changed.notify_all();
        // wait_for releases the mutex while waiting, which lets the test thread lock it and set
        // `released`.
        proxied->changed.wait_for(lock, std::chrono::duration<double>(vantelo::test::kPatienceSeconds), [&] { return proxied->released; });
        response.set_content("the proxy's answer for " + request.get_header_value("Host"), "text/plain");
    });
    proxy.set_keep_alive_max_count(1);
    const std::string port = std::to_string(proxy.bind_to_any_port("127.0.0.1"));
    std::thread thread([&] { proxy.listen_after_bind(); });
    while (!proxy.is_running()) std::this_thread::yield();
    const std::string named = "http://proxy.test:" + port;

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> variables;
        bool viaProxy;
    };
    // Cases marked true must reach the site through the proxy; cases marked false must try to
    // resolve guides.invalid, which the lookup does not know, and fail with cannotFindHost.
    const Case cases[] = {
        {"http_proxy", {{"http_proxy", named}}, true},
        {"http_proxy without a scheme", {{"http_proxy", "proxy.test:" + port}}, true},
        {"all_proxy", {{"all_proxy", named}}, true},
        {"ALL_PROXY", {{"ALL_PROXY", named}}, true},
        {"no_proxy naming another host", {{"http_proxy", named}, {"no_proxy", "lab.test, 10.0.0.0/8"}}, true},
        {"HTTP_PROXY, which curl does not read", {{"HTTP_PROXY", named}}, false},
        {"https_proxy alone", {{"https_proxy", named}}, false},
        {"no_proxy naming the site", {{"http_proxy", named}, {"no_proxy", "guides.invalid"}}, false},
        {"NO_PROXY naming its domain", {{"http_proxy", named}, {"NO_PROXY", ".invalid"}}, false},
        {"no_proxy for every host", {{"all_proxy", named}, {"no_proxy", "*"}}, false},
        {"http_proxy set empty", {{"http_proxy", ""}, {"all_proxy", named}}, false},
    };
    const std::string url = "http://guides.invalid/guides/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        variables.set(c.variables);
        {
            std::lock_guard lock(looked->mutex);
            looked->hosts.clear();
        }
        // `before` is the number of targets seen so far, so this case's own arrival at the proxy
        // can be told from earlier ones.
        std::size_t before = 0;
        {
            std::lock_guard lock(proxied->mutex);
            before = proxied->targets.size();
            proxied->released = false;
        }
        auto outcome = start(URLRequest(url));
        if (c.viaProxy) {
            {
                std::unique_lock lock(proxied->mutex);
                // A proxy receives the full URL as its request target, not only the path, which is
                // why the target equals `url`.
                ASSERT_TRUE(proxied->changed.wait_for(lock, std::chrono::duration<double>(vantelo::test::kPatienceSeconds),
                                                      [&] { return proxied->targets.size() > before; }));
                EXPECT_EQ(proxied->targets.back(), url);
            }
            env.drain();
            EXPECT_FALSE(outcome->called) << "the proxy holds its answer";
            {
                std::lock_guard lock(proxied->mutex);
                proxied->released = true;
            }
            proxied->changed.notify_all();
        }
        finish();
        ASSERT_TRUE(outcome->called);
        std::vector<std::string> hosts;
        {
            std::lock_guard lock(looked->mutex);
            hosts = looked->hosts;
        }
        if (c.viaProxy) {
            ASSERT_FALSE(outcome->error) << outcome->error->description;
            EXPECT_EQ(outcome->response->statusCode, 200);
            EXPECT_EQ(text(*outcome->data), "the proxy's answer for guides.invalid");
            // Through the proxy the site's name is never passed to this process's lookup.
            EXPECT_EQ(std::count(hosts.begin(), hosts.end(), "guides.invalid"), 0);
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, URLError::cannotFindHost) << outcome->error->description;
            std::lock_guard lock(proxied->mutex);
            EXPECT_EQ(proxied->targets.size(), before) << "the proxy is not asked";
        }
    }
    {
        // Releases any handler still waiting before the proxy is stopped, then restores the lookup
        // that was installed before this test.
        std::lock_guard lock(proxied->mutex);
        proxied->released = true;
    }
    proxied->changed.notify_all();
    proxy.stop();
    thread.join();
    foundation::NameLookups::shared().setLookup(previous);
}

}  // namespace
