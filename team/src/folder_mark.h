// Which copy of a store's folder is the one the team hears: a mark kept in
// team.id after the store's id, renewed when the folder turns up in another
// place (another folder or another computer) and checked by the server, so
// that a copied folder is told rather than fighting the original over the
// store's purchases.
//   team.id:  <store id>
//             folder=<this folder's mark>
//             was=<the mark it had before it moved, until the server took the new one>
//             place=<computer>|<folder>
#pragma once

#include <string>

namespace team {

struct FolderMark {
    std::string now;  // the mark this folder writes with; empty in a team.id of before marks
    std::string was;  // the mark it replaces, until the server has taken `now`
};

// The mark of the folder holding `storePath`, renewed (and team.id written)
// when the folder is in a place other than where the mark was made. Raises
// bookdata::IoError when team.id cannot be read or written.
FolderMark ReadFolderMark(const std::string& storePath);

// Records that the server took `mark`: the mark before it is forgotten.
void ForgetEarlierMark(const std::string& storePath, const FolderMark& mark);

// This computer's name; one implementation per system.
std::string MachineName();

}  // namespace team
