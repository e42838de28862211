// Block records: where each block came from (line and block numbers against the line-by-line
// rule), the CSV and JSON-lines writers, and the key that finds repeated blocks.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "BlockLists.h"
#include "BlockRecordSink.h"
#include "KeptRowMemory.h"
#include "LineByLineBlocks.h"
#include "RecordFormats.h"
#include "RowArena.h"
#include "RowScanner.h"
#include "UniqueBlocks.h"

namespace tallistro {
namespace {

// A record in a form tests can compare and print.
struct RecordText {
    std::string file;
    std::uint64_t line = 0;
    std::uint64_t block = 0;
    std::string lines;  // each followed by CR LF, as the line-by-line rule writes a block
    std::size_t stateIndex = 0;
    bool operator==(const RecordText&) const = default;
};

void PrintTo(const RecordText& record, std::ostream* out) {
    *out << record.file << ":" << record.line << " block " << record.block << " state row "
         << record.stateIndex << " lines " << testing::PrintToString(record.lines);
}

RecordText TextOf(const BlockRecordView& record) {
    RecordText text{std::string(record.file), record.line, record.block, {}, record.stateIndex};
    for (std::string_view line : record.lines) {
        text.lines.append(line).append("\r\n");
    }
    return text;
}

// The records of a document, told line by line: one per state line, numbered from 1, its
// lines those of LineByLineBlocks, its state line after the non-empty lines above it.
std::vector<RecordText> LineByLineRecords(std::string_view file, std::string_view text,
                                          BlockWindow window) {
    const test::LineArray lines = test::SplitLines(text);
    const test::BlockList blocks = test::LineByLineBlocks(text, window);
    std::vector<RecordText> records;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsStateLine(lines[i])) {
            continue;
        }
        std::size_t above = 0;
        for (std::size_t k = 1; k <= i && static_cast<std::int64_t>(k) <= window.above; ++k) {
            above += lines[i - k].empty() ? 0u : 1u;
        }
        records.push_back(
            {std::string(file), i + 1, records.size() + 1, blocks[records.size()], above});
    }
    return records;
}

// The records the command's record outputs receive, as they stream out of a scan.
class GatheredRecords final : public BlockRecordSink {
public:
    std::vector<RecordText> records;

protected:
    void Block(const BlockRecordView& record) override { records.push_back(TextOf(record)); }
};

// Blocks are told by the scanner where they start and end; both paths that keep their
// places are held to the rule told line by line: the kept rows of a run (a RowArena started
// with BeginDocument, copied into kept memory, read back through its BlockSources, as the
// window's result list and the command's kept rows are) and the records that stream out of
// a BlockRecordSink. Each text is read as two documents in a row, so numbers restart.
TEST(BlockRecordsTest, RecordsAgreeWithTheLineByLineRule) {
    std::vector<std::string> texts = {
        "",
        "John Smith\r\n12 Main St\r\nConcord NH 03301\r\n\r\nJane Doe\r\nPO Box 5\r\nAlbany NY "
        "12207",
        "A NY 1\r\nB NJ 2\r\nC CT 3\r\n",
        "a\nb NH c\nd\r\ne",
        "\r\n\r\n NH \r\n\r",
    };
    std::mt19937 random(11);
    const std::vector<std::string> pieces = {" NH ", "\r\n", "\r",     "\n",
                                             "word", " ",    "x TX y", "\r\n\r\n"};
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int k = static_cast<int>(random() % 40); k > 0; --k) {
            text += pieces[random() % pieces.size()];
        }
        texts.push_back(text);
    }
    const std::string documents[] = {"f.txt", "g.txt"};
    for (const std::string& text : texts) {
        for (BlockWindow window : {BlockWindow{0, 0}, BlockWindow{3, 1}, BlockWindow{2, 5}}) {
            SCOPED_TRACE("window " + std::to_string(window.above) + "/" +
                         std::to_string(window.below) + " text: " + text);
            std::vector<RecordText> expected;
            std::vector<std::string> expectedRows;
            RowArena growing;
            GatheredRecords streamed;
            for (const std::string& document : documents) {
                const std::vector<RecordText> records = LineByLineRecords(document, text, window);
                expected.insert(expected.end(), records.begin(), records.end());
                for (std::string& row : test::RowsOfBlocks(test::LineByLineBlocks(text, window))) {
                    expectedRows.push_back(std::move(row));
                }
                growing.BeginDocument(document);
                ScanRows(text, window, growing);
                streamed.BeginDocument(document);
                ScanRows(text, window, streamed);
            }
            EXPECT_EQ(streamed.records, expected);

            const RowArena kept(growing, KeptRowMemory());
            ASSERT_EQ(kept.size(), expectedRows.size());
            std::size_t blockOfRow = 0;  // a block's rows and the empty row that ends it
            for (std::size_t row = 0; row < kept.size(); ++row) {
                EXPECT_EQ(kept.Row(row), expectedRows[row]);
                EXPECT_EQ(kept.sources().BlockOfRow(row), blockOfRow) << "row " << row;
                blockOfRow += kept.Row(row).empty() ? 1u : 0u;
            }
            ASSERT_EQ(kept.sources().BlockCount(), expected.size());
            for (std::size_t b = 0; b < expected.size(); ++b) {
                EXPECT_EQ(TextOf(kept.Record(b)), expected[b]);
            }
        }
    }
}

