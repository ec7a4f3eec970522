#pragma once

// Timing helpers shared by the benchmarks: best and median of runs, and the
// wall time of an outside tool (the stock sqlite3, unrtf) less its start-up.

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

namespace ulvex::bench {

constexpr int kRuns = 3;

inline double best(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.first();
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

inline double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Wall time of one run of a tool, its output discarded; -1 when it fails.
inline double toolOnceMs(const QString& program, const QStringList& args, const QString& input = {})
{
    QProcess p;
    if (!input.isEmpty())
        p.setStandardInputFile(input);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(900000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1.0;
    }
    return ms(t);
}

// Best of kRuns of `args`, less the best of kRuns of `baseArgs` (the tool's
// start-up on a trivial input).
inline double toolMs(const QString& program, const QStringList& args, const QStringList& baseArgs,
                     const QString& input = {}, const QString& baseInput = {})
{
    QList<double> base, run;
    for (int i = 0; i < kRuns; ++i) {
        base << toolOnceMs(program, baseArgs, baseInput);
        run << toolOnceMs(program, args, input);
    }
    return qMax(0.0, best(run) - best(base));
}

// The stock sqlite3 running a script on a file, less running "select 1".
inline double sqlite3Ms(const QString& file, const QString& script)
{
    QTemporaryFile f;
    QTemporaryFile vazio;
    if (!f.open() || !vazio.open())
        return -1;
    f.write(script.toUtf8());
    f.flush();
    vazio.write("select 1;\n");
    vazio.flush();
    const QStringList args{QStringLiteral("-batch"), QStringLiteral("-bail"), file};
    return toolMs(QStringLiteral("sqlite3"), args, args, f.fileName(), vazio.fileName());
}

} // namespace ulvex::bench
