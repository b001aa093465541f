/*
 * Keeps the folder's mark in team.id and renews it when the folder turns up elsewhere.
 * ReadFolderMark compares the recorded place with the present one and, if they differ, writes a
 * new mark while holding on to the old one. Server::LinkStore presents both marks to the server;
 * ForgetEarlierMark is for after that has succeeded, since dropping the old mark sooner would
 * leave the server no way to recognise a moved folder.
 */
#include "folder_mark.h"

#include <random>
#include <vector>

#include "bookdata/file.h"
#include "bookdata/text.h"
#include "bookdata/textfile.h"

namespace team {

namespace {

std::string TeamIdPath(const std::string& storePath)
{
    // The separator is kept; for a bare file name npos + 1 wraps to 0 and the result is "team.id".
    return storePath.substr(0, storePath.find_last_of("/\\") + 1) + "team.id";
}

std::string Place(const std::string& storePath)
{
    return MachineName() + "|" + storePath.substr(0, storePath.find_last_of("/\\") + 1);
}

std::string NewMark()
{
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string mark;
    // The low 4 bits choose one hex digit, so 32 rounds make a mark of 128 bits.
    for (int i = 0; i < 32; ++i) mark += kHex[random() & 15];
    return mark;
}

struct TeamId {
    std::string id, now, was, place;
};

// The first line is the store id, the rest key=value in any order. Unknown keys are skipped, so
// they are lost at the next Write.
TeamId Read(const std::string& path)
{
    TeamId file;
    bookdata::TextReader reader(path);
    file.id = bookdata::Trim(reader.ReadLine());
    while (!reader.Eof()) {
        const std::string line = bookdata::Trim(reader.ReadLine());
        // Only the first '=' splits, so a folder whose path contains one comes back whole from
        // `place`.
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "folder") file.now = value;
        if (key == "was") file.was = value;
        if (key == "place") file.place = value;
    }
    return file;
}

void Write(const std::string& path, const TeamId& file)
{
    std::string text = file.id + "\r\nfolder=" + file.now + "\r\n";
    // Left out when empty, which Read gives back as an empty `was`.
    if (!file.was.empty()) text += "was=" + file.was + "\r\n";
    text += "place=" + file.place + "\r\n";
    bookdata::WriteFileAtomically(path, text);
}

}  // namespace

FolderMark ReadFolderMark(const std::string& storePath)
{
    const std::string path = TeamIdPath(storePath);
    TeamId file = Read(path);
    const std::string here = Place(storePath);
    if (file.now.empty() || file.place != here) {
        // Moved or copied here (or marked for the first time): a new mark,
        // which the server takes in place of the old one unless another
        // copy took it first.
        if (file.was.empty()) file.was = file.now.empty() ? std::string("-") : file.now;
        // The old mark was saved above before being overwritten here. A `was` still waiting is
        // kept: a folder marked A that moves twice before the server hears of it goes to was=A,
        // now=B and then was=A, now=C, and A is the mark the server still knows.
        file.now = NewMark();
        file.place = here;
        Write(path, file);
    }
    return {file.now, file.was};
}

void ForgetEarlierMark(const std::string& storePath, const FolderMark& mark)
{
    if (mark.was.empty()) return;
    const std::string path = TeamIdPath(storePath);
    TeamId file = Read(path);
    // The file has been given another mark since, so its `was` belongs to that one and must stay.
    if (file.now != mark.now) return;
    file.was.clear();
    Write(path, file);
}

}  // namespace team
