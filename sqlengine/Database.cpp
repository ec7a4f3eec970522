/*
 * Connects callers to a database through a Backend chosen by the form of the path, and translates
 * each statement before it runs. Database keeps a shared catalog, an index built from it, the
 * schema version the catalog was read at, and a cache of translations. prepare translates through
 * that cache; when a name is unknown and the backend's version has moved, it reloads the catalog
 * and tries once more. execute, query and openCursor all go through prepare and then hand the
 * translated SQL and bound values to the backend. PreparedStatement keeps one translation per
 * pattern of parameter kinds, and WriteTransaction rolls back on destruction unless it was
 * committed.
 */
#include "sqlengine/Database.h"

#include "sqlengine/Address.h"
#include "sqlengine/Backend.h"
#include "sqlengine/TextFold.h"
#include "sqlengine/Translator.h"
#include "sqlengine/Values.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

namespace ulvex::sql {

namespace {

// An exact name is looked up before a case-folded one, so an exact match wins over a column that
// differs only in case; the result is -1 when neither matches.
int indexOfName(const QList<ColumnInfo>& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name == name)
            return i;
    }
    const QString key = name.toCaseFolded();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.toCaseFolded() == key)
            return i;
    }
    return -1;
}

// Translations kept per database; reaching the limit empties the whole cache instead of evicting
// single entries.
constexpr int kCacheLimit = 512;

} // namespace

// ---------------------------------------------------------------- small types

int TableInfo::columnIndex(const QString& column) const
{
    return indexOfName(columns, column);
}

int ResultSet::columnIndex(const QString& name) const
{
    return indexOfName(columns, name);
}

// A row or column out of range gives an invalid QVariant rather than failing.
QVariant ResultSet::value(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return {};
    const Row& r = rows.at(row);
    if (column < 0 || column >= r.size())
        return {};
    return r.at(column);
}

QVariant ResultSet::value(int row, const QString& column) const
{
    // An unknown column name gives index -1, which the overload above turns into an invalid
    // QVariant.
    return value(row, columnIndex(column));
}

int Cursor::columnIndex(const QString& name) const
{
    return indexOfName(columns(), name);
}

const TableInfo* Catalog::table(const QString& name) const
{
    for (const TableInfo& t : tables) {
        if (t.name == name)
            return &t;
    }
    const QString key = name.toCaseFolded();
    for (const TableInfo& t : tables) {
        if (t.name.toCaseFolded() == key)
            return &t;
    }
    return nullptr;
}

QStringList Catalog::tableNames() const
{
    QStringList names;
    names.reserve(tables.size());
    for (const TableInfo& t : tables)
        names << t.name;
    return names;
}

// ---------------------------------------------------------------- database

struct Database::Private {
    // Starts as an empty catalog, so catalog() can dereference it before any load.
    std::shared_ptr<const Catalog> catalog = std::make_shared<Catalog>();
    CatalogIndex index;
    // -1 until open reads the backend's version; later calls compare the backend's current version
    // with this one to notice schema changes made by any connection.
    qint64 schemaVersion = -1;
    QHash<QString, Translation> cache;
};

Database::Database(std::unique_ptr<Backend> backend)
    : m_backend(std::move(backend)), d(std::make_unique<Private>())
{
}

Database::~Database() = default;

std::unique_ptr<Database> Database::open(const QString& path, const OpenOptions& options, Status* status)
{
    Status st;
    std::unique_ptr<Backend> backend = isServerAddress(path) ? openPgBackend(path, options, &st)
                                                             : openSqliteBackend(path, options, &st);
    if (!backend) {
        if (status)
            *status = st;
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(std::move(backend)));
    Catalog catalog;
    st = db->m_backend->loadCatalog(&catalog);
    if (!st) {
        if (status)
            *status = Status::error(QStringLiteral("Não foi possível ler as tabelas de %1: %2")
                                        .arg(db->path(), st.message()));
        return nullptr;
    }
    db->d->schemaVersion = db->m_backend->schemaVersion();
    auto shared = std::make_shared<const Catalog>(std::move(catalog));
    db->d->catalog = shared;
    // The translator's index and the backend's catalog are built from the same shared catalog, so
    // translation and result typing see the same tables.
    db->d->index = CatalogIndex(*shared);
    db->m_backend->setCatalog(shared);
    if (status)
        *status = Status();
    return db;
}

QString Database::path() const
{
    return m_backend->path();
}

Dialect Database::dialect() const
{
    return m_backend->dialect();
}

const Catalog& Database::catalog() const
{
    return *d->catalog;
}

