// tallistro-unpack: reads the archive on its standard input with libarchive and writes its
// entries to its standard output (engine/documents/ArchiveStream.h). Run by the readers as a
// child under a memory limit, never by hand.
#include "ArchiveStream.h"

int main() {
    return tallistro::StreamArchiveRecords(0, 1);
}
