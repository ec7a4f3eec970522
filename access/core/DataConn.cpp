/*
 * Wraps one users database behind the layer's statement interface. The database comes from one of
 * three places: a pointer borrowed at construction, a provider consulted by connect(), or a file
 * opened and owned here with creation turned off. A null m_db is the disconnected state, and every
 * statement method checks it first. m_connected mirrors that state atomically for IsConnected, and
 * m_generation counts each successful connection. Nested writes share one engine transaction
 * through m_writeDepth and m_writeFailed.
 */
#include "access/core/DataConn.h"

#include "sqlengine/Address.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ulvex {

TUCADOConn::TUCADOConn(QString path) : m_path(std::move(path)) {}

// A borrowed database counts as the first connection. m_owned stays empty, so neither disconnect()
// nor destruction closes it.
TUCADOConn::TUCADOConn(sql::Database* database) : m_db(database)
{
    if (m_db) {
        m_path = m_db->path();
        m_generation = 1;
        m_connected.store(true);
    }
}

TUCADOConn::~TUCADOConn() = default;

void TUCADOConn::setProvider(Provider provider)
{
    disconnect();
    m_provider = std::move(provider);
}

// Setting the same path keeps the current connection. Any other path first drops it, so a later
// connect() opens the new file.
void TUCADOConn::setPath(const QString& path)
{
    if (path == m_path)
        return;
    disconnect();
    m_path = path;
}

// An adapter that is already connected returns success without re-opening. The existence check is
// skipped for server addresses. create is forced false whatever setOpenOptions held, so a missing
// file ends in an error instead of an empty new database.
sql::Status TUCADOConn::connect()
{
    if (m_db)
        return {};
    if (m_provider) {
        QString reason;
        m_db = m_provider(&reason);
        if (!m_db) {
            if (reason.isEmpty())
                reason = QStringLiteral("Não foi possível abrir a base de usuários%1.")
                             .arg(m_path.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(m_path));
            return sql::Status::error(reason);
        }
        m_path = m_db->path();
        ++m_generation;
        m_connected.store(true);
        return {};
    }
    if (m_path.trimmed().isEmpty())
        return sql::Status::error(
            QStringLiteral("A base de usuários não está configurada (CUser vazio)."));
    const QFileInfo info(m_path);
    if (!sql::isServerAddress(m_path) && !info.exists())
        return sql::Status::error(
            QStringLiteral("A base de usuários \"%1\" não existe.").arg(m_path));
    sql::OpenOptions options = m_options;
    options.create = false;
    sql::Status status;
    m_owned = sql::Database::open(m_path, options, &status);
    m_db = m_owned.get();
    if (!m_db) {
        return sql::Status::error(QStringLiteral("Não foi possível abrir a base de usuários \"%1\": %2")
                                      .arg(m_path, status.message()));
    }
    ++m_generation;
    m_connected.store(true);
    return {};
}

// Resetting the write depth and failure flag here keeps a nesting left open on the old database
// from affecting the next one.
void TUCADOConn::disconnect()
{
    m_writeDepth = 0;
    m_writeFailed = false;
    m_connected.store(false);
    m_db = nullptr;
    m_owned.reset();
}

sql::Status TUCADOConn::notConnected() const
{
    return sql::Status::error(
        QStringLiteral("A base de usuários \"%1\" não está conectada.").arg(m_path));
}

// A failure whose engine detail matches read-only or readonly, in any case, is reworded to name
// the file. The original statement and detail are kept.
sql::Status TUCADOConn::ExecuteStatement(const QString& statement)
{
    if (!m_db)
        return notConnected();
    const sql::Status s = m_db->execute(statement);
    // The engine's own text (the detail) tells a read-only database.
    if (!s && s.detail().contains(QRegularExpression(QStringLiteral("read-?only"),
                                                     QRegularExpression::CaseInsensitiveOption)))
        return sql::Status::error(
            QStringLiteral("A base de usuários \"%1\" não pode ser alterada (somente leitura): %2")
                .arg(m_path, s.message()),
            s.statement(), s.detail());
    return s;
}

bool TUCADOConn::TableExists(const QString& name)
{
    if (!m_db)
        return false;
    const QString wanted = name.toUpper();
    const QStringList names = m_db->tableNames();
    for (const QString& table : names) {
        if (table.toUpper() == wanted)
            return true;
    }
    return false;
}

sql::Status TUCADOConn::OpenQuery(const QString& statement, sql::ResultSet* out)
{
    if (!m_db)
        return notConnected();
    return m_db->query(statement, out);
}

// Only the outermost call starts an engine transaction and clears the failure flag. If the engine
// refuses, the depth stays 0.
sql::Status TUCADOConn::beginWrite()
{
    if (!m_db)
        return notConnected();
    if (m_writeDepth == 0) {
        const sql::Status s = m_db->beginWrite();
        if (!s)
            return s;
        m_writeFailed = false;
    }
    ++m_writeDepth;
    return {};
}

// A commit with no open beginWrite goes straight to the engine. Inside nesting only the outermost
// commit reaches it. For example: begin, begin, rollback (depth 2 to 1, flag set), then commit.
// The depth reaches 0, the engine rolls back, and the caller gets an error.
sql::Status TUCADOConn::commit()
{
    if (!m_db)
        return notConnected();
    if (m_writeDepth == 0)
        return m_db->commit();
    if (--m_writeDepth > 0)
        return {};
    if (m_writeFailed) {
        m_db->rollback();
        return sql::Status::error(QStringLiteral("A gravação foi desfeita."));
    }
    return m_db->commit();
}

// At depth 1 or 0 the nesting is cleared. The engine is rolled back only if it reports an open
// transaction.
void TUCADOConn::rollback()
{
    if (m_writeDepth > 1) {
        // An inner part failed: the outermost transaction is undone.
        --m_writeDepth;
        m_writeFailed = true;
        return;
    }
    m_writeDepth = 0;
    m_writeFailed = false;
    if (m_db && m_db->inTransaction())
        m_db->rollback();
}

} // namespace ulvex
