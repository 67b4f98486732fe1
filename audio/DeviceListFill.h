// audio/DeviceListFill.h — asks the machine for the audio devices dialog's lists on a worker
// thread, one question at a time, and hands each answer to the owner's thread through a
// poster the owner supplies (a dialog's CallAfter), so that the window thread never waits on
// a sound server. No wx: a test drives it with a stand-in machine and poster.
#pragma once

#include "audio/AudioDevicesDlgModel.h"

#include <functional>
#include <memory>
#include <string>

class DeviceListFill {
public:
    // Hands a task to the owner's thread; called on the worker, never after the fill is gone.
    using Post = std::function<void(std::function<void()>)>;
    // The owner's model copy that ran the question, with its lists filled.
    using Filled = std::function<void(const AudioDevicesModel& answered)>;
    // Whether the driver's control panel opened, and the error text when it did not.
    using PanelShown = std::function<void(bool shown, const std::string& error)>;

    // `source` must outlive every question asked of it: one still running when the fill is
    // gone finishes on its worker.
    DeviceListFill(AudioDeviceSource& source, Post post);
    // Never waits on the machine: a question still running finishes on its own and its answer,
    // like every answer not yet handed over, is dropped without reaching the owner.
    ~DeviceListFill();
    DeviceListFill(const DeviceListFill&) = delete;
    DeviceListFill& operator=(const DeviceListFill&) = delete;

    // The lists of the model's stored choice: InitDialog on a copy of `model`.
    void StartInit(const AudioDevicesModel& model, Filled filled);
    // The device lists of `driver`: SelectDriver on a copy of `model`.
    void StartSelect(const AudioDevicesModel& model, int driver, Filled filled);
    // Opens the control panel of `driver` (the source's numbering) after the questions before it.
    void StartControlPanel(int driver, PanelShown shown);
    // A fill (init or select) replaces every earlier one: one not begun is never asked, the
    // answer of one running is dropped. Questions run in the order started, one at a time: the
    // sound library serialises its opens anyway, and the source keeps what it last listed.

    // Workers of any fill that still run; each ends once its question returned.
    static int RunningWorkers();

private:
    struct Shared;
    static void RunQuestions(const std::shared_ptr<Shared>& shared);
    void Queue(bool fill, std::function<std::function<void()>(AudioDeviceSource&)> ask);

    std::shared_ptr<Shared> shared_;
};
