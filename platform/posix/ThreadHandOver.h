#pragma once
// Tells ThreadSanitizer about a hand-over between threads that passes through code it cannot
// see. Qt's thread pool, event queue and futures live in the Qt libraries, which are not built
// with the sanitizer, so the locks that order the two sides are invisible to it and every such
// hand-over would read as a race. The giving thread calls PublishForOtherThread(key) after its
// last write to what it hands over and before handing it over; the taking thread calls
// ReceiveFromOtherThread(key) before its first read. Outside a ThreadSanitizer build both do
// nothing.

#if defined(__SANITIZE_THREAD__)
#define TALLISTRO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TALLISTRO_THREAD_SANITIZER 1
#endif
#endif

#ifdef TALLISTRO_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace tallistro {

inline void PublishForOtherThread([[maybe_unused]] const void* key) {
#ifdef TALLISTRO_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(key));
#endif
}

inline void ReceiveFromOtherThread([[maybe_unused]] const void* key) {
#ifdef TALLISTRO_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(key));
#endif
}

}  // namespace tallistro
