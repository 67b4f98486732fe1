// tests/audio/OneClientPerServerJackTest.cpp — the program keeps one client on the server it
// streams to: every kind of stream, a stop, a refused open and a kept run's end come and go on
// that one client, which the server sees come once; it goes when the program chooses another
// server or ends. Watched from the server's side, by a client of the test's own that counts
// the clients coming and going.
#include "support/SoundServer.h"
#include "StreamOnSharedServer.h"
#include "support/CountingSides.h"
#include "support/ServerPorts.h"
#include "MessageLog.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/SoundStream.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using jacktest::CountInput;
using jacktest::CountOutput;
using jacktest::inputCalls;
using jacktest::outputCalls;
using jacktest::WaitUntil;


// Counts the program's clients that come on the server and go from it.
class ClientComings {
public:
    ClientComings(const std::string& server, std::string prefix) : prefix_(std::move(prefix)) {
        jack_status_t status{};
        client_ = jack_client_open(("comings-" + std::to_string(::getpid())).c_str(),
                                   static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                                   server.c_str());
        if (!client_)
            return;
        jack_set_client_registration_callback(
            client_,
            [](const char* name, int registered, void* arg) {
                auto* self = static_cast<ClientComings*>(arg);
                if (!self->IsTheProgram(name))
                    return;
                (registered ? self->came_ : self->went_).fetch_add(1);
            },
            this);
        if (jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~ClientComings() {
        if (client_)
            jack_client_close(client_);
    }
    bool Ready() const { return client_ != nullptr; }
    // The program's client: its name, or its name with the number the server adds to a
    // second one ("kelvo-01"); not the server probes ("kelvo-probe-…") or a devices probe.
    bool IsTheProgram(const std::string& name) const {
        if (name.rfind(prefix_, 0) != 0)
            return false;
        const std::string rest = name.substr(prefix_.size());
        return rest.empty() || (rest.size() > 1 && rest[0] == '-' &&
                                rest.find_first_not_of("0123456789", 1) == std::string::npos);
    }
    int Came() const { return came_.load(); }
    int Went() const { return went_.load(); }

private:
    std::string prefix_;
    jack_client_t* client_ = nullptr;
    std::atomic<int> came_{0};
    std::atomic<int> went_{0};
};

class OneClientPerServerJack : public jacktest::StreamOnSharedServer {
protected:
    // Opens, starts and runs the sides asked for a few cycles; false when an open was refused.
    bool Stream(bool play, bool record, int rate = 48000) {
        const int out = outputCalls.load(), in = inputCalls.load();
        if (play) {
            if (::SoundOpenOutput(2, 5, rate, CountOutput, 0) != 0)
                return false;
            ::SoundStartOutput();
        }
        if (record) {
            if (::SoundOpenInput(2, 5, rate, CountInput, 0) != 0)
                return false;
            ::SoundStartInput();
        }
        return WaitUntil([&] {
            return (!play || outputCalls.load() >= out + 3) && (!record || inputCalls.load() >= in + 3);
        });
    }
    void CloseBoth() {
        ::SoundCloseInputIfOpen();
        ::SoundCloseOutputIfOpen();
    }
};

TEST_F(OneClientPerServerJack, RunsStopsAndRefusedOpensAllUseTheOneClient) {
    jacktest::SharedServerLock lock;
    AsioShutdown();  // whatever an earlier test in this process left on the server
    ASSERT_TRUE(jacktest::ChooseServer(server));
    ClientComings clients(server, GetSoundAsio().ClientName());
    ASSERT_TRUE(clients.Ready());

    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"play", [&] { EXPECT_TRUE(Stream(true, false)); CloseBoth(); }},
        {"record", [&] { EXPECT_TRUE(Stream(false, true)); CloseBoth(); }},
        {"play and record", [&] { EXPECT_TRUE(Stream(true, true)); CloseBoth(); }},
        {"stopped before its close", [&] {
             EXPECT_TRUE(Stream(true, true));
             AsioStopRecord();
             AsioStopPlay();
             CloseBoth();
         }},
        {"refused: another rate", [&] {
             EXPECT_FALSE(Stream(true, false, 44100));
             CloseBoth();
         }},
        {"a run kept between its steps, then ended", [&] {
             ::SoundKeepStreamBetweenSteps(1);
             for (int step = 0; step < 3; ++step) {
                 EXPECT_TRUE(Stream(true, true));
                 CloseBoth();
             }
             ::SoundKeepStreamBetweenSteps(0);
         }},
        {"play again after all of these", [&] { EXPECT_TRUE(Stream(true, false)); CloseBoth(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_TRUE(WaitUntil([&] { return clients.Came() >= 1; }, 500));
        EXPECT_EQ(clients.Came(), 1) << "a new client came on the server";
        EXPECT_EQ(clients.Went(), 0) << "the program's client left the server";
    }
    // The program ends (or leaves the server): its client goes, once.
    AsioShutdown();
    EXPECT_TRUE(WaitUntil([&] { return clients.Went() >= 1; }));
    EXPECT_EQ(clients.Came(), 1);
    EXPECT_EQ(clients.Went(), 1);
}

// The client library takes one server at a time in a process: the test watches by listings.
TEST_F(OneClientPerServerJack, ChoosingAnotherServerTakesTheClientOffTheFirst) {
    jacktest::SharedServerLock lock;
    AsioShutdown();
    jacktest::PrivateServer other;
    ASSERT_TRUE(other.Running()) << other.Why();
    const std::string client = GetSoundAsio().ClientName();
    ASSERT_TRUE(jacktest::ChooseServer(server));
    ASSERT_TRUE(Stream(true, true));
    CloseBoth();
    EXPECT_EQ(jacktest::HasClient(server, client), jacktest::OnServer::Yes);

    ASSERT_TRUE(jacktest::ChooseServer(other.Name()));
    EXPECT_EQ(jacktest::HasClient(server, client), jacktest::OnServer::No) << "the client stayed on the server left";
    ASSERT_TRUE(Stream(true, false)) << ::SoundGetErrorText();
    CloseBoth();
    EXPECT_EQ(jacktest::HasClient(other.Name(), client), jacktest::OnServer::Yes);
    AsioShutdown();
    EXPECT_EQ(jacktest::HasClient(other.Name(), client), jacktest::OnServer::No);
}

}  // namespace