TEST(BlockRecordsTest, LineBreakCountAgreesWithAByteByByteCount) {
    // Long texts, so the 16-byte steps, their 255-step rounds and the byte-wise tail all run;
    // pairs are counted only where the LF follows a CR, also across a step's edge.
    std::mt19937 random(29);
    const std::string bytes = "\r\n\r\nxy";
    for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 33u, 4100u, 9000u}) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i) {
            text.push_back(bytes[random() % bytes.size()]);
        }
        for (int trial = 0; trial < 20; ++trial) {
            std::size_t from = size == 0 ? 0 : random() % size;
            while (from > 0 && !(from >= 2 && text[from - 1] == '\n' && text[from - 2] == '\r')) {
                --from;  // a line start: after a CR LF pair, or the text's start
            }
            const std::size_t to = from + (size == from ? 0 : random() % (size - from + 1));
            std::uint64_t expected = 0;
            for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
                expected += text[i] == '\n' && text[i - 1] == '\r' ? 1u : 0u;
            }
            SCOPED_TRACE("size " + std::to_string(size) + " from " + std::to_string(from) + " to " +
                         std::to_string(to));
            EXPECT_EQ(CountLineBreaks(text, from, to), expected);
        }
    }
}

BlockRecordView Record(std::string_view file, std::vector<std::string_view> lines,
                       std::size_t stateIndex) {
    BlockRecordView record;
    record.file = file;
    record.line = 7;
    record.block = 2;
    record.lines = std::move(lines);
    record.stateIndex = stateIndex;
    return record;
}

std::string Csv(const BlockRecordView& record, const DuplicatePlaces* duplicates = nullptr) {
    std::string out;
    AppendCsvRecord(out, record, ParseStateLine(record.lines[record.stateIndex]), duplicates);
    return out;
}

TEST(RecordFormatsTest, CsvQuotesEveryTextCellAndGuardsFormulas) {
    std::string header;
    AppendCsvHeader(header, false);
    EXPECT_EQ(header, "file,line,block,name,street,city,state,zip,zip4,flags,text\r\n");
    header.clear();
    AppendCsvHeader(header, true);
    EXPECT_EQ(header, "file,line,block,name,street,city,state,zip,zip4,flags,text,count,also\r\n");

    EXPECT_EQ(Csv(Record("dir/a.txt", {"Jane Doe", "Concord NH 03301-1234"}, 1)),
              "\"dir/a.txt\",7,2,\"\",\"\",\"Concord\",\"NH\",\"03301\",\"1234\",\"\",\"Jane "
              "Doe\nConcord NH 03301-1234\"\r\n");
    EXPECT_EQ(Csv(Record("a,b.txt", {"Say \"hi\"", "Boston, MA 02108"}, 1)),
              "\"a,b.txt\",7,2,\"\",\"\",\"Boston\",\"MA\",\"02108\",\"\",\"\",\"Say "
              "\"\"hi\"\"\nBoston, MA 02108\"\r\n");
    EXPECT_EQ(Csv(Record("a.txt", {"YES OR NO DE"}, 0)),
              "\"a.txt\",7,2,\"\",\"\",\"YES\",\"OR\",\"\",\"\",\"no_zip;capitals\",\"YES OR NO "
              "DE\"\r\n");

    const std::vector<std::pair<std::string, std::string>> cells = {
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1 NH 03301", "\"'+1 NH 03301\""},
        {"-2 NH 03301", "\"'-2 NH 03301\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tTabbed", "\"'\tTabbed\""},
        {"\rReturn", "\"'\rReturn\""},
        {"a=b", "\"a=b\""},
        {"", "\"\""},
        {"Caf\xC3\xA9", "\"Caf\xC3\xA9\""},
        {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
        {std::string("a\0b NH", 7), "\"ab NH\""},
        {std::string("\0\0=cmd", 6), "\"'=cmd\""},
        {"no_zip;capitals", "\"no_zip;capitals\""},
        {"a\tb c", "\"a\tb c\""},
    };
    for (const auto& [text, cell] : cells) {
        SCOPED_TRACE(text);
        std::string out;
        AppendCsvCell(out, text);
        EXPECT_EQ(out, cell);
    }
}

