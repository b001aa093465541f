// The window's notices and questions, as the user reads them.
#pragma once

#include <QString>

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
inline const QString kModified = QStringLiteral("修改成功！");
inline const QString kConfirmDelete = QStringLiteral("您确定要删除当前选购图书？");
inline const QString kNothingSelected = QStringLiteral("没有选购任何图书！");

}  // namespace messages
