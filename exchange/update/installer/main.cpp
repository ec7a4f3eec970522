// ulvex-update: replaces the program with a new version and starts it.

#include "exchange/update/installer/Instalador.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ulvex::instalador::Options options;
    // Unset or non-numeric gives 0, which makes the installer scan for any process running the
    // target.
    options.pid = qEnvironmentVariableIntValue("ULVEX_UPDATE_PID");
    if (qEnvironmentVariableIsSet("ULVEX_UPDATE_WAIT_MS"))
        options.waitMs = qEnvironmentVariableIntValue("ULVEX_UPDATE_WAIT_MS");
    // Detached with no arguments, so the new program outlives the installer.
    options.start = [](const QString& program) { return QProcess::startDetached(program, {}); };
    QString error;
    const int status = ulvex::instalador::run(app.arguments().mid(1), options, &error);
    if (status != 0)
        std::fprintf(stderr, "%s\n", error.replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8().constData());
    return status;
}
