// platform/JackClient.h — a client of a JACK server with its own ports: the stream
// driver's device side (server list, physical ports, latency, process callback).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class JackClient {
public:
    // Called on the server's threads. Process runs on the real-time thread.
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void Process(int frames) = 0;
        // The cycle with the server's frame time of its first frame (jack_last_frame_time):
        // a handler that places its frames on the server's clock takes this one.
        virtual void ProcessAt(int frames, std::uint32_t cycleFrameTime)
        {
            (void)cycleFrameTime;
            Process(frames);
        }
        virtual void Xrun() {}
        // An xrun notice with the server's frame time read as it came (jack_frame_time): the
        // notice comes on the client's notification thread, after the cycle it hit.
        virtual void XrunAt(std::uint32_t frameTime)
        {
            (void)frameTime;
            Xrun();
        }
        virtual void ServerShutdown(const char* reason) { (void)reason; }
        virtual void SampleRateChanged(int rate) { (void)rate; }
        // Ports came, went or were connected anywhere on the server (after WatchGraph only).
        // On the client's notification thread: the handler may not call the server here.
        virtual void GraphChanged() {}
    };

    // Runs at the end of every ConnectPhysical, before the stream starts. The programs set
    // none; a test whose stand-in device moves new connections to itself waits there until it
    // has, as a real device is wired before its stream starts.
    using ConnectedHook = void (*)(const JackClient& client);
    static void SetConnectedHook(ConnectedHook hook);

    JackClient() = default;
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // What this process knows of a server: every path that chooses, opens, runs or closes on
    // a server reads it here. Judged through the client library alone, so that any
    // implementation of it serves (the classic server, PipeWire's under `pw-jack`): by a
    // client of ours open on it, by the library's last word while that is fresh, else by a
    // client opened and closed again in a probe process (kelvo-jack-probe), given its own
    // wait and a second more: a server that does not answer then holds no call of ours.
    enum class ServerState {
        Running,       // the library reached it, and no call on it is left unanswered
        Absent,        // no server of that name runs, nor did one while this process looked
        NotAnswering,  // a call of this process on it went unanswered past its wait and has
                       // not returned yet (a stopped or hung server)
        Gone,          // it ran while this process looked, and the library no longer reaches it
    };
    static ServerState StateOf(const std::string& name);

    // The server names one can reach, the default server first (JACK_DEFAULT_SERVER or
    // "default"), then those this process has reached and those the classic server's
    // registry names, in order: those whose state is Running. The default server, and any the
    // library never spoke of, are waited for until the library first speaks of them (the
    // probes of the user's programs take turns, and a look may wait for the turns before its
    // own); a probe of any other for a quarter second at most, after which it keeps the
    // library's last word: another program's server that stands still holds up no later list.
    static std::vector<std::string> ReachableServers();
    // Whether the server `name` is Running.
    static bool Answers(const std::string& name);
    // Whether a call of this process on the server `name` was given up and has not returned:
    // the server exists and does not answer.
    static bool AwaitsAnswer(const std::string& name);
    // Whether a call of this process on the server `name` was given up and has not returned,
    // whether it counts against the server yet or was only given up for lateness.
    static bool HasCallOutstanding(const std::string& name);

    // How long a call that needs the server's answer is waited for: past it the server counts
    // as gone and the client is given up (closed by the call's own thread once it returns).
    static constexpr int kAnswerWaitMs = 2000;
    // How long the library's last word on a server stands before StateOf asks it again (a
    // client's open and close, a fifth of a second on the classic server in synchronous mode):
    // a server that ends while no client of ours is on it may be listed that long after.
    static constexpr int kVerdictLifetimeMs = 1000;

    // Opens a bare client of `server` (a jack_client_t*, nullptr with the library's status in
    // `status`) without starting a server, while no other process of this user opens one of
    // the same name: two processes opening clients of one name at the same moment, of one
    // server or two, make the server library fail now and then ("server communication
    // error"), as the library keys a client's notification socket by its name alone. An open
    // failed so is tried again, three times in all. Waits for the server like Open; a server
    // that did not answer gives nullptr with kNoAnswer in `status`.
    // `nameOwnToProcess`: the name is this process's alone (a probe's holds its process id),
    // and no other process's open is waited for.
    static void* OpenInTurn(const std::string& server, const std::string& clientName, int* status,
                            bool nameOwnToProcess = false);
    static constexpr int kNoAnswer = 1 << 30;  // beside the library's own status bits

    // Opens a client without starting a server. Returns false with the reason in `error`.
    // Every call below that needs the server's answer waits for it at most kAnswerWaitMs; one
    // that had none gives the client up: the call fails ("the server does not answer"),
    // Stalled() is true and the client is no longer open. An open waits for a call on its
    // server that was given up for lateness, until that call's own wait is over.
    // The client library serialises opens and closes across the process and cannot have
    // clients of two servers active at once, nor open beside clients once it holds a server as
    // gone: such an open is refused at once, blaming not its own server (Stalled() is false),
    // naming the other in BlockedBy() ("the server <name> does not answer", "a client of the
    // server <name> is active") or none ("the client library holds a server as gone until
    // every client is closed"). A close held up so is made later by itself.
    bool Open(const std::string& server, const std::string& clientName, Handler* handler,
              std::string& error);
    bool Stalled() const { return stalled_; }
    // The other server the last call waited on and was given up for; empty when none.
    const std::string& BlockedBy() const { return blockedBy_; }
    bool IsOpen() const { return client_ != nullptr; }
    // The server Open reached.
    const std::string& ServerName() const { return server_; }
    int SampleRate() const;
    int BufferSize() const;
    // Physical ports in the server's order: the ones we play to (playback) or record from.
    std::vector<std::string> PhysicalPorts(bool playback) const;
    // Greatest latency of a port in frames (playback or capture latency range).
    int PortLatency(const std::string& port, bool playback) const;

    // Adds ports up to `outputs` and `inputs`; those there stay. Safe while the client is
    // active: the process thread sees a port once it is made, never a list being moved.
    bool RegisterPorts(int outputs, int inputs, std::string& error);
    int OutputCount() const { return outputs_.Count(); }
    int InputCount() const { return inputs_.Count(); }
    static constexpr int kMaxPortsEachWay = 64;
    // Output i to playback port first + i; capture port first + i to input i.
    bool ConnectPhysical(int firstOutput, int firstInput, std::string& error);
    // Takes the client's own ports off every connection, so that ConnectPhysical can wire
    // them from other first channels.
    bool DisconnectOwnPorts(std::string& error);

    // Port names and connections of any client (for tools that rewire the graph).
    // Ports whose full name starts with `prefix`; outputs or inputs.
    std::vector<std::string> PortsOf(const std::string& prefix, bool outputs) const;
    std::vector<std::string> ConnectionsOf(const std::string& port) const;
    bool IsPhysical(const std::string& port) const;
    bool ConnectPorts(const std::string& source, const std::string& destination);
    bool DisconnectPorts(const std::string& source, const std::string& destination);
    std::string OwnPortName(bool output, int index) const;

    // Asks for the handler's GraphChanged; before Activate.
    void WatchGraph();
    bool Activate(std::string& error);
    // What a deactivation came to. Given up, the client is no longer open, and stays live (it
    // may run its process callback) until its server answers and it is closed by itself.
    enum class Deactivation {
        Inactive,           // answered: the client is inactive and still open
        GivenUpLate,        // no answer within a `waitMs` shorter than kAnswerWaitMs: the server
                            // counts as not answering only if it stays silent to the end of it
        GivenUpUnanswered,  // the server counts as not answering
    };
    Deactivation Deactivate(int waitMs = kAnswerWaitMs);
    // False when the server did not answer (the client is then given up).
    bool Close();
    // Gives the client up without waiting for the server: it is closed on a thread of its own
    // once the server answers. The server counts as not answering until then if it already
    // did, else only if the close is still out after kAnswerWaitMs. A call that returns once
    // the process exits does nothing more.
    void Abandon();

    // Inside Process only.
    float* OutputBuffer(int port, int frames);
    const float* InputBuffer(int port, int frames);

    struct Link;  // what the calls' threads may still hold
    // What the server's threads are handed with each callback. Never freed: a thread of the
    // library may still run a callback after the client's close returned (the library does
    // not join the thread that told of its server's end), so the callbacks reach nothing
    // another thread frees.
    struct CallbackAnchor;

