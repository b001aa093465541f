// Every file operation in folders whose names hold blanks, Chinese
// characters and characters no code page 936 text can hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "bookdata/export.h"
#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::PathOf;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Each round takes a store through its life in one folder: created, filled, listed, exported and
// reset. The order matters, since later steps use the files that earlier ones left.
TEST(FolderNames, StoreHoldingsAndExportWorkInAnyFolder)
{
    const char* const names[] = {"图书 采购", "한국어 Ünïcödé 😀", "plain"};
    TempDir dir;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string folder = dir.File(name) + "/";
        ASSERT_TRUE(std::filesystem::create_directory(PathOf(folder)));
        const std::string store = folder + "sel_book.dat", tmp = folder + "sel_book.tmp";

        // A missing store gives no totals, but the call leaves the file created.
        EXPECT_FALSE(ComputeTotals(store).has_value());
        EXPECT_TRUE(FileExists(store));
        // The first entry gets number 1, and the store's first line moves on to 2, the number for
        // the next. The scratch copy ends up identical.
        EXPECT_EQ(SaveSelectionEntry(store, tmp, "9787111111111", "\xca\xe9", "P", 12.5, 2, kNewEntry), 1);
        EXPECT_EQ(ReadBytes(store), "2\r\n1^^9787111111111^^\xca\xe9^^P^^12.50^^2\r\n");
        EXPECT_EQ(ReadBytes(tmp), ReadBytes(store));

        std::size_t listed = ListSelection(store, SelectionFilter::All, "", [](const SelectionRow&) {});
        EXPECT_EQ(listed, 1u);

        WriteBytes(folder + "holdings.txt", "THIS IS BIANMA DATA\r\n9787111111111^^T^^S^^A^^P^^2020^^9.00^^3\r\n");
        EXPECT_TRUE(IsHoldingsFile(folder + "holdings.txt"));
        EXPECT_EQ(LookupHoldings(folder + "holdings.txt", HoldingsSearch::ByBookNumber, "9787111111111",
                                 [](const HoldingsRow&) {}),
                  1u);

        // The export reads the scratch copy here, which can stand in for the store because both
        // hold the same bytes.
        ExportSelection(ExportFormat::Csv, tmp, folder + "list.csv", "T", "2024-01-02");
        EXPECT_NE(ReadBytes(folder + "list.csv").find("9787111111111"), std::string::npos);

        // Resetting drops the records and starts the numbering at 1 again.
        ResetSelection(store, tmp);
        EXPECT_EQ(ReadBytes(store), "1\r\n");
    }
}
