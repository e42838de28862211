#pragma once
// Stands in for Tesseract and pdftoppm for an object's lifetime (UseOcrPrograms): shell
// scripts of the test's own, run as the real programs are (the same arguments, the image or
// the PDF on standard input, standard output taken as the image or the text). An empty
// script plays a program that is not installed. A script may write what the test should see
// beside itself, in "$(dirname "$0")".

#include <sys/stat.h>

#include <string>

#include "OcrPrograms.h"
#include "TempDir.h"

namespace tallistro::test {

class FakeOcrPrograms {
public:
    FakeOcrPrograms(const std::string& reader, const std::string& renderer) {
        const std::string bin = m_dir.MakeFolder("bin");
        UseOcrPrograms({Script(bin + "/tesseract", reader), Script(bin + "/pdftoppm", renderer)});
    }
    ~FakeOcrPrograms() { UseOcrPrograms({}); }
    FakeOcrPrograms(const FakeOcrPrograms&) = delete;
    FakeOcrPrograms& operator=(const FakeOcrPrograms&) = delete;

    std::string Bin() const { return (m_dir.path() / "bin").string(); }

    // A reader that says how many bytes of image it was given, then the text of a label, a
    // page of Tesseract's output (it ends each page in a form feed).
    static constexpr const char* kReadsALabel =
        "n=$(wc -c)\n"
        "printf 'Ann Quenby\\n%s bytes\\n12 Main Street\\nConcord NH 03301\\n\\f' \"$n\"";
    // A renderer whose image of a page is its page number (-f N: its fifth argument is N).
    static constexpr const char* kRendersThePageNumber = "cat > /dev/null; echo \"page $5\"";
    // A reader that gives back its image as the text.
    static constexpr const char* kReadsTheImageAsText = "cat; printf '\\f'";

private:
    std::string Script(const std::string& path, const std::string& body) const {
        if (body.empty()) {
            return path;  // never written: not installed
        }
        m_dir.Write(path.substr(m_dir.path().string().size() + 1), "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    TempDir m_dir;
};

}  // namespace tallistro::test
