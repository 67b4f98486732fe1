// platform/JackClient.cpp — a JACK client: its open, ports, connections and callbacks.
#include "platform/JackClient.h"

#include "platform/JackLibraryThreads.h"
#include "platform/JackServerAccount.h"

#include <jack/jack.h>
#include <pthread.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// The client library writes to the server's socket, also from a call given up on a stopped
// server that is then killed: the write must fail as that call's error, not end the process
// with SIGPIPE, which it does by default. Children started by the programs get the default
// action back (platform/ProgramStart).
// Asked at every open, not once: whatever set the default action back since is undone, and
// a handler of the program's own is left alone.
void IgnoreBrokenPipes()
{
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
}

jack_client_t* C(void* p) { return static_cast<jack_client_t*>(p); }

const char* const kNoAnswerText = "the server does not answer";
// An open failed for a cause that passes is tried again this many times at most, within its
// wait; one that found the server's files but not the server, for this long.
constexpr int kMostOpenTries = 20;
constexpr long long kNotReachedRetryMs = 300;
// Beside the library's status bits and kNoAnswer: refused while the library holds a server as
// gone and a client is open.
constexpr int kServerLost = 1 << 29;

using Anchor = JackClient::CallbackAnchor;
Anchor& AnchorOf(void* arg) { return *static_cast<Anchor*>(arg); }

using jacklib::HoldingOffCancellation;

// A callback of the server's threads, passed on while the client has its owner.
template <class Pass>
void ToOwner(void* arg, Pass&& pass)
{
    HoldingOffCancellation([arg, &pass] {
        Anchor& anchor = AnchorOf(arg);
        anchor.inCallback.fetch_add(1);
        if (JackClient* owner = anchor.owner.load()) pass(*owner);
        anchor.inCallback.fetch_sub(1);
    });
}

std::string StatusText(int statusBits)
{
    if (statusBits & JackClient::kNoAnswer) return kNoAnswerText;
    if (statusBits & kServerLost) return "the client library holds a server as gone until every client is closed";
    const auto status = static_cast<jack_status_t>(statusBits);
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

JackClient::ConnectedHook connectedHook = nullptr;

} // namespace

JackClient::CallbackAnchor& NewCallbackAnchor(const std::string& server)
{
    // A deque keeps every anchor where it was made as others are added.
    static std::mutex mutex;
    static std::deque<JackClient::CallbackAnchor>* const anchors = new std::deque<JackClient::CallbackAnchor>;
    std::lock_guard<std::mutex> lock(mutex);
    return anchors->emplace_back(server);
}

JackClient::~JackClient() { Close(); }

void JackClient::SetConnectedHook(ConnectedHook hook) { connectedHook = hook; }

namespace {

// The lock file that keeps the user's opens of clients named `clientName` apart.
std::string OpenLockPath(const std::string& clientName)
{
    std::string name = clientName;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return "/dev/shm/kelvo-jack-open-" + std::to_string(getuid()) + "-" + name + ".lock";
}

} // namespace

