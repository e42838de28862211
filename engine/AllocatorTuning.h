#pragma once
// The engine allocates and frees blocks of many megabytes per file (file buffers, parse trees).
// By default glibc serves such blocks with mmap and returns them at once, so every file pays
// for fresh page faults; on virtual machines that made HTML parsing three to four times slower.
// Raising the thresholds keeps those blocks in the heap for the next file: over 200 pages of
// 64 KB to 3 MB, tallistro-extract spent 23 % less processor time (system time 1.1-1.9 s
// down to 0.2 s), for a peak memory of a page read at most 1 x the page's size higher
// (bench/measure-page-memory.sh).
//
// The choice is the whole process's, so the programs make it first thing in main; the
// engine's libraries never change the allocator under their callers.

namespace tallistro {

// Idempotent and thread-safe; affects the whole process.
void KeepLargeBlocksForReuse();

}  // namespace tallistro
