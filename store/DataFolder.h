#pragma once
#include <QString>

// The data folder (AppDir): $QUILLORY_HOME when set, else ~/.local/share/quillory/.
// Beneath it: database/set.ini, database/db.dat, database/BFA.dat, backup/, and the lock file
// quillory.lock while the program runs.
namespace DataFolder {
// The folder path, ending in "/".
QString appDir();
// The lock file a running program holds in the folder.
QString lockFilePath(const QString &appDir);
// Lays what the program is installed with into the folder before anything else. A new folder
// (no database/set.ini yet) gets the folders, database/db.dat with the base database unless
// one is there, and then database/set.ini with KP/ISFIRSTRUN=1. In an installed folder (set.ini
// present) nothing is created: a missing db.dat stays missing. Either way the folders are made
// owner-only (0700) and set.ini and db.dat owner-only (0600). Nothing's content is changed.
// False with a clear Chinese *error when the folder cannot be written.
bool prepare(const QString &appDir, QString *error);
}
