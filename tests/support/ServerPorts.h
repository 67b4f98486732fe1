// tests/support/ServerPorts.h — the ports clients hold on a sound server, with their
// connections, as jack_lsp lists them from a process of its own: the one listing that every
// question about the server's clients reads, and that tells a listing that failed from an
// empty one.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace jacktest {

struct PortListing {
    // False when jack_lsp failed every time; `failure` then holds what it said last.
    bool listed = false;
    std::string failure;
    // One entry per port of any client: "client:port -> connection, connection".
    std::vector<std::string> ports;
};

// Lists the ports of `server`. jack_lsp's own client open fails now and then while another
// process opens a client of any server (it says "Cannot open lsp client"), and on a busy
// machine it has been seen to hang: each run is bounded, and a failed one is run again, up to
// five times.
inline PortListing ListPorts(const std::string& server) {
    PortListing listing;
    const std::string command = "timeout -k 1 5 jack_lsp -c --server '" + server + "' 2>&1";
    for (int attempt = 1; attempt <= 5 && !listing.listed; ++attempt) {
        if (attempt > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        FILE* list = popen(command.c_str(), "r");
        if (!list) {
            listing.failure = "jack_lsp did not start";
            continue;
        }
        std::vector<std::string> lines;
        char line[512];
        while (std::fgets(line, sizeof line, list)) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            lines.push_back(text);
        }
        const int status = pclose(list);
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            listing.failure = WIFEXITED(status) && WEXITSTATUS(status) == 124 ? "jack_lsp did not end within 5 s:"
                                                                              : "jack_lsp failed:";
            for (const std::string& said : lines)
                listing.failure += " " + said;
            continue;
        }
        listing.listed = true;
        listing.failure.clear();
        listing.ports.clear();
        for (const std::string& text : lines) {
            const std::size_t start = text.find_first_not_of(" \t");
            if (start == std::string::npos)
                continue;
            if (start == 0)  // a port; its connections follow indented
                listing.ports.push_back(text + " ->");
            else if (!listing.ports.empty())
                listing.ports.back() += " " + text.substr(start);
        }
    }
    return listing;
}

// The ports of the clients named kelvo, dunx or tarvi (with the suffix the server adds to a
// second one), from ListPorts. A listing that failed is a failure of the test, said as such:
// it must not pass for a server without the programs' ports.
inline std::vector<std::string> ProgramPorts(const std::string& server) {
    const PortListing listing = ListPorts(server);
    if (!listing.listed) {
        ADD_FAILURE() << "the ports of " << server << " could not be listed: " << listing.failure;
        return {};
    }
    std::vector<std::string> ports;
    for (const std::string& port : listing.ports)
        if (port.rfind("kelvo", 0) == 0 || port.rfind("dunx", 0) == 0 || port.rfind("tarvi", 0) == 0)
            ports.push_back(port);
    return ports;
}

// Whether a client has ports on a server, as far as the listing could tell.
enum class OnServer { Yes, No, Unknown };

inline void PrintTo(OnServer answer, std::ostream* out) {
    *out << (answer == OnServer::Yes ? "Yes" : answer == OnServer::No ? "No" : "Unknown (the listing failed)");
}

// Whether a client named `client` has ports on `server`, from ListPorts: where a stream really
// opened, whatever this process believes. Unknown when the listing failed.
inline OnServer HasClient(const std::string& server, const std::string& client) {
    const PortListing listing = ListPorts(server);
    if (!listing.listed) {
        std::fprintf(stderr, "the ports of %s could not be listed: %s\n", server.c_str(), listing.failure.c_str());
        return OnServer::Unknown;
    }
    for (const std::string& port : listing.ports)
        if (port.rfind(client + ":", 0) == 0)
            return OnServer::Yes;
    return OnServer::No;
}

}  // namespace jacktest
