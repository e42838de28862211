#pragma once
// The one way work on a pool thread hands its result, and its reports on the way, to the
// window's thread; in the spirit of QFutureWatcher (start, progress, done, abandon), without
// a nested loop or a wait on the window's thread.
//
// Start runs the work on a QThreadPool as a PoolTask. What it returns is kept whole in the
// task's shared state and taken by the owner with Take(), on the window's thread, either
//  - in the completion step (given to Start or later to WhenDone), a queued call on the
//    context object's thread that runs once the work has returned and after every progress
//    step of the task; it always comes from the event loop, never from inside WhenDone; or
//  - at once, in the owner's own turn, when it finds the task Ready(). A task that nobody
//    asked for a completion step posts no queued call at all.
// Progress: the work changes a Progress value in place (ProgressReport::Update). The first
// change after the window's side took the value posts one queued call; every change until
// that call runs rides along with it, so a worker may report per row without flooding the
// window. The progress step runs at most every progressIntervalMs, counted from Start (a timer
// waits out the rest); what is left is handed over before the completion step.
// Abandon() (and the handle's destructor, and a new Start) drops both steps: nothing of the
// task runs on the window's side any more, and whatever its work still returns is thrown away.
// Completions of tasks that run one after another on one thread arrive in start order, each
// after its own progress steps, since every call of a context goes through one queue.
//
// Threading: the handle, the steps and TaskState's members marked "window's side" belong to
// the context's thread. The worker touches only its captures and the state's result, written
// before `finished` is set and read only after it is seen (both sequentially consistent), and
// the progress value, guarded by ProgressReport::m_lock. The queued calls are QueuedCalls,
// which tell ThreadSanitizer about their own hand-over through Qt's event queue; the state
// goes with its last reference, on whichever thread, once the window's side has dropped its
// steps (so nothing the steps hold is destroyed on a worker). The work must not throw: an
// owner turns failures into its Result. The context must outlive the work: its owner waits for
// the pool before it goes (PoolTask::WaitForAll).

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "PoolTask.h"
#include "QueuedCall.h"

namespace tallistro {

// The Progress of a task that reports none; its work takes no ProgressReport.
struct NoProgress {};

// The worker's side of a task's progress.
template <typename Progress>
class ProgressReport {
public:
    // Runs change(Progress&) on the value not yet taken by the window's side, which gets it
    // whole; what the change builds on (a count, a list) is the caller's to choose.
    template <typename Change>
    void Update(Change&& change) {
        bool post = false;
        {
            std::lock_guard lock(m_lock);
            std::forward<Change>(change)(m_pending);
            post = !std::exchange(m_posted, true);
        }
        if (post) {
            PostTake();
        }
    }

protected:
    ProgressReport() = default;
    ~ProgressReport() = default;
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // Queues the window's side to take the value.
    virtual void PostTake() = 0;

    // What was reported since the last take; nothing when no report waits.
    std::optional<Progress> TakePending() {
        std::lock_guard lock(m_lock);
        if (!std::exchange(m_posted, false)) {
            return std::nullopt;
        }
        return std::exchange(m_pending, Progress{});
    }

private:
    std::mutex m_lock;
    Progress m_pending{};   // guarded by m_lock
    bool m_posted = false;  // guarded by m_lock: a queued call is on its way to take m_pending
};

template <typename Result, typename Progress = NoProgress>
class BackgroundTask {
public:
    using Work = std::conditional_t<std::is_same_v<Progress, NoProgress>, std::function<Result()>,
                                    std::function<Result(ProgressReport<Progress>&)>>;
    using Step = std::function<void()>;
    using ProgressStep = std::function<void(Progress&)>;

    BackgroundTask() = default;
    BackgroundTask(BackgroundTask&& other) noexcept = default;
    BackgroundTask& operator=(BackgroundTask&& other) noexcept {
        if (this != &other) {
            Abandon();
            m_state = std::move(other.m_state);
            m_progressStep = std::move(other.m_progressStep);
            m_progressIntervalMs = other.m_progressIntervalMs;
        }
        return *this;
    }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    ~BackgroundTask() { Abandon(); }

    // For the tasks started from now on: the step that takes their progress, and the least
    // time between two of its runs.
    void OnProgress(ProgressStep step, int intervalMs = 0) {
        m_progressStep = std::move(step);
        m_progressIntervalMs = intervalMs;
    }

