#pragma once
// The example files in the Samples folder beside the program. At the first start their full
// paths are recorded, scrambled, under "Snapshot"; the button loads the recorded files that
// still exist, sets X = 2 and Y = 1 and offers to show the folder.
//
// The scrambler works on the bytes of the text's UTF-8 form, so every path round-trips; it
// obfuscates a stored list, it protects nothing, and its key word is not a secret.

#include <QString>
#include <string>
#include <string_view>

#include "DesktopServices.h"
#include "FileSystem.h"
#include "InputListModel.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"

namespace tallistro {

inline constexpr char kScrambleKey[] = "lanterns";
inline constexpr std::size_t kScrambleMaxLength = 32767;
inline constexpr char kOpenSamplesQuestion[] =
    "Would you like this software to open the folder where these sample files are stored (so that "
    "you can view "
    "them before working with them)?";

// Each byte plus the key's byte at the same position (the key repeating), wrapping past 255
// by 255, so every result byte lies in 1..255. Throws StepFailure beyond kScrambleMaxLength.
std::string ScrambleText(std::string_view text, std::string_view key);
std::string UnscrambleText(std::string_view text, std::string_view key);

// The settings store keeps text; scrambled bytes travel as the characters U+0001..U+00FF.
QString BytesToStoredText(std::string_view bytes);
std::string StoredTextToBytes(const QString& text);

class SampleFiles {
public:
    struct Parts {
        SettingsStore& settings;
        FileSystem& fileSystem;
        MessageBoxes& messages;
        DesktopServices& desktop;
        QString programFolder;
    };
    explicit SampleFiles(Parts parts) : m_parts(std::move(parts)) {}

    QString SamplesFolder() const { return m_parts.programFolder + QStringLiteral("/Samples"); }

    // The start-up step: records the list when none is stored yet.
    void RecordIfMissing();
    void RecordSampleFiles();
    // Adds the recorded files that exist and are not listed yet, then asks about the folder.
    void LoadSampleFiles(InputListModel& list);

private:
    Parts m_parts;
};

}  // namespace tallistro