void Database::refreshCatalog()
{
    Catalog catalog;
    // When the load fails, the old catalog, index, version and cache all stay as they were.
    if (!m_backend->loadCatalog(&catalog))
        return;
    d->schemaVersion = m_backend->schemaVersion();
    auto shared = std::make_shared<const Catalog>(std::move(catalog));
    d->index = CatalogIndex(*shared);
    d->catalog = shared;
    m_backend->setCatalog(shared);
    // Cached translations were made against the old catalog, so every one of them is dropped.
    d->cache.clear();
}

QStringList Database::tableNames()
{
    if (m_backend->schemaVersion() != d->schemaVersion)
        refreshCatalog();
    return d->catalog->tableNames();
}

namespace {

// Translation with a cache; `stale` tells that the statement failed or named
// something the catalog does not know.
Status translateCached(const QString& statement, const Params& params,
                       QHash<QString, Translation>& cache, const CatalogIndex& index, Dialect dialect,
                       Translation* out, bool* stale)
{
    // The key joins the statement and its parameter signature with 0x1F, so the same text with
    // parameters that translate differently gets separate entries.
    const QString key = statement + QChar(0x1F) + paramSignature(params);
    const auto it = cache.constFind(key);
    // A cache hit leaves *stale untouched, so the caller must start it at false; only translations
    // that resolved every name are ever cached.
    if (it != cache.constEnd()) {
        *out = *it;
        return {};
    }
    Status st = translate(statement, params, index, out, dialect);
    *stale = !st || out->unresolved;
    // Statements that change the schema or leave names unresolved are translated again on each
    // use; their translation may differ once the catalog is reloaded.
    if (st && !out->schemaChange && !out->unresolved) {
        if (cache.size() >= kCacheLimit)
            cache.clear();
        cache.insert(key, *out);
    }
    return st;
}

} // namespace

// Translates a statement and converts its parameter values; a name the
// catalog does not know makes the layer look whether another connection
// changed the schema, and try once more. Errors carry the statement.
Status Database::prepare(const QString& statement, const Params& params, Translation* t,
                         QVariantList* binds)
{
    auto once = [&](bool* stale) {
        Status st = translateCached(statement, params, d->cache, d->index, m_backend->dialect(), t, stale);
        if (st && binds)
            st = bindValues(*t, params, binds);
        return st;
    };
    bool stale = false;
    Status st = once(&stale);
    // The retry happens only when the translation was stale and the backend reports a different
    // version. An unknown name with the schema unchanged fails at once, without a reload, and the
    // retry runs once at most.
    if (stale && m_backend->schemaVersion() != d->schemaVersion) {
        refreshCatalog();
        st = once(&stale);
    }
    if (!st)
        return st.withStatement(statement);
    return {};
}

Status Database::translate(const QString& statement, const Params& params, QString* out)
{
    Translation t;
    const Status st = prepare(statement, params, &t, nullptr);
    if (st && out)
        *out = t.sql;
    return st;
}

Status Database::execute(const QString& statement, const Params& params, ExecResult* result)
{
    Translation t;
    QVariantList binds;
    Status st = prepare(statement, params, &t, &binds);
    if (!st)
        return st;
    ExecResult r;
    st = m_backend->execute(t.sql, binds, &r);
    // The follow-up statement runs only after the main one succeeded, and it takes no values.
    if (st && !t.after.isEmpty())
        st = m_backend->execute(t.after, {}, nullptr);
    // The catalog is reloaded after a schema-changing statement whether or not the run succeeded.
    if (t.schemaChange)
        refreshCatalog();
    if (!st)
        return st.withStatement(statement);
    if (result)
        *result = r;
    return {};
}

Status Database::query(const QString& statement, const Params& params, ResultSet* out)
{
    Translation t;
    QVariantList binds;
    Status st = prepare(statement, params, &t, &binds);
    if (!st) {
        // When translation fails, out is emptied, so the caller sees no columns or rows left from
        // an earlier query.
        out->columns.clear();
        out->rows.clear();
        return st;
    }
    st = m_backend->query(t.sql, binds, t.resultTypes, out);
    if (t.schemaChange)
        refreshCatalog();
    if (!st)
        return st.withStatement(statement);
    return {};
}

// ---------------------------------------------------------------- prepared statements

// One translation of a prepared statement: values of other kinds (plain text
// or not) may translate differently; most statements translate the same.
struct PreparedSetup {
    Translation translation;
    QList<int> sources; // per slot: index into the parameters, -1 for a constant
    std::shared_ptr<BackendStatement> backend;
};

