// The proxy a transfer goes through, read from the environment as curl reads it.
#include "platform/foundation/ProxyEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

using foundation::EnvironmentReader;

EnvironmentReader environmentOf(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

TEST(ProxyEnvironmentTest, TheProxyOfAnAddressIsTheOneCurlTakes) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        std::string scheme, host;
        std::optional<std::string> proxy;  // "host:port", or none for a direct connection
        bool looksUpNames = true;
    };
    const Case cases[] = {
        {"nothing set", {}, "http", "guides.invalid", std::nullopt},
        {"http_proxy", {{"http_proxy", "http://proxy.lab:3128"}}, "http", "guides.invalid", "proxy.lab:3128"},
        {"HTTP_PROXY is not read", {{"HTTP_PROXY", "http://proxy.lab:3128"}}, "http", "guides.invalid", std::nullopt},
        {"HTTPS_PROXY is", {{"HTTPS_PROXY", "proxy.lab:3128"}}, "https", "guides.invalid", "proxy.lab:3128"},
        {"https_proxy before HTTPS_PROXY", {{"https_proxy", "a.lab:1"}, {"HTTPS_PROXY", "b.lab:2"}}, "https", "x.invalid", "a.lab:1"},
        {"http_proxy is not for https", {{"http_proxy", "proxy.lab:3128"}}, "https", "x.invalid", std::nullopt},
        {"all_proxy after the scheme's", {{"all_proxy", "a.lab:1"}, {"http_proxy", "h.lab:2"}}, "http", "x.invalid", "h.lab:2"},
        {"ALL_PROXY", {{"ALL_PROXY", "a.lab:1"}}, "https", "x.invalid", "a.lab:1"},
        {"set empty: no proxy, nothing after", {{"http_proxy", ""}, {"all_proxy", "a.lab:1"}}, "http", "x.invalid", std::nullopt},
        {"default port", {{"http_proxy", "proxy.lab"}}, "http", "x.invalid", "proxy.lab:1080"},
        {"https proxy's default port", {{"http_proxy", "https://proxy.lab"}}, "http", "x.invalid", "proxy.lab:443"},
        {"user and password", {{"http_proxy", "http://me:secret@proxy.lab:8080/"}}, "http", "x.invalid", "proxy.lab:8080"},
        {"IPv6 proxy", {{"http_proxy", "http://[::1]:8080"}}, "http", "x.invalid", "::1:8080"},
        {"socks5h looks names up", {{"all_proxy", "socks5h://s.lab:9050"}}, "http", "x.invalid", "s.lab:9050"},
        {"socks5 is sent addresses", {{"all_proxy", "socks5://s.lab:9050"}}, "http", "x.invalid", "s.lab:9050", false},
        {"socks4 is sent addresses", {{"all_proxy", "socks4://s.lab"}}, "http", "x.invalid", "s.lab:1080", false},
        {"an unknown scheme is no proxy", {{"http_proxy", "gopher://proxy.lab:70"}}, "http", "x.invalid", std::nullopt},
        {"no host", {{"http_proxy", "http://:8080"}}, "http", "x.invalid", std::nullopt},
        {"loopback is always direct", {{"http_proxy", "proxy.lab:1"}}, "http", "127.0.0.1", std::nullopt},
        {"localhost too", {{"http_proxy", "proxy.lab:1"}}, "http", "localhost", std::nullopt},
        {"no_proxy: the name", {{"http_proxy", "p.lab:1"}, {"no_proxy", "guides.invalid"}}, "http", "guides.invalid", std::nullopt},
        {"no_proxy: names under a domain", {{"http_proxy", "p.lab:1"}, {"no_proxy", "invalid"}}, "http", "a.guides.invalid", std::nullopt},
        {"no_proxy: a leading dot", {{"http_proxy", "p.lab:1"}, {"no_proxy", ".invalid"}}, "http", "guides.invalid", std::nullopt},
        {"no_proxy: not a name's tail", {{"http_proxy", "p.lab:1"}, {"no_proxy", "invalid"}}, "http", "guidesinvalid", "p.lab:1"},
        {"no_proxy: any case, a trailing dot", {{"http_proxy", "p.lab:1"}, {"no_proxy", "Guides.Invalid."}}, "http", "guides.invalid.", std::nullopt},
        {"no_proxy: blanks and commas", {{"http_proxy", "p.lab:1"}, {"no_proxy", " a.lab ,, guides.invalid "}}, "http", "guides.invalid", std::nullopt},
        {"NO_PROXY when no_proxy is not set", {{"http_proxy", "p.lab:1"}, {"NO_PROXY", "guides.invalid"}}, "http", "guides.invalid", std::nullopt},
        {"no_proxy: *", {{"http_proxy", "p.lab:1"}, {"no_proxy", "*"}}, "http", "guides.invalid", std::nullopt},
        {"no_proxy: * among others is no wildcard", {{"http_proxy", "p.lab:1"}, {"no_proxy", "a.lab,*"}}, "http", "guides.invalid", "p.lab:1"},
        {"no_proxy: an IPv4 range", {{"http_proxy", "p.lab:1"}, {"no_proxy", "10.0.0.0/8"}}, "http", "10.1.2.3", std::nullopt},
        {"no_proxy: outside the range", {{"http_proxy", "p.lab:1"}, {"no_proxy", "10.0.0.0/8"}}, "http", "11.1.2.3", "p.lab:1"},
        {"no_proxy: one IPv4 address", {{"http_proxy", "p.lab:1"}, {"no_proxy", "192.168.1.5"}}, "http", "192.168.1.5", std::nullopt},
        {"no_proxy: an IPv6 range", {{"http_proxy", "p.lab:1"}, {"no_proxy", "fd00::/8"}}, "http", "[fd12::1]", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto environment = environmentOf(c.variables);
        const auto route = foundation::proxyFor(c.scheme, c.host, foundation::noProxyList(environment), environment);
        ASSERT_EQ(route.has_value(), c.proxy.has_value());
        if (!route) continue;
        EXPECT_EQ(route->host + ":" + route->port, *c.proxy);
        EXPECT_EQ(route->looksUpNames, c.looksUpNames);
    }
}

}  // namespace
