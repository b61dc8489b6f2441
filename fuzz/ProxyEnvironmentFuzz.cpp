// The input is the proxy variables and a host, one a line: http_proxy, https_proxy, all_proxy,
// no_proxy, then the host a transfer goes to. Whatever they hold, the proxy found has a host and
// a port, and a host on the no-proxy list gets none.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/foundation/ProxyEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::map<std::string, std::string> variables;
    std::string line;
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy"}) {
        if (!std::getline(lines, line)) break;
        variables[name] = line;
    }
    std::string host;
    std::getline(lines, host);
    const foundation::EnvironmentReader environment = [&](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
    const std::string noProxy = foundation::noProxyList(environment);
    for (const char* scheme : {"http", "https"}) {
        const auto route = foundation::proxyFor(scheme, host, noProxy, environment);
        if (route && (route->host.empty() || route->port.empty())) std::abort();
        if (route && foundation::isOnNoProxyList(host, noProxy)) std::abort();
    }
    return 0;
}