    // Runs work on a thread of pool; done (if any) is its completion step, a queued call on
    // context's thread. A task this handle held before is abandoned.
    void Start(QThreadPool& pool, QObject& context, Work work, Step done = {}) {
        Abandon();
        auto state = std::make_shared<TaskState>(context, m_progressStep, m_progressIntervalMs);
        if (done) {
            done.swap(state->done);
            state->doneWanted.store(true);
        }
        m_state = state;
        PoolTask::Start(pool, [state, work = std::move(work)] {
            if constexpr (std::is_same_v<Progress, NoProgress>) {
                state->Finish(work());
            } else {
                state->Finish(work(*state));
            }
        });
    }

    // Sets the completion step of a started task that is neither taken nor abandoned. It runs
    // by a queued call even when the work has already returned.
    void WhenDone(Step done) {
        if (m_state && !m_state->over) {
            done.swap(m_state->done);
            m_state->doneWanted.store(true);
            if (m_state->finished.load()) {
                m_state->PostCompletion();
            }
        }
    }

    // The work has returned and its result waits for Take().
    bool Ready() const { return m_state && !m_state->over && m_state->finished.load(); }
    // Started, and either its work has not returned or its result has not been taken (after
    // Abandon: until its work has returned, so the owner knows the pool is still busy).
    bool Running() const { return m_state && (!m_state->over || !m_state->finished.load()); }

    // The result, moved out whole; only when Ready(). The task is over: no step runs after it
    // (progress not yet taken is dropped).
    Result Take() {
        TaskState& state = *m_state;
        state.End();
        Result result = std::move(*state.result);
        state.result.reset();
        return result;
    }

    // No step of the task runs any more; its result, if it still comes, is thrown away.
    void Abandon() {
        if (m_state) {
            m_state->End();
        }
    }

private:
    struct TaskState final : ProgressReport<Progress>, std::enable_shared_from_this<TaskState> {
        TaskState(QObject& owner, ProgressStep step, int intervalMs)
            : context(&owner), progressStep(std::move(step)), progressIntervalMs(intervalMs) {
            sinceProgress.start();
        }

        // On the worker, once the work has returned.
        void Finish(Result value) {
            result.emplace(std::move(value));
            finished.store(true);
            if (doneWanted.load()) {
                PostCompletion();
            }
        }

        // From either side: whichever sees both `finished` and `doneWanted` first posts the
        // completion call (sequentially consistent, so at least one of them sees both).
        void PostCompletion() {
            if (!donePosted.exchange(true)) {
                PostQueuedCall(*context, [self = this->shared_from_this()] { self->Complete(); });
            }
        }

        void PostTake() override {
            PostQueuedCall(*context,
                           [self = this->shared_from_this()] { self->ProgressArrived(); });
        }

        // The window's side from here on.
        void Complete() {
            DeliverProgress();  // the last reports come before the completion
            if (over || !done) {
                return;  // ended meanwhile (by a progress step, say)
            }
            std::exchange(done, nullptr)();
        }

        void ProgressArrived() {
            const qint64 waitMs = progressIntervalMs - sinceProgress.elapsed();
            if (over || waitMs <= 0) {
                DeliverProgress();
            } else if (!progressTimerSet) {
                progressTimerSet = true;
                QTimer::singleShot(std::chrono::milliseconds(waitMs), Qt::PreciseTimer, context,
                                   [self = this->shared_from_this()] {
                                       self->progressTimerSet = false;
                                       self->DeliverProgress();
                                   });
            }
        }

        void DeliverProgress() {
            if (over) {
                return;
            }
            std::optional<Progress> taken = this->TakePending();
            if (!taken || !progressStep) {
                return;
            }
            sinceProgress.restart();
            const ProgressStep step = progressStep;  // the step may end the task, and drop its own
            step(*taken);
        }

        // Taken or abandoned: the steps go here, on the window's thread.
        void End() {
            over = true;
            done = nullptr;
            progressStep = nullptr;
        }

        QObject* const context;
        std::optional<Result> result;  // the worker's until `finished`, then the window's side
        std::atomic<bool> finished{false};
        std::atomic<bool> doneWanted{false};  // a completion step waits
        std::atomic<bool> donePosted{false};  // its queued call has been posted (once)
        // The window's side.
        Step done;
        ProgressStep progressStep;
        const int progressIntervalMs;
        QElapsedTimer sinceProgress;
        bool progressTimerSet = false;
        bool over = false;  // taken or abandoned
    };

    std::shared_ptr<TaskState> m_state;
    ProgressStep m_progressStep;
    int m_progressIntervalMs = 0;
};

}  // namespace tallistro
