// The hand-over from pool workers to the window's thread (BackgroundTask): a result arrives
// whole by every way it can be taken, completions keep their start order with each task's
// progress before its completion, progress is coalesced, and nothing of an abandoned task
// runs. Under ThreadSanitizer these are also the hand-overs it must see as ordered.
//
// The tests block the window's thread in PoolTask::WaitForAll while the workers run, so
// whatever the workers post is queued, not yet delivered, when the test acts; then they wait
// on signals (or deliver what is queued) to see what the window's side makes of it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <vector>

#include "BackgroundTask.h"
#include "PoolTask.h"

namespace tallistro {
namespace {

constexpr int kWaitMs = 20000;  // a wait for a signal, never a time the work must meet
constexpr int kLongIntervalMs = 600000;

// Everything the window's side of the tasks does, in order; Completed after each completion.
class Recorder final : public QObject {
    Q_OBJECT
public:
    void Record(std::string event) { events.push_back(std::move(event)); }
    std::vector<std::string> events;

signals:
    void Completed();
};

// A result with a part written last, so a hand-over that shows a part of it fails.
struct Table {
    std::vector<std::uint64_t> squares;
    std::string last;
};

Table MakeTable() {
    Table table;
    for (std::uint64_t i = 0; i < 100000; ++i) {
        table.squares.push_back(i * i);
    }
    table.last = "complete";
    return table;
}

void ExpectWhole(const Table& table) {
    ASSERT_EQ(table.squares.size(), 100000u);
    for (std::uint64_t i = 0; i < table.squares.size(); ++i) {
        ASSERT_EQ(table.squares[i], i * i) << "at " << i;
    }
    EXPECT_EQ(table.last, "complete");
}

TEST(BackgroundTaskTest, AResultIsSeenWholeByEveryWayItIsTaken) {
    struct Case {
        const char* name;
        // Starts the task, lets its work return, and takes the result into *taken.
        std::function<void(BackgroundTask<Table>&, QThreadPool&, Recorder&, Table*)> take;
    };
    const std::vector<Case> cases{
        {"in the completion step given to Start",
         [](BackgroundTask<Table>& task, QThreadPool& pool, Recorder& recorder, Table* taken) {
             task.Start(pool, recorder, MakeTable, [&task, &recorder, taken] {
                 *taken = task.Take();
                 emit recorder.Completed();
             });
             QSignalSpy completed(&recorder, &Recorder::Completed);
             ASSERT_TRUE(completed.wait(kWaitMs));
         }},
        {"in the owner's own turn, once ready",
         [](BackgroundTask<Table>& task, QThreadPool& pool, Recorder&, Table* taken) {
             task.Start(pool, *QCoreApplication::instance(), MakeTable);
             EXPECT_TRUE(task.Running());
             PoolTask::WaitForAll(pool);
             ASSERT_TRUE(task.Ready()) << "no turn of the loop is needed to see it ready";
             *taken = task.Take();
         }},
        {"in a completion step asked for after the work returned",
         [](BackgroundTask<Table>& task, QThreadPool& pool, Recorder& recorder, Table* taken) {
             task.Start(pool, recorder, MakeTable);
             PoolTask::WaitForAll(pool);
             bool ran = false;
             task.WhenDone([&task, &recorder, &ran, taken] {
                 ran = true;
                 *taken = task.Take();
                 emit recorder.Completed();
             });
             EXPECT_FALSE(ran) << "the step comes from the event loop, not from WhenDone";
             QSignalSpy completed(&recorder, &Recorder::Completed);
             ASSERT_TRUE(completed.wait(kWaitMs));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QThreadPool pool;
        Recorder recorder;
        BackgroundTask<Table> task;
        Table taken;
        c.take(task, pool, recorder, &taken);
        ExpectWhole(taken);
        EXPECT_FALSE(task.Running());
        EXPECT_FALSE(task.Ready());
    }
}

// Walks run like this: one after another on one thread, each reporting as it goes.
TEST(BackgroundTaskTest, CompletionsComeInStartOrderEachAfterAllItsProgress) {
    struct Case {
        const char* name;
        int intervalMs;
    };
    for (const Case& c :
         {Case{"progress taken as it comes", 0},
          Case{"progress held back by its interval until the completion", kLongIntervalMs}}) {
        SCOPED_TRACE(c.name);
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        Recorder recorder;
        std::vector<std::unique_ptr<BackgroundTask<int, std::vector<int>>>> tasks;
        for (int t = 0; t < 5; ++t) {
            auto& task =
                *tasks.emplace_back(std::make_unique<BackgroundTask<int, std::vector<int>>>());
            task.OnProgress(
                [&recorder, t](std::vector<int>& values) {
                    for (int value : values) {
                        recorder.Record("task " + std::to_string(t) + " reports " +
                                        std::to_string(value));
                    }
                },
                c.intervalMs);
            task.Start(
                pool, recorder,
                [t](ProgressReport<std::vector<int>>& report) {
                    for (int value = 0; value < 3; ++value) {
                        report.Update(
                            [value](std::vector<int>& values) { values.push_back(value); });
                    }
                    return t;
                },
                [&recorder, &task] {
                    recorder.Record("task " + std::to_string(task.Take()) + " done");
                    emit recorder.Completed();
                });
        }
        PoolTask::WaitForAll(pool);
        QSignalSpy completed(&recorder, &Recorder::Completed);
        while (completed.count() < 5) {
            ASSERT_TRUE(completed.wait(kWaitMs));
        }
        std::vector<std::string> expected;
        for (int t = 0; t < 5; ++t) {
            for (int value = 0; value < 3; ++value) {
                expected.push_back("task " + std::to_string(t) + " reports " +
                                   std::to_string(value));
            }
            expected.push_back("task " + std::to_string(t) + " done");
        }
        EXPECT_EQ(recorder.events, expected);
    }
}

TEST(BackgroundTaskTest, ReportsMadeBeforeTheWindowTakesThemArriveInOneStep) {
    QThreadPool pool;
    Recorder recorder;
    BackgroundTask<int, int> task;
    std::vector<int> steps;
    task.OnProgress([&steps](int& count) { steps.push_back(count); });
    task.Start(
        pool, recorder,
        [](ProgressReport<int>& report) {
            for (int i = 0; i < 1000; ++i) {
                report.Update([](int& count) { ++count; });
            }
            return 0;
        },
        [&recorder] { emit recorder.Completed(); });
    PoolTask::WaitForAll(pool);
    QSignalSpy completed(&recorder, &Recorder::Completed);
    ASSERT_TRUE(completed.wait(kWaitMs));
    EXPECT_EQ(steps, std::vector<int>{1000}) << "one queued step for all of them, not one each";
}

// Every way a task can be abandoned, and when: no step of it runs afterwards.
TEST(BackgroundTaskTest, NothingOfAnAbandonedTaskRuns) {
    using Task = BackgroundTask<std::string, int>;
    struct Case {
        const char* name;
        bool abandonWhileRunning;  // else once the work has returned and its calls are queued
        std::function<void(std::unique_ptr<Task>&, QThreadPool&, Recorder&)> abandon;
        std::vector<std::string> events;  // what runs on the window's side afterwards
    };
    const auto start = [](Task& task, QThreadPool& pool, Recorder& recorder, std::string name) {
        task.Start(
            pool, recorder,
            [name](ProgressReport<int>& report) {
                report.Update([](int& count) { ++count; });
                return name;
            },
            [&task, &recorder] { recorder.Record(task.Take() + " done"); });
    };
    const std::vector<Case> cases{
        {"Abandon while the work runs",
         true,
         [](std::unique_ptr<Task>& task, QThreadPool&, Recorder&) { task->Abandon(); },
         {}},
        {"Abandon once its completion is queued",
         false,
         [](std::unique_ptr<Task>& task, QThreadPool&, Recorder&) { task->Abandon(); },
         {}},
        {"the handle destroyed once its completion is queued",
         false,
         [](std::unique_ptr<Task>& task, QThreadPool&, Recorder&) { task.reset(); },
         {}},
        {"a new task started on the handle",
         false,
         [start](std::unique_ptr<Task>& task, QThreadPool& pool, Recorder& recorder) {
             start(*task, pool, recorder, "second");
             PoolTask::WaitForAll(pool);
         },
         {"progress", "second done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QThreadPool pool;
        Recorder recorder;
        auto task = std::make_unique<Task>();
        task->OnProgress([&recorder](int&) { recorder.Record("progress"); });
        std::latch gate(1);
        if (c.abandonWhileRunning) {
            task->Start(pool, recorder, [&gate](ProgressReport<int>& report) {
                report.Update([](int& count) { ++count; });
                gate.wait();
                return std::string("first");
            });
            task->WhenDone([&] { recorder.Record(task->Take() + " done"); });
        } else {
            start(*task, pool, recorder, "first");
            PoolTask::WaitForAll(pool);
        }
        c.abandon(task, pool, recorder);
        if (c.abandonWhileRunning) {
            EXPECT_TRUE(task->Running()) << "running until its work returns";
            gate.count_down();
            PoolTask::WaitForAll(pool);
            EXPECT_FALSE(task->Running());
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(recorder.events, c.events);
    }
}

TEST(BackgroundTaskTest, AProgressStepThatAbandonsItsTaskEndsIt) {
    QThreadPool pool;
    Recorder recorder;
    BackgroundTask<int, int> task;
    task.OnProgress([&](int&) {
        recorder.Record("progress");
        task.Abandon();
    });
    task.Start(
        pool, recorder,
        [](ProgressReport<int>& report) {
            report.Update([](int& count) { ++count; });
            return 0;
        },
        [&recorder] { recorder.Record("done"); });
    PoolTask::WaitForAll(pool);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"progress"});
    EXPECT_FALSE(task.Running());
}

}  // namespace
}  // namespace tallistro

#include "BackgroundTaskTest.moc"
