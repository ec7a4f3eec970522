/*
 * Builds a throwaway settings store inside a temporary folder, an application context bound to
 * that store and to scripted dialogs, and seeds the entries the shell reads on start-up. Member
 * order matters: the folder is constructed before the store that lives in it, and the context is
 * destroyed before the dialogs and store it points to. The helpers read and write under the kChave
 * key. shotsFolder picks where rendered windows are saved.
 */
#pragma once

// A settings store in a temporary folder, the scripted dialogs and an
// application context, for driving the shell's windows.

#include "core/AppContext.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace ulvex::testing {

struct ShellFixture {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    ScriptedDialogService dialogs;
    std::unique_ptr<AppContext> ctx;
    QString user = QStringLiteral("fiscal.teste");

    ShellFixture()
    {
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("ulvex.reg")));
        ctx = std::make_unique<AppContext>(store.get(), &dialogs);
        // The lambda captures this, so changing user later changes the user the context reports
        // from then on.
        ctx->setCurrentUserProvider([this] { return user; });
        const QString chave = QString::fromLatin1(kChave);
        store->writeText(chave, QStringLiteral("CUser"), dir.filePath(QStringLiteral("usuarios.db")));
        store->writeText(chave, QStringLiteral("Img"), QStringLiteral("vazio"));
        store->writeText(chave, QStringLiteral("Pesquisa"), QStringLiteral("0"));
        store->writeText(chave, QStringLiteral("PesquisaExata"), QStringLiteral("0"));
        store->writeInt(chave, QStringLiteral("Painel_Prin"), 12104799);
    }

    void text(const QString& name, const QString& value)
    {
        // On a rejected write QVERIFY records a failure and returns from this helper only.
        QVERIFY(store->writeText(QString::fromLatin1(kChave), name, value));
    }
    void integer(const QString& name, int value)
    {
        QVERIFY(store->writeInt(QString::fromLatin1(kChave), name, value));
    }
    void remove(const QString& name) { store->removeValue(QString::fromLatin1(kChave), name); }
    int storedInt(const QString& name) const
    {
        // 101 is returned both when the read fails and as the starting value, so a missing entry
        // never matches the 0 or 1 the tests compare against.
        qint32 v = 101;
        if (store->readInt(QString::fromLatin1(kChave), name, &v) != SettingsStore::Status::Ok)
            return 101;
        return v;
    }
    QString storedText(const QString& name) const
    {
        QString v;
        // The read status is ignored; a failed read yields an empty string.
        store->readText(QString::fromLatin1(kChave), name, &v);
        return v;
    }
};

// Folder for the rendered windows (kept out of the source tree).
inline QString shotsFolder()
{
    // The ULVEX_SHOTS environment variable takes precedence over the temporary folder.
    QString folder = qEnvironmentVariable("ULVEX_SHOTS");
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/ulvex-shots");
    // mkpath also creates any missing parent folders; its result is not checked.
    QDir().mkpath(folder);
    return folder;
}

} // namespace ulvex::testing
