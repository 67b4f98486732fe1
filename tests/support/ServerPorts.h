// tests/support/ServerPorts.h — the ports the suite's programs hold on a sound server, with
// their connections, as jack_lsp lists them from a process of its own.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace jacktest {

// One entry per port of a client named kelvo, dunx or tarvi (with the suffix the server adds
// to a second one): "client:port -> connection, connection". Empty when there is none or
// jack_lsp did not answer.
inline std::vector<std::string> ProgramPorts(const std::string& server) {
    std::vector<std::string> ports;
    const std::string command = "jack_lsp -c --server '" + server + "' 2>/dev/null";
    FILE* list = popen(command.c_str(), "r");
    if (!list)
        return ports;
    bool ours = false;
    char line[512];
    while (std::fgets(line, sizeof line, list)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const std::size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        if (start == 0) {  // a port; its connections follow indented
            ours = text.rfind("kelvo", 0) == 0 || text.rfind("dunx", 0) == 0 || text.rfind("tarvi", 0) == 0;
            if (ours)
                ports.push_back(text + " ->");
        } else if (ours) {
            ports.back() += " " + text.substr(start);
        }
    }
    pclose(list);
    return ports;
}

}  // namespace jacktest
