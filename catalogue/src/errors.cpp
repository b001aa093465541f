#include "catalogue/errors.h"

#include "catalogue/headings.h"

namespace catalogue {

CatalogueError NotACatalogue()
{
    return CatalogueError(std::string("不是征订目录：在文件中没有找到") + kLookedFor);
}

CatalogueError EncryptedWorkbook()
{
    return CatalogueError("工作簿已加密：请在 Excel 中去掉打开密码，另存后再读入");
}

CatalogueError BrokenFile(const std::string& what)
{
    return CatalogueError("文件已损坏或不完整：" + what);
}

CatalogueError TooLarge(const std::string& limit)
{
    return CatalogueError("文件太大，不予读入：" + limit);
}

}  // namespace catalogue
