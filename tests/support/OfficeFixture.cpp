/*
 * Sets up a throw-away office for tests in a temporary folder and tears it down again. The
 * constructor works in a fixed order: database and settings paths, the settings store, office
 * initialisation with optional sample data, then the application context with its configuration,
 * and finally the data module, which is connected only on request. A failing step stores its
 * reason in m_error and returns early, so ok() stays false. The remaining methods read back what a
 * test produced: the SQL log, the output of the backend's own tool, and single values through the
 * database layer.
 */
#include "tests/support/OfficeFixture.h"

#include "core/Config.h"
#include "core/UFunction.h"
#include "data/core/Office.h"
#include "tests/support/TestBackend.h"

#include <QFile>
#include <QProcess>

namespace ulvex::test {

namespace {
QtMessageHandler previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only messages containing this phrase are dropped. Every other message, of any type, goes on
    // to the handler that was installed before.
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void quietOffscreen()
{
    // Keeps the replaced handler so quietHandler can chain to it.
    previousHandler = qInstallMessageHandler(quietHandler);
}

OfficeFixture::OfficeFixture(int cases, bool connect)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_main = databaseLocation(m_dir.path(), QStringLiteral("ulvex.db"));
    m_users = databaseLocation(m_dir.path(), QStringLiteral("users.db"));
    m_settings = m_dir.filePath(QStringLiteral("ulvex.reg"));
    m_store = std::make_unique<SettingsStore>(m_settings);
    OfficeOptions options;
    // Sample data is requested only for a positive case count. With the default of 0, the office
    // is created without it.
    options.demo = cases > 0;
    options.demoOptions.cases = cases;
    options.demoOptions.childrenPerCase = 2;
    const sql::Status st = initOffice(*m_store, m_main, m_users, options);
    if (!st) {
        m_error = st.message();
        return;
    }
    m_ctx = std::make_unique<AppContext>(m_store.get(), &m_dialogs);
    // Every test runs as the same fixed user.
    m_ctx->setCurrentUserProvider([] { return QStringLiteral("fiscal1"); });
    Carrega_Config(*m_ctx);
    // The log goes into the temporary folder, with a trailing slash added, so logPath() points
    // inside it and the log is removed along with the folder.
    m_ctx->config().Log = m_dir.path() + QLatin1Char('/');
    m_ctx->config().DM_Mostra_SQL = 0;
    m_ctx->config().DM_Grava_Arq_SQL = 0;
    m_dm = std::make_unique<TDM1>(*m_ctx);
    m_ctx->setDm(m_dm.get());
    // With connect false, criar() is never called. The fixture is still ok, and db() then opens
    // its own connection.
    if (connect && !m_dm->criar()) {
        m_error = QStringLiteral("data module: ") + m_dialogs.messages().join(QStringLiteral(" | "));
        return;
    }
    // Drops what the dialog double recorded while the office was built, so each test starts with
    // an empty dialog log and no queued answers.
    m_dialogs.clear();
    m_ok = true;
}

OfficeFixture::~OfficeFixture()
{
    // Detaches the data module from the context before destroying it, so the context never points
    // at a destroyed module.
    if (m_ctx)
        m_ctx->setDm(nullptr);
    m_dm.reset();
}

sql::Database& OfficeFixture::db()
{
    if (m_dm && m_dm->database())
        return *m_dm->database();
    // Opened once on first use and kept for the fixture's lifetime. Failing to open aborts the run
    // through qFatal.
    if (!m_ownDb) {
        sql::Status st;
        m_ownDb = sql::Database::open(m_main, sql::OpenOptions{}, &st);
        if (!m_ownDb)
            qFatal("cannot open %s: %s", qPrintable(m_main), qPrintable(st.message()));
    }
    return *m_ownDb;
}

QString OfficeFixture::logPath() const
{
    return UFunction::logFilePath(m_ctx->config().Log);
}

QStringList OfficeFixture::logLines() const
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The log is Windows-1252; the tests' texts fit Latin-1 where it matters.
    const QString text = QString::fromLatin1(f.readAll());
    // A trailing line end leaves an empty last element: "a\r\nb\r\n" splits into a, b and an empty
    // string, and that empty string is dropped below.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void OfficeFixture::clearLog() const
{
    QFile::remove(logPath());
}

QString OfficeFixture::sqlite3(const QString& statement) const
{
    const auto result = stockTool(m_main, statement);
    if (!result)
        return QString();
    QString out = *result;
    // Removes one trailing newline, so a value printed as "3\n" comes back as "3".
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

QVariant OfficeFixture::scalar(const QString& statement)
{
    sql::ResultSet rs;
    // A failed query and an empty result both give an invalid QVariant. Otherwise the result is
    // the first column of the first row.
    if (!db().query(statement, &rs) || rs.isEmpty())
        return {};
    return rs.value(0, 0);
}

} // namespace ulvex::test