bool JackClient::OpenLink(const std::string& clientName, int* status, bool nameOwnToProcess)
{
    IgnoreBrokenPipes();
    jacklib::TakeOverThreadStarts();
    // One wait for the whole open, from its start: the calls given up late on its server, a
    // fresh look at a server held as not answering, the user's lock of the client's name and
    // the library's own answer all come out of it. Only the time inside the library counts
    // against the server (AnsweredInTime).
    const long long deadline = SteadyNowNs() + kAnswerWaitMs * 1000000LL;
    {
        JackServerAccount& account = TheJackServerAccount();
        std::unique_lock<std::mutex> lock(account.mutex);
        CallHold hold = WhoHoldsLocked(account, *link_, true);
        // A call on this server given up for lateness may yet be answered: the open waits for
        // it, and the account counts it against the server once its own wait is over.
        while (hold.kind == CallHold::Kind::OwnServerLate && !account.exiting.load() && SteadyNowNs() < deadline) {
            account.changed.wait_for(lock, std::chrono::milliseconds(50));
            hold = WhoHoldsLocked(account, *link_, true);
        }
        // A server held as not answering is looked at again: one that runs again under its
        // name (restarted where the old one stood) is opened.
        if (hold.kind == CallHold::Kind::OwnServerUnanswered) {
            lock.unlock();
            AnswersAFreshLook(link_->server);
            lock.lock();
            hold = WhoHoldsLocked(account, *link_, true);
        }
        // Refused before the wait for the other processes' opens below.
        switch (hold.kind) {
        case CallHold::Kind::OwnServerUnanswered:
        case CallHold::Kind::OwnServerLate:
            *status = kNoAnswer;
            stalled_ = true;
            return false;
        case CallHold::Kind::ActiveElsewhere:
        case CallHold::Kind::UnansweredInTurn:
        case CallHold::Kind::StuckInTurn:
            blockedBy_ = hold.server;
            *status = kNoAnswer;
            return false;
        case CallHold::Kind::LibraryLost:
            *status = kServerLost;
            return false;
        default:
            break;
        }
    }
    // One lock file per client name for the user's processes; a process that dies lets go of
    // it. The library keys a client's notification socket by its name alone, whatever the
    // server: only opens of the same name collide, so opens of other names (other programs,
    // probes) go on beside each other, and a name that is this process's own needs none.
    // Every open holds it no longer than its own wait; an open that did not get it within
    // half of its own goes on without it.
    int lock = -1;
    if (!nameOwnToProcess) {
        const std::string path = OpenLockPath(clientName);
        lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const long long lockDeadline = SteadyNowNs() + kAnswerWaitMs * 500000LL;
        while (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR) &&
               SteadyNowNs() < std::min(lockDeadline, deadline))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The lock keeps our own opens apart, but not a close or another program's open: the
    // library still fails an open now and then with a communication error while a server
    // answers, or with a shared-memory failure while another server's end takes the library's
    // shared store with it and another process makes it anew. Such a failure passes: the open
    // is tried again within its own wait. A server that is gone fails otherwise; one whose
    // files stand but that the library did not reach is tried a moment longer, as the store
    // may have gone under that try. Past that the last try's failure stands.
    int opened = 0;
    const long long retryUntilNs = deadline - 100 * 1000000LL;
    const bool answered = AnsweredInTime(
        [clientName, retryUntilNs](Link& link) {
            jack_status_t st{};
            const long long notReachedUntilNs = SteadyNowNs() + kNotReachedRetryMs * 1000000LL;
            for (int attempt = 1;; ++attempt) {
                jack_status_t tried{};
                const bool made = InTurn(link, false, TurnCall::Open, [&] {
                    const long long askedNs = SteadyNowNs();
                    link.client = jacklib::AsClientOpen([&] {
                        return jack_client_open(clientName.c_str(),
                                                static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                                &tried, link.server.c_str());
                    });
                    NoteOpened(link.server, link.client != nullptr, tried, askedNs);
                });
                if (!made) break;  // the last try's failure stands
                st = tried;
                if (link.client) break;
                const long long now = SteadyNowNs();
                const bool passing = (st & (JackServerError | JackShmFailure)) != 0 ||
                                     ((st & JackServerFailed) && now < notReachedUntilNs &&
                                      ServerFilesStand(link.server));
                if (!passing || now >= retryUntilNs || attempt >= kMostOpenTries) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return static_cast<int>(st);
        },
        opened, deadline);
    if (lock >= 0)
        close(lock);  // and with it the lock
    if (answered && !link_->refusedFor.empty()) {
        blockedBy_ = link_->refusedFor;  // a client of that server became active meanwhile
        opened = kNoAnswer;
    } else if (answered && link_->refusedAsLost && !link_->client && opened == 0) {
        opened = kServerLost;  // not tried: the library came to hold a server as gone meanwhile
    }
    *status = answered ? opened : kNoAnswer;
    client_ = answered ? link_->client : nullptr;
    return client_ != nullptr;
}

void* JackClient::OpenInTurn(const std::string& server, const std::string& clientName, int* status,
                             bool nameOwnToProcess)
{
    SilenceJackErrors();
    JackClient opening;
    opening.link_ = std::make_shared<Link>();
    opening.link_->server = server;
    if (!opening.OpenLink(clientName, status, nameOwnToProcess))
        return nullptr;
    void* client = opening.client_;
    opening.Forget();  // the caller's now, who closes it before any other open
    if (client) NoteClosed(server);
    return client;
}

bool JackClient::Open(const std::string& server, const std::string& clientName, Handler* handler,
                      std::string& error)
{
    SilenceJackErrors();
    Close();
    stalled_ = false;
    link_ = std::make_shared<Link>();
    link_->server = server;
    int status = 0;
    if (!OpenLink(clientName, &status)) {
        Forget();
        error = blockedBy_.empty() ? StatusText(status) : RefusalOnAccountOf(blockedBy_);
        return false;
    }
    handler_ = handler;
    server_ = server;
    anchor_ = &NewCallbackAnchor(server);
    anchor_->client.store(C(client_));
    anchor_->owner.store(this);
    void* const arg = anchor_;
    jack_set_process_callback(
        C(client_),
        [](jack_nframes_t frames, void* arg) -> int {
            const jack_nframes_t first = jack_last_frame_time(AnchorOf(arg).client.load(std::memory_order_relaxed));
            ToOwner(arg, [frames, first](JackClient& c) { c.handler_->ProcessAt(static_cast<int>(frames), first); });
            return 0;
        },
        arg);
    jack_set_xrun_callback(
        C(client_),
        [](void* arg) -> int {
            // Read at once: the later the notice is placed, the later the cycle it blames.
            const jack_nframes_t now = jack_frame_time(AnchorOf(arg).client.load(std::memory_order_relaxed));
            ToOwner(arg, [now](JackClient& c) { c.handler_->XrunAt(now); });
            return 0;
        },
        arg);
    jack_set_sample_rate_callback(
        C(client_),
        [](jack_nframes_t rate, void* arg) -> int {
            ToOwner(arg, [rate](JackClient& c) { c.handler_->SampleRateChanged(static_cast<int>(rate)); });
            return 0;
        },
        arg);
    jack_on_info_shutdown(
        C(client_),
        [](jack_status_t, const char* reason, void* arg) {
            HoldingOffCancellation([arg, reason] {
                NoteServerLost(AnchorOf(arg).server);
                ToOwner(arg, [reason](JackClient& c) { c.handler_->ServerShutdown(reason); });
            });
        },
        arg);
    // The classic library calls only the notice with a reason when both are set; PipeWire's
    // calls only this one.
    jack_on_shutdown(
        C(client_),
        [](void* arg) {
            HoldingOffCancellation([arg] {
                NoteServerLost(AnchorOf(arg).server);
                ToOwner(arg, [](JackClient& c) { c.handler_->ServerShutdown("it gave no reason"); });
            });
        },
        arg);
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
    if (!client_) return false;
    if (outputs > kMaxPortsEachWay || inputs > kMaxPortsEachWay) {
        error = "too many channels";
        return false;
    }
    struct Made {
        std::vector<void*> outputs, inputs;
        std::string failed;
    };
    auto made = std::make_shared<Made>();
    const int haveOutputs = OutputCount(), haveInputs = InputCount();
    if (haveOutputs >= outputs && haveInputs >= inputs) return true;
    int result = 0;
    const bool answered = Answered(
        [made, haveOutputs, outputs, haveInputs, inputs](Link& link) {
            auto add = [&](std::vector<void*>& list, int from, int count, bool output) {
                for (int k = from; k < count; ++k) {
                    std::string name = (output ? "out_" : "in_") + std::to_string(k + 1);
                    jack_port_t* p = jack_port_register(link.client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                        output ? JackPortIsOutput : JackPortIsInput, 0);
                    if (!p) {
                        made->failed = name;
                        return false;
                    }
                    list.push_back(p);
                }
                return true;
            };
            return add(made->outputs, haveOutputs, outputs, true) && add(made->inputs, haveInputs, inputs, false) ? 0 : 1;
        },
        result);
    if (!answered) {
        error = kNoAnswerText;
        return false;
    }
    for (void* port : made->outputs) outputs_.Add(port);
    for (void* port : made->inputs) inputs_.Add(port);
    if (result != 0) {
        error = "cannot register port " + made->failed;
        return false;
    }
    return true;
}

bool JackClient::ConnectPhysical(int firstOutput, int firstInput, std::string& error)
{
    if (!client_) {
        error = stalled_ ? kNoAnswerText : "no client";
        return false;
    }
    // Source and destination of every connection, and the text of each failure.
    struct Wiring {
        std::vector<std::pair<std::string, std::string>> pairs;
        std::vector<std::string> failures;
        size_t failedAt = 0;
    };
    auto wiring = std::make_shared<Wiring>();
    // Only the directions the client has ports for are listed.
    const int outputs = OutputCount(), inputs = InputCount();
    const std::vector<std::string> playback = outputs == 0 ? std::vector<std::string>{} : PhysicalPorts(true);
    const std::vector<std::string> capture = inputs == 0 ? std::vector<std::string>{} : PhysicalPorts(false);
    for (int i = 0; i < outputs; ++i) {
        size_t k = firstOutput + i;
        if (k >= playback.size()) break;
        wiring->pairs.emplace_back(jack_port_name(static_cast<jack_port_t*>(outputs_[i])), playback[k]);
        wiring->failures.push_back("cannot connect to " + playback[k]);
    }
    for (int i = 0; i < inputs; ++i) {
        size_t k = firstInput + i;
        if (k >= capture.size()) break;
        wiring->pairs.emplace_back(capture[k], jack_port_name(static_cast<jack_port_t*>(inputs_[i])));
        wiring->failures.push_back("cannot connect from " + capture[k]);
    }
    int result = 0;
    const bool answered = Answered(
        [wiring](Link& link) {
            for (size_t i = 0; i < wiring->pairs.size(); ++i) {
                int r = jack_connect(link.client, wiring->pairs[i].first.c_str(), wiring->pairs[i].second.c_str());
                if (r != 0 && r != EEXIST) {
                    wiring->failedAt = i;
                    return 1;
                }
            }
            return 0;
        },
        result);
    if (!answered) {
        error = kNoAnswerText;
        return false;
    }
    if (result != 0) {
        error = wiring->failures[wiring->failedAt];
        return false;
    }
    if (connectedHook) connectedHook(*this);
    return true;
}

bool JackClient::DisconnectOwnPorts(std::string& error)
{
    if (!client_) {
        error = stalled_ ? kNoAnswerText : "no client";
        return false;
    }
    auto ports = std::make_shared<std::vector<jack_port_t*>>();
    for (int i = 0; i < OutputCount(); ++i) ports->push_back(static_cast<jack_port_t*>(outputs_[i]));
    for (int i = 0; i < InputCount(); ++i) ports->push_back(static_cast<jack_port_t*>(inputs_[i]));
    int result = 0;
    const bool answered = Answered(
        [ports](Link& link) {
            int failed = 0;
            for (jack_port_t* port : *ports)
                if (jack_port_disconnect(link.client, port) != 0) ++failed;
            return failed;
        },
        result);
    if (!answered) {
        error = kNoAnswerText;
        return false;
    }
    if (result != 0) {
        error = "cannot disconnect the ports";
        return false;
    }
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
    const PortList& list = output ? outputs_ : inputs_;
    if (index < 0 || index >= list.Count()) return {};
    return jack_port_name(static_cast<jack_port_t*>(list[index]));
}

void JackClient::WatchGraph()
{
    if (!client_) return;
    jack_set_port_registration_callback(
        C(client_),
        [](jack_port_id_t, int, void* arg) { ToOwner(arg, [](JackClient& c) { c.handler_->GraphChanged(); }); },
        anchor_);
    jack_set_port_connect_callback(
        C(client_),
        [](jack_port_id_t, jack_port_id_t, int, void* arg) {
            ToOwner(arg, [](JackClient& c) { c.handler_->GraphChanged(); });
        },
        anchor_);
}

bool JackClient::Activate(std::string& error)
{
    if (!client_) {
        error = stalled_ ? kNoAnswerText : "no client";
        return false;
    }
    if (active_) return true;
    // Counted before the call: one given up may still make the client active when it returns.
    SetLive(*link_, true);
    int result = 0;
    if (!Answered([](Link& link) { return jack_activate(link.client); }, result)) {
        error = kNoAnswerText;
        return false;
    }
    if (result != 0) {
        SetLive(*link_, false);
        error = "cannot activate the client";
        return false;
    }
    active_ = true;
    return true;
}

JackClient::Deactivation JackClient::Deactivate(int waitMs)
{
    int result = 0;
    // Given up, the client counts as active until it is closed.
    if (client_ && active_ &&
        !AnsweredInTime(
            [](Link& link) {
                const int r = jack_deactivate(link.client);
                if (r == 0) SetLive(link, false);
                return r;
            },
            result, SteadyNowNs() + waitMs * 1000000LL, waitMs < kAnswerWaitMs ? Patience::Short : Patience::Whole))
        return stalled_ ? Deactivation::GivenUpUnanswered : Deactivation::GivenUpLate;
    active_ = false;
    return Deactivation::Inactive;
}

bool JackClient::Close()
{
    if (!client_) {
        link_.reset();
        return true;
    }
    const bool wasActive = active_;
    int result = 0;
    const bool answered = Answered(
        [wasActive](Link& link) {
            // Deactivated first: a close left until another server's client is no longer
            // active must not keep this one active meanwhile.
            if (wasActive && jack_deactivate(link.client) == 0) SetLive(link, false);
            CloseInTurn(link, false);
            return 0;
        },
        result);
    if (answered) Forget();
    // Not its server's fault: the turn was held or another server's client is active, and
    // the close is made once that is over.
    return answered || !stalled_;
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
