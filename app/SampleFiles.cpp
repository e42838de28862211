/*
 * Keeps a scrambled list of the sample folder's file paths in the settings and turns it back into
 * input-list entries. RecordSampleFiles joins the paths with '|'. ScrambleText then shifts each
 * byte by the repeating key, and BytesToStoredText carries the bytes into the settings as Latin-1
 * characters. LoadSampleFiles runs the same chain backwards and splits on '|'. RecordIfMissing
 * records only while nothing is stored.
 */
#include "SampleFiles.h"

#include <QFile>

#include "ErrorReport.h"
#include "ExternalContract.h"
#include "FolderTree.h"
#include "PathExists.h"

namespace tallistro {

namespace {

const QString kSnapshotKey = QString::fromUtf8(contract::kSampleFilesKey);

// Both directions check the length, so a stored text past the limit is refused when loaded, just
// as it is when recorded.
void CheckLength(std::string_view text) {
    if (text.size() > kScrambleMaxLength) {
        throw StepFailure(
            QStringLiteral(
                "The list of sample files is too long to record (%1 characters; at most %2).")
                .arg(text.size())
                .arg(kScrambleMaxLength));
    }
}

unsigned KeyByte(std::string_view key, std::size_t i) {
    return static_cast<unsigned char>(key[i % key.size()]);
}

}  // namespace

std::string ScrambleText(std::string_view text, std::string_view key) {
    CheckLength(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Worked example: text byte 200 plus key byte 100 is 300, which wraps to 45.
        // UnscrambleText computes 45 - 100 = -55, adds 255 and gives 200 back.
        unsigned sum = static_cast<unsigned char>(text[i]) + KeyByte(key, i);
        if (sum > 255) {
            sum -= 255;
        }
        out.push_back(static_cast<char>(sum));
    }
    return out;
}

std::string UnscrambleText(std::string_view text, std::string_view key) {
    CheckLength(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int difference = static_cast<int>(static_cast<unsigned char>(text[i])) -
                         static_cast<int>(KeyByte(key, i));
        if (difference < 1) {
            difference += 255;
        }
        out.push_back(static_cast<char>(difference));
    }
    return out;
}

QString BytesToStoredText(std::string_view bytes) {
    // Latin-1 maps each byte to the character with the same code, so toLatin1 in StoredTextToBytes
    // returns the same bytes.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string StoredTextToBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

void SampleFiles::RecordIfMissing() {
    if (m_parts.settings.Read(kSnapshotKey, QString()).isEmpty()) {
        RecordSampleFiles();
    }
}

void SampleFiles::RecordSampleFiles() {
    const std::string folder = QFile::encodeName(SamplesFolder()).toStdString();
    std::string joined;
    for (const std::string& name : ListFilesInFolder(folder, "*.*", m_parts.fileSystem)) {
        if (!joined.empty()) {
            joined += '|';
        }
        joined.append(folder).append("/").append(name);
    }
    m_parts.settings.Write(kSnapshotKey, BytesToStoredText(ScrambleText(joined, kScrambleKey)));
}

void SampleFiles::LoadSampleFiles(InputListModel& list) {
    const std::string joined = UnscrambleText(
        StoredTextToBytes(m_parts.settings.Read(kSnapshotKey, QString())), kScrambleKey);
    std::size_t start = 0;
    while (!joined.empty() && start <= joined.size()) {
        // A missing '|' gives npos, clamped to the end, so the last path runs to the end. "a|b"
        // yields "a" (start 0, bar 1), then "b" (start 2, bar 3), and start 4 ends the loop.
        const std::size_t bar = std::min(joined.find('|', start), joined.size());
        const QString path =
            QString::fromUtf8(joined.data() + start, static_cast<qsizetype>(bar - start));
        if (PathExists(path) && !IsAlreadyInList(list, path)) {
            list.Append(path);
        }
        start = bar + 1;
    }
    if (m_parts.messages.Ask(QString::fromUtf8(kOpenSamplesQuestion))) {
        m_parts.desktop.OpenFolder(SamplesFolder());
    }
}

}  // namespace tallistro
