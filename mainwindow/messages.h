// The window's notices and questions, as the user reads them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace messages {

inline const QString kNotHoldingsFile = QStringLiteral("此文件不是标准从《图书管理系统》中导出的库藏图书信息文件");
inline const QString kClearEarlierSelection =
    QStringLiteral("系统中还包含上次选购图书的信息，\r\n是否删除以前的选购信息？");
// Below the question: what a Yes deletes, where it is kept, and whether
// another copy of the program is using the store now.
inline QString ClearEarlierSelection(const QString& totals, const QString& backup, bool othersUsingIt)
{
    QString text = kClearEarlierSelection + QStringLiteral("\r\n\r\n现有选购信息：%1。\r\n删除前另存为备份“%2”，可以恢复。").arg(totals, backup);
    if (othersUsingIt)
        text += QStringLiteral("\r\n\r\n注意：另一个 Shelvo 正在使用这些选购信息，删除后它的选购也一并清空！");
    return text;
}
inline const QString kBookIdEmpty = QStringLiteral("标准书号不能为空");
inline const QString kTitleEmpty = QStringLiteral("题名不能为空");
inline const QString kIsbnAndTitleEmpty = QStringLiteral("ISBN号和题名不能全部为空！");
inline const QString kBadPrice = QStringLiteral("单价有错！");
inline const QString kBadCopies = QStringLiteral("需购册数有错！");
inline const QString kUnstorableText =
    QStringLiteral("ISBN号、题名或出版社中有不能保存的字符（“^^”、末尾的“^”或换行）！");
inline const QString kAdded = QStringLiteral("增加成功！");
inline QString StoreCannotBeMade(const QString& folder, const QString& why)
{
    return QStringLiteral("无法在文件夹“%1”中建立选购信息文件（%2）。\n"
                          "请把 Shelvo 复制到可以写入的文件夹（如桌面或U盘）中运行，或使这个文件夹可以写入。")
        .arg(folder, why);
}
inline const QString kWrongCheckDigit = QStringLiteral("书号校验位有误，请核对");
inline const QString kStoreWrongCheckDigit = QStringLiteral("书号校验位有误，请核对。\n仍要保存此图书吗？");
inline const QString kNotChosen = QStringLiteral("暂时没有采购此图书，点击F9采购增加");
// The selection notice when the book searched was chosen already.
inline QString AlreadyChosen(std::int64_t copies) { return QStringLiteral("本次已选购%1册").arg(copies); }
inline QString AddAnotherLine(std::int64_t copies)
{
    return QStringLiteral("本次已选购此书%1册，仍要再增加吗？").arg(copies);
}
inline const QString kStoreWithoutTitle = QStringLiteral("题名为空，书商无法据此配书。\n仍要保存此图书吗？");
inline const QString kModified = QStringLiteral("修改成功！");
inline const QString kConfirmDelete = QStringLiteral("您确定要删除当前选购图书？");
inline const QString kNothingSelected = QStringLiteral("没有选购任何图书！");
inline const QString kStatusLine = QStringLiteral(" Shelvo 图书采购助手        网站：http://shelvo.example/");

// The vendor's catalogue.
inline const QString kCatalogueLoading = QStringLiteral("正在读取征订目录，请等待...");

// The fields of a catalogue, as the notice after loading names them.
inline const QString kFieldBookNumber = QStringLiteral("书号");
inline const QString kFieldTitle = QStringLiteral("题名");
inline const QString kFieldVolume = QStringLiteral("分卷册");
inline const QString kFieldSubtitle = QStringLiteral("副题名");
inline const QString kFieldAuthor = QStringLiteral("著者");
inline const QString kFieldPublisher = QStringLiteral("出版社");
inline const QString kFieldDate = QStringLiteral("出版时间");
inline const QString kFieldPrice = QStringLiteral("定价");
inline const QString kFieldClassNumber = QStringLiteral("分类号");

// The notice after loading is these lines, the first one first.
inline QString CatalogueLoaded(const QString& file, std::size_t titles)
{
    return QStringLiteral("征订目录“%1”已读入，共%2种图书。").arg(file).arg(titles);
}

// "书号 ← 书号/ISBN": the field and the heading of the column it was read from.
inline QString ColumnTaken(const QString& field, const QString& heading)
{
    return QStringLiteral("%1 ← %2").arg(field, heading);
}