TEST(RecordFormatsTest, CsvCarriesCountAndOtherPlacesOfDuplicates) {
    const DuplicatePlaces duplicates{3, {"b.txt:4", "c.txt:9"}};
    EXPECT_EQ(Csv(Record("a.txt", {"Concord NH 03301"}, 0), &duplicates),
              "\"a.txt\",7,2,\"\",\"\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"Concord NH "
              "03301\",3,\"b.txt:4\nc.txt:9\"\r\n");
}

TEST(RecordFormatsTest, JsonlEscapesControlAndNonAsciiCharacters) {
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"plain", "\"plain\""},
        {"quote \" and \\", "\"quote \\\" and \\\\\""},
        {"\t\r\n", "\"\\t\\r\\n\""},
        {std::string("nul\0bell\a", 9), "\"nul\\u0000bell\\u0007\""},
        {"\x1F\x7F", "\"\\u001f\\u007f\""},
        {"Caf\xC3\xA9", "\"Caf\\u00e9\""},
        {"\xE2\x80\xA8", "\"\\u2028\""},
        {"\xF0\x9F\x8F\xA0", "\"\\ud83c\\udfe0\""},
        {"bad \xC3 end", "\"bad \\ufffd end\""},
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},
    };
    for (const auto& [text, json] : strings) {
        SCOPED_TRACE(json);
        std::string out;
        AppendJsonString(out, text);
        EXPECT_EQ(out, json);
    }
}

TEST(RecordFormatsTest, EscapesAreFoundAtEveryPositionOfALongText) {
    // Plain stretches are copied in 16- and 8-byte steps, a tail as a last step overlapping
    // what was copied: a character that needs care must be caught wherever it falls, in a
    // text of any length, and a step must never reach back over an escape before it.
    const std::vector<std::pair<std::string, std::string>> specials = {
        {"\"", "\\\""},      {"\\", "\\\\"},          {"\n", "\\n"},
        {"\x7F", "\\u007f"}, {"\xC3\xA9", "\\u00e9"}, {"\xFF", "\\ufffd"},
    };
    for (const auto& [special, escaped] : specials) {
        for (std::size_t at = 0; at <= 40; ++at) {
            for (std::size_t second = at; second <= 40; ++second) {
                SCOPED_TRACE(escaped + " at " + std::to_string(at) + " and " +
                             std::to_string(second));
                const std::string text = std::string(at, 'a') + special +
                                         std::string(second - at, 'b') + special +
                                         std::string(40 - second, 'c');
                std::string json;
                AppendJsonString(json, text);
                EXPECT_EQ(json, "\"" + std::string(at, 'a') + escaped +
                                    std::string(second - at, 'b') + escaped +
                                    std::string(40 - second, 'c') + "\"");
            }
            for (std::size_t length = at; length <= 40; ++length) {
                SCOPED_TRACE(escaped + " at " + std::to_string(at) + " of " +
                             std::to_string(length));
                std::string json;
                AppendJsonString(json,
                                 std::string(at, 'a') + special + std::string(length - at, 'b'));
                EXPECT_EQ(json, "\"" + std::string(at, 'a') + escaped +
                                    std::string(length - at, 'b') + "\"");
                json.clear();
                AppendJsonString(json, std::string(length, 'p'));
                EXPECT_EQ(json, "\"" + std::string(length, 'p') + "\"");
            }
            SCOPED_TRACE(escaped + " at " + std::to_string(at));
            const std::string before(at, 'a');
            const std::string after(40 - at, 'b');
            std::string json;
            AppendJsonString(json, before + special + after);
            EXPECT_EQ(json, "\"" + before + escaped + after + "\"");
            std::string cell;
            AppendCsvCell(cell, before + special + after);
            const std::string csvSpecial = special == "\""     ? "\"\""
                                           : special == "\xFF" ? "\xEF\xBF\xBD"
                                                               : special;
            EXPECT_EQ(cell, "\"" + before + csvSpecial + after + "\"");
        }
    }
}

