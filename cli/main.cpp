#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "AllocatorTuning.h"
#include "ExtractCommand.h"

int main(int argc, char** argv) {
    tallistro::KeepLargeBlocksForReuse();
    // Rows of many files go out in few large writes when nobody watches them arrive; a
    // terminal keeps its line buffering so rows show as they are found.
    static char outputBuffer[256 * 1024];
    if (::isatty(STDOUT_FILENO) == 0) {
        std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    }
    int status = tallistro::RunExtractCommand(std::vector<std::string>(argv + 1, argv + argc),
                                              stdout, stderr);
    // The last rows may reach the file system only when standard output is closed (a
    // network file system reports a full disk there).
    const bool reported = std::ferror(stdout) != 0;  // the command named the failure already
    errno = 0;
    if (std::fclose(stdout) != 0 && !reported && status != 2) {
        std::fprintf(stderr, "tallistro-extract: cannot write the output: %s\n",
                     std::strerror(errno != 0 ? errno : EIO));
        status = 1;
    }
    return status;
}
