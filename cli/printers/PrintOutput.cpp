/*
 * Each call goes to the AtomicFile once OpenFile has made one, otherwise to the checked standard
 * output; for the file, a non-empty m_fileError is the failure that stops later writes.
 */
#include "PrintOutput.h"

namespace tallistro {

bool PrintOutput::OpenFile(const std::string& path, std::string& error) {
    m_file = std::make_unique<AtomicFile>();
    if (!m_file->Open(path, error)) {
        m_fileError = error;
        return false;
    }
    return true;
}

bool PrintOutput::Write(std::string_view bytes) {
    if (!m_file) {
        return m_standardOutput.Write(bytes);
    }
    // An empty write skips the file but still reports an earlier failure.
    return !failed() && (bytes.empty() || m_file->Write(bytes, m_fileError));
}

bool PrintOutput::Finish() {
    if (!m_file) {
        return m_standardOutput.Finish();
    }
    return !failed() && m_file->Commit(m_fileError);
}

std::string PrintOutput::FailureMessage() const {
    return m_file ? m_fileError : m_standardOutput.FailureMessage();
}

}  // namespace tallistro
