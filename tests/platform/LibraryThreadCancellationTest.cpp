// The client library's threads and cancellation: a thread the library starts while a client
// opens (its notification thread) is cancelled only while it waits for a notice, never while
// it handles one under the library's lock; any other thread of the library is cancelled as
// the library asks, at once.
#include "platform/JackLibraryThreads.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A thread shaped as the library's notification thread: it asks for asynchronous
// cancellation, waits for each notice in read(), and handles it under a lock, with work that
// may be cancelled asynchronously and a call that is a cancellation point (a close).
struct NoticeThread {
    int pipe[2] = {-1, -1};
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    std::atomic<bool> inNotice{false};
    std::atomic<int> handled{0};
    char notice = 0;

    // Unchecked by the address sanitizer, as the library's own code is: a cancel unwinds it
    // without the sanitizer's knowledge.
    __attribute__((no_sanitize("address"))) static void* Run(void* arg)
    {
        auto& self = *static_cast<NoticeThread*>(arg);
        pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
        while (read(self.pipe[0], &self.notice, 1) == 1) {
            pthread_mutex_lock(&self.lock);
            self.inNotice = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            while (std::chrono::steady_clock::now() < until) {
            }
            close(dup(self.pipe[0]));
            self.handled.fetch_add(1);
            self.inNotice = false;
            pthread_mutex_unlock(&self.lock);
        }
        return nullptr;
    }
};

struct StartCase {
    const char* what;
    bool byAnOpen;
};

}  // namespace

TEST(LibraryThreadCancellation, OnlyAThreadAnOpenStartedFinishesTheNoticeItHandlesWhenCancelled) {
    for (const StartCase c : {StartCase{"started by an open", true}, StartCase{"started elsewhere", false}}) {
        SCOPED_TRACE(c.what);
        NoticeThread notices;
        ASSERT_EQ(pipe(notices.pipe), 0);
        pthread_t thread{};
        const auto start = [&] { return jacklib::StartThreadForLibrary(&thread, nullptr, NoticeThread::Run, &notices); };
        ASSERT_EQ(c.byAnOpen ? jacklib::AsClientOpen(start) : start(), 0);

        // A first notice is handled whole while nothing cancels.
        ASSERT_EQ(write(notices.pipe[1], "n", 1), 1);
        for (int i = 0; i < 5000 && notices.handled < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(notices.handled, 1);

        // The close comes while the thread is inside the second one.
        ASSERT_EQ(write(notices.pipe[1], "n", 1), 1);
        for (int i = 0; i < 5000 && !notices.inNotice; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(notices.inNotice);
        pthread_cancel(thread);
        pthread_join(thread, nullptr);

        const bool lockFree = pthread_mutex_trylock(&notices.lock) == 0;
        if (lockFree) pthread_mutex_unlock(&notices.lock);
        EXPECT_EQ(lockFree, c.byAnOpen);
        EXPECT_EQ(notices.handled, c.byAnOpen ? 2 : 1);
        close(notices.pipe[0]);
        close(notices.pipe[1]);
    }
}
