#pragma once

// Runs the built ulvexctl binary as an administrator would and collects
// its exit status and output.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ulvex::test {

struct CtlRun {
    int code = -1; // -1: did not finish or crashed
    QString out;
    QString err;
};

// `env` adds to (or replaces in) the system environment.
inline CtlRun runUlvexctl(const QStringList& args, const QList<QPair<QString, QString>>& env = {},
                          int timeoutMs = 300000)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env)
        e.insert(name, value);
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(ULVEX_BIN_DIR "/ctl/ulvexctl"), args);
    CtlRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace ulvex::test
