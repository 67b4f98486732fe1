// audio/ServerRateWarning.cpp — the server-conversion warning and what it has said.
#include "audio/ServerRateWarning.h"

#include "platform/PcmDevice.h"
#include "platform/UserMessages.h"

#include <set>
#include <string>
#include <utility>

namespace {

// Device names and rates warned of in this run; the layer's opens all come from one thread.
std::set<std::pair<std::string, int>> warned;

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
    int onlyRate = 0;
    // A plugin that takes no rate but the measurement's is given none to convert.
    if (!backend.IsServerPlugin(deviceNumber, capture, onlyRate) || onlyRate == rate)
        return;
    warned.insert({device, rate});
    ShowMessage(WarningText(device, rate, onlyRate), MessageKind::Warning);
}
