// Code page 936's tables must be Windows' own on every system: a text that
// one system writes, the other reads back the same.
#include <gtest/gtest.h>

#include <cstdint>

#include "bookdata/codepage936.h"
#include "bookdata/utf8.h"

using namespace bookdata;

TEST(Codepage936, CharactersAsWindowsHasThem)
{
    struct Case {
        unsigned char lead, trail;
        char16_t character;
    };
    const Case cases[] = {
        {0xca, 0xfd, u'数'},   {0xbd, 0xe1, u'结'},   {0xa1, 0xa4, 0x00b7}, {0xa1, 0xaa, 0x2014},
        {0xa8, 0xa6, 0x00e9}, {0xa2, 0xe3, 0xe76c}, {0xaa, 0xa1, 0xe000}, {0xf8, 0xa1, 0xe234},
        {0xa1, 0x40, 0xe4c6}, {0xfe, 0x50, 0xe815}, {0x81, 0x40, 0x4e02},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp936Character(c.lead, c.trail), c.character) << std::hex << int(c.lead) << int(c.trail);
        EXPECT_EQ(Cp936Code(c.character), c.lead << 8 | c.trail) << std::hex << int(c.character);
    }
    EXPECT_EQ(Cp936SingleByte(0x80), 0x20ac);
    EXPECT_EQ(Cp936Code(0x20ac), 0x80);
    EXPECT_EQ(Cp936SingleByte(0xff), 0xf8f5);
    EXPECT_EQ(Cp936SingleByte(0x81), 0);
    EXPECT_EQ(Cp936Character(0x80, 0x40), 0);
    EXPECT_EQ(Cp936Character(0xca, 0x7f), 0);
    EXPECT_EQ(Cp936Code(0x00c0), 0);  // À: no such character
    EXPECT_EQ(Cp936Code(0xd800), 0);
}

// Every double byte that has a character is that character's code, and the
// whole table is the same on both systems: its size and a checksum of it.
TEST(Codepage936, EveryPairReadsAndWritesBack)
{
    std::size_t pairs = 0;
    std::uint64_t checksum = 1469598103934665603u;
    for (unsigned lead = 0x81; lead <= 0xfe; ++lead) {
        for (unsigned trail = 0; trail <= 0xff; ++trail) {
            const char16_t c = Cp936Character(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            if (c == 0) continue;
            ++pairs;
            EXPECT_EQ(Cp936Code(c), lead << 8 | trail) << std::hex << lead << trail;
            checksum = (checksum ^ (lead << 24 | trail << 16 | c)) * 1099511628211u;
        }
    }
    EXPECT_EQ(pairs, 23940u);  // every lead byte with every trail byte
    EXPECT_EQ(checksum, 8843853070863284533u);
}

// A Latin letter with a diacritic that code page 936 lacks keeps its base
// letter, whether the letter comes whole or as a letter and combining marks;
// one that code page 936 has stays itself. Only what has no base letter is
// "?", and only that is counted.
TEST(Codepage936, LettersItLacksKeepTheirBaseLetter)
{
    struct Case {
        const char* utf8;
        const char* gbk;
        std::size_t replaced;
    };
    const Case cases[] = {
        {"FÖRNUFT", "FORNUFT", 0},
        {"FO\u0308RNUFT", "FORNUFT", 0},
        {"Ørsted, Øre, ø", "Orsted, Ore, o", 0},
        {"Ångström", "Angstrom", 0},
        {"Straße", "Strasse", 0},
        {"Æsop, Œuvres, encyclopædia", "AEsop, OEuvres, encyclopaedia", 0},
        {"Łódź, Dvořák, Đakovo, Ħamrun", "L\xa8\xae" "dz, Dvor\xa8\xa2k, Dakovo, Hamrun", 0},  // ó, á held
        {"Việt, Dương", "Viet, Duong", 0},  // Vietnamese, letters with two marks
        {"t\ufe20s\ufe21", "ts", 0},        // the halves of a ligature mark
        // What code page 936 has stays, also when a mark comes apart.
        {"café, Müller, lǚ", "caf\xa8\xa6, M\xa8\xb9ller, l\xa8\xb7", 0},
        {"cafe\u0301", "caf\xa8\xa6", 0},
        {"lu\u0308\u030c", "l\xa8\xb7", 0},
        {"E\u0301ditions Galile\u0301", "Editions Galil\xa8\xa6", 0},
        {"e\u0301\u0301", "\xa8\xa6", 0},
        {"数\u0301据", "\xca\xfd\xbe\xdd", 0},  // a mark on what is no letter goes as well
        // No base letter.
        {"Þing", "?ing", 1},
        {"Ŋ한😀", "???", 3},
    };
    for (const Case& c : cases) {
        std::size_t replaced = 0;
        EXPECT_EQ(Utf8ToGbk(c.utf8, &replaced), c.gbk) << c.utf8;
        EXPECT_EQ(replaced, c.replaced) << c.utf8;
    }

    // One character at a time.
    struct Single {
        char16_t character;
        const char* gbk;
        bool held;
    };
    const Single singles[] = {{u'Ö', "O", true}, {u'ß', "ss", true}, {0x0308, "", true},
                              {u'é', "\xa8\xa6", true}, {u'Þ', "?", false}, {0xd800, "?", false}};
    for (const Single& s : singles) {
        std::string out;
        EXPECT_EQ(AppendCp936(out, s.character), s.held) << std::hex << int(s.character);
        EXPECT_EQ(out, s.gbk) << std::hex << int(s.character);
    }
}

// Code page 936 is read one way on every system and in every part of the
// program: a byte that starts no character is one "?", and the byte after it
// is read again on its own.
TEST(GbkToUtf8, EveryByteReadByOneRule)
{
    struct Case {
        std::string gbk;
        std::string utf8;
        std::size_t replaced;
    };
    const Case cases[] = {
        {"\xca\xfd\xbe\xdd abc", "数据 abc", 0},
        {"", "", 0},
        {"\xa1\xa4\xa1\xaa\xa8\xa6", "·—é", 0},
        {"\x81\x40\x81\x80\xfe\xfe", "丂亐\ue4c5", 0},  // the lowest trail bytes, 0x80 among them
        {"\x80", "€", 0},
        {"\xff", "\uf8f5", 0},  // as Windows reads it, and writes it back
        // The user-defined areas and the private-use characters among the rest.
        {"\xaa\xa1\xf8\xa1\xa1\x40\xa7\xa0\xa2\xe3", "\ue000\ue234\ue4c6\ue765\ue76c", 0},
        // A lead byte at the end.
        {"ok\x81", "ok?", 1},
        {"\xca\xfd\xbe", "数?", 1},
        // A lead byte before a byte that cannot trail it: that byte stays.
        {std::string("\x81\0a", 3), std::string("?\0a", 3), 1},
        {"\x81 x\x81,y\x81\r\n", "? x?,y?\r\n", 3},
        {"\x81\x3f\x81\x7f", "???\x7f", 2},  // 0x3F ("?"), just below the trail bytes; 0x7F
        {"\x81\xff", "?\uf8f5", 1},
        // A lead byte takes the next byte that can trail it, a lead byte too.
        {"\x81\xca\xfd", "伿?", 1},
        // A trail byte left over after a character is a lead byte of its own.
        {"\xca\xfd\xfd", "数?", 1},
    };
    for (const Case& c : cases) {
        std::size_t replaced = 0;
        EXPECT_EQ(GbkToUtf8(c.gbk, &replaced), c.utf8) << c.gbk;
        EXPECT_EQ(replaced, c.replaced) << c.gbk;
    }
}
