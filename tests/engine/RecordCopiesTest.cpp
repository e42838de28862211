// Where the removed copies of each record were: grouped by record in input order, found
// again by their number among all copies, and named in a bounded also cell.

#include <gtest/gtest.h>

#include "RecordCopies.h"

namespace tallistro {
namespace {

// Copies as a run meets them: records 0 and 2 repeated, interleaved; records 1 and 3 never.
RecordCopies Interleaved() {
    RecordCopies copies;
    copies.Add(2, "b.txt", 5);
    copies.Add(0, "b.txt", 9);
    copies.Add(2, "c.txt", 1);
    copies.Add(0, "d.txt", 3);
    copies.Add(2, "d.txt", 4);
    copies.Group(4);
    return copies;
}

TEST(RecordCopiesTest, GroupsByRecordKeepingInputOrder) {
    const RecordCopies copies = Interleaved();
    ASSERT_EQ(copies.RecordCount(), 4u);
    std::vector<std::string> places;
    for (std::size_t record = 0; record < copies.RecordCount(); ++record) {
        std::string line = std::to_string(copies.Count(record)) + ":";
        DuplicatePlaces duplicates;
        copies.Places(record, duplicates);
        EXPECT_EQ(duplicates.count, copies.Count(record));
        for (const std::string& place : duplicates.also) {
            line += " " + place;
        }
        places.push_back(line);
    }
    EXPECT_EQ(places, (std::vector<std::string>{"3: b.txt:9 d.txt:3",
                                                "1:", "4: b.txt:5 c.txt:1 d.txt:4", "1:"}));
    // Each copy's record from its number among all copies, past records without any.
    std::vector<std::size_t> records;
    for (std::size_t copy = 0; copy < copies.TotalCopies(); ++copy) {
        records.push_back(copies.RecordOfCopy(copy));
    }
    EXPECT_EQ(records, (std::vector<std::size_t>{0, 0, 2, 2, 2}));
    EXPECT_EQ(copies.Count(9), 1u) << "a record beyond the copies has none";
}

TEST(RecordCopiesTest, SelectRenumbersTheChosenRecords) {
    // Record 1 was not kept (its file failed after it was printed): records 0, 2 and 3 are
    // kept as 0, 1 and 2.
    const RecordCopies kept = Interleaved().Select({0, 2, 3});
    ASSERT_EQ(kept.RecordCount(), 3u);
    EXPECT_EQ(kept.Count(0), 3u);
    EXPECT_EQ(kept.Count(1), 4u);
    EXPECT_EQ(kept.Count(2), 1u);
    std::string place;
    kept.AppendPlace(place, 1, 2);
    EXPECT_EQ(place, "d.txt:4");
}

TEST(RecordCopiesTest, AlsoCellNamesTheFirstPlacesThatFitAndCountsTheRest) {
    const RecordCopies copies = Interleaved();
    struct Case {
        const char* name;
        std::size_t most;
        std::size_t characters;
        std::string cell;
    };
    const std::vector<Case> cases = {
        {"AllFit", 5, 32767, "b.txt:5\nc.txt:1\nd.txt:4"},
        {"ExactlyMost", 3, 32767, "b.txt:5\nc.txt:1\nd.txt:4"},
        {"FewerThanThere", 2, 32767, "b.txt:5\nc.txt:1\n\u2026 and 1 more"},
        {"BoundByCharacters", 5, 32 + 15, "b.txt:5\nc.txt:1\n\u2026 and 1 more"},
        {"NoneFits", 5, 32 + 6, "\u2026 and 3 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cell;
        copies.AppendAlsoCell(cell, 2, c.most, c.characters);
        EXPECT_EQ(cell, c.cell);
    }
    std::string none;
    copies.AppendAlsoCell(none, 1, 5, 32767);
    EXPECT_EQ(none, "") << "a record without copies has an empty also";
}

}  // namespace
}  // namespace tallistro
