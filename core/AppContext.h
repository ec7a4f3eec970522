#pragma once

// The one object through which windows reach shared state: the settings
// store and the copies of its values, the main window's shared fields, the
// dialog service, the common routines, the data module, the access layer and
// the open windows.

#include "core/Config.h"
#include "core/SharedFields.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>

class QWidget;

namespace ulvex {

class DialogService;
class SettingsStore;
class UFunction;
class TDM1;
class TUserControl;

class AppContext : public QObject {
    Q_OBJECT
public:
    // The context does not own the dialog service or the store.
    AppContext(SettingsStore* store, DialogService* dialogs, QObject* parent = nullptr);
    ~AppContext() override;

    SettingsStore& store() const { return *m_store; }
    DialogService& dialogs() const { return *m_dialogs; }
    void setDialogs(DialogService* dialogs) { m_dialogs = dialogs; }
    UFunction& fn() const { return *m_fn; }

    // Copies of the settings, loaded by Carrega_Config.
    Config& config() { return m_config; }
    const Config& config() const { return m_config; }

    // The main window's shared fields (Tela_Ativa, Pasta_Atual, ...).
    SharedFields& shared() { return m_shared; }
    const SharedFields& shared() const { return m_shared; }

    // The data module and the access layer, set by whoever creates them.
    TDM1* dm() const { return m_dm; }
    void setDm(TDM1* dm) { m_dm = dm; }
    TUserControl* access() const { return m_access; }
    void setAccess(TUserControl* access) { m_access = access; }

    // Login of the user logged in through the access layer; empty when none.
    QString usuarioAtual() const { return m_currentUser ? m_currentUser() : QString(); }
    void setCurrentUserProvider(std::function<QString()> provider)
    {
        m_currentUser = std::move(provider);
    }

    // The main window, parent of the modal windows.
    QWidget* mainWindow() const { return m_mainWindow; }
    template <typename W> void setMainWindow(W* w)
    {
        m_mainWindow = w;
        m_mainObject = w;
    }
    void setMainWindow(std::nullptr_t)
    {
        m_mainWindow = nullptr;
        m_mainObject = nullptr;
    }

    // Log-in sessions: the access layer starts a new one at every login and
    // every log-off. A command that writes after a modal box returns checks
    // that the session it began in is still the current one (SessionCheck).
    quint64 session() const { return m_session; }
    void newSession() { ++m_session; }

    // Open windows by class name ("TFrm_Cad_Cla", ...): one instance each.
    // Templates so that this library needs no widget code: the conversions
    // happen where the window classes are known.
    //
    // A log-off closes every registered window but the main window without
    // asking (closeWindows()). While it does, endingSession() is true: a
    // window that asks before closing with unsaved input must not ask then.
    // A window tells what it would lose with `bool hasUnsavedInput() const`
    // and may close itself in its own way with `void discardAndClose()`;
    // without them it is closed with close().
    template <typename W> void registerWindow(const QString& className, W* window)
    {
        registerObject(className, window, closerFor(window));
    }
    template <typename W> void unregisterWindow(const QString& className, W* window)
    {
        unregisterObject(className, window);
    }
    template <typename W = QWidget> W* window(const QString& className) const
    {
        return qobject_cast<W*>(windowObject(className));
    }
    template <typename T> T* window() const
    {
        // Windows register under their plain class name, without the namespace.
        QString name = QString::fromLatin1(T::staticMetaObject.className());
        const qsizetype sep = name.lastIndexOf(QLatin1String("::"));
        if (sep >= 0)
            name = name.mid(sep + 2);
        return qobject_cast<T*>(windowObject(name));
    }
    // The registered window, or null when none is open (destroyed windows
    // drop out by themselves).
    QObject* windowObject(const QString& className) const;

    // What a log-off does with one registered window: closes it if it is
    // shown, dropping unsaved input. `lostInput` tells that there was some.
    struct Closed {
        bool wasOpen = false;
        bool lostInput = false;
        QString title;
    };
    using Closer = std::function<Closed()>;
    void registerObject(const QString& className, QObject* window, Closer closer = {});
    void unregisterObject(const QString& className, QObject* window);

    // Closes every registered window that is shown, except the main window
    // (endingSession() is true meanwhile). Returns the titles of the windows
    // that lost unsaved input.
    QStringList closeWindows();
    bool endingSession() const { return m_endingSession; }
    void setEndingSession(bool ending) { m_endingSession = ending; }

    // A file named by the first command-line argument, for the history editor.
    const QString& startFile() const { return m_startFile; }
    void setStartFile(const QString& file) { m_startFile = file; }

    template <typename W> static Closer closerFor(W* window)
    {
        return [w = QPointer<W>(window)]() -> Closed {
            Closed c;
            if (!w)
                return c;
            if constexpr (requires { w->isVisible(); }) {
                if (!w->isVisible())
                    return c;
            }
            c.wasOpen = true;
            if constexpr (requires { w->windowTitle(); })
                c.title = w->windowTitle();
            if constexpr (requires { bool(w->hasUnsavedInput()); })
                c.lostInput = w->hasUnsavedInput();
            if constexpr (requires { w->discardAndClose(); })
                w->discardAndClose();
            else if constexpr (requires { w->close(); })
                w->close();
            return c;
        };
    }

signals:
    // Status-bar text for the main window (such as "Você esta usado FILTRO").
    void statusMessage(int panel, const QString& text);

private:
    SettingsStore* m_store;
    DialogService* m_dialogs;
    std::unique_ptr<UFunction> m_fn;
    Config m_config;
    SharedFields m_shared;
    TDM1* m_dm = nullptr;
    TUserControl* m_access = nullptr;
    QWidget* m_mainWindow = nullptr;
    QObject* m_mainObject = nullptr;
    std::function<QString()> m_currentUser;
    struct Entry {
        QPointer<QObject> window;
        Closer closer;
    };
    QHash<QString, Entry> m_windows;
    quint64 m_session = 0;
    bool m_endingSession = false;
    QString m_startFile;
};

// Taken before a modal box; valid() tells after it returns that the same
// login session is still on (no log-off came in between).
class SessionCheck {
public:
    explicit SessionCheck(const AppContext& ctx) : m_ctx(ctx), m_session(ctx.session()) {}
    bool valid() const { return m_ctx.session() == m_session; }

private:
    const AppContext& m_ctx;
    quint64 m_session;
};

} // namespace ulvex
