// audio/ServerRateWarning.cpp — the server-conversion warning, what it has said, and what it
// has judged of each device.
#include "audio/ServerRateWarning.h"

#include "platform/PcmDevice.h"
#include "platform/UserMessages.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// What the layer has said and judged in this run; its opens all come from one thread.
// Device names and rates warned of.
std::set<std::pair<std::string, int>> warned;
// Each device's judgement by name and direction, made at its first open that could open it:
// judging opens the device once more, which on a sound server makes and destroys a stream.
std::map<std::pair<std::string, bool>, PcmBackend::ServerPluginJudgement> judged;

std::string WarningText(const std::string& device, int rate, int serverRate)
{
    std::string text = "The device \"" + device +
                       "\" is a sound server's plugin: it may convert the sample rate, which alters "
                       "the measurement. Set the server to " + std::to_string(rate) +
                       " Hz, or measure at the server's rate";
    if (serverRate > 0)
        text += " (" + std::to_string(serverRate) + " Hz)";
    return text + ".";
}

} // namespace

void WarnIfServerMayConvertRate(PcmBackend& backend, int deviceNumber, bool capture, int rate)
{
    const std::string device = backend.DeviceName(deviceNumber, capture);
    if (warned.count({device, rate}) != 0)
        return;
    auto at = judged.find({device, capture});
    if (at == judged.end()) {
        PcmBackend::ServerPluginJudgement made = backend.JudgeServerPlugin(deviceNumber, capture);
        // A device that could not be opened now (its server not started yet) says nothing of
        // what it is; the open that follows fails on it too.
        if (!made.made)
            return;
        at = judged.emplace(std::make_pair(device, capture), std::move(made)).first;
    }
    const PcmBackend::ServerPluginJudgement& judgement = at->second;
    if (!judgement.plugin)
        return;
    // The server's rate may have changed since the judgement: the server is asked anew. One
    // known only through its plugin runs at the one rate the plugin takes, where it takes one.
    int serverRate = judgement.serverRate ? judgement.serverRate() : 0;
    if (serverRate <= 0)
        serverRate = judgement.onlyRate;
    // A server that runs at the measurement's rate has nothing to convert.
    if (serverRate == rate)
        return;
    warned.insert({device, rate});
    ShowMessage(WarningText(device, rate, serverRate), MessageKind::Warning);
}
