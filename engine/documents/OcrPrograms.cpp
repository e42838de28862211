/*
 * Keeps the two OCR program paths under a lock and returns each only when it names an executable
 * regular file.
 */
#include "OcrPrograms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace tallistro {

namespace {

std::mutex g_programsLock;
OcrPrograms g_programs;  // guarded by g_programsLock

std::string IfExecutable(const std::string& path) {
    // A directory passes access with X_OK but fails S_ISREG, so it counts as missing.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                   ::access(path.c_str(), X_OK) == 0
               ? path
               : std::string();
}

}  // namespace

OcrPrograms FindOcrPrograms() {
    OcrPrograms programs;
    {
        const std::lock_guard<std::mutex> lock(g_programsLock);
        programs = g_programs;
    }
    return {IfExecutable(programs.reader), IfExecutable(programs.renderer)};
}

void UseOcrPrograms(OcrPrograms programs) {
    const std::lock_guard<std::mutex> lock(g_programsLock);
    g_programs = std::move(programs);
}

}  // namespace tallistro