// The columns a table was read by and the fields it has none for; `sheet`
// empty for a text file, or when every sheet was read alike.
inline QString CatalogueColumns(const QString& sheet, const QStringList& taken, const QStringList& missing)
{
    QString text = sheet.isEmpty() ? QStringLiteral("所用的列：") : QStringLiteral("工作表“%1”所用的列：").arg(sheet);
    text += taken.join(QStringLiteral("，"));
    if (!missing.isEmpty()) text += QStringLiteral("；没有%1列").arg(missing.join(QStringLiteral("、")));
    return text + QStringLiteral("。");
}

inline QString MoreSheets(std::size_t sheets)
{
    return QStringLiteral("……共%1个工作表。").arg(sheets);
}

// A column taken that gave no record a value.
inline QString CatalogueColumnEmpty(const QString& sheet, const QString& heading, const QString& field)
{
    const QString where = sheet.isEmpty() ? QString() : QStringLiteral("工作表“%1”的").arg(sheet);
    return QStringLiteral("注意：%1“%2”列一个%3也没有读出，这些图书都没有%3。").arg(where, heading, field);
}

inline QString CatalogueSkipped(std::size_t noNumber, std::size_t noTitle)
{
    return QStringLiteral("跳过%1行：无有效书号的%2行，无题名的%3行。").arg(noNumber + noTitle).arg(noNumber).arg(noTitle);
}

// Book numbers Excel wrote into CSV as numbers; `example` as written.
inline QString CatalogueScientific(std::size_t rows, const QString& example)
{
    return QStringLiteral("其中%1行的书号是科学计数法（如“%2”），位数已经丢失，读不出书号："
                          "请供应商在 Excel 中把书号列设为文本格式、填好完整书号后重新保存，或直接提供 Excel 文件。")
        .arg(rows)
        .arg(example);
}

inline QString CatalogueDuplicates(std::size_t numbers, std::size_t extraRows)
{
    return QStringLiteral("有%1个书号在目录中不止出现一次（多出%2行），都已读入：查到时列出每一处的定价，按F9取第一处。")
        .arg(numbers)
        .arg(extraRows);
}

inline QString CatalogueDamaged(std::size_t damaged)
{
    return QStringLiteral("有%1处记录损坏，读不出。").arg(damaged);
}

inline QString CatalogueRefused(const QString& file, const QString& reason)
{
    return QStringLiteral("“%1”没有读入，原来的征订目录不变。\r\n%2").arg(file, reason);
}

inline QString CatalogueNotReread(const QString& file, const QString& reason)
{
    return QStringLiteral("征订目录“%1”已改变，但重新读入失败，仍使用上次读入的内容。\r\n%2").arg(file, reason);
}

// The catalogue's record for the book searched; its texts are escaped HTML.
// `chosen` copies of it are chosen on this trip already.
inline QString CatalogueOffer(const QString& title, const QString& author, const QString& publisher,
                              const QString& price, const QString& source, std::int64_t chosen = 0)
{
    const QString headline = chosen > 0 ? QStringLiteral("<font color=\"#d06000\">征订目录有此图书，本次已选购%1册</font>").arg(chosen)
                                        : QStringLiteral("<font color=\"#0000c0\">征订目录有此图书，按F9选购</font>");
    return QStringLiteral("<b>%1</b><br>"
                          "题名：%2<br>著者：%3<br>出版社：%4<br>定价：%5元　<font color=\"#606060\">（%6）</font>")
        .arg(headline, title, author, publisher, price.isEmpty() ? QStringLiteral("—") : price, source);
}

// For a book the library holds: only what the catalogue adds, the price.
inline QString HeldOffer(const QString& price, const QString& source, std::int64_t chosen = 0)
{
    const QString shown = price.isEmpty() ? QStringLiteral("—") : price;
    const QString headline =
        chosen > 0 ? QStringLiteral("<font color=\"#d06000\">馆藏已有此书（见上表），本次已选购%1册。征订目录定价：%2元</font>")
                         .arg(chosen)
                         .arg(shown)
                   : QStringLiteral("<font color=\"#0000c0\">馆藏已有此书（见上表）。征订目录定价：%1元，按F9以此价选购</font>")
                         .arg(shown);
    return QStringLiteral("<b>%1</b><br><font color=\"#606060\">（%2）</font>").arg(headline, source);
}

// Another record of the catalogue under the same book number: its price,
// its title when not the first one's (empty otherwise), where it is.
inline QString OtherOffer(const QString& price, const QString& title, const QString& origin)
{
    const QString shown = price.isEmpty() ? QStringLiteral("—") : price;
    return title.isEmpty() ? QStringLiteral("%1元（%2）").arg(shown, origin)
                           : QStringLiteral("%1元 %2（%3）").arg(shown, title, origin);
}

