/*
 * Checks which titles count as one work, which piece of a title is used to search for it, and how
 * malformed bytes are treated. Readable titles pass through Gbk first; the last test gives raw
 * bytes, since a broken character cannot be written as UTF-8 text. The parts depend on each other:
 * a search run must occur in the other spellings that TitlesMeet accepts.
 */
#include <gtest/gtest.h>

#include "bookdata/titles.h"
#include "bookdata/utf8.h"

using namespace bookdata;

namespace {

// The functions under test take GBK bytes, so the literals must be compiled as UTF-8 for this to
// convert them properly.
std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

}  // namespace

TEST(TitlesMeet, EditionsBindingsAndVolumesOfOneWork)
{
    struct Pair { const char* a; const char* b; };
    const Pair meet[] = {
        {"百年孤独（50周年纪念版）", "百年孤独"},
        {"百年孤独 50周年纪念版", "百年孤独"},
        {"平凡的世界（全三册）", "平凡的世界"},
        {"平凡的世界 全三册", "平凡的世界"},
        {"围城 精装", "围城"},
        {"活着(修订版)", "活着"},
        {"算法导论（原书第3版）", "算法导论 第三版"},
        {"算法导论 第3版 精装", "算法导论"},
        {"三国演义 上册", "三国演义 下册"},
        {"三国演义（上）", "三国演义"},
        {"史记 第二卷", "史记"},
        {"中国通史【插图本】", "中国通史"},
        {"红楼梦[典藏版]", "红楼梦〔珍藏版〕"},
        {"数据结构(C语言版)", "数据结构"},
        {"Harry Potter [精装]", "HARRY POTTER"},
        {"ＳＱＬ必知必会", "SQL 必知必会"},
        {"《论语》译注", "论语译注"},
        {"人类简史：从动物到上帝", "人类简史:从动物到上帝"},
    };
    for (const Pair& p : meet) EXPECT_TRUE(TitlesMeet(Gbk(p.a), Gbk(p.b))) << p.a << " / " << p.b;

    // Words that look like notes count when they belong to the title, as 上 in 上海 or 精装 in 精装修手册.
    // Equality is not enough either: two titles with nothing left do not meet.
    const Pair apart[] = {
        {"红楼梦", "红楼梦魇"},
        {"百年孤独", "孤独百年"},
        {"中国历史", "中国历史地理"},
        {"三体", "三体Ⅱ"},
        {"第二次世界大战史", "世界大战史"},
        {"上海", "海"},
        {"天下", "天"},
        {"精装修手册", "修手册"},
        {"人类简史：从动物到上帝", "人类简史"},
        {"（全集）", "（全集）"},  // nothing left to compare
        {"", ""},
    };
    for (const Pair& p : apart) EXPECT_FALSE(TitlesMeet(Gbk(p.a), Gbk(p.b))) << p.a << " / " << p.b;
}

TEST(TitleSearchRun, IsWhatTheTitlesOfTheWorkContain)
{
    struct Case { const char* title; const char* run; };
    // The full-width ＳＱＬ is passed over for 必知, because the same work may be written with plain
    // SQL, whose bytes differ.
    const Case cases[] = {
        {"百年孤独（50周年纪念版）", "百年"},
        {"【插图本】中国通史 精装", "中国"},
        {"SQL必知必会（第4版）", "SQ"},
        {"ＳＱＬ必知必会", "必知"},
        {"HARRY POTTER", "PO"},
        {"C", "C"},
        {"围城", "围城"},
        {"（全集）", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleSearchRun(Gbk(c.title)), Gbk(c.run)) << c.title;

    // Titles of one work written with other blanks and punctuation.
    const std::pair<const char*, const char*> written[] = {
        {"算法导论", "算法 导论"},
        {"人类简史从动物到上帝", "人类简史：从动物到上帝"},
        {"Python编程从入门到实践", "Python编程：从入门到实践"},
    };
    for (const auto& [a, b] : written) {
        ASSERT_TRUE(TitlesMeet(Gbk(a), Gbk(b))) << a;
        // The search compares plain bytes, so a run taken across the blank, such as 法导, would not
        // be found in "算法 导论".
        EXPECT_NE(Gbk(b).find(TitleSearchRun(Gbk(a))), std::string::npos) << a << " / " << b;
    }
}

TEST(TitleCore, BytesThatStartNoCharacterAreNoPartOfIt)
{
    // A lead byte at the end, and one before a byte that cannot follow it.
    EXPECT_EQ(TitleCore("abc\x81"), "abc");
    EXPECT_EQ(TitleCore("\x81\x7f" "x"), "\x7f" "x");
    // A stray lead byte never joins the bytes after a dropped blank into a
    // character.
    EXPECT_FALSE(TitlesMeet("\xb0 \xa1", "\xb0\xa1"));
    // Here a whole bracketed note is dropped; B0 and A1 left side by side would read as the
    // character B0 A1.
    EXPECT_FALSE(TitlesMeet("\xb0(x)\xa1", "\xb0\xa1"));
}
