// platform/JackClient.cpp — JACK client: server discovery, ports and callbacks.
#include "platform/JackClient.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

jack_client_t* C(void* p) { return static_cast<jack_client_t*>(p); }

std::string StatusText(jack_status_t status)
{
    std::string text;
    auto add = [&](jack_status_t bit, const char* what) {
        if (status & bit) {
            if (!text.empty()) text += ", ";
            text += what;
        }
    };
    add(JackServerFailed, "server not reachable");
    add(JackServerError, "server communication error");
    add(JackNoSuchClient, "no such client");
    add(JackLoadFailure, "load failure");
    add(JackInitFailure, "init failure");
    add(JackShmFailure, "shared memory failure");
    add(JackVersionError, "protocol version mismatch");
    add(JackInvalidOption, "invalid option");
    add(JackNameNotUnique, "client name not unique");
    if (text.empty()) text = "failure";
    return text;
}

void SilenceJackErrors()
{
    // A probe of a server that is not running is an expected answer, not an error.
    static bool done = false;
    if (!done) {
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        done = true;
    }
}

// A server that died without cleaning up leaves its socket file behind; a plain connect
// tells such a leftover from a live server at once, where opening a client would wait.
// The list is taken at every stream open, so it opens no client: closing a probe client
// while another client of the process runs its callbacks can block inside the server
// library. Whether the server then takes the stream's own client is that open's answer.
bool SocketAnswers(const std::string& name)
{
    std::string path = "/dev/shm/jack_" + name + "_" + std::to_string(getuid()) + "_0";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    bool answers = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return answers;
}

JackClient::ConnectedHook connectedHook = nullptr;

} // namespace

JackClient::~JackClient() { Close(); }

void JackClient::SetConnectedHook(ConnectedHook hook) { connectedHook = hook; }

std::vector<std::string> JackClient::ReachableServers()
{
    SilenceJackErrors();
    std::vector<std::string> candidates;
    const char* env = std::getenv("JACK_DEFAULT_SERVER");
    candidates.emplace_back(env && *env ? env : "default");
    // A running server leaves its socket as /dev/shm/jack_<name>_<uid>_0.
    std::string suffix = "_";
    suffix += std::to_string(getuid());
    suffix += "_0";
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* e = readdir(dir)) {
            std::string file = e->d_name;
            if (file.rfind("jack_", 0) != 0 || file.size() <= 5 + suffix.size() ||
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            struct stat st{};
            if (stat(("/dev/shm/" + file).c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
                continue;
            std::string name = file.substr(5, file.size() - 5 - suffix.size());
            if (std::find(candidates.begin(), candidates.end(), name) == candidates.end())
                candidates.push_back(name);
        }
        closedir(dir);
        std::sort(candidates.begin() + 1, candidates.end());
    }
    std::vector<std::string> servers;
    for (const std::string& name : candidates)
        if (SocketAnswers(name))
            servers.push_back(name);
    return servers;
}

bool JackClient::Answers(const std::string& name) { return SocketAnswers(name); }

void* JackClient::OpenInTurn(const std::string& server, const std::string& clientName, int* status)
{
    // One lock file for the user's processes; a process that dies lets go of it.
    const std::string path = "/dev/shm/kelvo-jack-open-" + std::to_string(getuid()) + ".lock";
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0)
        while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    jack_status_t opened{};
    jack_client_t* client = nullptr;
    // The lock keeps our own opens apart, but not a close or another program's open: the
    // library still fails an open now and then with a communication error while a server
    // answers. That failure passes; a server that is gone fails otherwise, and one that
    // keeps failing is reported after the third try.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        opened = {};
        client = jack_client_open(clientName.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                  &opened, server.c_str());
        if (client || !(opened & JackServerError))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (lock >= 0)
        close(lock);  // and with it the lock
    *status = static_cast<int>(opened);
    return client;
}

bool JackClient::Open(const std::string& server, const std::string& clientName, Handler* handler,
                      std::string& error)
{
    SilenceJackErrors();
    Close();
    int status = 0;
    client_ = OpenInTurn(server, clientName, &status);
    if (!client_) {
        error = StatusText(static_cast<jack_status_t>(status));
        return false;
    }
    handler_ = handler;
    server_ = server;
    jack_set_process_callback(
        C(client_),
        [](jack_nframes_t frames, void* arg) -> int {
            static_cast<JackClient*>(arg)->handler_->Process(static_cast<int>(frames));
            return 0;
        },
        this);
    jack_set_xrun_callback(
        C(client_),
        [](void* arg) -> int {
            static_cast<JackClient*>(arg)->handler_->Xrun();
            return 0;
        },
        this);
    jack_set_sample_rate_callback(
        C(client_),
        [](jack_nframes_t rate, void* arg) -> int {
            static_cast<JackClient*>(arg)->handler_->SampleRateChanged(static_cast<int>(rate));
            return 0;
        },
        this);
    jack_on_info_shutdown(
        C(client_),
        [](jack_status_t, const char* reason, void* arg) {
            static_cast<JackClient*>(arg)->handler_->ServerShutdown(reason);
        },
        this);
    return true;
}

int JackClient::SampleRate() const { return client_ ? static_cast<int>(jack_get_sample_rate(C(client_))) : 0; }

int JackClient::BufferSize() const { return client_ ? static_cast<int>(jack_get_buffer_size(C(client_))) : 0; }

std::vector<std::string> JackClient::PhysicalPorts(bool playback) const
{
    std::vector<std::string> ports;
    if (!client_) return ports;
    // The ports we play to are the server's physical inputs, and the other way round.
    const char** names = jack_get_ports(C(client_), nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsPhysical | (playback ? JackPortIsInput : JackPortIsOutput));
    if (names) {
        for (const char** n = names; *n; ++n)
            ports.emplace_back(*n);
        jack_free(names);
    }
    return ports;
}

