#include "BackgroundExport.h"

#include <QElapsedTimer>

#include "PoolTask.h"
#include "ThreadHandOver.h"

namespace tallistro {

namespace {

constexpr qint64 kProgressIntervalMs = 50;

// The worker's side of the bar: keeps the latest position and text and sends them on at most
// every kProgressIntervalMs, so a writer may report every row without flooding the window.
// Lives and is used on the worker thread only.
class WorkerProgress final : public ExportProgress {
public:
    WorkerProgress(BackgroundExport& owner, StopFlag& stop) : m_owner(owner), m_stop(stop) {
        m_sinceSent.start();
    }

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
            return;  // reading the clock per row would cost more than the row
        }
        if (m_sinceSent.elapsed() < kProgressIntervalMs) {
            return;
        }
        m_sinceSent.restart();
        m_textChanged = false;
        emit m_owner.ProgressChanged(m_position, QString::fromStdString(m_text));
    }

    BackgroundExport& m_owner;
    StopFlag& m_stop;
    QElapsedTimer m_sinceSent;
    double m_position = 0;
    std::string m_text;
    bool m_textChanged = false;
    unsigned m_calls = 0;
};

}  // namespace

BackgroundExport::BackgroundExport(ProgressDisplay& display, QObject* parent)
    : QObject(parent), m_display(display) {
    m_pool.setMaxThreadCount(1);
    connect(this, &BackgroundExport::ProgressChanged, this,
            [this](double percent, const QString& text) {
                if (m_running && !m_abandoned) {
                    m_display.SetValue(percent);
                    if (!text.isEmpty()) {
                        m_display.SetText(text);
                    }
                }
            });
}

BackgroundExport::~BackgroundExport() {
    Abandon();
    PoolTask::WaitForAll(m_pool);  // the worker emits through this object
}

bool BackgroundExport::Start(Work work, Done done) {
    if (m_running) {
        return false;
    }
    m_running = true;
    m_abandoned = false;
    m_done = std::move(done);
    m_stop = std::make_shared<StopFlag>();
    m_outcome = std::make_shared<ExportOutcome>();
    PoolTask::Start(m_pool, [this, work = std::move(work), stop = m_stop, result = m_outcome] {
        WorkerProgress progress(*this, *stop);
        ExportOutcome outcome;
        try {
            outcome = work(progress);
        } catch (const std::exception& failure) {
            outcome.ok = false;
            outcome.error = failure.what();
        }
        outcome.stopped = !outcome.ok && stop->Requested();
        *result = std::move(outcome);
        PublishForOtherThread(result.get());
        // By name: a lambda would be built here and read on the UI thread (see PoolTask.h).
        QMetaObject::invokeMethod(this, "WorkerDone", Qt::QueuedConnection);
    });
    return true;
}

void BackgroundExport::Stop() {
    if (m_running) {
        m_stop->Request();
    }
}

void BackgroundExport::Abandon() {
    if (m_running) {
        m_abandoned = true;
        m_stop->Request();
    }
}

void BackgroundExport::WorkerDone() {
    m_running = false;
    if (m_abandoned) {
        return;
    }
    ReceiveFromOtherThread(m_outcome.get());
    ExportOutcome outcome = std::move(*std::exchange(m_outcome, nullptr));
    Done done = std::exchange(m_done, nullptr);
    if (done) {
        done(outcome);
    }
    emit Finished();
}

}  // namespace tallistro
