#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ExtractCommand.h"

int main(int argc, char** argv) {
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
