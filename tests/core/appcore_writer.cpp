// Writes many log lines or settings values, to be run twice at once.
//   appcore_writer log FOLDER/ COUNT USER
//   appcore_writer store FILE COUNT PREFIX
//   appcore_writer hold FILE SECONDS -     (takes the file's lock, says "travado", keeps it)

#include "core/AppContext.h"
#include "core/FileLock.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: appcore_writer log|store TARGET COUNT NAME\n");
        return 2;
    }
    const QString mode = args.at(1);
    const QString target = args.at(2);
    const int count = args.at(3).toInt();
    const QString name = args.at(4);

    ulvex::SettingsStore store(mode == u"store" ? target : QStringLiteral("/nonexistent/ulvex.reg"));
    ulvex::ScriptedDialogService dialogs;
    ulvex::AppContext ctx(&store, &dialogs);
    if (mode == u"log") {
        ctx.config().Log = target;
        for (int i = 0; i < count; ++i)
            ctx.fn().Grava_Log(QStringLiteral("INSERT INTO T VALUES (%1)").arg(i), name);
        return 0;
    }
    if (mode == u"hold") {
        ulvex::FileLock lock(target, false, 60000);
        if (!lock.locked())
            return 1;
        std::printf("travado\n");
        std::fflush(stdout);
        QThread::sleep(ulong(count));
        return 0;
    }
    if (mode == u"store") {
        for (int i = 0; i < count; ++i) {
            if (!store.writeInt(QStringLiteral("Software\\Ulvex"), name + QString::number(i), i)) {
                std::fprintf(stderr, "%s\n", qPrintable(store.lastError()));
                return 1;
            }
        }
        return 0;
    }
    return 2;
}
