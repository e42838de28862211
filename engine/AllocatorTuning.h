#pragma once
// The engine allocates and frees blocks of many megabytes per file (file buffers, parse trees).
// By default glibc serves such blocks with mmap and returns them at once, so every file pays
// for fresh page faults; on virtual machines that made HTML parsing three to four times slower.
// Raising the thresholds keeps those blocks in the heap for the next file.

namespace tallistro {

// Idempotent and thread-safe; affects the whole process.
void KeepLargeBlocksForReuse();

}  // namespace tallistro