TEST(RecordFormatsTest, JsonlHoldsEveryKey) {
    std::string out;
    const BlockRecordView record = Record("d/a.txt", {"Jane", "Concord NH 03301-1234"}, 1);
    AppendJsonlRecord(out, record, ParseStateLine(record.lines[1]), nullptr);
    EXPECT_EQ(out,
              "{\"file\":\"d/"
              "a.txt\",\"line\":7,\"block\":2,\"name\":\"\",\"street\":\"\",\"city\":\"Concord\","
              "\"state\":\"NH\","
              "\"zip\":\"03301\",\"zip4\":\"1234\",\"flags\":[],\"lines\":[\"Jane\",\"Concord NH "
              "03301-1234\"]}\n");
    out.clear();
    const BlockRecordView prose = Record("a.txt", {"YES OR NO DE"}, 0);
    const DuplicatePlaces duplicates{2, {"b.txt:1"}};
    AppendJsonlRecord(out, prose, ParseStateLine(prose.lines[0]), &duplicates);
    EXPECT_EQ(out,
              "{\"file\":\"a.txt\",\"line\":7,\"block\":2,\"name\":\"\",\"street\":\"\",\"city\":"
              "\"YES\",\"state\":\"OR\",\"zip\":null,"
              "\"zip4\":null,\"flags\":[\"no_zip\",\"capitals\"],\"lines\":[\"YES OR NO DE\"],"
              "\"count\":2,\"also\":[\"b.txt:1\"]}\n");
}

TEST(RecordFormatsTest, PlacesWrittenPieceByPieceMatchPlacesAsTexts) {
    // Names whose JSON needs escapes, including a UTF-8 sequence cut at the name's end,
    // which must be replaced the same way when ':' and the line follow it.
    struct Case {
        const char* name;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"None", {}},
        {"Plain", {"b.txt"}},
        {"Several", {"a.txt", "dir/b c.txt", "a.txt"}},
        {"Escapes", {"q\"uote\\back\tslash\x01.txt", "\xC3\xBC\xE6\x9D\xB1\xF0\x9F\x98\x80"}},
        {"CutAtTheEnd", {"name\xC3", "name\xE6\x9D", "name\xF0\x9F\x98", "\xFF"}},
        {"Empty", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DuplicatePlaces duplicates;
        duplicates.count = c.files.size() + 1;
        std::string pieces;
        AppendJsonlPlacesOpen(pieces, duplicates.count);
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const std::uint64_t line = 7 + 1000 * i;
            duplicates.also.push_back(c.files[i] + ":" + std::to_string(line));
            std::string fileJson;
            AppendJsonString(fileJson, c.files[i]);
            AppendJsonlPlace(pieces, fileJson, line, i == 0);
        }
        AppendJsonlPlacesClose(pieces);
        std::string texts;
        AppendJsonlEnd(texts, &duplicates);
        EXPECT_EQ(pieces, texts);
    }
}

// The key told plainly, one byte at a time, for the comparison below.
std::string PlainKey(const std::vector<std::string_view>& lines) {
    std::string key;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) {
            key += '\n';
        }
        std::string words;
        bool pendingSpace = false;
        const std::string_view line = lines[i];
        for (std::size_t k = 0; k < line.size(); ++k) {
            const char c = line[k];
            if (c == '.' || c == ',' || c == '#') {
                continue;
            }
            if (c == ' ' || c == '\t' ||
                (c == '\xC2' && k + 1 < line.size() && line[k + 1] == '\xA0')) {
                k += c == '\xC2' ? 1 : 0;
                pendingSpace = true;
                continue;
            }
            if (pendingSpace && !words.empty()) {
                words += ' ';
            }
            pendingSpace = false;
            words += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        key += words;
    }
    return key;
}

