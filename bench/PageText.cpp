// Prints the page text the extractor reads from each HTML page, so it can be compared
// with a browser's document.body.innerText (compare-page-text-with-browser.sh does that).
//
//   tallistro_page_text [--out DIR] PATH...
//
// A PATH that is a folder is searched for pages (names whose extension holds "htm").
// Lines end in LF here, as innerText's do. Without --out each page is printed after a
// "==> PATH <==" line; with --out its text goes to DIR/NAME.txt, NAME being the page's
// path below the folder given (or its file name).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "AllocatorTuning.h"
#include "FileBytes.h"
#include "FileKind.h"
#include "HtmlText.h"

namespace fs = std::filesystem;

namespace {

std::string WithLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

struct Page {
    fs::path path;
    fs::path name;
};

}  // namespace

int main(int argc, char** argv) {
    tallistro::KeepLargeBlocksForReuse();  // as the programs do
    fs::path outDir;
    std::vector<Page> pages;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
            continue;
        }
        const fs::path path(arg);
        if (fs::is_directory(path)) {
            std::vector<Page> found;
            for (const auto& entry : fs::recursive_directory_iterator(path)) {
                if (entry.is_regular_file() &&
                    tallistro::IsHtmlFile(tallistro::GetFileExtension(entry.path().string()))) {
                    found.push_back({entry.path(), fs::relative(entry.path(), path)});
                }
            }
            std::sort(found.begin(), found.end(),
                      [](const Page& a, const Page& b) { return a.path < b.path; });
            pages.insert(pages.end(), found.begin(), found.end());
        } else {
            pages.push_back({path, path.filename()});
        }
    }
    if (pages.empty()) {
        std::cerr << "usage: tallistro_page_text [--out DIR] PATH...\n";
        return 2;
    }
    int failures = 0;
    for (const Page& page : pages) {
        std::string text;
        try {
            text = WithLineFeeds(tallistro::HtmlBytesToText(
                tallistro::ReadFileBytes(page.path.string()), page.path.string()));
        } catch (const tallistro::LoadError& error) {
            std::cerr << error.what() << '\n';
            ++failures;
            continue;
        }
        if (outDir.empty()) {
            std::cout << "==> " << page.path.string() << " <==\n" << text << '\n';
            continue;
        }
        fs::path target = outDir / page.name;
        target += ".txt";
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << text;
    }
    return failures == 0 ? 0 : 1;
}
