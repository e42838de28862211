/*
 * Overflow empties the buffer: writing, it hands the bytes to the output and clears them;
 * gathering, it stops for good and frees them.
 */
#include "PrintBuffer.h"

namespace tallistro {

void PrintBuffer::Overflow() {
    if (m_writing) {
        if (m_output != nullptr && !m_output->Write(m_bytes)) {
            m_stopped = true;
        }
        m_bytes.clear();
        return;
    }
    m_stopped = true;
    std::string().swap(m_bytes);
}

bool PrintBuffer::Flush() {
    Overflow();
    return !m_stopped && (m_output == nullptr || !m_output->failed());
}

}  // namespace tallistro
