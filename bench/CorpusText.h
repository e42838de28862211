#pragma once
// Generated input for the benchmarks: prose lines with address blocks among them, CR LF line
// ends, an address block in place of one prose line in `blockOneIn` (20 by default: about
// one state line per 20 lines); deterministic for a given seed.

#include <cstddef>
#include <random>
#include <string>

namespace tallistro::bench {

inline std::string MakeCorpusText(std::size_t bytes, unsigned seed = 42, unsigned blockOneIn = 20) {
    static const char* const kWords[] = {
        "the",     "of",        "and",    "to",     "in",   "a",     "is",    "that", "for", "it",
        "as",      "was",       "with",   "be",     "by",   "on",    "not",   "he",   "I",   "this",
        "are",     "or",        "his",    "from",   "at",   "which", "but",   "have", "an",  "had",
        "they",    "you",       "were",   "their",  "one",  "all",   "we",    "can",  "her", "has",
        "there",   "been",      "if",     "more",   "when", "will",  "would", "who",  "so",  "no",
        "Meeting", "Committee", "Annual", "Report", "USA",  "Note",  "Page",  "A",    "TO"};
    static const char* const kCodes[] = {"NH", "MA", "NY", "CA", "TX",
                                         "WA", "OR", "FL", "GA", "IL"};
    std::mt19937 random(seed);  // 32-bit results: the casts below are exact
    std::string text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        if (random() % blockOneIn == 0) {
            text += "Person Name\r\n";
            text += std::to_string(random() % 9999) + " Main Street\r\n";
            text += "Springfield ";
            text += kCodes[random() % 10];
            text += " 0" + std::to_string(1000 + random() % 8999) + "\r\n\r\n";
            continue;
        }
        const auto words = 6 + static_cast<unsigned>(random() % 10);
        for (unsigned w = 0; w < words; ++w) {
            if (w != 0) {
                text += ' ';
            }
            text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
        }
        text += ".\r\n";
    }
    return text;
}

}  // namespace tallistro::bench
