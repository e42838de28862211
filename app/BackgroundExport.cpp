#include "BackgroundExport.h"

#include <exception>

#include "PoolTask.h"

namespace tallistro {

namespace {

// The worker's side of the bar: hands the latest position and text to the task's report,
// which coalesces them until the window takes them, so a writer may report every row.
// Lives and is used on the worker thread only.
class WorkerProgress final : public ExportProgress {
public:
    WorkerProgress(ProgressReport<ExportPosition>& report, StopFlag& stop)
        : m_report(report), m_stop(stop) {}

    void SetPosition(double percent) override {
        m_position = percent;
        MaybeSend();
    }
    void SetText(const std::string& text) override {
        if (text != m_text) {
            m_text = text;
            m_textChanged = true;
        }
        MaybeSend();
    }
    StopFlag* Stop() override { return &m_stop; }

private:
    void MaybeSend() {
        if ((++m_calls & 0xFF) != 0 && !m_textChanged) {
            return;  // taking the report's lock per row would cost more than the row
        }
        m_textChanged = false;
        m_report.Update([this](ExportPosition& position) {
            position.percent = m_position;
            position.text = m_text;
        });
    }

    ProgressReport<ExportPosition>& m_report;
    StopFlag& m_stop;
    double m_position = 0;
    std::string m_text;
    bool m_textChanged = false;
    unsigned m_calls = 0;
};

ExportOutcome RunExport(const BackgroundExport::Work& work, ProgressReport<ExportPosition>& report,
                        StopFlag& stop) {
    WorkerProgress progress(report, stop);
    ExportOutcome outcome;
    try {
        outcome = work(progress);
    } catch (const std::exception& failure) {
        outcome.ok = false;
        outcome.error = failure.what();
    }
    outcome.stopped = !outcome.ok && stop.Requested();
    return outcome;
}

}  // namespace

BackgroundExport::BackgroundExport(ProgressDisplay& display, QObject* parent)
    : QObject(parent), m_display(display) {
    m_pool.setMaxThreadCount(1);
    m_task.OnProgress(
        [this](ExportPosition& position) {
            m_display.SetValue(position.percent);
            if (!position.text.empty()) {
                m_display.SetText(QString::fromStdString(position.text));
            }
        },
        kProgressIntervalMs);
}

BackgroundExport::~BackgroundExport() {
    Abandon();
    PoolTask::WaitForAll(m_pool);  // the worker posts to this object
}

bool BackgroundExport::Start(Work work, Done done) {
    if (m_task.Running()) {
        return false;
    }
    m_done = std::move(done);
    m_stop = std::make_shared<StopFlag>();
    m_task.Start(
        m_pool, *this,
        [work = std::move(work), stop = m_stop](ProgressReport<ExportPosition>& report) {
            return RunExport(work, report, *stop);
        },
        [this] { Complete(); });
    return true;
}

void BackgroundExport::Stop() {
    if (m_task.Running()) {
        m_stop->Request();
    }
}

void BackgroundExport::Abandon() {
    if (m_task.Running()) {
        m_task.Abandon();
        m_done = nullptr;
        m_stop->Request();
    }
}

void BackgroundExport::Complete() {
    ExportOutcome outcome = m_task.Take();
    Done done = std::exchange(m_done, nullptr);
    if (done) {
        done(outcome);
    }
    emit Finished();
}

}  // namespace tallistro
