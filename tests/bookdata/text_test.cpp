#include <gtest/gtest.h>

#include <random>

#include "bookdata/text.h"

using namespace bookdata;

TEST(Trim, RemovesControlBytesAndBlanksButNotWideBlanks)
{
    EXPECT_EQ(Trim(" \t\r\n abc \x01\x1f"), "abc");
    EXPECT_EQ(Trim(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // A full-width blank (A1 A1) is two bytes above 128 and stays.
    EXPECT_EQ(Trim("\xa1\xa1" "abc\xa1\xa1 "), "\xa1\xa1" "abc\xa1\xa1");
    EXPECT_EQ(Trim("a b"), "a b");
}

TEST(BytePos, CountsFromOneAndMatchesInsideCharacters)
{
    struct Case { const char* piece; const char* text; std::size_t pos; };
    const Case cases[] = {
        {"^^", "ab^^cd", 3},
        {"^^", "abcd", 0},
        {"", "abc", 0},
        {"a", "", 0},
        {"abc", "abc", 1},
        {"C", "AbC", 3},
        {"c", "ABC", 0},              // no case folding
        {"\xb8\xc5", "\xb8\xc5\xc2\xdb", 1},
        {"\xc5\xc2", "\xb8\xc5\xc2\xdb", 2},  // across two characters
        {"@", "\xb0@", 2},            // second byte of a character
    };
    for (const Case& c : cases) EXPECT_EQ(BytePos(c.piece, c.text), c.pos) << c.piece << " in " << c.text;
}

TEST(ReplaceAll, MatchesOnlyWhereACharacterBegins)
{
    struct Case { const char* text; const char* from; const char* to; const char* result; };
    const Case cases[] = {
        {"a^^b^^c", "^^", ",", "a,b,c"},
        {"^^^^", "^^", "|", "||"},
        {"^^^", "^^", "|", "|^"},                        // left to right, no overlap
        {"\x81^^^x", "^^", "|", "\x81^|x"},              // 81 5E is one character
        {"\xb0^^^", "^^", "|", "\xb0^|"},
        {"ab", "", "x", "ab"},
        {"\xb0", "^^", "|", "\xb0"},                     // lone lead byte at the end
        {"a^^", "^^", "</td><td>", "a</td><td>"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result) << c.text;
}

TEST(CompareBytes, UnsignedBytesAndPrefixFirst)
{
    EXPECT_EQ(CompareBytes("abc", "abc"), 0);
    EXPECT_LT(CompareBytes("", "a"), 0);
    EXPECT_LT(CompareBytes("X", "x"), 0);
    EXPECT_LT(CompareBytes("7111075850", "7111075850123"), 0);
    EXPECT_GT(CompareBytes("\x80", "\x7f"), 0);  // unsigned, not signed char
    EXPECT_GT(CompareBytes("b", "abc"), 0);
}

TEST(StorableText, ChangesOnlyWhatWouldBreakARecord)
{
    struct Case { std::string in, out; };
    // 乛 is "\x81^": it ends in the byte "^", and may not stand before a "^"
    // or at the end.
    const Case cases[] = {{"a^^b", "a^b"},        {"a^", "a"},          {"\x81^", "?"},        {"\x81^^b", "\x81^b"},
                          {"^a", "^a"},          {"\xd6\xd0\xb9\xfa^", "\xd6\xd0\xb9\xfa"},  // 中国^
                          {"\xd6\xd0^^", "\xd6\xd0"}, {"a\r\nb\x1a", "a  b "}, {"x^ ", "x "},   {"^ ^", " "},
                          {"abc\xb0", "abc"},     {"a^\xb0", "a"},      {"\xb0\n", " "},       {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(StorableText(c.in), c.out) << c.in;

    // Every text comes out storable, and one that was keeps its trimmed text.
    std::mt19937 random(7);
    const std::string bytes = "^a \r\n\x1a\x81\xd6\xd0";
    for (int n = 0; n < 20000; ++n) {
        std::string text(random() % 8, ' ');
        for (char& c : text) c = bytes[random() % bytes.size()];
        const std::string storable = StorableText(text);
        EXPECT_TRUE(IsStorableText(storable)) << text;
        if (IsStorableText(text)) {
            EXPECT_EQ(Trim(storable), Trim(text)) << text;
        }
    }
}
