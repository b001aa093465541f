// The window's notices and questions, as the user reads them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>

namespace messages {

inline const QString kNotHoldingsFile = QStringLiteral("此文件不是标准从《图书管理系统》中导出的库藏图书信息文件");
inline const QString kClearEarlierSelection =
    QStringLiteral("系统中还包含上次选购图书的信息，\r\n是否删除以前的选购信息？");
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
inline const QString kModified = QStringLiteral("修改成功！");
inline const QString kConfirmDelete = QStringLiteral("您确定要删除当前选购图书？");
inline const QString kNothingSelected = QStringLiteral("没有选购任何图书！");
inline const QString kStatusLine = QStringLiteral(" Shelvo 图书采购助手        网站：http://shelvo.example/");

// The vendor's catalogue.
inline const QString kCatalogueLoading = QStringLiteral("正在读取征订目录，请等待...");

inline QString CatalogueLoaded(const QString& file, std::size_t titles, std::size_t noNumber, std::size_t noTitle,
                               std::size_t damaged)
{
    QString text = QStringLiteral("征订目录“%1”已读入，共%2种图书。").arg(file).arg(titles);
    if (noNumber + noTitle > 0)
        text += QStringLiteral("\r\n跳过%1行：无有效书号的%2行，无题名的%3行。")
                    .arg(noNumber + noTitle)
                    .arg(noNumber)
                    .arg(noTitle);
    if (damaged > 0) text += QStringLiteral("\r\n有%1处记录损坏，读不出。").arg(damaged);
    return text;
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
inline QString CatalogueOffer(const QString& title, const QString& author, const QString& publisher,
                              const QString& price, const QString& source)
{
    return QStringLiteral("<b><font color=\"#0000c0\">征订目录有此图书，按F9选购</font></b><br>"
                          "题名：%1<br>著者：%2<br>出版社：%3<br>定价：%4元　<font color=\"#606060\">（%5）</font>")
        .arg(title, author, publisher, price.isEmpty() ? QStringLiteral("—") : price, source);
}

// For a book the library holds: only what the catalogue adds, the price.
inline QString HeldOffer(const QString& price, const QString& source)
{
    return QStringLiteral("<b><font color=\"#0000c0\">馆藏已有此书（见上表）。征订目录定价：%1元，按F9以此价选购</font></b>"
                          "<br><font color=\"#606060\">（%2）</font>")
        .arg(price.isEmpty() ? QStringLiteral("—") : price, source);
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

}  // namespace messages
