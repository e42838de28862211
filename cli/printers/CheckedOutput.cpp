/*
 * Wraps a stdio stream and keeps the errno of the first failed fwrite or flush; from then on Write
 * and Finish return false without touching the stream, and FailureMessage names that first reason.
 */
#include "CheckedOutput.h"

#include <cerrno>
#include <cstring>

namespace tallistro {

void CheckedOutput::Fail(int errorNumber) {
    if (m_errorNumber == 0) {
        // A failure that left errno at 0 still records EIO, so failed() turns true and the message
        // has a reason.
        m_errorNumber = errorNumber != 0 ? errorNumber : EIO;
    }
}

bool CheckedOutput::Write(std::string_view bytes) {
    if (failed()) {
        return false;
    }
    if (bytes.empty()) {
        return true;
    }
    // Cleared first so a value left by an earlier call is not taken as this write's reason.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        Fail(errno);
        return false;
    }
    return true;
}

bool CheckedOutput::Finish() {
    if (failed()) {
        return false;
    }
    errno = 0;
    if (std::fflush(m_file) != 0 || std::ferror(m_file) != 0) {
        Fail(errno);
        return false;
    }
    return true;
}

std::string CheckedOutput::FailureMessage() const {
    return std::string("cannot write the output: ") + std::strerror(m_errorNumber);
}

}  // namespace tallistro
