// audio/DeviceListFill.cpp — the devices dialog's questions to the machine on a worker thread.
#include "audio/DeviceListFill.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

std::atomic<int> runningWorkers{0};
// One question to the machine at a time in the process, also across dialogs: a dialog closed
// while its question runs leaves that question to finish before the next dialog's is asked,
// and the machine's source keeps what it last listed for the probe that follows.
std::mutex askingMachine;

}  // namespace

// What the owner and its worker share. The worker holds it as long as it runs, so that an owner
// gone meanwhile leaves it nothing dangling to touch.
struct DeviceListFill::Shared {
    // A question: runs on the worker against the source, returns what hands its answer over.
    struct Question {
        bool fill;
        std::uint64_t generation;
        std::function<std::function<void()>(AudioDeviceSource&)> ask;
    };

    Shared(AudioDeviceSource& s, Post p) : source(s), post(std::move(p)) {}

    // Whether an answer still reaches the owner. Under `mutex`.
    bool Current(const Question& q) const { return !ownerGone && (!q.fill || q.generation == fillGeneration); }

    AudioDeviceSource& source;
    const Post post;
    std::mutex mutex;
    std::deque<Question> questions;
    std::uint64_t fillGeneration = 0;
    bool workerRunning = false;
    bool ownerGone = false;
};

DeviceListFill::DeviceListFill(AudioDeviceSource& source, Post post)
    : shared_(std::make_shared<Shared>(source, std::move(post))) {}

DeviceListFill::~DeviceListFill() {
    // Only the short lock: the worker never holds it while it asks the machine.
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->ownerGone = true;
    shared_->questions.clear();
}

int DeviceListFill::RunningWorkers() { return runningWorkers.load(); }

void DeviceListFill::StartInit(const AudioDevicesModel& model, Filled filled) {
    Queue(true, [copy = model, filled = std::move(filled)](AudioDeviceSource& source) mutable {
        copy.InitDialog(source);
        return std::function<void()>([copy, filled] { filled(copy); });
    });
}

void DeviceListFill::StartSelect(const AudioDevicesModel& model, int driver, Filled filled) {
    Queue(true, [copy = model, driver, filled = std::move(filled)](AudioDeviceSource& source) mutable {
        copy.SelectDriver(source, driver);
        return std::function<void()>([copy, filled] { filled(copy); });
    });
}

void DeviceListFill::StartControlPanel(int driver, PanelShown shown) {
    Queue(false, [driver, shown = std::move(shown)](AudioDeviceSource& source) {
        std::string error;
        const bool opened = source.ShowDriverControlPanel(driver, error);
        return std::function<void()>([opened, error, shown] { shown(opened, error); });
    });
}

void DeviceListFill::Queue(bool fill, std::function<std::function<void()>(AudioDeviceSource&)> ask) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (fill) {
        ++shared_->fillGeneration;
        // Fills not begun would only be dropped: the latest choice is the one asked.
        std::erase_if(shared_->questions, [](const Shared::Question& q) { return q.fill; });
    }
    shared_->questions.push_back({fill, shared_->fillGeneration, std::move(ask)});
    if (shared_->workerRunning)
        return;
    shared_->workerRunning = true;
    runningWorkers.fetch_add(1);
    // Detached: nothing ever waits for it. It ends once the questions run out or the owner is
    // gone, and holds the shared state until then.
    std::thread([shared = shared_]() mutable {
        RunQuestions(shared);
        shared.reset();
        runningWorkers.fetch_sub(1);
    }).detach();
}

void DeviceListFill::RunQuestions(const std::shared_ptr<Shared>& shared) {
    using Question = Shared::Question;
    for (;;) {
        Question question;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->ownerGone || shared->questions.empty()) {
                shared->workerRunning = false;
                return;
            }
            question = std::move(shared->questions.front());
            shared->questions.pop_front();
        }
        // The wait on the machine, with no lock held that the owner takes.
        std::function<void()> handOver;
        {
            std::lock_guard<std::mutex> asking(askingMachine);
            handOver = question.ask(shared->source);
        }
        question.ask = nullptr;
        std::lock_guard<std::mutex> lock(shared->mutex);
        // Posted under the lock, so that the owner cannot go between the check and the post.
        if (!shared->Current(question))
            continue;
        shared->post([shared, question = std::move(question), handOver = std::move(handOver)] {
            // On the owner's thread, which alone marks itself gone or starts a newer fill: once
            // checked, the answer is current until handed over.
            {
                std::lock_guard<std::mutex> check(shared->mutex);
                if (!shared->Current(question))
                    return;
            }
            handOver();
        });
    }
}