int JackClient::PortLatency(const std::string& port, bool playback) const
{
    if (!client_) return 0;
    jack_port_t* p = jack_port_by_name(C(client_), port.c_str());
    if (!p) return 0;
    jack_latency_range_t range{};
    jack_port_get_latency_range(p, playback ? JackPlaybackLatency : JackCaptureLatency, &range);
    return static_cast<int>(range.max);
}

bool JackClient::RegisterPorts(int outputs, int inputs, std::string& error)
{
    auto add = [&](std::vector<void*>& list, int count, bool output) {
        while (static_cast<int>(list.size()) < count) {
            std::string name = (output ? "out_" : "in_") + std::to_string(list.size() + 1);
            jack_port_t* p = jack_port_register(C(client_), name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                output ? JackPortIsOutput : JackPortIsInput, 0);
            if (!p) {
                error = "cannot register port " + name;
                return false;
            }
            list.push_back(p);
        }
        return true;
    };
    return client_ && add(outputs_, outputs, true) && add(inputs_, inputs, false);
}

bool JackClient::ConnectPhysical(int firstOutput, int firstInput, std::string& error)
{
    std::vector<std::string> playback = PhysicalPorts(true);
    std::vector<std::string> capture = PhysicalPorts(false);
    for (size_t i = 0; i < outputs_.size(); ++i) {
        size_t k = firstOutput + i;
        if (k >= playback.size()) break;
        int r = jack_connect(C(client_), jack_port_name(static_cast<jack_port_t*>(outputs_[i])),
                             playback[k].c_str());
        if (r != 0 && r != EEXIST) {
            error = "cannot connect to " + playback[k];
            return false;
        }
    }
    for (size_t i = 0; i < inputs_.size(); ++i) {
        size_t k = firstInput + i;
        if (k >= capture.size()) break;
        int r = jack_connect(C(client_), capture[k].c_str(),
                             jack_port_name(static_cast<jack_port_t*>(inputs_[i])));
        if (r != 0 && r != EEXIST) {
            error = "cannot connect from " + capture[k];
            return false;
        }
    }
    if (connectedHook) connectedHook(*this);
    return true;
}

std::vector<std::string> JackClient::PortsOf(const std::string& prefix, bool outputs) const
{
    std::vector<std::string> ports;
    if (!client_) return ports;
    const char** names = jack_get_ports(C(client_), nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                        outputs ? JackPortIsOutput : JackPortIsInput);
    if (names) {
        for (const char** n = names; *n; ++n)
            if (std::strncmp(*n, prefix.c_str(), prefix.size()) == 0) ports.emplace_back(*n);
        jack_free(names);
    }
    return ports;
}

std::vector<std::string> JackClient::ConnectionsOf(const std::string& port) const
{
    std::vector<std::string> out;
    jack_port_t* p = client_ ? jack_port_by_name(C(client_), port.c_str()) : nullptr;
    if (!p) return out;
    if (const char** names = jack_port_get_all_connections(C(client_), p)) {
        for (const char** n = names; *n; ++n) out.emplace_back(*n);
        jack_free(names);
    }
    return out;
}

bool JackClient::IsPhysical(const std::string& port) const
{
    jack_port_t* p = client_ ? jack_port_by_name(C(client_), port.c_str()) : nullptr;
    return p && (jack_port_flags(p) & JackPortIsPhysical);
}

bool JackClient::ConnectPorts(const std::string& source, const std::string& destination)
{
    int r = client_ ? jack_connect(C(client_), source.c_str(), destination.c_str()) : -1;
    return r == 0 || r == EEXIST;
}

bool JackClient::DisconnectPorts(const std::string& source, const std::string& destination)
{
    return client_ && jack_disconnect(C(client_), source.c_str(), destination.c_str()) == 0;
}

std::string JackClient::OwnPortName(bool output, int index) const
{
    const std::vector<void*>& list = output ? outputs_ : inputs_;
    if (index < 0 || index >= static_cast<int>(list.size())) return {};
    return jack_port_name(static_cast<jack_port_t*>(list[index]));
}

void JackClient::WatchGraph()
{
    if (!client_) return;
    jack_set_port_registration_callback(
        C(client_),
        [](jack_port_id_t, int, void* arg) { static_cast<JackClient*>(arg)->handler_->GraphChanged(); }, this);
    jack_set_port_connect_callback(
        C(client_),
        [](jack_port_id_t, jack_port_id_t, int, void* arg) { static_cast<JackClient*>(arg)->handler_->GraphChanged(); },
        this);
}

bool JackClient::Activate(std::string& error)
{
    if (!client_) {
        error = "no client";
        return false;
    }
    if (active_) return true;
    if (jack_activate(C(client_)) != 0) {
        error = "cannot activate the client";
        return false;
    }
    active_ = true;
    return true;
}

void JackClient::Deactivate()
{
    if (client_ && active_) jack_deactivate(C(client_));
    active_ = false;
}

void JackClient::Close()
{
    if (!client_) return;
    Deactivate();
    jack_client_close(C(client_));
    client_ = nullptr;
    outputs_.clear();
    inputs_.clear();
}

float* JackClient::OutputBuffer(int port, int frames)
{
    return static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(outputs_[port]),
                                                    static_cast<jack_nframes_t>(frames)));
}

const float* JackClient::InputBuffer(int port, int frames)
{
    return static_cast<const float*>(jack_port_get_buffer(static_cast<jack_port_t*>(inputs_[port]),
                                                          static_cast<jack_nframes_t>(frames)));
}