struct PreparedStatement::Private {
    Database* db = nullptr;
    QString statement;
    Params params; // names; values of the last translation
    QString kinds; // per parameter: plain (ASCII) text or not, of `current`
    std::shared_ptr<PreparedSetup> current;
    QHash<QString, std::shared_ptr<PreparedSetup>> setups; // by kinds
    QVariantList binds;
};

namespace {

// What of a value its translation depends on (see paramSignature).
QChar kindOf(const QVariant& v)
{
    // Non-strings and ASCII strings give '=', and strings with any non-ASCII character give '~'.
    // For example, the values 1, "abc" and "ação" give the kinds "==~".
    return v.typeId() != QMetaType::QString || text::isAscii(*static_cast<const QString*>(v.constData()))
               ? QLatin1Char('=')
               : QLatin1Char('~');
}

} // namespace

PreparedStatement::PreparedStatement(std::unique_ptr<Private> p) : d(std::move(p)) {}

PreparedStatement::~PreparedStatement() = default;

Status PreparedStatement::setUp()
{
    // One kind character per parameter; the string keys the setups already made for this
    // statement.
    QString kinds;
    for (const Param& p : std::as_const(d->params))
        kinds += kindOf(p.value);
    if (const auto known = d->setups.constFind(kinds); known != d->setups.cend()) {
        d->current = *known;
        d->kinds = kinds;
        return {};
    }
    auto setup = std::make_shared<PreparedSetup>();
    // binds is null here because only the translation is kept; values are bound on each execute.
    Status st = d->db->prepare(d->statement, d->params, &setup->translation, nullptr);
    if (!st)
        return st;
    // A schema-changing statement would leave the kept translation out of date, so it cannot be
    // prepared.
    if (setup->translation.schemaChange)
        return Status::error(QStringLiteral("Instrução que muda as tabelas não pode ser preparada."), d->statement);
    for (const BindSlot& slot : std::as_const(setup->translation.bindSlots)) {
        const int at = paramIndex(slot, d->params);
        // paramIndex gives -2 for a slot naming a parameter absent from params; -1, for a
        // constant, is stored and handled in execute.
        if (at == -2)
            return missingParam(slot).withStatement(d->statement);
        setup->sources.append(at);
    }
    // Two kind patterns can translate to the same SQL, in which case the backend statement already
    // prepared is shared instead of preparing it again.
    for (const auto& other : std::as_const(d->setups)) {
        if (other->translation.sql == setup->translation.sql) {
            setup->backend = other->backend;
            break;
        }
    }
    if (!setup->backend) {
        setup->backend = d->db->m_backend->prepareStatement(setup->translation.sql, &st);
        if (!setup->backend)
            return st.withStatement(d->statement);
    }
    // Once 16 setups exist, all of them are dropped. The current setup survives through its shared
    // pointer until it is replaced.
    if (d->setups.size() >= 16)
        d->setups.clear();
    d->setups.insert(kinds, setup);
    d->current = std::move(setup);
    d->kinds = kinds;
    return {};
}

Status PreparedStatement::execute(const QVariantList& values, ExecResult* result)
{
    if (values.size() != d->params.size())
        return Status::error(QStringLiteral("Número de valores (%1) diferente do número de parâmetros (%2).")
                                 .arg(values.size())
                                 .arg(d->params.size()),
                             d->statement);
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Only a value whose kind differs from the current setup's triggers setUp. All values are
        // copied into params first, because setUp derives the kinds and the translation from them.
        if (kindOf(values.at(i)) != d->kinds.at(i)) {
            for (qsizetype j = 0; j < values.size(); ++j)
                d->params[j].value = values.at(j);
            const Status st = setUp();
            if (!st)
                return st;
            break;
        }
    }
    const PreparedSetup& setup = *d->current;
    d->binds.clear();
    const QList<BindSlot>& bindSlots = setup.translation.bindSlots;
    for (qsizetype i = 0; i < bindSlots.size(); ++i) {
        const int at = setup.sources.at(i);
        // A constant slot (source -1) binds the translation's constant; every other slot binds the
        // value at its parameter index.
        const Status st = bindValue(bindSlots.at(i), at < 0 ? bindSlots.at(i).constant : values.at(at), &d->binds);
        if (!st)
            return st.withStatement(d->statement);
    }
    const Status st = setup.backend->execute(d->binds, result);
    if (!st)
        return st.withStatement(d->statement);
    return {};
}

