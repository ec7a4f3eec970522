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
    return m_windows.value(className).data();
}

void AppContext::registerObject(const QString& className, QObject* window)
{
    m_windows.insert(className, window);
}

void AppContext::unregisterObject(const QString& className, QObject* window)
{
    const auto it = m_windows.find(className);
    if (it != m_windows.end() && (it->isNull() || it->data() == window))
        m_windows.erase(it);
}

} // namespace ulvex
