// Where the store lives when the program's folder is read-only.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "bookdata/store_folder.h"
#include "bookdata/file.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Runs `f` as a user without rights on other users' folders: as the user
// "nobody" when the tests run as root (root may write anywhere), in a child
// process; its result comes back through a pipe.
std::string AsPlainUser(const std::function<std::string()>& f)
{
    if (::geteuid() != 0) return f();
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return "no user nobody";
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
        const std::string result = f();
        const bool written = ::write(out[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(out[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child failed";
}

}  // namespace

TEST(StoreFolder, ProgramFolderWhenWritableOrHoldingTheStoreElseTheUsersDataFolder)
{
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);  // others reach into it
    const std::string writable = dir.File("portable/"), readOnly = dir.File("installed/"),
                      readOnlyWithStore = dir.File("old/"), data = dir.File("data");
    for (const std::string& folder : {writable, readOnly, readOnlyWithStore})
        std::filesystem::create_directory(testing_support::PathOf(folder));
    std::filesystem::create_directory(testing_support::PathOf(data));
    std::filesystem::permissions(testing_support::PathOf(data), std::filesystem::perms::all);
    std::filesystem::permissions(testing_support::PathOf(writable), std::filesystem::perms::all);
    WriteBytes(readOnlyWithStore + "sel_book.dat", "1\r\n");
    for (const std::string& folder : {readOnly, readOnlyWithStore})
        ::chmod(folder.c_str(), 0555);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);

    struct Case { const char* name; std::string programFolder; std::string expected; };
    const Case cases[] = {
        {"writable folder", writable, writable},
        {"read-only folder holding a store", readOnlyWithStore, readOnlyWithStore},
        {"read-only folder without a store", readOnly, data + "/Shelvo/"},
    };
    for (const Case& c : cases) EXPECT_EQ(AsPlainUser([&] { return StoreFolder(c.programFolder); }), c.expected) << c.name;
    // The system's program folder is never the store's, even for root,
    // who could write there: an installed program keeps every user's
    // purchases apart.
    EXPECT_EQ(StoreFolder("/usr/bin/"), data + "/Shelvo/");
    EXPECT_FALSE(std::filesystem::exists("/usr/bin/sel_book.dat"));
    EXPECT_TRUE(std::filesystem::is_directory(testing_support::PathOf(data + "/Shelvo")));
    EXPECT_FALSE(std::filesystem::exists(testing_support::PathOf(readOnly + "sel_book.dat")));

    // Without XDG_DATA_HOME: ~/.local/share; without HOME, the home the
    // system knows, never a folder relative to wherever the program started.
    ::unsetenv("XDG_DATA_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string systemHome = ::getpwuid(::getuid())->pw_dir;
    if (!home.empty()) {
        EXPECT_EQ(UserDataFolder(), home + "/.local/share/");
    }
    ::unsetenv("HOME");
    EXPECT_EQ(UserDataFolder(), systemHome + "/.local/share/");
    if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
    for (const std::string& folder : {readOnly, readOnlyWithStore}) ::chmod(folder.c_str(), 0755);
}
