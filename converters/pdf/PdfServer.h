#pragma once
// The converter's loop: reads one request after another from `in` (see PdfFrames.h),
// converts each PDF and writes its answer to `out`, flushed, before reading the next. Ends
// when `in` ends (the reader closed it) or a request is malformed. The limits on time and
// memory are the reader's to set and enforce: a PDF that needs more memory than the process
// may have ends it on a signal, and the reader starts another for its next PDF.

#include <cstdio>

namespace tallistro {

// Returns the process's exit status: 0 when the input ended between requests.
int ServePdfRequests(std::FILE* in, std::FILE* out);

}  // namespace tallistro
