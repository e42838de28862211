#include "CommandInputs.h"

#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <new>

#include "FileBytes.h"
#include "FolderTree.h"

namespace tallistro {

namespace {

// Standard input, read to its end. Throws LoadError.
std::string ReadStandardInput() {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw LoadError(DescribeSystemError("standard input", errno));
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The paths of a --files-from list: one a line (a CR before the LF is dropped, as lists
// written on Windows have it) or NUL-separated with -0; empty entries are skipped.
std::vector<std::string> SplitPathList(std::string_view list, bool nulSeparated) {
    std::vector<std::string> paths;
    const char separator = nulSeparated ? '\0' : '\n';
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(separator, start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        std::string_view entry = list.substr(start, end - start);
        if (!nulSeparated && !entry.empty() && entry.back() == '\r') {
            entry.remove_suffix(1);
        }
        if (!entry.empty()) {
            paths.emplace_back(entry);
        }
        start = end + 1;
    }
    return paths;
}

}  // namespace

bool ListInputs(const InputSources& sources, std::vector<InputFile>& files, std::string& error,
                const std::function<void(std::size_t)>& listed) {
    std::vector<std::string> paths = sources.paths;
    if (sources.listFile) {
        try {
            const std::string list =
                *sources.listFile == "-" ? ReadStandardInput() : ReadFileBytes(*sources.listFile);
            std::vector<std::string> listedPaths = SplitPathList(list, sources.nulSeparated);
            paths.insert(paths.end(), std::make_move_iterator(listedPaths.begin()),
                         std::make_move_iterator(listedPaths.end()));
        } catch (const LoadError& failure) {
            error = failure.what();
            return false;
        }
    }
    // With --shard, an input is kept by its own path: a file given or walked (an archive
    // stays whole), and a folder's left-out entry, reported by one shard only.
    const auto keep = [&](std::string&& path, std::string&& leftOut) {
        if (sources.shard.Holds(path)) {
            files.push_back({std::move(path), std::move(leftOut)});
        }
    };
    PosixFileSystem fileSystem;
    for (const std::string& path : paths) {
        if (path == "-" || !fileSystem.IsFolderPath(path)) {
            keep(std::string(path), {});  // a missing file is reported when it is read
        } else {
            // Names are bytes here: every name is read, whatever it holds.
            std::vector<LeftOutEntry> leftOut;
            WalkOptions options{true, &leftOut, {}};
            std::size_t found = 0;  // by this walk, of this shard
            if (listed) {
                // The walk's files are kept once it ends (its left-out entries come first).
                options.found = [&](const std::string& file) {
                    if (sources.shard.Holds(file)) {
                        listed(files.size() + ++found);
                    }
                };
            }
            std::vector<std::string> tree =
                ListFolderTree(path, sources.folderPatterns, fileSystem, {}, options);
            for (const LeftOutEntry& entry : leftOut) {
                keep(std::string(entry.path), DescribeLeftOut(entry));
            }
            for (std::string& file : tree) {
                keep(std::move(file), {});
            }
        }
        if (listed) {
            listed(files.size());
        }
    }
    return true;
}

FileOutcome ReadCommandInput(const std::string& path, const DocumentTexts& texts,
                             const LoadControl& control, const DocumentPreparer& prepare) {
    if (path != "-") {
        return ReadInputFile(path, texts, control, prepare);
    }
    std::string bytes;
    FileOutcome failed;
    try {
        bytes = ReadStandardInput();
    } catch (const LoadError& error) {
        failed.error = error.what();
        return failed;
    } catch (const std::bad_alloc&) {
        failed.error = DescribeOutOfMemory(path);
        return failed;
    }
    return ReadInputBytes(path, std::move(bytes), texts, control, prepare);
}

}  // namespace tallistro
