/*
 * Reads a .doc's text by what its first bytes hold. Both entry points classify the same head of at
 * most 16 bytes with FormOf: binary Word goes to Convert, which streams the open descriptor to the
 * converter as a child process and gathers its output up to the archive entry limit; RTF goes to
 * RtfToText; anything else raises NotWord. Program picks the converter path, reading the test
 * override under a lock.
 */
#include "LegacyWordText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "ChildOutput.h"
#include "DocumentReader.h"
#include "FileBytes.h"
#include "RtfText.h"

namespace tallistro {

namespace {

// Held only while the override is copied, never during a conversion.
std::mutex g_programLock;
std::string g_testProgram;  // guarded by g_programLock

constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kWord2Signature = "\xDB\xA5";
constexpr std::size_t kSignatureBytes = 8;

enum class LegacyWordForm { Binary, RichText, Unknown };

LegacyWordForm FormOf(std::string_view head) {
    if (head.substr(0, kCompoundFileSignature.size()) == kCompoundFileSignature ||
        head.substr(0, kWord2Signature.size()) == kWord2Signature) {
        return LegacyWordForm::Binary;
    }
    return LooksLikeRtf(head) ? LegacyWordForm::RichText : LegacyWordForm::Unknown;
}

std::string Program() {
    std::string program;
    {
        const std::lock_guard<std::mutex> lock(g_programLock);
        program = g_testProgram.empty() ? kLegacyWordProgram : g_testProgram;
    }
    // Checked outside the lock; a path that is absent or not executable raises ToolMissing instead
    // of a per-file error.
    if (::access(program.c_str(), X_OK) != 0) {
        throw ToolMissing(kLegacyWordToolMissing);
    }
    return program;
}

LoadError NotWord(const std::string& label) {
    return LoadError(label + ": not a Word 97-2003 document");
}

// Runs the converter on the open file `fd` (at its start). Its text is bounded by the
// largest entry an archive may hold, which no real document's text comes near.
std::string Convert(int fd, const LoadControl& control, const std::string& label) {
    const std::string program = Program();
    std::string text;
    // "/dev/stdin" reopens the standard input, so the converter may seek in it as in a file.
    RunChildStreaming(program, {"-m", "UTF-8.txt", "-w", "0", "/dev/stdin"}, fd, control.pdf,
                      control, label,
                      [&](std::string_view output) {
                          // Tested before appending, so the kept text never passes entryBytes; the
                          // message gives the limit in whole MB, e.g. 1 << 26 bytes prints as 64.
                          if (text.size() + output.size() > control.archive.entryBytes) {
                              throw LoadError(label + ": its text is larger than " +
                                              std::to_string(control.archive.entryBytes >> 20) +
                                              " MB and was not read");
                          }
                          text.append(output);
                      },
                      {});
    return Utf8LinesToText(text);
}

}  // namespace

std::string LegacyWordFileText(const std::string& path, const LoadControl& control) {
    const int fd = OpenRegularFile(path);
    // Closes the descriptor on every way out of this function, the throws below included.
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    char head[kSignatureBytes + 8] = {};
    // pread leaves the file offset untouched, so Convert still gets the descriptor at its start; a
    // short read only shortens the head, which then cannot match a longer signature.
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got < 0) {
        throw LoadError(DescribeSystemError(path, errno));
    }
    switch (FormOf(std::string_view(head, static_cast<std::size_t>(got)))) {
        case LegacyWordForm::Binary:
            return Convert(fd, control, path);
        case LegacyWordForm::RichText:
            return Utf8LinesToText(RtfToText(ReadFileBytes(path)));
        case LegacyWordForm::Unknown:
            break;
    }
    throw NotWord(path);
}

std::string LegacyWordBytesText(const std::string& bytes, const LoadControl& control,
                                const std::string& label) {
    // Cut to the same 16 bytes that the file path reads, so both classify alike.
    switch (FormOf(std::string_view(bytes).substr(0, kSignatureBytes + 8))) {
        case LegacyWordForm::Binary: {
            // Convert returns before `file` leaves scope, so the descriptor it hands over stays
            // open for the converter's whole run.
            MemoryFile file;
            return Convert(file.Write(bytes, label), control, label);
        }
        case LegacyWordForm::RichText:
            return Utf8LinesToText(RtfToText(bytes));
        case LegacyWordForm::Unknown:
            break;
    }
    throw NotWord(label);
}

void UseLegacyWordProgram(std::string program) {
    const std::lock_guard<std::mutex> lock(g_programLock);
    g_testProgram = std::move(program);
}

}  // namespace tallistro
