// Programs on one store telling of each other.
#include <gtest/gtest.h>

#include <memory>

#include "bookdata/file.h"
#include "test_support.h"

using bookdata::PresenceMark;

TEST(PresenceMark, EachMarkSeesTheOthersWhileTheyLive)
{
    testing_support::TempDir dir;
    const std::string path = dir.File("sel_book.dat.inuse");
    // Held by pointer so that this mark can end before `second`, which a plain local declared
    // earlier could not.
    auto first = std::make_unique<PresenceMark>(path);
    EXPECT_FALSE(first->OthersPresent());
    {
        const PresenceMark second(path);
        EXPECT_TRUE(first->OthersPresent());
        EXPECT_TRUE(second.OthersPresent());
        first.reset();
        EXPECT_FALSE(second.OthersPresent());
        // A slot let go is taken again.
        const PresenceMark third(path);
        EXPECT_TRUE(second.OthersPresent());
        EXPECT_TRUE(third.OthersPresent());
    }
    // Both marks of the block are gone by now, so a new one on the same path finds nobody.
    EXPECT_FALSE(PresenceMark(path).OthersPresent());
}

TEST(PresenceMark, AMarkThatCannotBeMadeSeesNobodyAndRaisesNothing)
{
    testing_support::TempDir dir;
    // Stays alive through both checks, so a false answer below comes from the mark that failed and
    // not from an empty folder.
    const PresenceMark other(dir.File("sel_book.dat.inuse"));
    EXPECT_FALSE(PresenceMark(dir.File("missing/sel_book.dat.inuse")).OthersPresent());
    EXPECT_FALSE(PresenceMark(dir.File("")).OthersPresent());  // a folder
}
