/*
 * Tests the conversions between text and numbers, and today's date as text. Tables of text and
 * expected value drive most of it, so a new case is usually one more entry. Text that is refused
 * must raise ConvertError, whose message quotes the whole text, blanks included. The locale test
 * changes state that belongs to the whole process.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstring>

#include "bookdata/convert.h"
#include "bookdata/errors.h"

using namespace bookdata;

TEST(StrToInt, AcceptedForms)
{
    struct Case { const char* text; std::int32_t value; };
    // Hexadecimal digits give the 32 bits of the result, so $FFFFFFFF is -1 and $80000000 the
    // lowest value, while decimal text must lie in the signed range. Leading zeros do not count
    // towards overflow.
    const Case cases[] = {
        {"0", 0},          {"007", 7},          {"  42", 42},        {"+5", 5},
        {"-12", -12},      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"$1F", 31},       {"0x1f", 31},        {"0X1F", 31},        {"x10", 16},
        {"X10", 16},       {"$7FFFFFFF", 2147483647}, {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1}, {" $0000000001", 1}, {"00000000000000000012", 12},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectedFormsNameTheWholeText)
{
    // Blanks are taken in front but not behind, a sign cannot stand before a hexadecimal prefix,
    // and a tab is no blank. 2147483648 is one past the highest value, $100000000 one past 32
    // bits.
    const char* bad[] = {"",       " ",     "12 ",   "1 2",  "+",     "-",          "2147483648",
                         "-2147483649", "$",  "0x",   "-$1",  "+0x1",  "$100000000", "1.0",
                         "\t1",    "1e3",   "12a", "--1", "0x1g"};
    for (const char* text : bad) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

// The text converted is code page 936; the message, like every message, UTF-8.
TEST(ConvertError, QuotesTheTextInUtf8)
{
    struct Case { const char* gbk; const char* message; };
    // The second text ends in 0x81, a lead byte with no second byte, which must come out as "?"
    // without spoiling the characters before it.
    const Case ints[] = {{"\xd2\xbb", "'一' is not a valid integer value"},
                         {"\xca\xfd\xc1\xbf\x81", "'数量?' is not a valid integer value"}};
    for (const Case& c : ints) {
        try {
            StrToInt(c.gbk);
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const ConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    try {
        StrToFloat("12\xd4\xaa");
        ADD_FAILURE() << "accepted 12 yuan";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'12元' is not a valid floating point value");
    }
}

TEST(StrToFloat, AcceptedForms)
{
    struct Case { const char* text; long double value; };
    // Unlike StrToInt, this takes blanks behind the number, and a lone point is zero. EXPECT_EQ
    // compares exactly, so each result must be the very value the compiler gives the literal.
    const Case cases[] = {
        {"12.5", 12.5L}, {" 3 ", 3.0L},   {"-3", -3.0L},   {"+.5", 0.5L},  {"5.", 5.0L},
        {".", 0.0L},     {"1e3", 1000.0L}, {"1.5E-1", 0.15L}, {"2e+2", 200.0L}, {"007", 7.0L},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
}

TEST(StrToFloat, KeepsExtendedPrecision)
{
    // 0.1 in extended precision differs from 0.1 rounded to double.
    EXPECT_NE(StrToFloat("0.1"), static_cast<long double>(0.1));
    EXPECT_EQ(StrToFloat("0.1"), 0.1L);
}

// The window toolkit may install the user's locale; prices keep their ".".
TEST(StrToFloat, IgnoresALocaleWithADecimalComma)
{
    const char* const names[] = {"de_DE.UTF-8", "German_Germany.1252", "de-DE"};
    // The answer is copied because a later setlocale call may overwrite the text it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    bool comma = false;
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            comma = true;
            break;
        }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(StrToFloat("1.5"), 1.5L);
    EXPECT_EQ(StrToFloat("0.1"), 0.1L);
    EXPECT_EQ(StrToFloat("-2.5e1"), -25.0L);
    EXPECT_THROW(StrToFloat("1,5"), ConvertError);
    EXPECT_EQ(FormatFixed2(12.5L), "12.50");
    std::setlocale(LC_ALL, before.c_str());
}

TEST(StrToFloat, RejectedFormsNameTheWholeText)
{
    // "inf", "nan", "0x10" and a leading tab are forms strtold would take; 1e99999 is beyond the
    // range of long double.
    const char* bad[] = {"", " ", "abc", "1,5", "1.2.3", "1e", "e5", "inf", "nan", "0x10", "1 2", "--1", "1e99999",
                         "\t1"};
    for (const char* text : bad) {
        try {
            StrToFloat(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

TEST(Formatting, WholeNumbers)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

TEST(Formatting, FixedTwoDecimals)
{
    struct Case { long double value; const char* text; };
    // A double keeps its binary error when widened: 2.675 lies slightly below the tie and gives
    // 2.67, while 0.125 is an exact tie and goes away from zero to 0.13. A value that rounds to
    // zero loses its minus sign.
    const Case cases[] = {
        {12, "12.00"},     {0.125, "0.13"},  {2.675, "2.67"},  {-0.001, "0.00"}, {0, "0.00"},
        {12.5, "12.50"},   {-3, "-3.00"},    {9.995, "9.99"},  {9.999, "10.00"}, {0.005, "0.01"},
        {-0.005, "-0.01"}, {125.4, "125.40"}, {20.2, "20.20"}, {99.995L, "100.00"}, {1e15, "1000000000000000.00"},
        {0.0049, "0.00"},  {-2.675, "-2.67"}, {1.005, "1.00"},  {0.1 * 3, "0.30"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFixed2(c.value), c.text) << static_cast<double>(c.value);
}

TEST(Formatting, TodayIsIsoDate)
{
    const std::string today = TodayText();
    // The size is asserted, which ends the test on failure, because the indexes 4 and 7 below need
    // that many characters.
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(today[4], '-');
    EXPECT_EQ(today[7], '-');
    EXPECT_EQ(today.find_first_not_of("0123456789-"), std::string::npos);
}
