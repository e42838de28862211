/*
 * Turns the rule in MemoryBudget.h into code: Decide is the pure rule, and Reserve applies it
 * under m_mutex, asking for free memory again on each pass. It sleeps on m_returned until some
 * Reservation gives its bytes back through Return, which happens on destruction or on
 * move-assignment over it. m_reserved only changes while m_mutex is held.
 */
#include "MemoryBudget.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>

namespace tallistro {

std::uint64_t SystemAvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    // meminfo lines read as "Key: value kB", three tokens each; a missing file or no MemAvailable
    // line falls through to sysconf.
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            return kib * 1024;
        }
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // If sysconf fails, memory counts as unlimited, so any request that fits beside the
    // reservations is granted.
    return pages > 0 && pageSize > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
               : UINT64_MAX;
}

MemoryBudget::Decision MemoryBudget::Decide(std::uint64_t wanted, std::uint64_t available,
                                            std::uint64_t reserved) {
    // Testing reserved <= available first keeps available - reserved from wrapping; e.g. wanted 3,
    // available 10, reserved 4 gives 3 <= 6, Grant.
    if (reserved <= available && wanted <= available - reserved) {
        return Decision::Grant;
    }
    // Others' reservations come back when they are done, and the part of them already in use
    // is free again then; with none held, the free memory is the whole answer.
    const bool fitsOnceReturned = wanted <= reserved || wanted - reserved <= available;
    return reserved > 0 && fitsOnceReturned ? Decision::Wait : Decision::Refuse;
}

bool MemoryBudget::Reserve(std::uint64_t bytes, Reservation& reservation,
                           std::uint64_t& available) {
    reservation = Reservation();  // returns what it held before the lock is taken
    std::unique_lock lock(m_mutex);
    for (;;) {
        available = m_available();
        switch (Decide(bytes, available, m_reserved)) {
            case Decision::Grant:
                m_reserved += bytes;
                reservation = Reservation(this, bytes);
                return true;
            case Decision::Refuse:
                return false;
            case Decision::Wait:
                // Every wake-up, spurious or not, goes round the loop and decides again with fresh
                // free memory.
                m_returned.wait(lock);
                break;
        }
    }
}

std::uint64_t MemoryBudget::Reserved() const {
    const std::lock_guard lock(m_mutex);
    return m_reserved;
}

void MemoryBudget::Return(std::uint64_t bytes) {
    {
        const std::lock_guard lock(m_mutex);
        m_reserved -= bytes;
    }
    // notify_all, because each waiter wants a different size and must decide for itself.
    m_returned.notify_all();
}

MemoryBudget& MemoryBudget::Process() {
    static MemoryBudget budget;
    return budget;
}

MemoryBudget::Reservation::Reservation(Reservation&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)) {}

MemoryBudget::Reservation& MemoryBudget::Reservation::operator=(Reservation&& other) noexcept {
    // Without this check, self-assignment would return the bytes and then go on holding them.
    if (this != &other) {
        if (m_budget != nullptr) {
            m_budget->Return(m_bytes);
        }
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

MemoryBudget::Reservation::~Reservation() {
    if (m_budget != nullptr) {
        m_budget->Return(m_bytes);
    }
}

}  // namespace tallistro