TEST(UniqueBlocksTest, KeyOfLongLinesAgreesWithTheByteByByteRule) {
    // Lines long enough for the 16-byte steps: mostly words and single spaces (the fast
    // path), with every other kind of byte now and then, at every offset.
    const std::vector<std::string> words = {"Main", "ST", " ",           " ",
                                            "12",   "x",  "Springfield", "Oak"};
    const std::vector<std::string> others = {"  ",
                                             " .",
                                             ". ",
                                             " , ",
                                             "#",
                                             "\t",
                                             ".",
                                             ",",
                                             "#",
                                             "\xC2\xA0",
                                             "\xC2",
                                             "\xA0",
                                             "Caf\xC3\xA9",
                                             "  \t ",
                                             "APT. #4",
                                             " ",
                                             "Springfield, IL 62701"};
    std::mt19937 random(17);
    for (int trial = 0; trial < 4000; ++trial) {
        // Half the trials mostly plain, half dense with the other kinds.
        const unsigned otherEvery = trial % 2 == 0 ? 8 : 2;
        std::vector<std::string> lines(1 + random() % 3);
        for (std::string& line : lines) {
            for (int k = static_cast<int>(random() % 40); k > 0; --k) {
                line += random() % otherEvery != 0 ? words[random() % words.size()]
                                                   : others[random() % others.size()];
            }
        }
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        SCOPED_TRACE(testing::PrintToString(lines));
        EXPECT_EQ(UniqueBlockKey(views), PlainKey(views));
    }
}

TEST(UniqueBlocksTest, KeyFoldsCaseBlanksAndPunctuation) {
    struct Case {
        const char* name;
        std::vector<std::string_view> a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"Identical", {"Jane", "Concord NH 03301"}, {"Jane", "Concord NH 03301"}, true},
        {"Case", {"JANE DOE", "concord nh 03301"}, {"Jane Doe", "Concord NH 03301"}, true},
        {"BlankRuns",
         {"12  Main\tSt", "Concord \xC2\xA0NH 03301"},
         {"12 Main St", "Concord NH 03301"},
         true},
        {"EdgeBlanks", {"  Jane "}, {"Jane"}, true},
        {"Punctuation",
         {"12 Main St., #4", "Concord, NH 03301"},
         {"12 Main St 4", "Concord NH 03301"},
         true},
        {"OtherWords", {"Jane", "Concord NH 03301"}, {"John", "Concord NH 03301"}, false},
        {"LineBreakMatters", {"Jane Concord", "NH 03301"}, {"Jane", "Concord NH 03301"}, false},
        {"MoreLines", {"Concord NH 03301"}, {"Jane", "Concord NH 03301"}, false},
        {"SpaceInsideWordMatters", {"Con cord NH"}, {"Concord NH"}, false},
        {"NonAsciiKeptAsIs", {"Caf\xC3\xA9 WA"}, {"Cafe WA"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UniqueBlockKey(c.a) == UniqueBlockKey(c.b), c.same);
    }
    UniqueBlocks unique;
    EXPECT_TRUE(unique.Add({"Jane", "Concord NH 03301"}).first);
    EXPECT_TRUE(unique.Add({"John", "Concord NH 03301"}).first);
    const UniqueBlocks::Seen again = unique.Add({"JANE", "Concord, NH 03301"});
    EXPECT_FALSE(again.first);
    EXPECT_EQ(again.index, 0u);
    EXPECT_EQ(unique.DistinctCount(), 2u);
}

// The counting side keeps ids, not keys: every key once, whatever the order and however far
// the table has grown; keys that differ in one byte anywhere, or only in length, differ.
TEST(RecordFormatsTest, DistinctIdsCountEveryKeyOnce) {
    DistinctBlockIds ids;
    std::string key(40, 'a');
    for (int round = 0; round < 2; ++round) {
        for (std::size_t at = 0; at < key.size(); ++at) {
            for (char c = 'b'; c <= 'z'; ++c) {
                std::string changed = key;
                changed[at] = c;
                EXPECT_EQ(ids.Add(UniqueKeyId(changed)), round == 0) << changed;
            }
        }
        for (std::size_t size = 0; size <= key.size(); ++size) {
            EXPECT_EQ(ids.Add(UniqueKeyId(std::string_view(key).substr(0, size))), round == 0);
        }
    }
    EXPECT_EQ(ids.size(), 40u * 25u + 41u);
}

}  // namespace
}  // namespace tallistro
