/*
 * When the process runs as root, this reruns the current test function in a fresh copy of the test
 * program as user nobody, then turns the copy's result into a pass or failure of the caller.
 * runCopy makes a scratch folder every user may write, and points TMPDIR, HOME and the working
 * directory at it. It starts the copy through runuser with the function name, and the data tag if
 * any, as its only argument. It waits up to two minutes and then checks both the exit status and
 * the printed PASS line. ranAsUnprivilegedUser calls it only when the effective user id is 0.
 */
#include "Unprivileged.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Runs the copy and reports whether it passed; *output receives what it printed.
bool runCopy(QString *output)
{
    // Because search paths are given, runuser is looked for only in /usr/sbin and /sbin, not along
    // PATH.
    const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (runuser.isEmpty()) {
        *output = QStringLiteral("runuser is not installed");
        return false;
    }
    // A folder of its own the unprivileged copy can write its temporary files into.
    QTemporaryDir scratch;
    // The folder is created by root, so it is opened to everyone (mode 777); otherwise nobody
    // could not write its temporary files there.
    if (!scratch.isValid()
        || !QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                      | QFile::WriteOther | QFile::ExeOther)) {
        *output = QStringLiteral("cannot make a scratch folder");
        return false;
    }
    // QTest takes "function:tag" to run just one data row, so a data-driven test reruns only the
    // row that called this; the bare name is kept for matching the PASS line.
    const QString name = QString::fromLatin1(QTest::currentTestFunction());
    QString function = name;
    if (QTest::currentDataTag()) function += QLatin1Char(':') + QString::fromLocal8Bit(QTest::currentDataTag());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), scratch.path());
    env.insert(QStringLiteral("HOME"), scratch.path());
    // Dropped so the copy does not try to use root's runtime folder.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // Some test programs make no application object.
    const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                      : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    QProcess copy;
    copy.setProcessEnvironment(env);
    copy.setWorkingDirectory(scratch.path());
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(runuser, {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                         self, function});
    // On a timeout the copy is killed and then waited for, so no child outlives the test; the
    // error string goes into the failure text.
    if (!copy.waitForFinished(120000)) {
        copy.kill();
        copy.waitForFinished();
        *output = QStringLiteral("the copy did not finish: ") + copy.errorString();
        return false;
    }
    *output = QString::fromLocal8Bit(copy.readAll());
    // It must have run the function as another user and passed it, not skipped it.
    const QRegularExpression passedLine(QStringLiteral("^PASS   : \\S+::%1\\(").arg(QRegularExpression::escape(name)),
                                        QRegularExpression::MultilineOption);
    // Exit code 0 alone is not enough, because a copy whose function skipped (a QSKIP) also exits
    // 0. A PASS line naming this function must appear in the merged output.
    return copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0 && output->contains(passedLine);
}

}

bool ranAsUnprivilegedUser()
{
    // Not root: the caller's own checks already prove something, so nothing is rerun.
    if (geteuid() != 0) return false;
    QString output;
    const bool passed = runCopy(&output);
    // True is returned even when the copy failed, so the caller returns instead of repeating its
    // checks as root; the failure carries the copy's output.
    if (!passed) QTest::qFail(qPrintable(QStringLiteral("as user nobody:\n") + output), __FILE__, __LINE__);
    return true;
}
