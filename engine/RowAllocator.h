#pragma once
// The allocator of the result rows' containers (RowArena, BlockSources): the global heap by
// default, or a memory resource such as KeptRowMemory for batches that are kept.

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <type_traits>

namespace tallistro {

// A container allocator over a memory resource, or over the global heap when it has none.
// Moves and swaps carry the resource along, so a batch built in kept memory stays there when
// it changes hands; a copy starts on the global heap unless it is given a resource.
template <typename T>
class RowAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;

    RowAllocator() noexcept = default;
    explicit RowAllocator(std::pmr::memory_resource* memory) noexcept : m_memory(memory) {}
    template <typename U>
    RowAllocator(const RowAllocator<U>& other) noexcept  // NOLINT(google-explicit-constructor)
        : m_memory(other.memory()) {}

    T* allocate(std::size_t count) {
        if (m_memory == nullptr) {
            return std::allocator<T>().allocate(count);
        }
        return static_cast<T*>(m_memory->allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* pointer, std::size_t count) noexcept {
        if (m_memory == nullptr) {
            std::allocator<T>().deallocate(pointer, count);
        } else {
            m_memory->deallocate(pointer, count * sizeof(T), alignof(T));
        }
    }
    RowAllocator select_on_container_copy_construction() const noexcept { return {}; }

    std::pmr::memory_resource* memory() const noexcept { return m_memory; }

    template <typename U>
    bool operator==(const RowAllocator<U>& other) const noexcept {
        return m_memory == other.memory();
    }

private:
    std::pmr::memory_resource* m_memory = nullptr;
};

}  // namespace tallistro
