#pragma once
// The text of an input file as the one path from a file to text gives it (ReadInputFile),
// for tests that compare a file's text or its failure. A test reading a file of one document
// this way fails when the read brings notes, which a plain text, page or document never does.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "FileRows.h"

namespace tallistro::test {

struct InputFileText {
    std::string text;   // the last document's text
    std::string error;  // FileOutcome::error: empty when the file was read
    std::size_t documents = 0;
};

inline InputFileText ReadInputFileText(const std::string& path, const LoadControl& control = {}) {
    InputFileText read;
    const FileOutcome outcome = ReadInputFile(
        path,
        [&](const std::string& /*name*/, std::string text) {
            ++read.documents;
            read.text = std::move(text);
        },
        control);
    EXPECT_TRUE(outcome.notes.empty()) << path << ": " << outcome.notes.front().message;
    EXPECT_FALSE(outcome.cancelled) << path;
    read.error = outcome.error;
    return read;
}

}  // namespace tallistro::test
