// Worker pools and queues against real threads: results come back on the UI
// thread in a later turn, never to a disposed or destroyed owner, in order
// per queue, and a job's exception is handed over or logged, never lost.
#include "platform/core/WorkerPool.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using testsupport::pumpPending;
using testsupport::pumpUntil;

namespace {

struct Owner : Disposable {
    int delivered = 0;
};

// The warnings logged meanwhile.
class WarningLog {
public:
    WarningLog() : _previous(qInstallMessageHandler(&WarningLog::handle)) { current() = this; }
    ~WarningLog()
    {
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    // Those of failed worker jobs.
    std::vector<std::string> lines()
    {
        std::lock_guard lock(_mutex);
        std::vector<std::string> out;
        for (const auto& line : _lines) {
            if (line.starts_with("A worker job failed")) out.push_back(line);
        }
        return out;
    }

private:
    static WarningLog*& current()
    {
        static WarningLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtWarningMsg || !current()) return;
        std::lock_guard lock(current()->_mutex);
        current()->_lines.push_back(text.toStdString());
    }
    QtMessageHandler _previous;
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

class WorkerPoolTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        pool.waitForDone();
        pumpPending();
    }

    WorkerPool pool{4};
    std::shared_ptr<WorkerQueue> queue = WorkerQueue::create(pool);
};

} // namespace

TEST_F(WorkerPoolTest, JobRunsOnAWorkerAndItsResultComesBackOnTheUiThreadLater)
{
    QThread* const ui = QCoreApplication::instance()->thread();
    struct Case {
        const char* what;
        std::function<void(std::function<QThread*()>, std::function<void(QThread*)>)> run;
    };
    Owner owner;
    const Case cases[] = {
        {"pool", [&](auto job, auto deliver) { pool.run(job, deliver); }},
        {"pool with an owner", [&](auto job, auto deliver) { pool.run(job, deliver, owner.lifeline()); }},
        {"queue", [&](auto job, auto deliver) { queue->run(job, deliver); }},
        {"queue with an owner", [&](auto job, auto deliver) { queue->run(job, deliver, owner.lifeline()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QThread* jobThread = nullptr;
        QThread* deliveryThread = nullptr;
        bool inCall = true;
        bool deliveredInCall = false;
        c.run([] { return QThread::currentThread(); },
              [&](QThread* t) {
                  deliveredInCall = inCall;
                  jobThread = t;
                  deliveryThread = QThread::currentThread();
              });
        // Even a job that has already ended delivers only on a later turn.
        pool.waitForDone();
        inCall = false;
        EXPECT_FALSE(jobThread);
        ASSERT_TRUE(pumpUntil([&] { return deliveryThread != nullptr; }));
        EXPECT_FALSE(deliveredInCall);
        EXPECT_NE(jobThread, ui);
        EXPECT_EQ(deliveryThread, ui);
    }

    // A job without a result, and a bare call to the UI thread.
    bool done = false, posted = false;
    pool.run([] {}, [&] { done = true; });
    postToUi([&] { posted = true; });
    EXPECT_FALSE(posted);
    ASSERT_TRUE(pumpUntil([&] { return done && posted; }));
}

TEST_F(WorkerPoolTest, NoDeliveryToAnOwnerDisposedOrDestroyedMeanwhile)
{
    enum class End { DisposedWhileTheJobRuns, DisposedOnceTheJobEnded, DestroyedOnceTheJobEnded };
    for (End end : {End::DisposedWhileTheJobRuns, End::DisposedOnceTheJobEnded, End::DestroyedOnceTheJobEnded}) {
        SCOPED_TRACE(int(end));
        auto owner = std::make_shared<Owner>();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> jobEnded{false};
        Owner* raw = owner.get();
        pool.run(
            [released, &jobEnded] {
                released.wait();
                jobEnded = true;
                return 1;
            },
            [raw](int n) { raw->delivered += n; }, owner->lifeline());
        // Posted straight to the UI thread as well: the same rule.
        postToUi(owner->lifeline(), [raw] { ++raw->delivered; });
        if (end == End::DisposedWhileTheJobRuns) owner->dispose();
        release.set_value();
        pool.waitForDone();
        ASSERT_TRUE(jobEnded);
        if (end == End::DisposedOnceTheJobEnded) owner->dispose();
        if (end == End::DestroyedOnceTheJobEnded) owner.reset(); // a touch would be a use after free
        pumpPending();
        if (owner) {
            EXPECT_EQ(owner->delivered, 0);
        }
    }

    // The owner is pinned while its delivery runs: it may drop its last owner there.
    auto owner = std::make_shared<Owner>();
    bool done = false;
    pool.run([] { return 2; },
             [&owner, &done](int n) {
                 Owner* self = owner.get();
                 owner.reset();
                 self->delivered += n;
                 done = self->delivered == 2;
             },
             owner->lifeline());
    ASSERT_TRUE(pumpUntil([&] { return !owner; }));
    EXPECT_TRUE(done);
}

TEST_F(WorkerPoolTest, AQueueRunsItsJobsOneAtATimeInOrderAndDeliversInOrder)
{
    constexpr int count = 200;
    auto other = WorkerQueue::create(pool);
    struct Track {
        std::vector<int> ran; // touched by the queue's jobs only, never at once
        std::vector<int> delivered;
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
    } tracks[2];
    WorkerQueue* queues[2] = {queue.get(), other.get()};
    for (int i = 0; i < count; ++i) {
        for (int q = 0; q < 2; ++q) {
            Track& t = tracks[q];
            queues[q]->run(
                [&t, i] {
                    if (t.inside.fetch_add(1) != 0) t.overlapped = true;
                    t.ran.push_back(i);
                    t.inside.fetch_sub(1);
                    return i;
                },
                [&t](int n) { t.delivered.push_back(n); });
        }
    }
    ASSERT_TRUE(pumpUntil([&] { return tracks[0].delivered.size() == count && tracks[1].delivered.size() == count; }));
    std::vector<int> expected;
    for (int i = 0; i < count; ++i) expected.push_back(i);
    for (const Track& t : tracks) {
        EXPECT_FALSE(t.overlapped);
        EXPECT_EQ(t.ran, expected);
        EXPECT_EQ(t.delivered, expected);
    }

    // A job may post the next one of its own queue; it runs after those
    // already waiting. clear() drops what has not started.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::future<void> hasStarted = started.get_future();
    std::vector<std::string> log; // queue jobs only, one at a time
    queue->post([&, released] {
        started.set_value();
        released.wait();
        log.push_back("first");
        queue->post([&] { log.push_back("posted by first"); });
    });
    hasStarted.wait(); // "first" has left the queue
    queue->post([&] { log.push_back("second"); });
    queue->post([&] { log.push_back("dropped"); });
    queue->clear();
    queue->post([&] { log.push_back("after clear"); });
    release.set_value();
    bool marker = false;
    queue->run([] {}, [&] { marker = true; });
    ASSERT_TRUE(pumpUntil([&] { return marker; }));
    pool.waitForDone();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "after clear", "posted by first"}));
}