// Below the offer: the other records of its book number, `records` in all
// with the first; escaped HTML.
inline QString OtherOffers(const QStringList& others, std::size_t records)
{
    QString text = QStringLiteral("<br><font color=\"#c00000\">此书号在征订目录中有%1处，另有：%2")
                       .arg(records)
                       .arg(others.join(QStringLiteral("；")));
    if (records - 1 > static_cast<std::size_t>(others.size())) text += QStringLiteral("……");
    return text + QStringLiteral("。F9取第一处。</font>");
}

inline QString SameTitleRow(const QString& number, const QString& title, const QString& publisher,
                            const QString& stock)
{
    return QStringLiteral("%1　%2　%3　库存%4").arg(number, title, publisher, stock);
}

// Above the catalogue's record: the books held under the same title.
inline QString SameTitleHeld(const QStringList& rows, std::size_t found)
{
    QString text = QStringLiteral("<b><font color=\"#c00000\">馆藏有同名图书（书号不同），请核对：</font></b>");
    for (const QString& row : rows) text += "<br><font color=\"#c00000\">" + row + "</font>";
    if (found > static_cast<std::size_t>(rows.size()))
        text += QStringLiteral("<br><font color=\"#c00000\">……共%1种</font>").arg(found);
    return text + "<br>";
}

inline QString FilesInUse(const QString& holdings, const QString& catalogue, std::size_t titles)
{
    return QStringLiteral(" 馆藏：%1    征订目录：%2（%3种）").arg(holdings.isEmpty() ? QStringLiteral("未选择") : holdings)
        .arg(catalogue)
        .arg(titles);
}

// Team buying.
inline QString TeamNotStarted(const QString& why)
{
    return QStringLiteral("%1。\n本机不连接团队服务器，独自工作。").arg(why);
}

inline QString ColleaguesPurchase(const QString& buyer)
{
    return QStringLiteral("这是“%1”选购的图书，只能由其本人修改或删除。").arg(buyer);
}

inline const QString kOwnPurchaseElsewhere =
    QStringLiteral("这是本人在另一个文件夹（或另一台电脑）中选购的图书，请在那里修改或删除。");

inline QString TeamConnected(const QString& server, const QString& buyer)
{
    return QStringLiteral("团队：已连接 %1（%2）").arg(server, buyer);
}
inline QString TeamConnecting(const QString& server) { return QStringLiteral("团队：正在连接 %1……").arg(server); }
inline QString TeamOffline(const QString& why)
{
    return QStringLiteral("团队：离线，选购照常保存在本机，连上后自动发送（%1）").arg(why);
}
inline QString TeamRefused(const QString& why) { return QStringLiteral("团队：%1").arg(why); }
inline const QString kTeamBusy = QStringLiteral("团队：服务器忙，选购照常保存在本机，稍后自动发送");
inline const QString kTeamSilent = QStringLiteral("团队：服务器无响应，选购照常保存在本机，连上后自动发送");
inline QString TeamNote(const QString& note) { return QStringLiteral("；注意：%1").arg(note); }

// The trip's terms (trip.ini).
inline QString TermsRefused(const QString& why)
{
    return QStringLiteral("%1\n\n本次不按采购条件（预算、书商折扣、经费、复本上限）计算；改正文件后重新启动 Shelvo。").arg(why);
}
inline QString PurchaseTermsUnreadable(const QString& why)
{
    return QStringLiteral("各选购图书的书商、折扣和经费（sel_book.trip）无法读取：%1").arg(why);
}
inline QString TermsNotSaved(const QString& why)
{
    return QStringLiteral("采购条件没有保存（%1），请再试一次。").arg(why);
}
// Before a purchase that goes over the budget, a fund or the copy limit:
// one line for each.
inline QString StoreOverrun(const QStringList& overruns)
{
    return overruns.join(QStringLiteral("\n")) + QStringLiteral("\n\n仍要选购此图书吗？");
}
// The current vendor and fund in the status line, and how to switch them.
inline QString TripInView(const QString& vendor, const QString& fund)
{
    QString text = QStringLiteral(" 书商：%1").arg(vendor.isEmpty() ? QStringLiteral("无") : vendor);
    if (!fund.isEmpty()) text += QStringLiteral("  经费：%1").arg(fund);
    return text + QStringLiteral("（Ctrl+数字换书商，Alt+数字换经费）");
}
// What the copies typed cost: "码洋51.60元，实洋38.70元（新华书店 75折）".
inline QString EntryCost(const QString& list, const QString& net, const QString& vendor)
{
    return QStringLiteral("码洋%1元，实洋%2元%3").arg(list, net, vendor.isEmpty() ? QString() : "（" + vendor + "）");
}

}  // namespace messages
