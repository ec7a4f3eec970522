/*
 * Builds a throwaway users database in a temporary folder, with a settings store, an application
 * context using scripted dialogs, a user-control core and its widget layer on top, so window tests
 * can log in and drive windows. setUp must run before any other member. It points both the store
 * and the context's config at the same users location, turns off automatic start, and sends the
 * layer's terminate request to a counter instead of ending the process. whenModal polls for the
 * next modal window of a given class and passes it to a callback, which lets a test answer a
 * dialog that blocks in exec.
 */
#pragma once

// A users database with its core and widget layer, for the window tests.

#include "AccessTestUtil.h"

#include "access/core/UserControl.h"
#include "access/gui/AccessLayer.h"
#include "core/AppContext.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ulvex::testutil {

struct AccessFixture {
    std::unique_ptr<QTemporaryDir> dir;
    QString users;
    std::unique_ptr<SettingsStore> store;
    ScriptedDialogService dialogs;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TUserControl> core;
    AccessLayer* layer = nullptr;
    int terminated = 0;

    // Returns false if the empty file cannot be made; otherwise returns whether ensureReady
    // succeeded.
    bool setUp()
    {
        dialogs.clear();
        terminated = 0;
        dir = std::make_unique<QTemporaryDir>();
        users = ulvex::testutil::usersLocation(dir->path(), QStringLiteral("usuarios.db"));
        if (!createEmptyDatabase(users))
            return false;
        store = std::make_unique<SettingsStore>(dir->filePath(QStringLiteral("ulvex.reg")));
        store->writeText(QString::fromLatin1(kChave), QStringLiteral("CUser"), users);
        ctx = std::make_unique<AppContext>(store.get(), &dialogs);
        ctx->config().CUser = users;
        core = std::make_unique<TUserControl>(*ctx);
        core->disableAutoStart();
        layer = new AccessLayer(*core, nullptr);
        layer->setTerminateHandler([this] { ++terminated; });
        return core->ensureReady().ok();
    }

    // Releases in reverse order of creation: the core before the context it was built on, and the
    // store before the folder holding its file.
    void tearDown()
    {
        core.reset();
        ctx.reset();
        store.reset();
        dir.reset();
    }

    // Logs in directly (no window).
    bool loginAs(const QString& login, const QString& password)
    {
        return core->CheckCredentials(login, password);
    }
};

// Runs `action` on the next modal window of class T, once it shows.
template <typename T> void whenModal(std::function<void(T*)> action, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Polls every 10 ms and counts elapsed milliseconds; with the default 5000 it gives up after
    // 500 ticks, and the action is then never run.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, waited, timeoutMs] {
        *waited += 10;
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window && *waited < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        if (window)
            action(window);
    });
    timer->start();
}

// Saves a picture of a window for looking at (not part of the checks).
inline void render(QWidget* w, const QString& name)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/ulvex-access-shots");
    QDir().mkpath(folder);
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace ulvex::testutil
