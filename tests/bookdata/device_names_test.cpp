/*
 * Checks which paths reach a Windows device: a folder part counts as well as the last one, and
 * case is ignored.
 */
#include <gtest/gtest.h>

#include "bookdata/file.h"

using bookdata::NamesWindowsDevice;

TEST(NamesWindowsDevice, AnyPartWithAnyExtensionInAnyCase)
{
    for (const char* path : {"NUL", "nul", "NUL.txt", "nul.tar.gz", "NUL .csv", "CON", "con.htm", "AUX", "PRN.xlsx",
                             "COM1", "com9.csv", "LPT1", "lpt9.htm", "CONIN$", "conout$", "C:\\trip\\AUX",
                             "C:/trip/aux.txt", "D:\\NUL\\holdings.txt", "\\\\.\\COM1", "C:NUL"})
        EXPECT_TRUE(NamesWindowsDevice(path)) << path;
    // What counts is the text before a part's first dot, so x.NUL and a.con.txt are ordinary
    // names, as are COM0 and COM10.
    for (const char* path : {"", "NULL", "nul_list.txt", "CONSOLE.txt", "COM10", "COM0", "LPT0", "AUXILIARY",
                             "C:\\trip\\holdings.txt", "C:\\con-tents\\a.txt", "prn1", ".nul", "x.NUL", "a.con.txt"})
        EXPECT_FALSE(NamesWindowsDevice(path)) << path;
}
