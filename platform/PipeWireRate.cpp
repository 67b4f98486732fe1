// platform/PipeWireRate.cpp — asks PipeWire's "settings" metadata for the graph's rate, as a
// short-lived client whose every wait is bounded.
#include "platform/PipeWireRate.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// What one reading has learned, and where it stands.
struct SettingsReading {
    pw_registry* registry = nullptr;
    pw_metadata* settings = nullptr;
    spa_hook settingsListener{};
    int pendingSync = 0;
    bool answered = false; // the core answered the pending sync
    bool failed = false;   // the connection broke
    long clockRate = 0;
    long forcedRate = 0;
};

long RateValue(const char* value)
{
    if (!value) return 0;
    char* end = nullptr;
    const long rate = std::strtol(value, &end, 10);
    return end != value && rate > 0 && rate <= 10'000'000 ? rate : 0;
}

int OnSettingsProperty(void* data, uint32_t subject, const char* key, const char*, const char* value)
{
    auto* reading = static_cast<SettingsReading*>(data);
    // The graph's settings are the core's; a key that was removed comes without a value.
    if (subject != PW_ID_CORE || !key) return 0;
    if (std::strcmp(key, "clock.rate") == 0)
        reading->clockRate = RateValue(value);
    else if (std::strcmp(key, "clock.force-rate") == 0)
        reading->forcedRate = RateValue(value);
    return 0;
}

const pw_metadata_events kSettingsEvents = [] {
    pw_metadata_events events{};
    events.version = PW_VERSION_METADATA_EVENTS;
    events.property = OnSettingsProperty;
    return events;
}();

void OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props)
{
    auto* reading = static_cast<SettingsReading*>(data);
    if (reading->settings || !type || std::strcmp(type, PW_TYPE_INTERFACE_Metadata) != 0) return;
    const char* name = props ? spa_dict_lookup(props, PW_KEY_METADATA_NAME) : nullptr;
    if (!name || std::strcmp(name, "settings") != 0) return;
    reading->settings = static_cast<pw_metadata*>(
        pw_registry_bind(reading->registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
    // Listened to at once: the settings send their properties as soon as they are bound.
    if (reading->settings)
        pw_metadata_add_listener(reading->settings, &reading->settingsListener, &kSettingsEvents, reading);
}

void OnDone(void* data, uint32_t id, int seq)
{
    auto* reading = static_cast<SettingsReading*>(data);
    if (id == PW_ID_CORE && seq == reading->pendingSync) reading->answered = true;
}

void OnError(void* data, uint32_t id, int, int, const char*)
{
    // An error of the core is the connection's (the server went); others are of an object.
    if (id == PW_ID_CORE) static_cast<SettingsReading*>(data)->failed = true;
}

// Runs `loop` until the core answers the pending sync: false when the connection broke or
// `deadline` passed first.
bool AwaitAnswer(pw_loop* loop, SettingsReading& reading, Clock::time_point deadline)
{
    reading.answered = false;
    while (!reading.answered && !reading.failed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        const int result = pw_loop_iterate(loop, static_cast<int>(left));
        if (result < 0 && result != -EINTR) return false;
    }
    return reading.answered && !reading.failed;
}

void RemoveHook(spa_hook& hook)
{
    if (hook.link.next) spa_hook_remove(&hook);
}

} // namespace

int PipeWireGraphRate(int timeoutMs)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

    static const pw_core_events coreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = OnDone;
        events.error = OnError;
        return events;
    }();
    static const pw_registry_events registryEvents = [] {
        pw_registry_events events{};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global = OnGlobal;
        return events;
    }();

    pw_loop* loop = pw_loop_new(nullptr);
    if (!loop) return 0;
    pw_context* context = pw_context_new(loop, nullptr, 0);
    // Connecting to a socket that is absent, or has no server behind it, fails at once.
    pw_core* core = context ? pw_context_connect(context, nullptr, 0) : nullptr;
    SettingsReading reading;
    spa_hook coreListener{}, registryListener{};
    int rate = 0;
    if (core) {
        pw_loop_enter(loop);
        pw_core_add_listener(core, &coreListener, &coreEvents, &reading);
        reading.registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
        if (reading.registry) {
            pw_registry_add_listener(reading.registry, &registryListener, &registryEvents, &reading);
            // Once this sync is answered, every object has been announced (and the settings bound).
            reading.pendingSync = pw_core_sync(core, PW_ID_CORE, 0);
            if (AwaitAnswer(loop, reading, deadline) && reading.settings) {
                // The bound settings send each of their properties before this is answered.
                reading.pendingSync = pw_core_sync(core, PW_ID_CORE, reading.pendingSync);
                if (AwaitAnswer(loop, reading, deadline))
                    rate = static_cast<int>(reading.forcedRate > 0 ? reading.forcedRate : reading.clockRate);
            }
        }
        RemoveHook(reading.settingsListener);
        if (reading.settings) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(reading.settings));
        RemoveHook(registryListener);
        if (reading.registry) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(reading.registry));
        RemoveHook(coreListener);
        pw_core_disconnect(core);
        pw_loop_leave(loop);
    }
    if (context) pw_context_destroy(context);
    pw_loop_destroy(loop);
    return rate;
}
