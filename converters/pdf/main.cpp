// tallistro-pdf: converts the PDFs the readers send on its standard input to text on its
// standard output, one after another, for as long as its input stays open (PdfServer.h). It
// takes no arguments: no path ever reaches it, only bytes.

#include <cstdio>

#include "PdfServer.h"

int main() {
    return tallistro::ServePdfRequests(stdin, stdout);
}
