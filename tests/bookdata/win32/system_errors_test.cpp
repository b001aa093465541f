// The file module on Windows: the system's error numbers, the share mode
// that keeps a second writer out, and binary writes.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bookdata/store_folder.h"
#include "bookdata/errors.h"
#include "bookdata/export.h"
#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/loaded_holdings.h"
#include "bookdata/selection_update.h"
#include "bookdata/textfile.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::PathOf;
using testing_support::Utf8Of;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

int CodeOf(auto&& action)
{
    try {
        action();
    } catch (const IoError& e) {
        return e.code();
    }
    return 0;
}

// Another program that holds a file open, for writing or (with "read") for
// reading, until it is told to let go (its standard input closes).
class OtherProgram {
public:
    OtherProgram(const std::string& path, const std::wstring& mode)
    {
        SECURITY_ATTRIBUTES inherit {sizeof inherit, nullptr, TRUE};
        HANDLE childOut = nullptr, childIn = nullptr;
        if (!::CreatePipe(&out_, &childOut, &inherit, 0) || !::CreatePipe(&childIn, &in_, &inherit, 0))
            throw std::runtime_error("no pipe");
        ::SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command = L"\"" + PathOf(ProgramFolder() + "hold_file.exe").wstring() + L"\" \"" +
                               PathOf(path).wstring() + L"\" " + mode;
        const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                              &startup, &process_);
        ::CloseHandle(childOut);
        ::CloseHandle(childIn);
        if (!started) throw std::runtime_error("hold_file.exe did not start");
        char reply[8] = {};
        DWORD n = 0;
        ::ReadFile(out_, reply, 4, &n, nullptr);
        held_ = std::string(reply, n) == "held";
    }
    ~OtherProgram()
    {
        ::CloseHandle(in_);
        ::WaitForSingleObject(process_.hProcess, 10000);
        ::CloseHandle(process_.hProcess);
        ::CloseHandle(process_.hThread);
        ::CloseHandle(out_);
    }
    bool held() const { return held_; }

private:
    HANDLE in_ = nullptr, out_ = nullptr;
    PROCESS_INFORMATION process_ {};
    bool held_ = false;
};

}  // namespace

TEST(IoCodeFromSystemError, KeepsTheSystemsNumbers)
{
    struct Case { int err; int code; };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, 2}, {ERROR_PATH_NOT_FOUND, 3}, {ERROR_TOO_MANY_OPEN_FILES, 4},
        {ERROR_ACCESS_DENIED, 5},  {ERROR_SHARING_VIOLATION, 32}, {ERROR_HANDLE_DISK_FULL, 112},
        {ERROR_DISK_FULL, 112},    {ERROR_INVALID_NAME, 123},
    };
    for (const Case& c : cases) EXPECT_EQ(IoCodeFromSystemError(c.err, "x"), c.code) << c.err;
}

TEST(Files, OthersMayReadAnOpenFileButNotWriteIt)
{
    TempDir dir;
    const std::string path = dir.File("f.txt");
    WriteBytes(path, "line\r\n");
    {
        TextReader reader(path);
        EXPECT_EQ(TextReader(path).ReadLine(), "line");
        EXPECT_EQ(CodeOf([&] { TextWriter writer(path); }), 32);
        EXPECT_EQ(reader.ReadLine(), "line");
    }
    {
        TextWriter writer(path);
        EXPECT_EQ(CodeOf([&] { TextReader reader(path); }), 32);
        EXPECT_EQ(CodeOf([&] { TextWriter other(path); }), 32);
        writer.WriteLine("new");
        writer.Close();
    }
    EXPECT_EQ(ReadBytes(path), "new\r\n");
}

TEST(Files, ErrorNumbersOfRealFailures)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    EXPECT_EQ(CodeOf([&] { InFile in(dir.File("missing")); }), 2);
    EXPECT_EQ(CodeOf([&] { InFile in(dir.File("nofolder\\missing")); }), 3);
    EXPECT_EQ(CodeOf([&] { OutFile out(dir.File("nofolder/new")); }), 3);
    EXPECT_EQ(CodeOf([&] { InFile in(dir.File("folder")); }), 5);
    EXPECT_EQ(CodeOf([&] { OutFile out(dir.File("folder")); }), 5);
    EXPECT_EQ(CodeOf([&] { InFile in(testing_support::Utf8Of(dir.path()) + "\\bad\xff name"); }), ERROR_INVALID_NAME);
    EXPECT_EQ(IoError(112).what(), std::string("I/O error 112"));
}

