// tallistro-pdf: converts the PDFs the readers send on its standard input to text on its
// standard output, one after another, for as long as its input stays open (PdfServer.h). It
// takes no arguments: no path ever reaches it, only bytes.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "PdfServer.h"

namespace {

// A PDF that needs more memory than the process may have ends it, saying so: the reader
// quotes this line and starts another converter for its next PDF.
void OutOfMemory() {
    static const char kSaid[] = "tallistro-pdf: out of memory\n";
    (void)!::write(2, kSaid, sizeof kSaid - 1);
    std::abort();
}

}  // namespace

int main() {
    std::set_new_handler(OutOfMemory);
    return tallistro::ServePdfRequests(stdin, stdout);
}
