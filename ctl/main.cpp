// ulvexctl: the command-line companion of Ulvex.

#include "ctl/Ctl.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

QtMessageHandler previousHandler = nullptr;

// The display-less platform's notes say nothing to the user of a command.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg && message.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    // Pictures and reports are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ulvexctl"));
    ulvex::ctl::Output out(stdout);
    ulvex::ctl::Output err(stderr);
    return ulvex::ctl::run(QGuiApplication::arguments().mid(1), out, err);
}
