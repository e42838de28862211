#pragma once
// A call queued from a worker to the thread of a QObject (the window's), whose hand-over
// ThreadSanitizer can follow (see ThreadHandOver.h).
//
// QMetaObject::invokeMethod(context, functor, Qt::QueuedConnection) moves the functor into a
// slot object built on the calling thread; Qt's event queue carries it to the context's
// thread, which calls it; and whichever side drops the last reference destroys it: Qt's
// poster keeps one until after the post, so that may be the worker, after the call has run,
// or the window's thread, with or without a call (a context destroyed first drops its
// queue). Qt orders those steps with its own locks, which the sanitizer cannot see. So the
// functor tells it at each hand: it publishes its own address once its members are in place
// (the last move into the slot object comes after the slot object's own fields), and every
// later use receives first: the call, which publishes again when done, and the destruction.
// Its address is all either side needs, so nothing of ours is read before the hand-over.

#include <QMetaObject>
#include <QObject>
#include <utility>

#include "ThreadHandOver.h"

namespace tallistro {

template <typename Call>
class QueuedCall {
public:
    explicit QueuedCall(Call call) : m_call(std::move(call)) {}
    QueuedCall(QueuedCall&& other) noexcept : m_call(std::move(other.m_call)) {
        PublishForOtherThread(this);
    }
    QueuedCall(const QueuedCall&) = delete;
    QueuedCall& operator=(const QueuedCall&) = delete;
    QueuedCall& operator=(QueuedCall&&) = delete;
    ~QueuedCall() { ReceiveFromOtherThread(this); }

    void operator()() {
        ReceiveFromOtherThread(this);
        m_call();
        PublishForOtherThread(this);  // for a worker that destroys it after the call
    }

private:
    Call m_call;
};

// Runs call on context's thread from its event loop. The context must outlive the caller's
// use of it here (its owner waits for its workers before it goes); a call still queued when
// the context is destroyed is dropped unrun.
template <typename Call>
void PostQueuedCall(QObject& context, Call call) {
    QMetaObject::invokeMethod(&context, QueuedCall<Call>(std::move(call)), Qt::QueuedConnection);
}

}  // namespace tallistro
