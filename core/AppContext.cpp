/*
 * Keeps the registry of open windows by class name, one entry each with the closer that the
 * header's closerFor builds, and runs those closers on log-off. Registering under a name already
 * used replaces the old entry. Unregistering removes an entry only when it holds that same window
 * or one already destroyed, so an older instance going away cannot drop a newer one. closeWindows
 * sets endingSession for its pass and then restores the previous value.
 */
#include "core/AppContext.h"

#include "core/UFunction.h"
#include "core/Version.h"

namespace ulvex {

AppContext::AppContext(SettingsStore* store, DialogService* dialogs, QObject* parent)
    : QObject(parent), m_store(store), m_dialogs(dialogs), m_fn(std::make_unique<UFunction>(*this))
{
    // Keeps the version marker in every program that has a context.
    (void)programVersion();
}

AppContext::~AppContext() = default;

QObject* AppContext::windowObject(const QString& className) const
{
    const auto it = m_windows.constFind(className);
    return it == m_windows.constEnd() ? nullptr : it->window.data();
}

void AppContext::registerObject(const QString& className, QObject* window, Closer closer)
{
    m_windows.insert(className, Entry{window, std::move(closer)});
}

void AppContext::unregisterObject(const QString& className, QObject* window)
{
    const auto it = m_windows.find(className);
    // A null pointer means the window was destroyed, so its stale entry is dropped for any caller.
    if (it != m_windows.end() && (it->window.isNull() || it->window.data() == window))
        m_windows.erase(it);
}

QStringList AppContext::closeWindows()
{
    // Closing may register and unregister windows: work on a copy.
    const QList<Entry> entries = m_windows.values();
    // Keys and values come from the same unchanged hash, so names.at(i) names entries.at(i).
    const QStringList names = m_windows.keys();
    const bool wasEnding = m_endingSession;
    m_endingSession = true;
    QStringList lost;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries.at(i);
        // Destroyed windows, entries without a closer and the main window are left alone.
        if (!e.window || !e.closer || e.window.data() == m_mainObject)
            continue;
        const Closed c = e.closer();
        if (c.wasOpen && c.lostInput)
            lost.append(c.title.isEmpty() ? names.at(i) : c.title);
    }
    // Restoring rather than clearing keeps the flag set when an outer log-off is still running.
    m_endingSession = wasEnding;
    return lost;
}

} // namespace ulvex
