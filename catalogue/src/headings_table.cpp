// The names catalogues' headings are made of, as keys (see HeadingKey). A
// heading holding a name is that name's column (see MatchHeading): a name
// that would be taken wrongly within a longer heading ("书号" in "索书号",
// "价格" in "折扣价格") needs that heading, or its qualifier, as Other. To
// recognise another heading, add a line.
#include "headings_table.h"

namespace catalogue {

const HeadingName kHeadingNames[] = {
    {"isbn", Column::BookNumber, 0},
    {"书号", Column::BookNumber, 0},
    {"标准书号", Column::BookNumber, 0},
    {"国际标准书号", Column::BookNumber, 0},
    {"isbn号", Column::BookNumber, 0},
    {"isbn书号", Column::BookNumber, 0},
    {"条码", Column::BookNumber, 1},
    {"条形码", Column::BookNumber, 1},
    {"图书条码", Column::BookNumber, 1},
    {"ean", Column::BookNumber, 1},

    {"题名", Column::Title, 0},
    {"书名", Column::Title, 0},
    {"正题名", Column::Title, 0},
    {"图书名称", Column::Title, 0},
    {"书刊名称", Column::Title, 0},
    {"书刊名", Column::Title, 0},
    {"title", Column::Title, 0},
    {"品名", Column::Title, 1},

    {"分卷册", Column::Volume, 0},
    {"卷册", Column::Volume, 0},
    {"分册", Column::Volume, 0},
    {"分册名", Column::Volume, 0},
    {"分册题名", Column::Volume, 0},
    {"卷次", Column::Volume, 0},
    {"volume", Column::Volume, 0},

    {"副题名", Column::Subtitle, 0},
    {"副书名", Column::Subtitle, 0},
    {"其他题名", Column::Subtitle, 1},
    {"其它题名", Column::Subtitle, 1},
    {"subtitle", Column::Subtitle, 0},

    {"责任者", Column::Author, 0},
    {"著者", Column::Author, 0},
    {"作者", Column::Author, 0},
    {"编著者", Column::Author, 0},
    {"著作者", Column::Author, 0},
    {"著译者", Column::Author, 0},
    {"第一责任者", Column::Author, 0},
    {"主要责任者", Column::Author, 0},
    {"责任者说明", Column::Author, 0},
    {"编者", Column::Author, 1},
    {"主编", Column::Author, 1},
    {"author", Column::Author, 0},

    {"出版社", Column::Publisher, 0},
    {"出版者", Column::Publisher, 0},
    {"出版单位", Column::Publisher, 0},
    {"出版商", Column::Publisher, 0},
    {"出版发行", Column::Publisher, 1},
    {"版别", Column::Publisher, 1},
    {"publisher", Column::Publisher, 0},

    {"出版时间", Column::Date, 0},
    {"出版年", Column::Date, 0},
    {"出版日期", Column::Date, 0},
    {"出版年月", Column::Date, 0},
    {"出版年份", Column::Date, 0},
    {"date", Column::Date, 0},
    {"publicationdate", Column::Date, 0},
    {"pubdate", Column::Date, 0},
    {"year", Column::Date, 1},

    {"定价", Column::Price, 0},
    {"价格", Column::Price, 0},
    {"单价", Column::Price, 0},
    {"price", Column::Price, 0},
    {"码洋", Column::Price, 1},  // the price times the copies: only without a price column

    {"中图分类号", Column::ClassNumber, 0},
    {"分类号", Column::ClassNumber, 0},
    {"中图法分类号", Column::ClassNumber, 0},
    {"中图分类", Column::ClassNumber, 0},
    {"class", Column::ClassNumber, 0},
    {"classification", Column::ClassNumber, 0},
    {"clc", Column::ClassNumber, 0},

    // Titles that are not the book's.
    {"丛书", Column::Other, 0},
    {"丛书名", Column::Other, 0},
    {"丛编", Column::Other, 0},
    {"丛编题名", Column::Other, 0},
    {"series", Column::Other, 0},
    {"系列", Column::Other, 0},
    {"并列题名", Column::Other, 0},
    {"原书名", Column::Other, 0},
    {"原题名", Column::Other, 0},
    {"拼音", Column::Other, 0},
    // Numbers that are not the book's.
    {"索书号", Column::Other, 0},
    {"征订号", Column::Other, 0},
    {"序号", Column::Other, 0},
    // Prices that are not the list price: after a discount, of all copies, in another currency.
    {"实洋", Column::Other, 0},
    {"折扣", Column::Other, 0},
    {"折后", Column::Other, 0},
    {"优惠", Column::Other, 0},
    {"金额", Column::Other, 0},
    {"合计", Column::Other, 0},
    {"外币", Column::Other, 0},
    {"原币", Column::Other, 0},
    {"netprice", Column::Other, 0},
    {"discount", Column::Other, 0},
    {"total", Column::Other, 0},
    // Other columns.
    {"出版地", Column::Other, 0},
    {"页数", Column::Other, 0},
    {"页码", Column::Other, 0},
    {"开本", Column::Other, 0},
    {"尺寸", Column::Other, 0},
    {"装帧", Column::Other, 0},
    {"版次", Column::Other, 0},
    {"印次", Column::Other, 0},
    {"字数", Column::Other, 0},
    {"读者对象", Column::Other, 0},
    {"内容简介", Column::Other, 0},
    {"简介", Column::Other, 0},
    {"册数", Column::Other, 0},
    {"订数", Column::Other, 0},
    {"数量", Column::Other, 0},
    {"备注", Column::Other, 0},
    {"语种", Column::Other, 0},
    {"主题词", Column::Other, 0},
    {"库存", Column::Other, 0},
};

const std::size_t kHeadingNameCount = sizeof kHeadingNames / sizeof kHeadingNames[0];

}  // namespace catalogue
