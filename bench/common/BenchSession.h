#pragma once

// The data module on an office file, opened as the program opens it, for the
// benchmarks that drive windows: fresh settings beside it, no SQL shown, the
// SQL log in the benchmark's folder.

#include "core/AppContext.h"
#include "core/Config.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "tests/support/ScriptedDialogService.h"

#include <QFile>

#include <cstdio>
#include <optional>

namespace ulvex::bench {

class Session {
public:
    explicit Session(const QString& settings) : store((QFile::remove(settings), settings)) {}

    bool open(const QString& mainDb, const QString& logFolder)
    {
        store.layDownDefaults();
        store.writeText(QString::fromLatin1(kChave), QStringLiteral("Banco"), mainDb);
        Carrega_Config(ctx);
        ctx.config().Log = logFolder + QLatin1Char('/');
        ctx.config().DM_Mostra_SQL = 0;
        dm.emplace(ctx);
        ctx.setDm(&*dm);
        if (!dm->criar()) {
            std::fprintf(stderr, "data module: %s\n", qPrintable(dialogs.messages().join(QLatin1Char('|'))));
            return false;
        }
        return true;
    }

    SettingsStore store;
    ScriptedDialogService dialogs;
    AppContext ctx{&store, &dialogs};
    std::optional<TDM1> dm;
};

} // namespace ulvex::bench
