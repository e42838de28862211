// The result list's model: compact rows, batches, clearing, checked state, model rules.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "ResultListModel.h"
#include "RowScanner.h"
#include "RowsSummary.h"
#include "SummaryFormats.h"

namespace tallistro {
namespace {

TEST(ResultListModelTest, AppendsBatchesAndClears) {
    ResultListModel model;
    // The tester checks Qt's model rules after each change and, in Fatal mode, stops the test at
    // the first breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetHeaderText(QStringLiteral("Results"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Results"));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    RowArena first;
    for (const char* row : {"John Smith", "Concord NH 03301", ""}) {
        first.AppendRow(row);
    }
    model.AppendRows(std::move(first));
    RowArena second;
    second.AppendRow("Caf\xC3\xA9 Reno NV 89501");
    second.AppendRow("");
    model.AppendRows(std::move(second));
    model.AppendRows(RowArena());  // nothing to add: no signal

    EXPECT_EQ(inserted.count(), 2) << "one insertion per batch";
    // The two batches are joined in order, three rows then two, so index 3 is the first row of the
    // second batch.
    ASSERT_EQ(model.Count(), 5u);
    EXPECT_EQ(model.Text(1), "Concord NH 03301");
    EXPECT_EQ(model.Text(2), "");
    // Text gives the stored bytes, while the display role converts them to a QString, so the
    // expected value is written with a Unicode escape.
    EXPECT_EQ(model.data(model.index(3), Qt::DisplayRole).toString(),
              QStringLiteral("Caf\u00e9 Reno NV 89501"));
    // Appended rows start checked.
    EXPECT_TRUE(model.IsChecked(0));

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Results"))
        << "the column header stays";
}

TEST(ResultListModelTest, SnapshotKeepsTheRowsOfItsMomentThroughAppendsAndClear) {
    ResultListModel model;
    model.AppendRow("first");
    model.AppendRow("second");
    // Each AppendRow here became a batch of its own, hence two batches for two rows; the snapshot
    // holds shared pointers to the batches of its moment.
    const ResultRowsSnapshot before = model.Snapshot();
    EXPECT_EQ(before.BatchCount(), 2u);
    EXPECT_EQ(before.Batch(0).get(), model.Snapshot().Batch(0).get())
        << "batches are shared, not copied";

    model.AppendRow("third");
    // Later appends and Clear change only the model's own list of batches, so the snapshot still
    // reads "first" and "second".
    model.Clear();
    model.AppendRow("after clear");
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before.Row(0), "first");
    EXPECT_EQ(before.Row(1), "second");
    EXPECT_EQ(model.Count(), 1u);
    EXPECT_EQ(model.Text(0), "after clear");
}

// A file's rows as a run makes them: the text scanned with one line above, places kept.
RowArena ScannedRows(std::string_view name, std::string_view text, bool wide = false) {
    RowArena rows;
    rows.BeginDocument(name);
    // With wide set, the state rule also reads state names written in full, as d.txt below relies
    // on.
    ScanRows(text, BlockWindow{1, 0}, rows, StateLineRule{&kStateCodeTable, wide});
    return rows;
}

TEST(ResultListModelTest, BlockFiguresAreThoseOfTheRowsHeldThroughEveryChange) {
    ResultListModel model;
    QAbstractItemModelTester tester(&model);
    // The summary the model keeps up as rows change must equal one computed afresh from a
    // snapshot; both are compared as JSON text.
    const auto same = [&](const char* when) {
        EXPECT_EQ(SummaryJson(model.BlockSummary()),
                  SummaryJson(SummaryOfRows(model.Snapshot(), {})))
            << when;
    };
    model.AppendRows(ScannedRows("a.txt", "Ann\r\nReno NV 89501\r\nBo\r\nReno NV 89501\r\n"));
    std::vector<RowArena> batches;
    batches.push_back(ScannedRows("b.txt", "Cy\r\nAustin TX 90210\r\nReno NV 89501\r\n"));
    batches.push_back(ScannedRows("c.txt", "Ann\r\nReno NV 89501\r\n"));
    model.AppendRows(std::move(batches));
    model.AppendRow("a row of no block");
    same("after appends");
    // Five blocks, two each in a.txt and b.txt and one in c.txt, four of them with an NV line; the
    // row outside any block adds none.
    EXPECT_EQ(model.BlockSummary().total(), (BlockFigures{5, 4, 4}));
    EXPECT_EQ(model.BlockSummary().Place(SummaryPlaceOf("NV")), (BlockFigures{4, 3, 4}));

    // The wider rule reads the records held by it from now on: Michigan is then MI.
    model.AppendRows(ScannedRows("d.txt", "Dee\r\nLansing, Michigan 48933\r\n", true));
    // Called after d.txt's rows are in, so its Michigan line already counts under MI.
    model.MarkFoundByWideRule();
    same("after the wider rule came");
    EXPECT_EQ(model.BlockSummary().Place(SummaryPlaceOf("MI")).blocks, 1u);

    std::size_t removed = 0;
    // KeepBlocks drops every block whose record comes from b.txt and counts them in removed;
    // ReplaceRows installs what is left, and the summary must follow, leaving TX with no blocks.
    model.ReplaceRows(model.Snapshot().KeepBlocks(
        [](const BlockRecordView& record) { return record.file != "b.txt"; }, removed));
    same("after a filter");
    EXPECT_EQ(model.BlockSummary().Place(SummaryPlaceOf("TX")).blocks, 0u);

    model.Clear();
    // After Clear the summary equals a default-constructed RunSummary.
    EXPECT_EQ(model.BlockSummary(), RunSummary());
}

TEST(ResultListModelTest, MillionRowsStayCompact) {
    ResultListModel model;
    RowArena rows;
    std::size_t textBytes = 0;
    for (int i = 0; i < 1000000; ++i) {
        // 1000 + i % 9000 runs from 1000 to 9999, so every row is exactly 20 bytes and textBytes
        // ends at 20,000,000.
        const std::string row = "Springfield MA 0" + std::to_string(1000 + i % 9000);
        textBytes += row.size();
        rows.AppendRow(row);
    }
    model.AppendRows(std::move(rows));
    EXPECT_EQ(model.rowCount(), 1000000);
    // The bound is 50,000,000 bytes, leaving at most 30 bytes per row beyond its 20 of text.
    EXPECT_LT(model.MemoryBytes(), textBytes * 25 / 10) << "text plus offsets, no per-row objects";
}

}  // namespace
}  // namespace tallistro
