#include "KeptRowMemory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace tallistro {

namespace {

// The size of a huge page on x86-64 and of most arm64 kernels; chunks are aligned to it, so
// the start of any allocation finds its chunk's header.
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
// Bigger allocations get a mapping of their own, sized up to whole chunks.
constexpr std::size_t kLargestInChunk = kChunkBytes / 4;

// At the start of each chunk. `live` counts the allocations in the chunk, plus one while a
// thread is filling it.
struct alignas(64) ChunkHeader {
    std::atomic<std::size_t> live{1};
};

// `bytes` of fresh memory aligned to kChunkBytes, asked to be one huge page per chunk and
// filled now. Throws std::bad_alloc.
void* MapChunks(std::size_t bytes) {
    const std::size_t mapped = bytes + kChunkBytes;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Trim the mapping to an aligned run: huge pages need aligned 2 MB ranges.
    char* const start = static_cast<char*>(raw);
    const std::size_t lead =
        (kChunkBytes - (reinterpret_cast<std::uintptr_t>(start) & (kChunkBytes - 1))) &
        (kChunkBytes - 1);
    if (lead > 0) {
        ::munmap(start, lead);
    }
    char* const chunks = start + lead;
    ::munmap(chunks + bytes, kChunkBytes - lead);  // never empty: lead < kChunkBytes
    // Both are hints: a kernel without them (or with huge pages turned off) says EINVAL and
    // the memory is faulted in page by page as usual.
    ::madvise(chunks, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(chunks, bytes, MADV_POPULATE_WRITE);
#endif
    return chunks;
}

std::size_t RoundUpToChunks(std::size_t bytes) {
    return (bytes + kChunkBytes - 1) & ~(kChunkBytes - 1);
}

void Release(ChunkHeader* chunk) noexcept {
    if (chunk != nullptr && chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        chunk->~ChunkHeader();
        ::munmap(chunk, kChunkBytes);
    }
}

// The chunk this thread fills; its reference on the chunk is given up when the chunk is full
// or the thread ends.
class ChunkFiller {
public:
    ChunkFiller() = default;
    ChunkFiller(const ChunkFiller&) = delete;
    ChunkFiller& operator=(const ChunkFiller&) = delete;
    ~ChunkFiller() { Release(m_chunk); }

    void* Allocate(std::size_t bytes, std::size_t alignment) {
        std::size_t offset = (m_used + alignment - 1) & ~(alignment - 1);
        if (m_chunk == nullptr || offset + bytes > kChunkBytes) {
            void* fresh = MapChunks(kChunkBytes);
            Release(m_chunk);
            m_chunk = new (fresh) ChunkHeader();
            offset = (sizeof(ChunkHeader) + alignment - 1) & ~(alignment - 1);
        }
        m_chunk->live.fetch_add(1, std::memory_order_relaxed);
        m_used = offset + bytes;
        return reinterpret_cast<char*>(m_chunk) + offset;
    }

private:
    ChunkHeader* m_chunk = nullptr;
    std::size_t m_used = 0;
};

class ChunkedMemory final : public std::pmr::memory_resource {
private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        if (alignment > alignof(ChunkHeader)) {
            return std::pmr::new_delete_resource()->allocate(bytes, alignment);
        }
        if (bytes > kLargestInChunk) {
            return MapChunks(RoundUpToChunks(bytes));
        }
        thread_local ChunkFiller filler;
        return filler.Allocate(bytes == 0 ? 1 : bytes, alignment);
    }

    void do_deallocate(void* pointer, std::size_t bytes, std::size_t alignment) override {
        if (alignment > alignof(ChunkHeader)) {
            std::pmr::new_delete_resource()->deallocate(pointer, bytes, alignment);
        } else if (bytes > kLargestInChunk) {
            ::munmap(pointer, RoundUpToChunks(bytes));
        } else {
            char* const inside = static_cast<char*>(pointer);
            Release(reinterpret_cast<ChunkHeader*>(
                inside - (reinterpret_cast<std::uintptr_t>(inside) & (kChunkBytes - 1))));
        }
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

}  // namespace

std::pmr::memory_resource* KeptRowMemory() {
    // Never destroyed: batches and threads may give memory back during the program's exit.
    static auto* const memory = new ChunkedMemory();
    return memory;
}

}  // namespace tallistro
