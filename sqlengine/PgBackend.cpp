// The PostgreSQL backend (libpq): connection set-up, the layer's support
// objects, typed results, paged cursors, write transactions serialised per
// database, and the server's errors in the user's words.

#include "sqlengine/Address.h"
#include "sqlengine/Backend.h"
#include "sqlengine/PgConnection.h"
#include "sqlengine/PgSupport.h"
#include "sqlengine/Translator.h"
#include "sqlengine/Values.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QTimeZone>

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace ulvex::sql {

namespace {

// Type OIDs of the built-in types read here.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kDate = 1082;
constexpr Oid kTime = 1083;
constexpr Oid kTimestamp = 1114;
constexpr Oid kTimestampTz = 1184;
constexpr Oid kNumeric = 1700;

// Advisory lock keys: one for write transactions, one for installing the
// support objects.
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(1970042111)";
// A separate key from kWriteLock, so installing the support objects serialises across connections
// without waiting on write transactions; both locks are released when their transaction ends.
constexpr const char* kSupportLock = "SELECT pg_advisory_xact_lock(1970042112)";

// Move-only owner of one PGresult, cleared on destruction or reassignment. ok() counts a null
// result as a fatal error.
struct Result {
    PGresult* r = nullptr;
    Result() = default;
    explicit Result(PGresult* p) : r(p) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result& operator=(Result&& o) noexcept
    {
        if (this != &o) {
            PQclear(r);
            r = o.r;
            o.r = nullptr;
        }
        return *this;
    }
    ~Result() { PQclear(r); }
    bool ok() const
    {
        const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

bool isSchemaChangeText(const QString& sql)
{
    // Only the first eight characters are looked at, trimmed and upper-cased, so "  create table"
    // counts, while a statement that opens with anything else, such as a comment, does not.
    const QString head = sql.left(8).trimmed().toUpper();
    return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("DROP"))
        || head.startsWith(QLatin1String("ALTER"));
}

// The backend, its cursors and its prepared statements share one Connection through shared_ptr, so
// it stays open as long as any of them is alive.
struct Connection {
    PGconn* conn = nullptr;
    QString address;
    std::shared_ptr<const Catalog> catalog;
    QHash<QString, const ColumnInfo*> columns;   // "table\x1fcolumn" -> column
    QHash<Oid, QString> tableNames;              // table OID -> name
    // Example: table OID 16384, attnum 3 gives 16384 × 65536 + 3; the same packing is used by
    // describe() and loadCatalog().
    QHash<quint64, QString> columnNames;         // (OID << 16 | attnum) -> column name
    // The key is the statement text, with "\x1f<index>" appended by exec() for each double bind;
    // the value is the server-side name.
    QHash<QString, QByteArray> statements;       // kept statements: text -> name
    quint64 statementCount = 0;
    // When reached, every kept statement is deallocated together; statementCount keeps growing, so
    // names are never reused.
    static constexpr int kPreparedLimit = 256;

    void forgetStatements()
    {
        // Skipped when nothing is kept, which saves a round trip after each schema change on a
        // fresh connection.
        if (!statements.isEmpty())
            Result(PQexec(conn, "DEALLOCATE ALL"));
        statements.clear();
    }

    ~Connection()
    {
        if (conn)
            PQfinish(conn);
    }
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setCatalog(std::shared_ptr<const Catalog> c)
    {
        // The column map is rebuilt from this catalog, which the shared pointer keeps alive
        // alongside it.
        catalog = std::move(c);
        columns = columnsByTable(catalog.get());
    }

    const ColumnInfo* catalogColumn(const QString& table, const QString& column) const
    {
        return columns.value(table + QChar(0x1F) + column);
    }

    QString connectionMessage() const
    {
        return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    }

    // The server's error in words for the user (the embedded engine's
    // words for the same fault); its own text kept as detail.
    Status error(const PGresult* r, const QString& sql = {}) const
    {
        // No result at all means libpq could not send or receive, so the connection's own message
        // is used.
        if (!r)
            return Status::error(QStringLiteral("A conexão com o servidor %1 falhou: %2").arg(address, connectionMessage()));
        auto field = [&](int code) { return QString::fromUtf8(PQresultErrorField(r, code)); };
        const QString state = field(PG_DIAG_SQLSTATE);
        const QString primary = field(PG_DIAG_MESSAGE_PRIMARY);
        // The server's own words, on one line (the log keeps a line an entry).
        const QString detail = primary.simplified();
        auto user = [&](const QString& message) { return Status::error(message, {}, detail); };
        // For errors carrying the layer's own state, the server's primary text is used directly as
        // the user's message.
        if (state == QLatin1String(pg::kOwnErrorState))
            return user(primary);
        if (state.isEmpty() && PQstatus(conn) == CONNECTION_BAD)
            return user(QStringLiteral("A conexão com o servidor %1 foi perdida.").arg(address));
        const QString constraint = field(PG_DIAG_CONSTRAINT_NAME);
        const QString table = field(PG_DIAG_TABLE_NAME);
        const QString column = field(PG_DIAG_COLUMN_NAME);
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        // The first double-quoted name in the server's text; `relation "pasta" does not exist`
        // gives pasta.
        const QString firstQuoted = quoted.match(primary).captured(1);
        // 23514 is a check violation. The layer names its rules "width:Col" and "range:Col", so
        // the rule name leads back to the catalog column and its width or integer size.
        if (state == QLatin1String("23514")) {
            const ColumnInfo* c = constraintColumn(table, constraint, QStringLiteral("width:"));
            if (c)
                return user(c->width > 0 ? widthMessage(c->name, c->width)
                                         : QStringLiteral("O valor é longo demais para o campo %1.").arg(c->name));
            // An integer column with no recorded size is reported as a 4-byte one.
            c = constraintColumn(table, constraint, QStringLiteral("range:"));
            if (c)
                return user(integerMessage(c->name, c->intBytes > 0 ? c->intBytes : 4));
            return user(QStringLiteral("Valor recusado pela regra %1.").arg(constraint));
        }
        // Unique violation; the detail "Key (a, b)=(1, 2) already exists." in table T gives "T.a,
        // b".
        if (state == QLatin1String("23505"))
            return user(QStringLiteral("Valor repetido em %1, que não aceita repetição.")
                            .arg(table + QLatin1Char('.') + keyColumns(field(PG_DIAG_MESSAGE_DETAIL))));
        if (state == QLatin1String("23502"))
            return user(QStringLiteral("O campo %1 precisa de um valor.").arg(table + QLatin1Char('.') + column));
        if (state == QLatin1String("23503"))
            return user(QStringLiteral("O registro está ligado a outro que não existe ou que ainda o usa."));
        // Undefined function. The name comes from the server's text up to "(" and is then
        // re-spelled as in the statement: "function ucase(text) does not exist" with sql
        // "UCase(x)" gives UCase. Other 42883 texts (operators) fall through to the table below.
        if (state == QLatin1String("42883") && primary.startsWith(QLatin1String("function "))) {
            static const QRegularExpression fn(QStringLiteral("^function ([^(]+)\\("));
            QString name = fn.match(primary).captured(1);
            // The name as the statement spells it.
            const int at = int(sql.indexOf(name + QLatin1Char('('), 0, Qt::CaseInsensitive));
            if (at >= 0)
                name = sql.mid(at, name.size());
            return user(QStringLiteral("Função desconhecida: %1.").arg(name));
        }
        struct Text {
            const char* state;
            const char* message; // %1: the first quoted name of the server's text
        };
        // Checked in order after the special cases above; a state listed twice only ever reaches
        // its first entry.
        static const Text texts[] = {
            {"42883", "Tipo de valor incompatível com o campo."},
            {"42804", "Tipo de valor incompatível com o campo."},
            {"42P01", "Tabela desconhecida: %1."},
            {"42703", "Campo desconhecido: %1."},
            {"42702", "O campo %1 existe em mais de uma tabela da instrução; indique a tabela."},
            {"42P07", "A tabela %1 já existe."},
            {"42701", "O campo %1 aparece duas vezes."},
            {"42803", "Uso indevido da função de agregação %1."},
            {"54001", "Expressão aninhada demais."},
            {"22019", "O caractere de escape do LIKE deve ser um único caractere."},
            {"22025", "O padrão do LIKE termina com o caractere de escape."},
            {"22003", "Número grande demais."},
            {"22001", "O valor é longo demais para o campo."},
            {"22P02", "Valor inválido: %1."},
            {"22007", "Data inválida: %1."},
            {"22008", "Data fora do intervalo aceito."},
            {"25006", "O banco de dados está aberto só para leitura."},
            {"25P02", "A transação foi desfeita por um erro anterior."},
            {"40P01", "O banco de dados está em uso por outro processo; tente de novo."},
            {"40001", "O banco de dados está em uso por outro processo; tente de novo."},
            {"55P03", "O banco de dados está em uso por outro processo; tente de novo."},
            {"57014", "Operação interrompida."},
            {"53100", "O disco está cheio."},
            {"53200", "Memória insuficiente."},
            {"42501", "O usuário do banco de dados não tem permissão para esta operação."},
        };
        // This case is handled before the table, whose 22025 entry would otherwise give the "ends
        // with escape" text.
        if (state == QLatin1String("22025") && primary.contains(QLatin1String("escape string")))
            return user(QStringLiteral("O caractere de escape do LIKE deve ser um único caractere."));
        if (state == QLatin1String("42601")) {
            if (primary.contains(QLatin1String("multiple commands")))
                return user(QStringLiteral("Só uma instrução por vez."));
            if (primary.contains(QLatin1String("end of input")))
                return user(QStringLiteral("Instrução SQL incompleta."));
            // The token is the last quoted text of the message: `syntax error at or near "FORM"`
            // gives FORM.
            static const QRegularExpression near(QStringLiteral("at or near \"(.*)\"$"));
            return user(QStringLiteral("Erro de sintaxe perto de \"%1\".").arg(near.match(primary).captured(1)));
        }
        for (const Text& t : texts) {
            if (state == QLatin1String(t.state)) {
                const QString message = QString::fromUtf8(t.message);
                if (!message.contains(QLatin1String("%1")))
                    return user(message);
                // A found name is re-spelled from the statement, because the server folds bare
                // names to lower case. With no quoted name, the whole primary text stands in and
                // is kept as the server wrote it.
                QString name = firstQuoted.isEmpty() ? primary : firstQuoted;
                // A bare name as the statement spells it (the server folds it).
                const int at = name.isEmpty() ? -1 : int(sql.indexOf(name, 0, Qt::CaseInsensitive));
                if (at >= 0 && !firstQuoted.isEmpty())
                    name = sql.mid(at, name.size());
                // For bad values and dates the part after the last colon is shown instead:
                // `invalid input syntax for type integer: "abc"` gives "abc", quotes included.
                if (state == QLatin1String("22P02") || state == QLatin1String("22007"))
                    name = primary.mid(primary.lastIndexOf(QLatin1Char(':')) + 1).trimmed();
                return user(message.arg(name));
            }
        }
        return user(QStringLiteral("O banco de dados recusou a instrução."));
    }

    // The column a named rule of `table` stands for ("width:Col"); the server
    // may have cut a long rule name.
    const ColumnInfo* constraintColumn(const QString& table, const QString& constraint, const QString& tag) const
    {
        // Identifiers are cut at 63 bytes by the server, so a rule name of 63 bytes or more
        // matches any column whose full rule name starts with it.
        if (!constraint.startsWith(tag) || !catalog)
            return nullptr;
        const TableInfo* t = catalog->table(table);
        if (!t)
            return nullptr;
        const QByteArray name = constraint.toUtf8();
        for (const ColumnInfo& c : t->columns) {
            const QByteArray full = (tag + c.name).toUtf8();
            if (full == name || (name.size() >= 63 && full.startsWith(name)))
                return &c;
        }
        return nullptr;
    }

    static QString keyColumns(const QString& detail)
    {
        // Key (a, b)=(...) already exists.
        const int open = int(detail.indexOf(QLatin1Char('(')));
        // Text between the first "(" and ")="; the whole detail when that shape is absent.
        const int close = int(detail.indexOf(QLatin1String(")=")));
        if (open >= 0 && close > open)
            return detail.mid(open + 1, close - open - 1);
        return detail;
    }

    // Has the server parse a statement and keep it (a statement prepared
    // for many runs): its faults show now. Inside a transaction a savepoint
    // keeps a failure from ending it; the kept statement outlives it.
    Status parse(const QString& sql)
    {
        // Schema changes are never kept, and already-kept text needs no second parse.
        if (statements.contains(sql) || isSchemaChangeText(sql))
            return {};
        const bool transaction = inTransaction();
        // A failing prepare inside a transaction would otherwise put the whole transaction into
        // the aborted state.
        if (transaction)
            Result(PQexec(conn, "SAVEPOINT ulvex_parse"));
        if (statements.size() >= kPreparedLimit)
            forgetStatements();
        const QByteArray name = "ulvex_" + QByteArray::number(++statementCount);
        // No parameter types are given, so the server infers them from context; the kept name
        // survives the savepoint's release or rollback.
        Result made(PQprepare(conn, name.constData(), sql.toUtf8().constData(), 0, nullptr));
        if (!made.ok()) {
            const Status s = error(made.r, sql);
            if (transaction)
                Result(PQexec(conn, "ROLLBACK TO SAVEPOINT ulvex_parse; RELEASE SAVEPOINT ulvex_parse"));
            return s;
        }
        if (transaction)
            Result(PQexec(conn, "RELEASE SAVEPOINT ulvex_parse"));
        // Keyed by the plain text, which is the key exec() uses when no double value is bound.
        statements.insert(sql, name);
        return {};
    }

    // Runs a statement without values (set-up, transactions).
    Result run(const char* sql) { return Result(PQexec(conn, sql)); }
    Status runStatus(const char* sql)
    {
        Result r = run(sql);
        return r.ok() ? Status() : error(r.r);
    }

    bool inTransaction() const
    {
        const PGTransactionStatusType s = PQtransactionStatus(conn);
        // ACTIVE and INERROR count too, so a transaction that failed still reads as open until it
        // is ended.
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    // Runs a translated statement with its values. Inside a transaction a
    // failing statement undoes only itself, as on the embedded engine.
    // `prepared`: the statement repeats (the program's own statements do):
    // the server keeps it parsed, by a name of this connection.
    Result exec(const QString& sql, const QVariantList& binds, bool prepared = false)
    {
        // Reconnects only outside a transaction, because resetting would silently drop an open one
        // and later statements would run outside it.
        if (PQstatus(conn) == CONNECTION_BAD && !inTransaction())
            PQreset(conn);
        const int n = int(binds.size());
        // The converted bytes live in storage until the call returns, and values points into it.
        // Null binds stay nullptr, which libpq sends as SQL NULL.
        std::vector<QByteArray> storage;
        storage.resize(size_t(n));
        std::vector<const char*> values(size_t(n), nullptr);
        std::vector<int> lengths(size_t(n), 0);
        std::vector<int> formats(size_t(n), 0);
        // Fractions travel as double precision: the server would otherwise
        // take the type of what the value meets (an integer column).
        std::vector<Oid> types(size_t(n), 0);
        QString key = sql;
        for (int i = 0; i < n; ++i) {
            const QVariant& v = binds.at(i);
            if (v.isNull())
                continue;
            QByteArray& b = storage[size_t(i)];
            switch (v.typeId()) {
            case QMetaType::Bool:
                // Booleans, dates and text go in text format, with type OID 0, so the server types
                // them from context.
                b = v.toBool() ? "t" : "f";
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                // 17 significant digits carry any double across exactly.
                b = QByteArray::number(v.toDouble(), 'g', 17);
                types[size_t(i)] = kFloat8;
                // The cache key records which positions are doubles, since those are prepared with
                // a fixed float8 type: binds (1.5, "a") key the text plus "\x1f0".
                key += QStringLiteral("\x1f%1").arg(i);
                break;
            case QMetaType::QDate:
                b = values::storedDate(v.toDate()).toUtf8();
                break;
            case QMetaType::QDateTime:
                b = values::storedDateTime(v.toDateTime()).toUtf8();
                break;
            case QMetaType::QByteArray:
                b = v.toByteArray();
                // Byte arrays are the only values sent in binary format, so no escaping is needed.
                formats[size_t(i)] = 1;
                break;
            default:
                b = v.toString().toUtf8();
                break;
            }
            values[size_t(i)] = b.constData();
            lengths[size_t(i)] = int(b.size());
        }
        const QByteArray text = sql.toUtf8();
        QByteArray name;
        if (prepared) {
            name = statements.value(key);
            // A statement is kept only outside a transaction: one that does
            // not parse would end the transaction.
            if (name.isEmpty() && !inTransaction()) {
                // At the limit every kept statement is dropped before a new one is added.
                if (statements.size() >= kPreparedLimit) {
                    Result(PQexec(conn, "DEALLOCATE ALL"));
                    statements.clear();
                }
                name = "ulvex_" + QByteArray::number(++statementCount);
                // A failed prepare returns the server's result unchanged, so the caller reports
                // the statement's own error.
                Result made(PQprepare(conn, name.constData(), text.constData(), n, types.data()));
                if (!made.ok())
                    return made;
                statements.insert(key, name);
            }
        }
        auto send = [&] {
            return name.isEmpty() ? PQsendQueryParams(conn, text.constData(), n, types.data(), values.data(), lengths.data(),
                                                      formats.data(), 0)
                                  : PQsendQueryPrepared(conn, name.constData(), n, values.data(), lengths.data(),
                                                        formats.data(), 0);
        };
        if (!inTransaction()) {
            if (name.isEmpty())
                return Result(PQexecParams(conn, text.constData(), n, types.data(), values.data(), lengths.data(),
                                           formats.data(), 0));
            Result r(PQexecPrepared(conn, name.constData(), n, values.data(), lengths.data(), formats.data(), 0));
            // A table changed under a kept statement: parsed anew once.
            if (!r.ok() && QByteArray(PQresultErrorField(r.r, PG_DIAG_SQLSTATE)) == "0A000") {
                // SQLSTATE 0A000 here comes from a kept statement whose tables changed. Every kept
                // statement is dropped and the statement runs once more, unprepared.
                forgetStatements();
                return exec(sql, binds, false);
            }
            return r;
        }
        // The savepoint, the statement and the release travel together; a
        // failed statement skips the release and is undone to the savepoint.
        if (!PQenterPipelineMode(conn))
            return Result(nullptr);
        // Pipeline mode sends the savepoint, the statement and the release in one round trip. Once
        // the statement fails, the server skips the rest of the pipeline up to the sync.
        PQsendQueryParams(conn, "SAVEPOINT ulvex_statement", 0, nullptr, nullptr, nullptr, nullptr, 0);
        send();
        PQsendQueryParams(conn, "RELEASE SAVEPOINT ulvex_statement", 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQpipelineSync(conn);
        Result statement;
        bool released = false;
        // Each queued query ends with a null from PQgetResult: 0 is the savepoint, 1 the statement
        // (its first result is kept), and 2 the release. The release reports COMMAND_OK only when
        // the statement succeeded.
        for (int query = 0; query < 3; ++query) {
            while (PGresult* part = PQgetResult(conn)) {
                if (query == 1 && !statement.r)
                    statement = Result(part);
                else {
                    if (query == 2 && PQresultStatus(part) == PGRES_COMMAND_OK)
                        released = true;
                    PQclear(part);
                }
            }
        }
        // Up to the pipeline's end.
        while (PGresult* part = PQgetResult(conn)) {
            // Results are drained up to the sync marker, so the connection is idle before pipeline
            // mode is left.
            const bool sync = PQresultStatus(part) == PGRES_PIPELINE_SYNC;
            PQclear(part);
            if (sync)
                break;
        }
        PQexitPipelineMode(conn);
        // Rolling back to the savepoint undoes only the failed statement, so the transaction stays
        // usable, as on the embedded engine.
        if (!released)
            Result(PQexec(conn, "ROLLBACK TO SAVEPOINT ulvex_statement; RELEASE SAVEPOINT ulvex_statement"));
        return statement;
    }
};

bool isSchemaChange(const QString& sql)
{
    return isSchemaChangeText(sql);
}

QVariant readValue(const PGresult* r, int row, int col, FieldType type)
{
    // The value is chosen by the server's type OID first; only unlisted types fall back to the
    // catalog type at the end.
    if (PQgetisnull(r, row, col))
        return QVariant();
    const char* raw = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    const Oid oid = PQftype(r, col);
    auto text = [&] { return QString::fromUtf8(raw, len); };
    switch (oid) {
    case kBool: {
        const bool b = raw[0] == 't';
        // A boolean comes back as bool for Yes/No columns and expressions, and as 0 or 1 for any
        // other declared type.
        if (type == FieldType::YesNo || type == FieldType::Unknown)
            return b;
        return qlonglong(b ? 1 : 0);
    }
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
        // All integer widths come back as qlonglong, or as bool for Yes/No columns (non-zero is
        // true) and double for Double columns.
        const qlonglong v = QByteArray::fromRawData(raw, len).toLongLong();
        if (type == FieldType::YesNo)
            return v != 0;
        if (type == FieldType::Double)
            return double(v);
        return v;
    }
    case kFloat4:
    case kFloat8: {
        const QByteArray b = QByteArray::fromRawData(raw, len);
        double v;
        if (b == "NaN")
            v = std::numeric_limits<double>::quiet_NaN();
        else if (b == "Infinity")
            v = std::numeric_limits<double>::infinity();
        else if (b == "-Infinity")
            v = -std::numeric_limits<double>::infinity();
        else
            v = b.toDouble();
        if (type == FieldType::YesNo)
            return v != 0.0;
        return v;
    }
    case kNumeric: {
        const QByteArray b = QByteArray::fromRawData(raw, len);
        // A numeric with a fraction, an exponent or NaN, or one in a Double column, comes back as
        // double. Integer text too large for qlonglong ("12345678901234567890") also falls back to
        // double.
        if (type == FieldType::Double || b.contains('.') || b.contains('e') || b.contains('N'))
            return b.toDouble();
        bool ok = false;
        const qlonglong v = b.toLongLong(&ok);
        return ok ? QVariant(v) : QVariant(b.toDouble());
    }
    case kDate:
        return QDate::fromString(text(), QStringLiteral("yyyy-MM-dd"));
    case kTime:
        // A time of day gets a fixed date prepended and is cut to hh:mm:ss, so readDate() can read
        // it as a date-time.
        return values::readDate(QStringLiteral("1899-12-30 ") + text().left(8));
    case kTimestamp:
    case kTimestampTz:
        // Cut to 19 characters, which drops fractional seconds and any zone offset.
        return values::readDate(text().left(19));
    case kBytea: {
        size_t n = 0;
        // Results arrive in text format, so bytea text is turned back into raw bytes; libpq
        // allocates the copy, and it is freed once copied.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &n);
        const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return out;
    }
    default:
        break;
    }
    // Unlisted server types arrive as text and are read by the catalog type: date text for
    // DateTime, yes/no text for YesNo (kept as text when not recognised).
    switch (type) {
    case FieldType::DateTime:
        return values::readDate(text());
    case FieldType::YesNo: {
        const auto b = values::parseYesNo(text());
        if (b)
            return *b;
        return text();
    }
    default:
        return text();
    }
}

QList<ColumnInfo> describe(const Connection& c, const PGresult* r, const TypeHints& hints)
{
    QList<ColumnInfo> cols;
    const int n = PQnfields(r);
    cols.reserve(n);
    for (int i = 0; i < n; ++i) {
        ColumnInfo col;
        col.name = QString::fromUtf8(PQfname(r, i));
        // The source table OID and column number tell which catalog column a result column comes
        // from; expressions have neither.
        const Oid table = PQftable(r, i);
        const int attnum = PQftablecol(r, i);
        const ColumnInfo* known = nullptr;
        // Mapping goes through names recorded by loadCatalog(), so tables made after the last
        // catalog load stay Unknown.
        if (table != InvalidOid && attnum > 0) {
            const QString tableName = c.tableNames.value(table);
            const QString columnName = c.columnNames.value((quint64(table) << 16) | quint64(attnum));
            if (!tableName.isEmpty() && !columnName.isEmpty()) {
                col.table = tableName;
                known = c.catalogColumn(tableName, columnName);
            }
        }
        if (known) {
            col.type = known->type;
            col.width = known->width;
            col.intBytes = known->intBytes;
            col.primaryKey = known->primaryKey;
        }
        // Hints fill in, by position, only the columns the catalog could not type, such as
        // expressions.
        if (col.type == FieldType::Unknown && i < hints.size())
            col.type = hints.at(i);
        cols.append(col);
    }
    return cols;
}

void readRows(const PGresult* r, const QList<ColumnInfo>& cols, QList<Row>* out, int from = 0)
{
    const int rows = PQntuples(r);
    const int n = int(cols.size());
    for (int i = from; i < rows; ++i) {
        Row row;
        row.reserve(n);
        for (int j = 0; j < n; ++j)
            row.append(readValue(r, i, j, cols.at(j).type));
        out->append(std::move(row));
    }
}

// ---------------------------------------------------------------- cursor

class PgCursor : public Cursor {
public:
    // `hasLimit`: the statement has its own LIMIT, so it is wrapped in a subquery before the
    // paging LIMIT is added.
    PgCursor(std::shared_ptr<Connection> conn, QString sql, QVariantList binds, bool hasLimit)
        : m_conn(std::move(conn)), m_sql(std::move(sql)), m_binds(std::move(binds)), m_hasLimit(hasLimit)
    {
    }

    // Reads the first page; tells the columns, and the count when the list
    // ends within it.
    Status open(const TypeHints& hints)
    {
        // One row more than the first page is asked for, to tell whether the list goes on. 150
        // rows back sets the count to 150; 201 back drops the extra row and leaves the count
        // unknown.
        Result r = m_conn->exec(page(kFirstPage + 1, 0), m_binds);
        if (!r.ok())
            return m_conn->error(r.r, m_sql);
        m_cols = describe(*m_conn, r.r, hints);
        readRows(r.r, m_cols, &m_first);
        if (m_first.size() <= kFirstPage) {
            m_count = m_first.size();
        } else {
            m_first.removeLast();
        }
        return {};
    }

    const QList<ColumnInfo>& columns() const override { return m_cols; }

    qint64 rowCount() override
    {
        if (m_count >= 0)
            return m_count;
        // The statement is counted whole, wrapped in a subquery. A failure returns 0 and is not
        // cached, so a later call asks again.
        Result r = m_conn->exec(QStringLiteral("SELECT count(*) FROM (%1) AS ulvex_list").arg(m_sql), m_binds);
        if (!r.ok() || PQntuples(r.r) != 1)
            return 0;
        m_count = QByteArray(PQgetvalue(r.r, 0, 0)).toLongLong();
        return m_count;
    }

    Status fetch(qint64 offset, int count, QList<Row>* rows) override
    {
        rows->clear();
        if (offset < 0 || count < 0)
            return Status::error(QStringLiteral("Posição de leitura inválida."));
        // The first page serves any range that lies within it, and any range at all when the whole
        // list fit in it.
        if (offset + count <= m_first.size() || (m_count >= 0 && m_count == m_first.size())) {
            const qint64 end = qMin<qint64>(offset + count, m_first.size());
            for (qint64 i = offset; i < end; ++i)
                rows->append(m_first.at(i));
            return {};
        }
        // A zero count, or an offset at or past a known end, gives no rows without asking the
        // server.
        if ((m_count >= 0 && offset >= m_count) || count == 0)
            return {};
        // Any other range re-runs the statement with LIMIT and OFFSET, so later pages reflect the
        // data as it is now, not as it was at open().
        Result r = m_conn->exec(page(count, offset), m_binds);
        if (!r.ok())
            return m_conn->error(r.r);
        readRows(r.r, m_cols, rows);
        // A short page fixes the count: offset 400, count 200 with 37 rows back gives 437. An
        // empty page past offset 0 fixes nothing, since the offset may lie beyond the end.
        if (m_count < 0 && rows->size() < count && (offset == 0 || !rows->isEmpty()))
            m_count = offset + rows->size();
        return {};
    }

private:
    static constexpr int kFirstPage = 200;

    // limit 200, offset 400 gives "<statement> LIMIT 200 OFFSET 400"; a zero offset adds no
    // OFFSET.
    QString page(qint64 limit, qint64 offset) const
    {
        QString sql = m_hasLimit ? QStringLiteral("SELECT * FROM (%1) AS ulvex_list").arg(m_sql) : m_sql;
        sql += QStringLiteral(" LIMIT %1").arg(limit);
        if (offset > 0)
            sql += QStringLiteral(" OFFSET %1").arg(offset);
        return sql;
    }

    std::shared_ptr<Connection> m_conn;
    QString m_sql;
    QVariantList m_binds;
    bool m_hasLimit = false;
    QList<ColumnInfo> m_cols;
    QList<Row> m_first;
    qint64 m_count = -1;
};

// Runs a statement that returns no rows to the caller.
Status executeOn(Connection& conn, const QString& sql, const QVariantList& binds, ExecResult* result)
{
    // Schema changes run unkept, and afterwards every kept statement is dropped, since any of them
    // may refer to the changed tables.
    const bool schema = isSchemaChange(sql);
    Result r = conn.exec(sql, binds, !schema);
    if (schema)
        conn.forgetStatements();
    if (!r.ok())
        return conn.error(r.r, sql);
    if (result) {
        // The command tag tells writes from the rest; rowsAffected comes from the tag for writes
        // only.
        const QByteArray tag = PQcmdStatus(r.r);
        const bool write = tag.startsWith("INSERT") || tag.startsWith("UPDATE") || tag.startsWith("DELETE");
        result->returnsRows = !write && PQresultStatus(r.r) == PGRES_TUPLES_OK;
        result->rowsAffected = write ? QByteArray(PQcmdTuples(r.r)).toLongLong() : 0;
        // An insert returns the auto-number it assigned (RETURNING).
        if (tag.startsWith("INSERT") && PQntuples(r.r) > 0 && PQnfields(r.r) == 1)
            result->lastInsertId = QByteArray(PQgetvalue(r.r, PQntuples(r.r) - 1, 0)).toLongLong();
    }
    return {};
}

// Holds only the translated text; each run goes through executeOn(), which finds the statement
// kept under that text.
class PgStatement : public BackendStatement {
public:
    PgStatement(std::shared_ptr<Connection> conn, QString sql) : m_conn(std::move(conn)), m_sql(std::move(sql)) {}
    Status execute(const QVariantList& binds, ExecResult* result) override
    {
        return executeOn(*m_conn, m_sql, binds, result);
    }

private:
    std::shared_ptr<Connection> m_conn;
    QString m_sql;
};

// ---------------------------------------------------------------- backend

class PgBackend : public Backend {
public:
    explicit PgBackend(std::shared_ptr<Connection> conn) : m_conn(std::move(conn)) {}

    QString path() const override { return m_conn->address; }
    Dialect dialect() const override { return Dialect::PostgreSql; }

    void setCatalog(std::shared_ptr<const Catalog> catalog) override { m_conn->setCatalog(std::move(catalog)); }

    qint64 schemaVersion() override
    {
        // Sums a hash of each column's table, number, name and type, then adds the column count ×
        // 2^32. Adding, dropping, renaming or retyping a column changes the value, barring hash
        // collisions; -1 when the query fails.
        Result r = m_conn->run(
            "SELECT coalesce(sum(hashtext(c.oid::text || '.' || a.attnum || '.' || a.attname || '.' "
            "|| a.atttypid::text)::bigint), 0) + count(*) * 4294967296 "
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'p') "
            "AND a.attnum > 0 AND NOT a.attisdropped");
        if (!r.ok() || PQntuples(r.r) != 1)
            return -1;
        return QByteArray(PQgetvalue(r.r, 0, 0)).toLongLong();
    }

    Status loadCatalog(Catalog* out) override
    {
        out->tables.clear();
        // The key columns and the width and range rules, then the columns.
        Result keys = m_conn->run(
            "SELECT i.indrelid, unnest(i.indkey) FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
            "WHERE i.indisprimary AND c.relnamespace = current_schema()::regnamespace");
        // Packed like columnNames: table OID shifted 16 bits, ORed with the key column's number.
        if (!keys.ok())
            return m_conn->error(keys.r);
        QSet<quint64> keyColumns;
        for (int i = 0; i < PQntuples(keys.r); ++i)
            keyColumns.insert((quint64(QByteArray(PQgetvalue(keys.r, i, 0)).toUInt()) << 16)
                              | quint64(QByteArray(PQgetvalue(keys.r, i, 1)).toInt()));
        // Only single-column check rules named "width:" or "range:" are read; both prefixes are
        // six characters, hence left(conname, 6).
        Result rules = m_conn->run(
            "SELECT k.conrelid, k.conkey[1], left(k.conname, 6), pg_get_constraintdef(k.oid) "
            "FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid "
            "WHERE k.contype = 'c' AND c.relnamespace = current_schema()::regnamespace "
            "AND cardinality(k.conkey) = 1 AND (k.conname LIKE 'width:%' OR k.conname LIKE 'range:%')");
        if (!rules.ok())
            return m_conn->error(rules.r);
        QHash<quint64, QString> widthRules;
        QHash<quint64, QString> rangeRules;
        for (int i = 0; i < PQntuples(rules.r); ++i) {
            const quint64 key = (quint64(QByteArray(PQgetvalue(rules.r, i, 0)).toUInt()) << 16)
                | quint64(QByteArray(PQgetvalue(rules.r, i, 1)).toInt());
            const QString def = QString::fromUtf8(PQgetvalue(rules.r, i, 3));
            (QByteArray(PQgetvalue(rules.r, i, 2)) == "width:" ? widthRules : rangeRules).insert(key, def);
        }
        Result r = m_conn->run(
            "SELECT c.oid, c.relname, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod), "
            "a.attidentity <> '' "
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'p') "
            "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum");
        if (!r.ok())
            return m_conn->error(r.r);
        m_conn->tableNames.clear();
        m_conn->columnNames.clear();
        // The first number after "<=", parenthesised or not, in a width rule's definition.
        static const QRegularExpression limit(QStringLiteral("<= *\\(?(\\d+)"));
        QHash<Oid, int> index;
        const int rows = PQntuples(r.r);
        for (int i = 0; i < rows; ++i) {
            auto value = [&](int c) { return QString::fromUtf8(PQgetvalue(r.r, i, c)); };
            const Oid oid = Oid(value(0).toUInt());
            // Tables are appended in the order their first column appears; `index` maps each OID
            // to its position.
            if (!index.contains(oid)) {
                index.insert(oid, int(out->tables.size()));
                TableInfo t;
                t.name = value(1);
                out->tables.append(t);
                m_conn->tableNames.insert(oid, t.name);
            }
            TableInfo& t = out->tables[index.value(oid)];
            ColumnInfo c;
            c.name = value(3);
            c.table = t.name;
            m_conn->columnNames.insert((quint64(oid) << 16) | quint64(value(2).toInt()), c.name);
            const quint64 key = (quint64(oid) << 16) | quint64(value(2).toInt());
            const QString type = value(4);
            const bool identity = value(5) == QLatin1String("t");
            c.primaryKey = keyColumns.contains(key);
            const QString width = widthRules.value(key);
            const QString range = rangeRules.value(key);
            // Unbounded text is Text when a width rule caps it and Memo when nothing does.
            if (type == QLatin1String("text")) {
                const auto m = limit.match(width);
                if (m.hasMatch()) {
                    c.type = FieldType::Text;
                    c.width = m.captured(1).toInt();
                } else {
                    c.type = FieldType::Memo;
                }
            } else if (type.startsWith(QLatin1String("character varying")) || type.startsWith(QLatin1String("character("))
                       || type == QLatin1String("character")) {
                // Declared character types take their width from the type itself; a type with no
                // length gets width 0.
                c.type = FieldType::Text;
                static const QRegularExpression n(QStringLiteral("\\((\\d+)\\)"));
                const auto m = n.match(type);
                c.width = m.hasMatch() ? m.captured(1).toInt() : 0;
            } else if (type == QLatin1String("boolean")) {
                c.type = FieldType::YesNo;
            } else if (type == QLatin1String("smallint")) {
                c.type = FieldType::Integer;
                c.intBytes = 2;
            } else if (type == QLatin1String("integer")) {
                // Identity columns become AutoNumber. An integer's size follows its range rule's
                // upper bound: 255 gives 1 byte, 32767 gives 2, and anything else 4.
                c.type = identity ? FieldType::AutoNumber : FieldType::Integer;
                // The smaller sizes are integers with a range rule.
                c.intBytes = range.contains(QLatin1String("AND 255")) ? 1 : range.contains(QLatin1String("AND 32767")) ? 2 : 4;
            } else if (type == QLatin1String("bigint")) {
                c.type = identity ? FieldType::AutoNumber : FieldType::Integer;
                c.intBytes = 8;
            } else if (type == QLatin1String("double precision") || type == QLatin1String("real")
                       || type.startsWith(QLatin1String("numeric"))) {
                c.type = FieldType::Double;
            } else if (type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("date")
                       || type.startsWith(QLatin1String("time"))) {
                // Every date, time and timestamp type maps to DateTime.
                c.type = FieldType::DateTime;
            } else {
                c.type = FieldType::Unknown;
            }
            t.columns.append(c);
        }
        // The query orders by relname; this stable case-insensitive sort sets the order the
        // catalog keeps.
        std::stable_sort(out->tables.begin(), out->tables.end(), [](const TableInfo& a, const TableInfo& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        return {};
    }

    Status execute(const QString& sql, const QVariantList& binds, ExecResult* result) override
    {
        return executeOn(*m_conn, sql, binds, result);
    }

    // The server keeps the statement parsed by its text (Connection::exec).
    std::unique_ptr<BackendStatement> prepareStatement(const QString& sql, Status* status) override
    {
        *status = m_conn->parse(sql);
        // The text is parsed on the server now, so its faults show before any run; the statement
        // shares this connection.
        if (!*status)
            return nullptr;
        return std::make_unique<PgStatement>(m_conn, sql);
    }

    Status query(const QString& sql, const QVariantList& binds, const TypeHints& hints, ResultSet* out) override
    {
        out->columns.clear();
        out->rows.clear();
        const bool schema = isSchemaChange(sql);
        Result r = m_conn->exec(sql, binds, !schema);
        if (schema)
            m_conn->forgetStatements();
        if (!r.ok())
            return m_conn->error(r.r, sql);
        out->columns = describe(*m_conn, r.r, hints);
        readRows(r.r, out->columns, &out->rows);
        return {};
    }

    std::unique_ptr<Cursor> openCursor(const QString& sql, const QVariantList& binds, const TypeHints& hints,
                                       bool hasLimit, Status* status) override
    {
        auto cursor = std::make_unique<PgCursor>(m_conn, sql, binds, hasLimit);
        // The first page is read here, so a statement that fails shows its error when the cursor
        // is opened.
        Status st = cursor->open(hints);
        if (status)
            *status = st;
        if (!st)
            return nullptr;
        return cursor;
    }

    // Write transactions take one lock of the database, so that a
    // read-then-write sequence (numbering a new folder) never interleaves
    // with another workstation's.
    Status beginWrite() override
    {
        // Nested write transactions are refused rather than merged.
        if (m_conn->inTransaction())
            return Status::error(QStringLiteral("Já há uma transação em andamento."));
        Status st = m_conn->runStatus("BEGIN");
        // The advisory lock is taken inside the transaction and held until commit or rollback, so
        // a second workstation's beginWrite waits here, up to lock_timeout.
        if (st)
            st = m_conn->runStatus(kWriteLock);
        // When the lock cannot be taken, the transaction just begun is ended, so no caller is left
        // inside an unlocked one.
        if (!st)
            m_conn->runStatus("ROLLBACK");
        return st;
    }

    Status commit() override
    {
        if (!m_conn->inTransaction())
            return Status::error(QStringLiteral("Não há transação em andamento."));
        Result r = m_conn->run("COMMIT");
        if (!r.ok())
            return m_conn->error(r.r);
        // COMMIT on a failed transaction succeeds with the tag ROLLBACK, which is reported here as
        // an error.
        if (QByteArray(PQcmdStatus(r.r)) == "ROLLBACK")
            return Status::error(QStringLiteral("A transação foi desfeita por um erro anterior."));
        return {};
    }

    Status rollback() override
    {
        if (!m_conn->inTransaction())
            return Status::error(QStringLiteral("Não há transação em andamento."));
        return m_conn->runStatus("ROLLBACK");
    }

    bool inTransaction() const override { return m_conn->inTransaction(); }

    // A custom-format archive by pg_dump, from a snapshot of this connection
    // exported to it; `atSnapshot` sees the same snapshot.
    Status backupTo(const QString& target, const BackupProgress& progress,
                    const std::function<Status()>& atSnapshot, bool* snapshotHeld) override
    {
        *snapshotHeld = false;
        // The backup runs its own transaction on this connection, so it cannot start inside
        // another.
        if (m_conn->inTransaction())
            return Status::error(QStringLiteral("Já há uma transação em andamento."));
        if (QFileInfo::exists(target))
            return Status::error(QStringLiteral("O arquivo %1 já existe.").arg(target));
        QString why;
        const auto address = parseServerAddress(m_conn->address, &why);
        if (!address)
            return Status::error(why);
        // A read-only repeatable-read transaction keeps one snapshot open; the transaction must
        // stay open until pg_dump has finished with that snapshot.
        Status st = m_conn->runStatus("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        if (!st)
            return st;
        // Every exit ends the snapshot transaction; on failure the partial archive is removed.
        auto end = [&](Status s) {
            m_conn->runStatus("COMMIT");
            if (!s)
                QFile::remove(target);
            return s;
        };
        Result snapshot = m_conn->run("SELECT pg_export_snapshot()");
        if (!snapshot.ok() || PQntuples(snapshot.r) != 1)
            return end(m_conn->error(snapshot.r));
        const QString id = QString::fromUtf8(PQgetvalue(snapshot.r, 0, 0));
        *snapshotHeld = true;
        // Runs on this connection inside the same snapshot that pg_dump will read, so its counts
        // match the archive.
        if (atSnapshot) {
            if (st = atSnapshot(); !st)
                return end(st);
        }
        // pg_dump gives no progress, so progress is reported only as 0 of 1 and then 1 of 1.
        if (progress)
            progress(0, 1);
        QProcess dump;
        // The connection's address, with the exported snapshot and the target file added; the
        // password never goes on the command line.
        QStringList args = pg::toolArguments(*address);
        args << QStringLiteral("--format=custom") << QStringLiteral("--snapshot=") + id
             << QStringLiteral("--file=") + target;
        dump.start(QStringLiteral("pg_dump"), args);
        if (!dump.waitForStarted(30000))
            return end(Status::error(QStringLiteral("O programa pg_dump não foi encontrado (pacote postgresql-client).")));
        // No time limit: a large database may take long to dump.
        dump.waitForFinished(-1);
        if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
            const QString text = QString::fromUtf8(dump.readAllStandardError()).simplified();
            return end(Status::error(QStringLiteral("O pg_dump não conseguiu copiar %1 (%2).").arg(m_conn->address, text),
                                     {}, text));
        }
        if (progress)
            progress(1, 1);
        return end({});
    }

private:
    std::shared_ptr<Connection> m_conn;
};

// Installs or updates the collation and the layer's functions.
Status ensureSupport(Connection& c, bool readOnly)
{
    // The installed support version, or 0 when the version function is missing or cannot be read.
    auto current = [&] {
        Result r = c.run("SELECT CASE WHEN to_regprocedure('ulvex_support_version()') IS NULL THEN 0 "
                         "ELSE 1 END");
        if (!r.ok() || PQntuples(r.r) != 1 || QByteArray(PQgetvalue(r.r, 0, 0)) != "1")
            return 0;
        r = Result(PQexec(c.conn, "SELECT ulvex_support_version()"));
        return r.ok() && PQntuples(r.r) == 1 ? QByteArray(PQgetvalue(r.r, 0, 0)).toInt() : 0;
    };
    // The usual case skips the lock and the transaction entirely.
    if (current() >= pg::supportVersion())
        return {};
    // A read-only open cannot install anything, so an unprepared database is an error.
    if (readOnly)
        return Status::error(QStringLiteral("O banco de dados %1 ainda não foi preparado para o Ulvex.").arg(c.address));
    Status st = c.runStatus("BEGIN");
    if (st)
        st = c.runStatus(kSupportLock);
    // Checked again under the lock, since another connection may have installed the objects while
    // this one waited.
    if (st && current() < pg::supportVersion()) {
        for (const QString& s : pg::supportStatements()) {
            st = c.runStatus(s.toUtf8().constData());
            if (!st)
                break;
        }
    }
    if (st)
        st = c.runStatus("COMMIT");
    if (!st) {
        c.runStatus("ROLLBACK");
        return Status::error(QStringLiteral("Não foi possível preparar o banco de dados %1 para o Ulvex: %2")
                                 .arg(c.address, st.message()),
                             {}, st.detail());
    }
    return {};
}

} // namespace

namespace pg {

PGconn* connectTo(const ServerAddress& a, int timeoutSeconds)
{
    const QByteArray host = a.host.toUtf8();
    const QByteArray port = a.port > 0 ? QByteArray::number(a.port) : QByteArray();
    const QByteArray user = a.user.toUtf8();
    const QByteArray db = a.dbname.toUtf8();
    // Never below 2 seconds.
    const QByteArray timeout = QByteArray::number(qMax(2, timeoutSeconds));
    std::vector<const char*> keys;
    std::vector<const char*> vals;
    // Empty values are left out, so libpq's own defaults, such as the environment or the local
    // socket, apply.
    auto add = [&](const char* k, const QByteArray& v) {
        if (!v.isEmpty()) {
            keys.push_back(k);
            vals.push_back(v.constData());
        }
    };
    add("host", host);
    add("port", port);
    add("user", user);
    add("dbname", db);
    add("connect_timeout", timeout);
    static const QByteArray encoding("UTF8");
    static const QByteArray application("ulvex");
    add("client_encoding", encoding);
    add("application_name", application);
    // libpq reads both arrays up to a null key; expand_dbname 0 keeps the database name literal.
    keys.push_back(nullptr);
    vals.push_back(nullptr);
    return PQconnectdbParams(keys.data(), vals.data(), 0);
}

QString quoteIdent(const QString& name)
{
    // Doubles embedded quotes and wraps the name: a"b becomes "a""b".
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Creates the database on its server, through the server's maintenance database.
Status createDatabase(const ServerAddress& a, int timeoutSeconds)
{
    PGconn* admin = connectTo(a.withDatabase(QStringLiteral("postgres")), timeoutSeconds);
    if (PQstatus(admin) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(admin)).trimmed();
        PQfinish(admin);
        return Status::error(QStringLiteral("Não foi possível criar o banco de dados %1: %2").arg(a.toString(), msg));
    }
    // Built from template0 with UTF8 and the C collation, so every database the layer creates
    // sorts and compares text the same way.
    const QByteArray sql = (QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                           "LC_COLLATE 'C' LC_CTYPE 'C'")
                                .arg(quoteIdent(a.dbname)))
                               .toUtf8();
    Result r(PQexec(admin, sql.constData()));
    // SQLSTATE 42P04 (duplicate database) counts as success.
    Status st;
    // Another workstation may have created it meanwhile.
    if (!r.ok() && QByteArray(PQresultErrorField(r.r, PG_DIAG_SQLSTATE)) != "42P04")
        st = Status::error(QStringLiteral("Não foi possível criar o banco de dados %1: %2")
                               .arg(a.toString(), QString::fromUtf8(PQresultErrorField(r.r, PG_DIAG_MESSAGE_PRIMARY))));
    PQfinish(admin);
    return st;
}

QStringList toolArguments(const ServerAddress& a)
{
    // Never a password prompt: ~/.pgpass or PGPASSWORD, as for the program.
    QStringList args = {QStringLiteral("--no-password")};
    // Only the parts present in the address are passed; the tools fall back to their defaults for
    // the rest.
    if (!a.host.isEmpty())
        args << QStringLiteral("--host=") + a.host;
    if (a.port > 0)
        args << QStringLiteral("--port=%1").arg(a.port);
    if (!a.user.isEmpty())
        args << QStringLiteral("--username=") + a.user;
    args << QStringLiteral("--dbname=") + a.dbname;
    return args;
}

} // namespace pg

// Parses the address, connects (creating the database when allowed), sets the session up, and
// makes sure the support objects are installed, in that order.
std::unique_ptr<Backend> openPgBackend(const QString& text, const OpenOptions& options, Status* status)
{
    auto fail = [&](const QString& message, const QString& detail = {}) {
        if (status)
            *status = Status::error(message, {}, detail);
        return nullptr;
    };
    QString why;
    const auto address = parseServerAddress(text, &why);
    if (!address)
        return fail(why);
    // The busy timeout in milliseconds becomes a connect timeout in seconds, at least 2: 10000
    // gives 10.
    const int timeout = qMax(2, options.busyTimeoutMs / 1000);
    auto conn = std::make_shared<Connection>();
    conn->address = address->toString();
    conn->conn = pg::connectTo(*address, timeout);
    if (PQstatus(conn->conn) != CONNECTION_OK) {
        const QString msg = conn->connectionMessage();
        // A missing database is recognised by the wording of libpq's message.
        const bool missing = msg.contains(QLatin1String("does not exist")) && msg.contains(QLatin1String("database"));
        if (!missing)
            return fail(QStringLiteral("Não foi possível conectar ao servidor de %1: %2").arg(conn->address, msg), msg);
        // Created only when creation was asked for and the open is writable.
        if (!options.create || options.readOnly)
            return fail(QStringLiteral("O banco de dados %1 não existe.").arg(conn->address), msg);
        // The first connection failed, so it is finished and a new one opened once the database
        // exists.
        const Status st = pg::createDatabase(*address, timeout);
        if (!st)
            return fail(st.message());
        PQfinish(conn->conn);
        conn->conn = pg::connectTo(*address, timeout);
        if (PQstatus(conn->conn) != CONNECTION_OK) {
            const QString again = conn->connectionMessage();
            return fail(QStringLiteral("Não foi possível conectar ao servidor de %1: %2").arg(conn->address, again), again);
        }
    }
    // Dates travel as ISO text; the clock of Now() and Date() is the workstation's.
    QString setup = QStringLiteral("SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'; "
                                   "SET client_min_messages = 'warning'; SET lock_timeout = %1; "
                                   // Kept statements are planned for their values each time, as
                                   // text with the values in it would be.
                                   "SET plan_cache_mode = 'force_custom_plan'; ")
                        .arg(qMax(0, options.busyTimeoutMs));
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // The workstation's zone id is applied only when Qt knows it, with quotes removed before it is
    // spliced into the text; lock_timeout reuses the busy timeout in milliseconds.
    if (!zone.isEmpty() && QTimeZone(zone).isValid())
        setup += QStringLiteral("SET TimeZone = '%1'; ").arg(QString::fromLatin1(zone).remove(QLatin1Char('\'')));
    // All the SET commands travel in one text and succeed or fail together.
    Status st = conn->runStatus(setup.toUtf8().constData());
    if (!st)
        return fail(QStringLiteral("Não foi possível preparar a conexão com %1: %2").arg(conn->address, st.message()),
                    st.detail());
    st = ensureSupport(*conn, options.readOnly);
    if (!st)
        return fail(st.message(), st.detail());
    // Set after the support check, so that check could still run its own statements; its result is
    // not checked.
    if (options.readOnly)
        conn->runStatus("SET default_transaction_read_only = on");
    if (status)
        *status = Status();
    return std::make_unique<PgBackend>(std::move(conn));
}

} // namespace ulvex::sql