TEST(Files, ProgramFolderEndsWithABackslash)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(FileExists(folder + "hold_file.exe"));
}

// Whether another program writes or only reads the store (or, for a reset,
// the scratch copy), every change is refused with error 32 and the store
// stays as it was.
TEST(SelectionStore, ChangesWhileAnotherProgramHoldsTheFilesFailWithError32)
{
    TempDir dir;
    const std::string path = dir.File("sel_book.dat"), tmp = dir.File("sel_book.tmp");
    const std::string store = "3\r\n1^^9787111111111^^A^^P^^1.00^^1\r\n";
    struct Case { const char* change; std::function<void()> run; bool holdsScratch; };
    const Case changes[] = {
        {"save", [&] { SaveSelectionEntry(path, tmp, "9787222222222", "B", "Q", 2.5, 2, kNewEntry); }, false},
        {"delete", [&] { DeleteSelectionEntry(path, tmp, 1); }, false},
        {"reset", [&] { ResetSelection(path, tmp); }, false},
        {"reset", [&] { ResetSelection(path, tmp); }, true},
    };
    // Another program in the middle of a change holds the store's lock.
    {
        WriteBytes(path, store);
        OtherProgram other(StoreLockPath(path), L"write");
        ASSERT_TRUE(other.held());
        EXPECT_EQ(CodeOf(changes[0].run), 32);
        EXPECT_EQ(ReadBytes(path), store);
    }
    for (const std::wstring mode : {L"write", L"read"}) {
        for (const Case& c : changes) {
            SCOPED_TRACE(std::string(c.change) + (c.holdsScratch ? " scratch " : " store ") +
                         (mode == L"read" ? "read" : "write"));
            WriteBytes(path, store);
            WriteBytes(tmp, "");
            OtherProgram other(c.holdsScratch ? tmp : path, mode);
            ASSERT_TRUE(other.held());
            try {
                c.run();
                ADD_FAILURE() << "changed while another program held the file";
            } catch (const IoError& e) {
                EXPECT_EQ(e.code(), 32);
                EXPECT_EQ(ErrorBoxText(e.what()), "I/O error 32.");
            }
            EXPECT_EQ(ReadBytes(path), store);
            EXPECT_FALSE(std::filesystem::exists(ReplacementPath(path)));
        }
    }
    SaveSelectionEntry(path, tmp, "9787222222222", "B", "Q", 2.5, 2, kNewEntry);
    EXPECT_EQ(ReadBytes(path),
              "4\r\n1^^9787111111111^^A^^P^^1.00^^1\r\n3^^9787222222222^^B^^Q^^2.50^^2\r\n");
}

// Wine shows the Linux root as drive Z:, and with it the device that is
// always full; Windows has no such device.
TEST(Files, FullDiskIsError112)
{
    if (!::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) GTEST_SKIP() << "not under Wine";
    TextWriter writer("Z:\\dev\\full");
    writer.WriteLine("x");
    EXPECT_EQ(CodeOf([&] { writer.Close(); }), 112);
}