private:
    // Runs `call` (given the client) on a thread of its own and waits for it until
    // `deadline`; false when it did not return by then, and the client is given up.
    using Call = std::function<int(Link&)>;
    // How much of its answer wait a call was given: all of it (kAnswerWaitMs), less on purpose
    // (a call given up then is late, and counts against its server only if still out when its
    // whole wait is over), or none (given up at once, late likewise unless its server already
    // counts as not answering).
    enum class Patience { Whole, Short, None };
    bool AnsweredInTime(Call call, int& result, long long deadlineNs, Patience patience = Patience::Whole);
    bool Answered(Call call, int& result);
    void GiveUp(bool blamed);
    void Forget();
    // Opens the link's client of the link's server in turn with the user's other opens.
    bool OpenLink(const std::string& clientName, int* status, bool nameOwnToProcess = false);

    std::shared_ptr<Link> link_;
    bool stalled_ = false;
    // The server a call of this client was given up waiting on: one whose unanswered call
    // held the library's turn, or one with an active client; empty when the call's own
    // server did not answer.
    std::string blockedBy_;
    void* client_ = nullptr; // jack_client_t
    // The ports made so far: filled up to a fixed capacity, the count published after each.
    class PortList {
    public:
        int Count() const { return count_.load(std::memory_order_acquire); }
        void* operator[](int i) const { return ports_[static_cast<std::size_t>(i)]; }
        bool Add(void* port)
        {
            const int n = count_.load(std::memory_order_relaxed);
            if (n >= kMaxPortsEachWay) return false;
            ports_[static_cast<std::size_t>(n)] = port;
            count_.store(n + 1, std::memory_order_release);
            return true;
        }
        void Clear() { count_.store(0, std::memory_order_release); }

    private:
        std::array<void*, kMaxPortsEachWay> ports_{};
        std::atomic<int> count_{0};
    };
    PortList outputs_;
    PortList inputs_;
    CallbackAnchor* anchor_ = nullptr;
    Handler* handler_ = nullptr;
    std::string server_;
    bool active_ = false;
};

// What kelvo-jack-probe answers (its exit code) of the server it was asked about.
enum class JackServerProbeAnswer { Runs = 0, NotThere = 1, NoAnswer = 2, Failed = 3 };

// The running stream `stream`'s client of `server` saw its cycles stand still for
// kAnswerWaitMs (`standStill`), or the stream let go of that client (not `standStill`): in
// between the server counts as not answering, as while a call on it was given up, unless a
// fresh look finds it running again (a server restarted under its name).
void ReportStreamCycles(const std::string& server, bool standStill, const void* stream);
// A stream that let go of its client of `server` saw no cycle for kAnswerWaitMs: the calls on
// that server given up for lateness count as unanswered now.
void ReportLateCallsUnanswered(const std::string& server);