TEST_F(WorkerPoolTest, AJobsExceptionIsHandedOverOrLoggedAndWorkGoesOn)
{
    WarningLog warnings;
    Owner owner;
    auto fail = [](const char* what) { return [what]() -> int { throw std::runtime_error(what); }; };
    auto messageOf = [](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            return std::string(ex.what());
        } catch (...) {
            return std::string("?");
        }
    };

    // To onFailure on the UI thread, and deliver is not called.
    std::vector<std::string> failures;
    QThread* failureThread = nullptr;
    int delivered = 0;
    auto onFailure = [&](std::exception_ptr e) {
        failureThread = QThread::currentThread();
        failures.push_back(messageOf(e));
    };
    pool.run(fail("pool job"), [&](int) { ++delivered; }, std::nullopt, onFailure);
    queue->run(fail("queue job"), [&](int) { ++delivered; }, owner.lifeline(), onFailure);
    // The queue goes on with its next job.
    int after = 0;
    queue->run([] { return 7; }, [&](int n) { after = n; });
    ASSERT_TRUE(pumpUntil([&] { return failures.size() == 2 && after == 7; }));
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(failureThread, QCoreApplication::instance()->thread());
    std::sort(failures.begin(), failures.end());
    EXPECT_EQ(failures, (std::vector<std::string>{"pool job", "queue job"}));
    EXPECT_TRUE(warnings.lines().empty());

    // Logged where nobody takes it: no onFailure, an owner disposed meanwhile,
    // a bare task of the pool or the queue.
    Owner gone;
    pool.run(fail("no handler"), [&](int) { ++delivered; });
    pool.run(fail("owner gone"), [&](int) { ++delivered; }, gone.lifeline(), onFailure);
    gone.dispose();
    pool.start([] { throw std::runtime_error("bare task"); });
    queue->post([] { throw 42; });
    queue->run([] { return 8; }, [&](int n) { after = n; });
    ASSERT_TRUE(pumpUntil([&] { return warnings.lines().size() == 4 && after == 8; }));
    pool.waitForDone();
    pumpPending();
    auto lines = warnings.lines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"A worker job failed", "A worker job failed: bare task",
                                               "A worker job failed: no handler", "A worker job failed: owner gone"}));
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_EQ(delivered, 0);
}

TEST_F(WorkerPoolTest, WaitingForEveryPoolAndShuttingDownAsAtExit)
{
    // What the application object runs before it goes: every job of every
    // pool has ended when the call returns; a pool used later starts anew.
    for (auto wait : {&WorkerPool::waitForAll, &WorkerPool::shutDownAll}) {
        WorkerPool second(2);
        std::atomic<int> ended{0};
        for (int i = 0; i < 20; ++i) {
            pool.start([&] { ++ended; });
            second.start([&] { ++ended; });
            queue->post([&] { ++ended; });
        }
        wait();
        EXPECT_EQ(ended.load(), 60);
        bool again = false;
        queue->run([] {}, [&] { again = true; });
        EXPECT_TRUE(pumpUntil([&] { return again; }));
    }
}
