#pragma once
// The command's inputs: the PATHs and the --files-from list turned into files in argument
// order (a folder gives its walk's files), and the reading of one of them, where "-" is
// standard input read as one text file.

#include <functional>
#include <string>
#include <vector>

#include "ExtractPlan.h"
#include "FileRows.h"

namespace tallistro {

// One input in argument order: a file to read, or what a folder's walk left out, reported in
// its turn (a folder's left-out entries come before its files).
struct InputFile {
    std::string path;
    std::string leftOut;  // the message when the walk left this out
};

// Every input the sources name, in order, less those of other shards. False, with the error
// naming the list, when the --files-from list cannot be read; a missing file is reported when
// it is read. listed, when set, is told the number of inputs so far as they are found, also
// while a folder is walked.
bool ListInputs(const InputSources& sources, std::vector<InputFile>& files, std::string& error,
                const std::function<void(std::size_t)>& listed = {});

// Reads one input as ReadInputFile does; "-" reads standard input to its end first.
FileOutcome ReadCommandInput(const std::string& path, const DocumentTexts& texts,
                             const LoadControl& control, const DocumentPreparer& prepare);

}  // namespace tallistro