std::unique_ptr<PreparedStatement> Database::prepareStatement(const QString& statement, const Params& params,
                                                              Status* status)
{
    auto p = std::make_unique<PreparedStatement::Private>();
    p->db = this;
    p->statement = statement;
    p->params = params;
    std::unique_ptr<PreparedStatement> prepared(new PreparedStatement(std::move(p)));
    const Status st = prepared->setUp();
    if (status)
        *status = st;
    // The object is returned only when the first setUp succeeds; otherwise status carries the
    // reason.
    return st ? std::move(prepared) : nullptr;
}

std::unique_ptr<Cursor> Database::openCursor(const QString& statement, const Params& params, Status* status)
{
    Translation t;
    QVariantList binds;
    Status st = prepare(statement, params, &t, &binds);
    if (!st) {
        if (status)
            *status = st;
        return nullptr;
    }
    // Statements that change the schema return no rows and are refused as cursors.
    if (t.schemaChange) {
        if (status)
            *status = Status::error(QStringLiteral("A instrução não devolve registros."), statement);
        return nullptr;
    }
    // hasLimit tells the backend that the statement limits its own rows, so paging must wrap it.
    auto cursor = m_backend->openCursor(t.sql, binds, t.resultTypes, t.hasLimit, &st);
    if (!cursor) {
        if (status)
            *status = st.withStatement(statement);
        return nullptr;
    }
    if (status)
        *status = Status();
    return cursor;
}

Status Database::beginWrite()
{
    return m_backend->beginWrite();
}

Status Database::commit()
{
    return m_backend->commit();
}

Status Database::rollback()
{
    const Status st = m_backend->rollback();
    // Tables created or dropped in the transaction are undone too.
    if (m_backend->schemaVersion() != d->schemaVersion)
        refreshCatalog();
    return st;
}

bool Database::inTransaction() const
{
    return m_backend->inTransaction();
}

Status Database::backupTo(const QString& target, const BackupProgress& progress,
                          const std::function<Status()>& atSnapshot, bool* snapshotHeld)
{
    bool held = false;
    // The result goes into a local flag first, so the backend always receives a valid pointer even
    // when the caller passes null.
    const Status s = m_backend->backupTo(target, progress, atSnapshot, &held);
    if (snapshotHeld)
        *snapshotHeld = held;
    return s;
}

Status Database::integrityCheck(QStringList* problems)
{
    return m_backend->integrityCheck(problems);
}

Status Backend::backupTo(const QString&, const BackupProgress&, const std::function<Status()>&, bool* snapshotHeld)
{
    *snapshotHeld = false;
    return Status::error(QStringLiteral("Este banco de dados não permite cópia de arquivo."));
}

Status Backend::integrityCheck(QStringList* problems)
{
    problems->clear();
    return Status::error(QStringLiteral("Este banco de dados não tem verificação de integridade."));
}

// ---------------------------------------------------------------- transaction

WriteTransaction::WriteTransaction(Database& db) : m_db(db), m_status(db.beginWrite())
{
    // If beginWrite failed, the transaction counts as done: the destructor does not roll back, and
    // commit returns the begin error.
    m_done = !m_status.ok();
}

WriteTransaction::~WriteTransaction()
{
    // Anything not committed is rolled back when the object goes out of scope.
    if (!m_done)
        m_db.rollback();
}

Status WriteTransaction::commit()
{
    // A second commit reports that the transaction is closed; after a failed begin, the begin
    // error is returned again.
    if (m_done)
        return m_status.ok() ? Status::error(QStringLiteral("A transação já foi encerrada.")) : m_status;
    m_done = true;
    m_status = m_db.commit();
    // A failed commit is followed by a rollback, and the commit error is still what is returned.
    if (!m_status)
        m_db.rollback();
    return m_status;
}

// ---------------------------------------------------------------- helpers

QString quote(const QString& value)
{
    QString v = value;
    // Single quotes are doubled: O'Brien becomes 'O''Brien'.
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString bracket(const QString& name)
{
    // A closing bracket cannot stand inside a bracketed name.
    QString n = name;
    // Both bracket characters are removed, not escaped: "a]b" becomes "[ab]".
    n.remove(QLatin1Char(']'));
    n.remove(QLatin1Char('['));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

QString displayText(const QVariant& value)
{
    // Invalid and null values show as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at midnight shows only its date, and one dated 30/12/1899 shows only its
        // time.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        if (dt.date() == QDate(1899, 12, 30))
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        // Booleans show as 1 or 0.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // Up to 15 significant digits in 'g' form: 0.1 shows as "0.1" and 1e20 as "1e+20".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace ulvex::sql
