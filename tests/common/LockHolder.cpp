// A stand-in for another running program: holds the lock of the data folder named by its
// argument, prints "locked" once it has it (or "busy" and ends with 1 when it cannot have it),
// and keeps it until its standard input closes. Killed, it leaves a stale lock file behind, as
// a program that crashed does.
#include "DataFolder.h"

#include <QCoreApplication>
#include <QLockFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    QLockFile lock(DataFolder::lockFilePath(QString::fromLocal8Bit(argv[1])));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        std::puts("busy");
        return 1;
    }
    std::puts("locked");
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    return 0;
}
