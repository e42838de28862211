#pragma once
// Memory set aside for big reads that run in parallel.
//
// A page's parse takes many times the page's size (kPageMemoryFactor), and the free memory
// that one reader sees is also what every other reader sees. So a reader takes a reservation
// of what it will need before it reads, and returns it when done: a request is granted when
// it fits in the free memory less what the other readers hold; while it could fit once they
// return theirs (free memory plus their reservations) it waits for them; one that would not
// fit even then is refused at once. Free memory is asked afresh at each decision, so with no
// reservations held the answer is exact.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace tallistro {

// Peak memory of reading a page to text, as a multiple of the page's size, measured with
// bench/measure-page-memory.sh on 20 MB pages: 12 for prose, 36 for address entries with
// inline markup, 48 for a table of short cells, 71 for dense one-letter inline elements.
// The largest holds, so no shape of page can take more than it reserved.
inline constexpr std::uint64_t kPageMemoryFactor = 72;

// The memory the system could give now without swapping (MemAvailable), in bytes.
std::uint64_t SystemAvailableMemory();

class MemoryBudget {
public:
    enum class Decision { Grant, Wait, Refuse };

    // The rule alone: what to do with a request of `wanted` bytes when `available` bytes are
    // free and other readers hold `reserved` bytes.
    static Decision Decide(std::uint64_t wanted, std::uint64_t available, std::uint64_t reserved);

    // Memory held for one reader until it is destroyed (or moved from).
    class Reservation {
    public:
        Reservation() = default;
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation();
        std::uint64_t Bytes() const { return m_bytes; }

    private:
        friend class MemoryBudget;
        Reservation(MemoryBudget* budget, std::uint64_t bytes) : m_budget(budget), m_bytes(bytes) {}
        MemoryBudget* m_budget = nullptr;
        std::uint64_t m_bytes = 0;
    };

    explicit MemoryBudget(std::function<std::uint64_t()> available = SystemAvailableMemory)
        : m_available(std::move(available)) {}

    // Waits while others' reservations are in the way; false (and `available`, the free
    // memory seen) when the request does not fit even with none.
    bool Reserve(std::uint64_t bytes, Reservation& reservation, std::uint64_t& available);

    std::uint64_t Reserved() const;

    // The one budget of this process, over the system's free memory.
    static MemoryBudget& Process();

private:
    void Return(std::uint64_t bytes);

    std::function<std::uint64_t()> m_available;
    mutable std::mutex m_mutex;
    std::condition_variable m_returned;
    std::uint64_t m_reserved = 0;  // guarded by m_mutex
};

}  // namespace tallistro
