// export_sample FOLDER: writes a store of one purchase with a Chinese title
// into FOLDER and exports it as FOLDER/list.htm, as the window's export does.
#include <cstdio>
#include <string>

#include "bookdata/export.h"
#include "bookdata/file.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: export_sample FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // 1^^9787302000006^^算法导论^^机械工业出版社^^128.00^^1
    bookdata::WriteFileAtomically(folder + "/sel_book.dat",
                                  "1\r\n1^^9787302000006^^\xcb\xe3\xb7\xa8\xb5\xbc\xc2\xdb^^\xbb\xfa\xd0\xb5\xb9\xa4"
                                  "\xd2\xb5\xb3\xf6\xb0\xe6\xc9\xe7^^128.00^^1\r\n");
    bookdata::ExportSelection(bookdata::ExportFormat::Html, folder + "/sel_book.dat", folder + "/list.htm",
                              "1 1 128.00", "2026-12-15");
    return 0;
}
