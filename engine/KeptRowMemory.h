#pragma once
// Memory for rows that are kept for a long time (the result list's batches).
//
// Kept rows are written once, into memory nobody has touched yet, so every 4 KB page of them
// costs a page fault; on a virtual machine 40 MB of rows took about 170 ms of faults. Here
// they are handed out from 2 MB chunks that the kernel is asked to back with one huge page
// each and to fill in one call (MADV_HUGEPAGE, MADV_POPULATE_WRITE): the same 40 MB then
// take about 3 ms. Where the kernel offers neither, the chunks are ordinary memory.
//
// Thread-safe. Each thread fills a chunk of its own; any thread may free. A chunk goes back to
// the system once the last allocation in it is freed and no thread is filling it, so memory
// freed piecemeal is only given back when its whole chunk is.

#include <memory_resource>

namespace tallistro {

// The one resource for kept rows; it lives as long as the process.
std::pmr::memory_resource* KeptRowMemory();

}  // namespace tallistro
