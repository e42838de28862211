// Parallel page reads share one memory budget: what one reader holds is not free for another.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>

#include "FileBytes.h"
#include "InputFileText.h"
#include "MemoryBudget.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using Decision = MemoryBudget::Decision;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

TEST(MemoryBudgetTest, GrantsWaitsOrRefusesByWhatOthersHold) {
    struct Case {
        const char* name;
        std::uint64_t wanted;
        std::uint64_t available;
        std::uint64_t reserved;
        Decision decision;
    };
    const Case cases[] = {
        {"fits alone", 600 * kMiB, 1000 * kMiB, 0, Decision::Grant},
        {"exactly fits", 1000 * kMiB, 1000 * kMiB, 0, Decision::Grant},
        {"too big alone", 1001 * kMiB, 1000 * kMiB, 0, Decision::Refuse},
        {"fits beside another", 400 * kMiB, 1000 * kMiB, 600 * kMiB, Decision::Grant},
        // Two big pages at once: the second waits for the first instead of counting the
        // same free memory.
        {"second big page waits", 600 * kMiB, 1000 * kMiB, 600 * kMiB, Decision::Wait},
        // The first reader already uses part of its share, so less is free now than will be.
        {"fits once the other's share is back", 900 * kMiB, 500 * kMiB, 600 * kMiB, Decision::Wait},
        {"too big even then", 1200 * kMiB, 500 * kMiB, 600 * kMiB, Decision::Refuse},
        {"others hold more than is free", 100 * kMiB, 50 * kMiB, 600 * kMiB, Decision::Wait},
        {"nothing wanted", 0, 0, 0, Decision::Grant},
        {"no overflow at the top", UINT64_MAX, UINT64_MAX, 1, Decision::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MemoryBudget::Decide(c.wanted, c.available, c.reserved), c.decision);
    }
}

TEST(MemoryBudgetTest, ReservationsAreHeldUntilDestroyedAndCountedOnce) {
    std::uint64_t free = 1000 * kMiB;
    MemoryBudget budget([&] { return free; });
    std::uint64_t seen = 0;
    {
        MemoryBudget::Reservation first;
        ASSERT_TRUE(budget.Reserve(600 * kMiB, first, seen));
        EXPECT_EQ(seen, 1000 * kMiB);
        EXPECT_EQ(budget.Reserved(), 600 * kMiB);

        MemoryBudget::Reservation refused;
        EXPECT_FALSE(budget.Reserve(2000 * kMiB, refused, seen)) << "does not fit even alone";
        EXPECT_EQ(refused.Bytes(), 0u);

        MemoryBudget::Reservation moved = std::move(first);
        EXPECT_EQ(budget.Reserved(), 600 * kMiB) << "a move carries the share, once";
        ASSERT_TRUE(budget.Reserve(300 * kMiB, moved, seen)) << "a new request returns the old";
        EXPECT_EQ(budget.Reserved(), 300 * kMiB);
    }
    EXPECT_EQ(budget.Reserved(), 0u);
}

// A request that fits only once another reader's share is back waits for it, then is granted.
TEST(MemoryBudgetTest, ASecondBigReadWaitsForTheFirst) {
    MemoryBudget budget([] { return 1000 * kMiB; });
    auto first = std::make_unique<MemoryBudget::Reservation>();
    std::uint64_t seen = 0;
    ASSERT_TRUE(budget.Reserve(600 * kMiB, *first, seen));

    std::atomic<bool> granted{false};
    auto second = std::async(std::launch::async, [&] {
        MemoryBudget::Reservation mine;
        std::uint64_t available = 0;
        const bool ok = budget.Reserve(600 * kMiB, mine, available);
        granted = ok;
        return ok ? budget.Reserved() : std::uint64_t{0};
    });
    EXPECT_FALSE(granted.load()) << "cannot be granted while the first holds its share";
    first.reset();
    EXPECT_EQ(second.get(), 600 * kMiB);
    EXPECT_EQ(budget.Reserved(), 0u);
}

// A page is weighed before it is read: a (sparse) terabyte page is refused at once, unread,
// with the share it would need returned.
TEST(MemoryBudgetTest, APageTooBigIsRefusedBeforeItIsRead) {
    test::TempDir dir;
    const std::string page = dir.Write("huge.html", "");
    std::filesystem::resize_file(page, std::uint64_t{1} << 40);
    const test::InputFileText read = test::ReadInputFileText(page);
    EXPECT_EQ(read.documents, 0u) << "a terabyte page was read";
    EXPECT_NE(read.error.find(page + ": the page is too large to read"), std::string::npos)
        << read.error;
    EXPECT_EQ(MemoryBudget::Process().Reserved(), 0u);
}

}  // namespace
}  // namespace tallistro
