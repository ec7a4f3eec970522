#pragma once

// A throw-away office for the data-module, record-window and registry
// tests: a settings file and a main database in a temporary folder, the
// scripted dialog double, an application context and a connected data module.

#include "core/AppContext.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "data/module/TDM1.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace ulvex::test {

// Drops the offscreen platform's notes that carry no information for a test.
void quietOffscreen();

class OfficeFixture {
public:
    // Builds the office: with `cases` > 0 the sample office with that many cases.
    explicit OfficeFixture(int cases = 0, bool connect = true);
    ~OfficeFixture();

    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The main and users databases: files in the folder, or server databases
    // when the suite runs on the server (tests/support/TestBackend.h).
    const QString& mainPath() const { return m_main; }
    const QString& usersPath() const { return m_users; }
    const QString& settingsPath() const { return m_settings; }
    QString logPath() const;
    // Lines of the SQL log file (line ends removed).
    QStringList logLines() const;
    void clearLog() const;

    ScriptedDialogService& dialogs() { return m_dialogs; }
    AppContext& ctx() { return *m_ctx; }
    TDM1& dm() { return *m_dm; }
    // The data module's connection, or one of the fixture's own when the
    // data module is not connected.
    sql::Database& db();

    // Runs a statement with the backend's own tool (sqlite3 or psql); its
    // output, or a null string on failure.
    QString sqlite3(const QString& statement) const;
    // One value read through the layer.
    QVariant scalar(const QString& statement);

private:
    QTemporaryDir m_dir;
    QString m_main;
    QString m_users;
    QString m_settings;
    std::unique_ptr<SettingsStore> m_store;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<sql::Database> m_ownDb;
    bool m_ok = false;
    QString m_error;
};

} // namespace ulvex::test