// Other names of the store: a hard link as the scratch copy is never written,
// a symbolic link as the store is changed where it points, and a device
// is no purchase list.
TEST(Files, LinksAndDevices)
{
    TempDir dir;
    const std::string path = dir.File("sel_book.dat"), tmp = dir.File("sel_book.tmp");
    const std::string store = "3\r\n1^^9787111111111^^A^^P^^1.00^^1\r\n";
    WriteBytes(path, store);
    ASSERT_TRUE(::CreateHardLinkW(PathOf(tmp).c_str(), PathOf(path).c_str(), nullptr));
    EXPECT_EQ(CodeOf([&] { SaveSelectionEntry(path, tmp, "9787222222222", "B", "Q", 2.5, 2, kNewEntry); }), 32);
    EXPECT_EQ(CodeOf([&] { ExportSelection(ExportFormat::Csv, path, tmp, "t", "d"); }), 32);
    EXPECT_EQ(ReadBytes(path), store);
    EXPECT_EQ(CodeOf([&] { ExportSelection(ExportFormat::Csv, path, "NUL", "t", "d"); }), 5);

    std::filesystem::remove(PathOf(tmp));
    const std::string link = dir.File("link.dat");
    // Wine 8 reports success but makes nothing; Windows wants a privilege.
    if (!::CreateSymbolicLinkW(PathOf(link).c_str(), PathOf(path).c_str(), 0) || !FileExists(link))
        GTEST_SKIP() << "no symbolic links here";
    SaveSelectionEntry(link, tmp, "9787222222222", "B", "Q", 2.5, 2, kNewEntry);
    EXPECT_EQ(ReadBytes(path), "4\r\n1^^9787111111111^^A^^P^^1.00^^1\r\n3^^9787222222222^^B^^Q^^2.50^^2\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf(link)));
}

// A device name is refused before it is opened, as a folder is, wherever the
// program opens files: opening a serial port can wait for ever, and writing
// to NUL would report success with nothing written.
TEST(Files, DeviceNamesAreNoFiles)
{
    TempDir dir;
    const std::string store = dir.File("sel_book.dat"), tmp = dir.File("sel_book.tmp");
    WriteBytes(store, "3\r\n1^^9787111111111^^A^^P^^1.00^^1\r\n");
    for (const std::string name : {"NUL", "nul.txt", "CON", "con.htm", "AUX", "aux.csv", "PRN", "COM1", "com9.xlsx",
                                   "LPT1", "LPT9.htm"}) {
        SCOPED_TRACE(name);
        for (const std::string& path : {name, dir.File(name)}) {
            EXPECT_EQ(CodeOf([&] { InFile file(path); }), 5);
            EXPECT_EQ(CodeOf([&] { IsHoldingsFile(path); }), 5);
            EXPECT_EQ(CodeOf([&] { LoadedHoldings holdings(path); }), 5);
            EXPECT_EQ(CodeOf([&] { OutFile file(path, std::vector<std::string>{}); }), 5);
            EXPECT_EQ(CodeOf([&] { ExportSelection(ExportFormat::Html, store, path, "t", "d"); }), 5);
            EXPECT_EQ(CodeOf([&] { WriteFileAtomically(path, "x"); }), 5);
            EXPECT_EQ(CodeOf([&] { FileLock lock(path + "\\sel_book.dat.lock", std::chrono::milliseconds(0)); }), 5);
            EXPECT_FALSE(FileExists(path));
            EXPECT_FALSE(StampOf(path));
            EXPECT_FALSE(IsWritableFolder(path + "\\"));
        }
    }
}

// The store's folder: the program's when files may be made there, else the
// user's LOCALAPPDATA\Shelvo, made when missing.
TEST(Files, StoreFolderFallsBackToLocalAppData)
{
    TempDir dir;
    const std::string writable = Utf8Of(dir.path()) + "\\";
    EXPECT_TRUE(IsWritableFolder(writable));
    EXPECT_EQ(StoreFolder(writable), writable);
    const std::string gone = writable + "gone\\";
    EXPECT_FALSE(IsWritableFolder(gone));
    wchar_t local[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
    ASSERT_GT(n, 0u);
    const std::string expected = Utf8Of(std::filesystem::path(std::wstring(local, n))) + "\\Shelvo\\";
    EXPECT_EQ(UserDataFolder() + "Shelvo\\", expected);
    EXPECT_EQ(StoreFolder(gone), expected);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(expected)));
}

// A library that opens files by a narrow name reaches every file, also one
// whose name the ANSI code page cannot write.
TEST(Files, NarrowPathsOpenWithTheCRuntime)
{
    TempDir dir;
    for (const char* name : {"plain.xls", "\xe7\x9b\xae\xe5\xbd\x95 \xe7\x94\xb2.xls",  // 目录 甲.xls
                             "\xc3\x9f\xf0\x9f\x98\x80.xls"}) {                          // ß😀.xls
        const std::string path = dir.File(name);
        WriteBytes(path, "bytes");
        std::FILE* file = std::fopen(NarrowPath(path).c_str(), "rb");
        EXPECT_NE(file, nullptr) << name;
        if (file) std::fclose(file);
    }
    EXPECT_THROW(NarrowPath(dir.File("\xc3\x9f-missing.xls")), IoError);
}
