#pragma once
// Files and folders the programs create for a user are the user's alone:
// folders 0700, files 0600, set explicitly so the umask does not decide.
// Existing files and folders are left as they are.
#include <QString>

namespace arap {

// Creates the folder and any missing parents; each folder created here is
// made 0700. True when the folder exists afterwards.
bool MakePrivateDir(const QString& path);

// Creates an empty file 0600 unless the file exists; its folder must exist
// (a path into nowhere is not made up). True when the file exists
// afterwards.
bool CreatePrivateFile(const QString& path);

}  // namespace arap
