/*
 * Checks four functions that read book numbers by running tables of input and expected answer
 * through them. NormalizeIsbn hands text back in either case, leaving a form it does not take as
 * it was, while Isbn13Of gives thirteen digits or nothing. Both swap the tenth character of an old
 * number for a newly computed check digit, and neither corrects a thirteen-digit number. Judging a
 * check digit is left to IsbnCheckDigit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bookdata/isbn.h"

using namespace bookdata;

TEST(NormalizeIsbn, WorkedExamplesAndEdges)
{
    // For 0306406152 the last character is dropped and 978 put in front; weights 1 and 3 in turn
    // sum 978030640615 to 93, so the new check digit is 10 - 3 = 7. Text that is not taken keeps
    // its hyphens.
    struct Case { const char* typed; const char* result; };
    const Case cases[] = {
        {" 0-306-40615-2 ", "9780306406157"},
        {"030640615X", "9780306406157"},
        {"0306406150", "9780306406157"},
        {"7-000-01000-X", "9787000010000"},
        {"978-0-306-40615-7", "9780306406157"},
        {"9780306406150", "9780306406150"},
        {"0 306 40615 2", "0 306 40615 2"},
        {"7111-07585-12", "7111-07585-12"},
        {"X306406152", "X306406152"},
        {"", ""},
        {"   \t", ""},
        {"\xa1\xa1" "0306406152", "\xa1\xa1" "0306406152"},          // full-width blank stays
        {"--0306406152--", "9780306406157"},
        {"0--306406152", "9780306406157"},
        {"123456789?", "9781234567897"},                              // any tenth byte
        {"123456789x", "9781234567897"},
        {"123456789\xd6\xd0", "123456789\xd6\xd0"},                   // eleven bytes
        {"1111111111111", "1111111111111"},                           // any prefix
        {"0306406152\xa3\xad", "0306406152\xa3\xad"},                 // a full-width hyphen is no hyphen
        {"ISBN 0306406152", "ISBN 0306406152"},
        {"030 6406152", "030 6406152"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeIsbn(c.typed), c.result) << c.typed;
}

TEST(NormalizeIsbn, ResultIsStable)
{
    // Three of these become thirteen digits and abc stays as it is, so a second pass has nothing
    // left to change.
    for (const char* typed : {"0-306-40615-2", "7-000-01000-X", "9787111111111", "abc"}) {
        const std::string once = NormalizeIsbn(typed);
        EXPECT_EQ(NormalizeIsbn(once), once);
    }
}

TEST(Isbn13Of, NumbersAsHoldingsFilesWriteThem)
{
    // Blanks, tabs and CRs inside the number are dropped here, unlike in NormalizeIsbn. A null
    // digits means that no number may come back.
    struct Case { std::string written; const char* digits; };
    const Case cases[] = {
        {"7200050458", "9787200050455"},
        {"7-200-05045-8", "9787200050455"},
        {" 7 200\t05045-8\r", "9787200050455"},
        {"7200050459", "9787200050455"},  // a wrong old check digit gets the new one
        {"720005045?", "9787200050455"},
        {"730200000X", "9787302000006"},
        {"730200000x", "9787302000006"},
        {"978-7-200-05045-5", "9787200050455"},
        {"978 7200 050455", "9787200050455"},
        {"9787200050456", "9787200050456"},  // thirteen digits stay, right or not
        {"9790000000001", "9790000000001"},
        {"720005045", nullptr},
        {"72000504588", nullptr},
        {"97872000504550", nullptr},
        {"978720005045X", nullptr},
        {"X200050458", nullptr},
        {"ISBN 7200050458", nullptr},
        {"7200050458\xa1\xa1", nullptr},  // a full-width blank is no blank
        {"\xa3\xb7" "200050458", nullptr},  // nor is a full-width digit a digit
        {"7\xa3\xad" "200050458", nullptr},
        {"", nullptr},
        {"- -", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Isbn13> digits = Isbn13Of(c.written);
        if (!c.digits) {
            EXPECT_FALSE(digits) << testing::PrintToString(c.written);
            continue;
        }
        // Ends the test before the next line could dereference an empty optional.
        ASSERT_TRUE(digits) << testing::PrintToString(c.written);
        EXPECT_EQ(std::string(digits->begin(), digits->end()), c.digits) << testing::PrintToString(c.written);
    }
}

TEST(IsAllDigits, Basics)
{
    // Empty text passes, so a caller that needs a number has to check the length too.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123456789"));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits(" 1"));
    EXPECT_FALSE(IsAllDigits("\xa3\xb1"));  // full-width 1
}

TEST(IsbnCheckDigit, TenAndThirteenCharacterNumbers)
{
    // For 711107585 the weights 10 down to 2 sum to 183, which leaves 7 when divided by 11, so 4
    // is right. 730200000 sums to 111, leaves 1, and the resulting ten is written X.
    const std::pair<const char*, CheckDigit> cases[] = {
        {"9787111075851", CheckDigit::Right},
        {"9787111075852", CheckDigit::Wrong},
        {"978-7-111-07585-1", CheckDigit::Right},
        {" 9787111075851\r\n", CheckDigit::Right},
        {"9787111705851", CheckDigit::Wrong},  // two digits swapped
        {"7111075854", CheckDigit::Right},
        {"7-111-07585-4", CheckDigit::Right},
        {"7111075855", CheckDigit::Wrong},
        {"7-302-00000-X", CheckDigit::Right},
        {"730200000x", CheckDigit::Right},
        {"7302000001", CheckDigit::Wrong},
        {"7-302-00001-X", CheckDigit::Wrong},
        {"0306406152", CheckDigit::Right},
        {"978730200000X", CheckDigit::None},  // an X only ends ten characters
        {"730200000Y", CheckDigit::None},
        {"978711107585", CheckDigit::None},
        {"97871110758512", CheckDigit::None},
        {"", CheckDigit::None},
        {"abc", CheckDigit::None},
    };
    for (const auto& [typed, expected] : cases) EXPECT_EQ(IsbnCheckDigit(typed), expected) << typed;
}
