#pragma once
#include <QString>

// The data folder (AppDir): $QUILLORY_HOME when set, else ~/.local/share/quillory/.
// Beneath it: database/set.ini, database/db.dat, database/BFA.dat, backup/.
namespace DataFolder {
// The folder path, ending in "/".
QString appDir();
// Lays what the program is installed with into the folder before anything else: creates the
// folders, database/set.ini with KP/ISFIRSTRUN=1 when it is missing, and database/db.dat with
// the base database when it is missing. Nothing existing is changed. False with a clear
// Chinese *error when the folder cannot be written.
bool prepare(const QString &appDir, QString *error);
}
