// The SQLite backend: connection set-up, connection-time functions and
// collations, statement cache, result typing and paged cursors.

#include "sqlengine/Backend.h"
#include "sqlengine/TextFold.h"
#include "sqlengine/Translator.h"
#include "sqlengine/Values.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace ulvex::sql {

namespace {

// Errors raised by the connection's own functions carry this tag, so that
// they reach the user as written; the engine's own texts are translated.
constexpr char kOwnTag[] = "ulvex: ";

// Adds the tag that engineMessage() strips again, so the user sees this message exactly as given.
// SQLite keeps its own copy of the error text, so the local buffer may go when this returns.
void ownError(sqlite3_context* ctx, const QString& message)
{
    const QByteArray text = QByteArray(kOwnTag) + message.toUtf8();
    sqlite3_result_error(ctx, text.constData(), int(text.size()));
}

// One entry of the table below. engineMessage() tries the entries in order and uses the first
// whose pattern matches the engine text.
struct EngineText {
    const char* pattern; // regular expression on the engine's text
    const char* message; // Portuguese, %1.. from the captures
};

// The engine's texts that can reach a user, in words for the user.
const EngineText kEngineTexts[] = {
    {R"re(^near "(.*)": syntax error$)re", "Erro de sintaxe perto de \"%1\"."},
    {R"re(^incomplete input$)re", "Instrução SQL incompleta."},
    {R"re(^unrecognized token: "?(.*?)"?$)re", "Símbolo não reconhecido: %1."},
    {R"re(^no such table: (.*)$)re", "Tabela desconhecida: %1."},
    {R"re(^no such column: (.*)$)re", "Campo desconhecido: %1."},
    {R"re(^no such index: (.*)$)re", "Índice desconhecido: %1."},
    {R"re(^ambiguous column name: (.*)$)re", "O campo %1 existe em mais de uma tabela da instrução; indique a tabela."},
    {R"re(^(?:table|view) "?(.*?)"? already exists$)re", "A tabela %1 já existe."},
    {R"re(^(?:index "?(.*?)"? already exists|there is already an index named (.*))$)re", "O índice %1 já existe."},
    {R"re(^duplicate column name: (.*)$)re", "O campo %1 aparece duas vezes."},
    {R"re(^UNIQUE constraint failed: (.*)$)re", "Valor repetido em %1, que não aceita repetição."},
    {R"re(^NOT NULL constraint failed: (.*)$)re", "O campo %1 precisa de um valor."},
    {R"re(^CHECK constraint failed: (.*)$)re", "Valor recusado pela regra %1."},
    {R"re(^FOREIGN KEY constraint failed$)re", "O registro está ligado a outro que não existe ou que ainda o usa."},
    {R"re(^datatype mismatch$)re", "Tipo de valor incompatível com o campo."},
    {R"re(^(?:parser stack overflow|Expression tree is too large.*)$)re", "Expressão aninhada demais."},
    {R"re(^too many terms in compound SELECT$)re", "Instrução com SELECTs unidos demais."},
    {R"re(^too many (?:columns|terms|arguments|SQL variables|FROM clause terms).*$)re", "Instrução SQL grande demais."},
    {R"re(^(?:string or blob too big|statement too long)$)re", "Valor ou instrução SQL grande demais."},
    {R"re(^misuse of (?:aliased )?(?:aggregate|window)(?: function)?:? ?(.*?)(?:\(\))?$)re", "Uso indevido da função de agregação %1."},
    {R"re(^aggregate functions are not allowed in the GROUP BY clause$)re", "Funções de agregação não cabem no GROUP BY."},
    {R"re(^(?:a GROUP BY clause is required before HAVING|HAVING clause on a non-aggregate query)$)re", "HAVING exige GROUP BY."},
    {R"re(^\d+\w* ORDER BY term out of range.*$)re", "Termo do ORDER BY fora do intervalo."},
    {R"re(^\d+\w* GROUP BY term out of range.*$)re", "Termo do GROUP BY fora do intervalo."},
    {R"re(^SELECTs to the left and right of (\w+(?: ALL)?) do not have the same number of result columns$)re", "Os SELECTs unidos por %1 devem ter o mesmo número de campos."},
    {R"re(^(?:\d+ values for \d+ columns|table .* has \d+ columns but \d+ values were supplied|all VALUES must have the same number of terms)$)re", "O número de valores difere do número de campos."},
    {R"re(^(?:sub-select returns \d+ columns - expected 1|only a single result allowed for a SELECT that is part of an expression)$)re", "A subconsulta deve devolver um só campo."},
    {R"re(^row value misused$)re", "Lista de valores fora de lugar."},
    {R"re(^(?:ORDER BY|LIMIT) clause should come after .*$)re", "ORDER BY fora de lugar na instrução."},
    {R"re(^attempt to write a readonly database$)re", "O banco de dados está aberto só para leitura."},
    {R"re(^(?:database disk image is malformed|file is not a database)$)re", "O arquivo não é um banco de dados válido ou está danificado."},
    {R"re(^disk I/O error$)re", "Erro de leitura ou gravação no disco."},
    {R"re(^database or disk is full$)re", "O disco está cheio."},
    {R"re(^unable to open database file$)re", "Não foi possível abrir o arquivo do banco de dados."},
    {R"re(^out of memory$)re", "Memória insuficiente."},
    {R"re(^interrupted$)re", "Operação interrompida."},
    {R"re(^integer overflow$)re", "Número grande demais."},
    {R"re(^cannot (?:start|commit|rollback).*$)re", "Transação fora de lugar."},
    {R"re(^no such function: (.*)$)re", "Função desconhecida: %1."},
    {R"re(^wrong number of arguments to function (.*?)(?:\(\))?$)re", "Número errado de argumentos para a função %1."},
};

} // namespace

// Tagged texts from the connection's own functions come back untagged, and a busy or locked
// database gets one fixed message whatever its text. Otherwise the first matching pattern of
// kEngineTexts gives its message, with the first non-empty capture as %1. Anything else gets a
// generic refusal.
QString engineMessage(int rc, const QString& text)
{
    // sizeof counts kOwnTag's closing NUL, hence the minus one.
    if (text.startsWith(QLatin1String(kOwnTag)))
        return text.mid(int(sizeof kOwnTag) - 1);
    // Connections use extended result codes, whose low byte is the primary code. An extended code
    // such as SQLITE_BUSY_SNAPSHOT therefore still takes this branch.
    const int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return QStringLiteral("O banco de dados está em uso por outro processo; tente de novo.");
    // Compiled once at the first call; C++ initialises a function-local static only once, even
    // with several threads.
    static const auto compiled = [] {
        std::vector<std::pair<QRegularExpression, QString>> list;
        for (const EngineText& e : kEngineTexts)
            list.emplace_back(QRegularExpression(QString::fromUtf8(e.pattern)), QString::fromUtf8(e.message));
        return list;
    }();
    for (const auto& [re, message] : compiled) {
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            continue;
        QString out = message;
        QString capture;
        // Takes the first non-empty group, because patterns with alternatives put the name in
        // different groups. For "there is already an index named X", the index pattern fills group
        // 2 and leaves group 1 empty.
        for (int c = 1; c <= m.lastCapturedIndex() && capture.isEmpty(); ++c)
            capture = m.captured(c);
        // arg() on a text with no %1 would print a warning, so fixed messages are returned as they
        // are.
        return out.contains(QLatin1String("%1")) ? out.arg(capture) : out;
    }
    return QStringLiteral("O banco de dados recusou a instrução.");
}

// Upper-cases the declared type, then reads the number after the opening parenthesis, up to a
// comma or the closing one, as a width. VARCHAR(40) gives Text with width 40, TEXT(50) gives Text
// with width 50, bare TEXT gives Memo, and NUMERIC(10,2) gives Double with no width. Only Text
// sets *width and only integer types set *intBytes. Both pointers may be null, and each reads 0 in
// every other case.
FieldType fieldTypeFromDeclared(const QString& declared, int* width, int* intBytes)
{
    if (intBytes)
        *intBytes = 0;
    const QString u = declared.trimmed().toUpper();
    int w = 0;
    const int open = int(u.indexOf(QLatin1Char('(')));
    if (open >= 0) {
        // A missing closing parenthesis gives -1; end is then not past open, so the width stays 0.
        const int close = int(u.indexOf(QLatin1Char(')'), open));
        const int comma = int(u.indexOf(QLatin1Char(','), open));
        const int end = (comma >= 0 && comma < close) ? comma : close;
        if (end > open)
            w = u.mid(open + 1, end - open - 1).trimmed().toInt();
    }
    const QString base = (open >= 0 ? u.left(open) : u).trimmed();
    if (width)
        *width = 0;
    if (base.isEmpty())
        return FieldType::Unknown;
    // TEXT with a positive width falls through to the CHAR/TEXT test below, which keeps the width.
    if (base == QLatin1String("TEXT") && w <= 0)
        return FieldType::Memo;
    if (base == QLatin1String("CLOB") || base == QLatin1String("MEMO") || base == QLatin1String("LONGTEXT"))
        return FieldType::Memo;
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BOOL") || base == QLatin1String("BIT")
        || base == QLatin1String("YESNO"))
        return FieldType::YesNo;
    if (base == QLatin1String("DATETIME") || base == QLatin1String("DATE") || base == QLatin1String("TIMESTAMP")
        || base == QLatin1String("TIME"))
        return FieldType::DateTime;
    // Tested before the text and number tests, so any name containing INT is an integer, much as
    // SQLite's affinity rule reads it. A few names set the byte count, and every other integer
    // name, such as INTEGER or MEDIUMINT, counts as 4.
    if (base.contains(QLatin1String("INT"))) {
        if (intBytes) {
            if (base == QLatin1String("TINYINT") || base == QLatin1String("INT1"))
                *intBytes = 1;
            else if (base == QLatin1String("SMALLINT") || base == QLatin1String("INT2"))
                *intBytes = 2;
            else if (base == QLatin1String("BIGINT") || base == QLatin1String("INT8"))
                *intBytes = 8;
            else
                *intBytes = 4;
        }
        return FieldType::Integer;
    }
    if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("CLOB")) || base.contains(QLatin1String("TEXT"))) {
        if (width)
            *width = w > 0 ? w : 0;
        return FieldType::Text;
    }
    // FLOA and DOUB catch FLOAT and DOUBLE PRECISION, while NUMERIC, DECIMAL and CURRENCY must be
    // the whole name.
    if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA")) || base.contains(QLatin1String("DOUB"))
        || base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL") || base == QLatin1String("CURRENCY"))
        return FieldType::Double;
    // Anything else, BLOB for instance, is Unknown, and describe() may then take the type from the
    // caller's hints.
    return FieldType::Unknown;
}

namespace {

// ---------------------------------------------------------------- SQL functions

// Compiled patterns of the statements running now, kept per thread: a
// statement usually repeats one or two patterns over every row.
struct CompiledLike {
    // The pattern bytes as given, compared byte for byte on lookup.
    std::string source;
    // The escape code point, or 0 when the LIKE has none.
    char32_t escape = 0;
    // Null in a slot never filled, so such a slot never matches.
    std::unique_ptr<text::LikePattern> pattern;
};

// Looks the pattern up by bytes and escape among eight per-thread slots. On a miss it compiles the
// pattern into the next slot in turn, dropping what that slot held. The returned pointer stays
// valid only until eight more misses on the same thread. A caller must be done with it before
// compiling another pattern, as likeFunction is.
const text::LikePattern* compiledLike(const char* pat, size_t len, char32_t escape)
{
    constexpr size_t kSlots = 8;
    thread_local CompiledLike cache[kSlots];
    thread_local size_t next = 0;
    for (CompiledLike& c : cache) {
        if (c.pattern && c.escape == escape && c.source.size() == len
            && (len == 0 || std::memcmp(c.source.data(), pat, len) == 0))
            return c.pattern.get();
    }
    CompiledLike& c = cache[next];
    next = (next + 1) % kSlots;
    c.source.assign(pat, len);
    c.escape = escape;
    c.pattern = std::make_unique<text::LikePattern>(pat, len, escape);
    return c.pattern.get();
}

// Replaces SQLite's like() on the connection; the engine calls it for every LIKE with the pattern
// first and the tested value second. Returning without setting a result gives NULL, as for a NULL
// operand.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, value[, escape]) implements "value LIKE pattern".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL
    char32_t escape = 0;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL)
            return;
        const auto e = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[2]));
        const int n = sqlite3_value_bytes(argv[2]);
        const unsigned char* p = e;
        // decodeUtf8 moves p past one character. The escape is accepted only when that consumes
        // every byte, so 'ab' and an empty text are both refused.
        const char32_t c = n > 0 ? text::decodeUtf8(p, e + n) : 0;
        if (n == 0 || p != e + n) {
            ownError(ctx, QStringLiteral("O caractere de escape do LIKE deve ser um único caractere."));
            return;
        }
        escape = c;
    }
    const auto pat = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int patLen = sqlite3_value_bytes(argv[0]);
    const auto val = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int valLen = sqlite3_value_bytes(argv[1]);
    // For a non-NULL value, SQLite returns a null text pointer only when it cannot allocate the
    // converted text.
    if (!pat || !val) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // A number is tested as its text form, which sqlite3_value_text produces.
    const text::LikePattern* pattern = compiledLike(pat, size_t(patLen), escape);
    // An invalid pattern stays cached, so the same pattern fails again without being recompiled.
    if (!pattern->valid()) {
        ownError(ctx, QStringLiteral("O padrão do LIKE termina com o caractere de escape."));
        return;
    }
    sqlite3_result_int(ctx, pattern->matches(val, size_t(valLen)) ? 1 : 0);
}

// Has no bounds check: callers must know that from + count bytes exist, as dateTextFunction does
// by testing the length first.
inline bool digitsAt(const unsigned char* s, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
    }
    return true;
}

// dd/mm/yyyy[ hh:mm:ss] of a stored date; other values unchanged.
void dateTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Numbers, blobs and NULL are returned as they came.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto s = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    // The length test comes first, so the digit tests read only the first ten bytes. Only the date
    // part is checked; the time of a 19-byte value is copied unchecked.
    const bool date = n >= 10 && digitsAt(s, 0, 4) && s[4] == '-' && digitsAt(s, 5, 2) && s[7] == '-'
        && digitsAt(s, 8, 2);
    // Only 10 bytes (a date) or 19 (date and time) are rearranged. A value with fractions of a
    // second or a zone comes back unchanged.
    if (!date || (n != 10 && n != 19)) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    // Room for the 19-byte form; no terminator is written because the length is passed instead.
    char out[20];
    out[0] = char(s[8]);
    out[1] = char(s[9]);
    out[2] = '/';
    out[3] = char(s[5]);
    out[4] = char(s[6]);
    out[5] = '/';
    std::memcpy(out + 6, s, 4);
    int len = 10;
    // A time of exactly midnight is dropped, so a 19-byte value ending in 00:00:00 gives the
    // 10-byte dd/mm/yyyy form.
    if (n == 19 && std::memcmp(s + 10, " 00:00:00", 9) != 0) {
        std::memcpy(out + 10, s + 10, 9);
        len = 19;
    }
    // SQLITE_TRANSIENT makes SQLite copy the stack buffer before this returns.
    sqlite3_result_text(ctx, out, len, SQLITE_TRANSIENT);
}

// Changes case with text::upper or text::lower over the whole Unicode text. A number is cased as
// its text form and comes back as text.
void caseFunction(sqlite3_context* ctx, sqlite3_value** argv, bool up)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    const QString q = QString::fromUtf8(s, n);
    const QByteArray r = (up ? text::upper(q) : text::lower(q)).toUtf8();
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    caseFunction(ctx, argv, true);
}

void lowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    caseFunction(ctx, argv, false);
}

// Right(text, n): the last n characters.
void rightFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A NULL text or count gives NULL. The count goes through sqlite3_value_int64, so a text count
    // '3' reads as 3 and a non-numeric one as 0.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const sqlite3_int64 count = sqlite3_value_int64(argv[1]);
    if (count < 0) {
        ownError(ctx, QStringLiteral("A função Right não aceita comprimento negativo."));
        return;
    }
    const QString q = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0]));
    // The count is capped at the length before the cast, so a huge count returns the whole text.
    // Lengths are QString UTF-16 units, so a character outside the Basic Multilingual Plane counts
    // as two.
    const QByteArray r = q.right(qsizetype(qMin<sqlite3_int64>(count, q.size()))).toUtf8();
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

// Left(text, n): the first n characters.
void leftFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const sqlite3_int64 count = sqlite3_value_int64(argv[1]);
    if (count < 0) {
        ownError(ctx, QStringLiteral("A função Left não aceita comprimento negativo."));
        return;
    }
    const QString q = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0]));
    // Same capping as in rightFunction.
    const QByteArray r = q.left(qsizetype(qMin<sqlite3_int64>(count, q.size()))).toUtf8();
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

// Mid(text, start[, n]): n characters (all the rest without n) from the
// 1-based start; a start past the end gives empty text.
void midFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Any NULL argument, the length included, gives NULL.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return;
    }
    const sqlite3_int64 start = sqlite3_value_int64(argv[1]);
    if (start < 1) {
        ownError(ctx, QStringLiteral("A função Mid não aceita início menor que 1."));
        return;
    }
    // -1 means no length was given, so the rest of the text is taken.
    sqlite3_int64 count = -1;
    if (argc == 3) {
        count = sqlite3_value_int64(argv[2]);
        if (count < 0) {
            ownError(ctx, QStringLiteral("A função Mid não aceita comprimento negativo."));
            return;
        }
    }
    const QString q = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0]));
    QString part;
    // Worked through: Mid('abcdef', 3, 2) starts at index 2 with 4 units left and gives 'cd'.
    // Mid('abc', 5) fails this test and gives empty text.
    if (start <= q.size()) {
        const qsizetype from = qsizetype(start - 1);
        const qsizetype rest = q.size() - from;
        part = q.mid(from, count < 0 ? rest : qsizetype(qMin<sqlite3_int64>(count, rest)));
    }
    const QByteArray r = part.toUtf8();
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

// A stored date as a date and time (UTC, so that no clock change shifts it);
// an old-engine day number is taken too.
std::optional<QDateTime> dateArgument(sqlite3_value* v)
{
    // A number goes through values::dateFromSerial and anything else through values::parseDate in
    // day-month-year order. Both give the stored form, which is then split into date and time.
    const int type = sqlite3_value_type(v);
    std::optional<QString> stored;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        stored = values::dateFromSerial(sqlite3_value_double(v));
    else
        stored = values::parseDate(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                     sqlite3_value_bytes(v)),
                                   values::DateOrder::DayMonthYear);
    if (!stored)
        return std::nullopt;
    // The stored form starts with yyyy-MM-dd and, when longer, has HH:mm:ss from position 11. A
    // form that does not parse gives nullopt, which callers report as not a date.
    const QDate d = QDate::fromString(stored->left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime t = stored->size() > 10 ? QTime::fromString(stored->mid(11), QStringLiteral("HH:mm:ss")) : QTime(0, 0);
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t, Qt::UTC);
}

// ulvex_dateadd(date, days) and ulvex_datesub(date, days): the date moved by
// a number of days (fractions are parts of a day).
void dateShiftFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A NULL date or NULL days gives NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const auto date = dateArgument(argv[0]);
    if (!date) {
        ownError(ctx, QStringLiteral("O valor não é uma data."));
        return;
    }
    double days = 0;
    const int type = sqlite3_value_type(argv[1]);
    // A numeric value is used as it is. Text goes through values::parseNumber and is refused when
    // it gives no number.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        days = sqlite3_value_double(argv[1]);
    } else {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                               sqlite3_value_bytes(argv[1]));
        const auto n = values::parseNumber(text, false);
        if (!n) {
            ownError(ctx, QStringLiteral("O valor '%1' não é um número de dias.").arg(text));
            return;
        }
        days = n->toDouble();
    }
    // The user-data pointer is non-null only for ulvex_datesub, because registerFunctions passes
    // &subtract; that turns the shift around.
    if (sqlite3_user_data(ctx))
        days = -days;
    // Rounded to whole seconds: half a day is 43200 seconds and 1.5 days is 129600.
    const QDateTime moved = date->addSecs(qint64(std::llround(days * 86400.0)));
    // Judged after computing: a non-finite shift, one over 4e6 days, an invalid result or a year
    // outside 100 to 9999 raises. These are the same bounds as ulvex_dateadd on PostgreSQL.
    if (!std::isfinite(days) || std::fabs(days) > 4e6 || !moved.isValid() || moved.date().year() < 100
        || moved.date().year() > 9999) {
        ownError(ctx, QStringLiteral("A data resultante está fora do intervalo aceito."));
        return;
    }
    // The result is text in the stored date-and-time form.
    const QByteArray out = values::storedDateTime(moved).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// ulvex_datediff(a, b): days from b to a, with fractions for the time of day.
void dateDiffFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const auto a = dateArgument(argv[0]);
    const auto b = dateArgument(argv[1]);
    if (!a || !b) {
        ownError(ctx, QStringLiteral("O valor não é uma data."));
        return;
    }
    // Positive when a is later than b.
    const qint64 secs = b->secsTo(*a);
    // Whole days come back as an integer and others as a double: 48 hours gives 2, 36 hours gives
    // 1.5, and minus one day gives -1.
    if (secs % 86400 == 0)
        sqlite3_result_int64(ctx, secs / 86400);
    else
        sqlite3_result_double(ctx, double(secs) / 86400.0);
}

// SQLite passes UTF-8 bytes with their lengths, not NUL-terminated, because the collation is
// registered for SQLITE_UTF8.
int ciCollation(void*, int na, const void* a, int nb, const void* b)
{
    return text::compareCi(static_cast<const char*>(a), size_t(na), static_cast<const char*>(b), size_t(nb));
}

// The order of text::compareSort, used wherever a statement says COLLATE ulvex_sort.
int sortCollation(void*, int na, const void* a, int nb, const void* b)
{
    return text::compareSort(static_cast<const char*>(a), size_t(na), static_cast<const char*>(b), size_t(nb));
}

// Runs once per connection, before its first statement, so every statement may use these names.
// The return codes are not checked.
void registerFunctions(sqlite3* db)
{
    // SQLITE_DETERMINISTIC lets the planner treat equal arguments as giving equal results and
    // allows the functions in indexes. SQLITE_INNOCUOUS allows them in schema code such as
    // triggers and views when the schema is not trusted.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Registering like() for both two and three arguments overrides the engine's LIKE on this
    // connection, ESCAPE form included.
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ulvex_datetext", 1, flags, nullptr, dateTextFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ulvex_upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ulvex_lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ulvex_right", 2, flags, nullptr, rightFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ulvex_left", 2, flags, nullptr, leftFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ulvex_mid", 2, flags, nullptr, midFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ulvex_mid", 3, flags, nullptr, midFunction, nullptr, nullptr, nullptr);
    // Static so the pointer stays valid while any connection exists; only whether it is non-null
    // is read.
    static int subtract = 1;
    sqlite3_create_function_v2(db, "ulvex_dateadd", 2, flags, nullptr, dateShiftFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ulvex_datesub", 2, flags, &subtract, dateShiftFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ulvex_datediff", 2, flags, nullptr, dateDiffFunction, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(db, "ulvex_ci", SQLITE_UTF8, nullptr, ciCollation, nullptr);
    sqlite3_create_collation_v2(db, "ulvex_sort", SQLITE_UTF8, nullptr, sortCollation, nullptr);
}

// ---------------------------------------------------------------- connection

QString quoteIdent(const QString& name)
{
    // Double quotes inside the name are doubled, so a"b becomes "a""b".
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// A reader that holds a statement open between calls (a cursor).
class Reader {
public:
    virtual ~Reader() = default;
    // Ends the open statement, so that the connection's snapshot moves on.
    virtual void letGo() = 0;
};

// Holds the open database and what its users share. The backend, every prepared statement and
// every cursor hold it through shared_ptr, so the database closes only after the last of them is
// gone.
struct Connection {
    sqlite3* db = nullptr;
    // Not owned: each SqliteCursor adds itself in its constructor and removes itself in its
    // destructor.
    std::vector<Reader*> readers;
    // Before anything else runs on the connection: a statement left open by a
    // cursor would keep the connection on an old snapshot of the file, so it
    // would neither see other workstations' rows nor be allowed to write.
    void releaseReaders()
    {
        // Each cursor's letGo() hands its statement back reset, which ends its read. The cursor
        // reopens at its position on its next fetch.
        for (Reader* r : readers)
            r->letGo();
    }
    QString path;
    // Set at opening from the journal mode the database reports.
    bool wal = false;
    std::shared_ptr<const Catalog> catalog;
    // Rebuilt by setCatalog(); the key joins table and column with the 0x1F character, as
    // describe() builds it.
    QHash<QString, const ColumnInfo*> columns; // "table\x1fcolumn" -> column
    ~Connection()
    {
        // Pooled statements are finalized before the database closes. Every cursor holds the
        // connection, so by now none has a statement out.
        dropCursorStatements();
        if (db)
            sqlite3_close_v2(db);
    }

    // Cursors' statements, kept prepared for the next cursor of the same text
    // (a list reopened for every case shown). One taken is out of the pool
    // until it is given back, reset and unbound; one prepared before the
    // schema last changed is not kept (its columns were described before).
    QHash<QString, sqlite3_stmt*> cursorStatements;
    // Statements handed out by takeCursorStatement(), each with the generation current when taken.
    // giveBackCursorStatement() pools only those whose generation is still current.
    QHash<sqlite3_stmt*, quint64> cursorStatementsOut; // taken, with their schema generation
    // Raised by schemaChanged() each time the backend receives a new catalog.
    quint64 schemaGeneration = 0;
    // A pooled statement for exactly this text is taken out of the pool; otherwise one is
    // prepared. Pooled statements are always of the current generation, because schemaChanged()
    // empties the pool. Text holding no statement returns SQLITE_OK with *out null and nothing
    // recorded.
    int takeCursorStatement(const QString& sql, sqlite3_stmt** out)
    {
        if (auto it = cursorStatements.find(sql); it != cursorStatements.end()) {
            *out = it.value();
            cursorStatements.erase(it);
            cursorStatementsOut.insert(*out, schemaGeneration);
            return SQLITE_OK;
        }
        *out = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), out, nullptr);
        if (rc != SQLITE_OK) {
            // Finalizing a null statement does nothing, so this covers whatever prepare left in
            // *out.
            sqlite3_finalize(*out);
            *out = nullptr;
        } else if (*out) {
            cursorStatementsOut.insert(*out, schemaGeneration);
        }
        return rc;
    }
    // Only the pool is emptied. Statements out in cursors stay valid and are finalized when given
    // back if the generation has moved on.
    void dropCursorStatements()
    {
        for (sqlite3_stmt* s : std::as_const(cursorStatements))
            sqlite3_finalize(s);
        cursorStatements.clear();
    }
    // Pooled statements go at once. Raising the generation makes every statement still out be
    // finalized instead of pooled when it comes back.
    void schemaChanged()
    {
        dropCursorStatements();
        ++schemaGeneration;
    }
    // Null is ignored. A statement never recorded, taken under an older generation, or whose text
    // already has one pooled, is finalized, so the pool keeps one statement per text. Others are
    // reset and unbound before pooling, so the next taker starts at the first row with nothing
    // bound. At 32 pooled, the whole pool is dropped before this one goes in.
    void giveBackCursorStatement(const QString& sql, sqlite3_stmt* stmt)
    {
        if (!stmt)
            return;
        const auto out = cursorStatementsOut.constFind(stmt);
        const bool current = out != cursorStatementsOut.cend() && *out == schemaGeneration;
        if (out != cursorStatementsOut.cend())
            cursorStatementsOut.erase(out);
        if (!current || cursorStatements.contains(sql)) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (cursorStatements.size() >= 32)
            dropCursorStatements();
        cursorStatements.insert(sql, stmt);
    }
    // Rebuilds the column index from the new catalog so describe() finds its columns.
    void setCatalog(std::shared_ptr<const Catalog> c)
    {
        catalog = std::move(c);
        columns = columnsByTable(catalog.get());
    }
    // The message of the latest failing call on this connection, so it must be read before
    // anything else runs on db.
    QString message() const { return QString::fromUtf8(sqlite3_errmsg(db)); }

    // The engine's error, in words for the user; its own text kept as detail.
    Status failure(int rc) const
    {
        const QString msg = message();
        return Status::error(userText(rc, msg), {}, msg);
    }
    // CHECK constraints named width: or range: carry a column name after the tag, and both get the
    // layer's own messages. For width, columns of that name with widths 40 and 60 leave width at
    // -1, so the message names no width. Width 40 in every such table gives widthMessage(col, 40).
    // For range, unknown or disagreeing integer sizes fall back to 4 bytes.
    QString userText(int rc, const QString& msg) const
    {
        static const QString widthTag = QStringLiteral("CHECK constraint failed: width:");
        if (msg.startsWith(widthTag)) {
            const QString col = msg.mid(widthTag.size());
            // The message names the column only; its width is given when every
            // table that has a column of that name gives it the same width.
            int width = 0;
            if (catalog) {
                for (const TableInfo& t : catalog->tables) {
                    for (const ColumnInfo& c : t.columns) {
                        if (c.name == col && c.width > 0)
                            width = (width == 0 || width == c.width) ? c.width : -1;
                    }
                }
            }
            if (width > 0)
                return widthMessage(col, width);
            return QStringLiteral("O valor é longo demais para o campo %1.").arg(col);
        }
        static const QString rangeTag = QStringLiteral("CHECK constraint failed: range:");
        if (msg.startsWith(rangeTag)) {
            const QString col = msg.mid(rangeTag.size());
            int bytes = 0;
            if (catalog) {
                for (const TableInfo& t : catalog->tables) {
                    for (const ColumnInfo& c : t.columns) {
                        if (c.name == col && c.intBytes > 0)
                            bytes = (bytes == 0 || bytes == c.intBytes) ? c.intBytes : -1;
                    }
                }
            }
            return integerMessage(col, bytes > 0 ? bytes : 4);
        }
        return engineMessage(rc, msg);
    }
};

// Binds every value. With `held`, texts are converted into it and bound
// without a copy: `held` and `binds` must then outlive the statement's run.
Status bindAll(sqlite3_stmt* stmt, const QVariantList& binds, std::vector<QByteArray>* held = nullptr)
{
    // One buffer per value, kept between runs so their capacity is reused.
    if (held && held->size() < size_t(binds.size()))
        held->resize(size_t(binds.size()));
    const int n = sqlite3_bind_parameter_count(stmt);
    // A count mismatch is refused before anything is bound.
    if (n != binds.size())
        return Status::error(QStringLiteral("Número de valores (%1) diferente do número de parâmetros (%2).")
                                 .arg(binds.size())
                                 .arg(n));
    for (int i = 0; i < n; ++i) {
        const QVariant& v = binds.at(i);
        int rc = SQLITE_OK;
        // A null QVariant binds SQL NULL whatever its type.
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, i + 1, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Short:
            case QMetaType::UShort:
                // Every integer type binds as a 64-bit integer through toLongLong().
                rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since b goes out of scope here.
                rc = sqlite3_bind_blob64(stmt, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
                // Dates bind as values::storedDate text. The temporary byte array lives to the end
                // of the call, and SQLITE_TRANSIENT makes SQLite copy it before then.
                rc = sqlite3_bind_text(stmt, i + 1, values::storedDate(v.toDate()).toUtf8().constData(), -1,
                                       SQLITE_TRANSIENT);
                break;
            case QMetaType::QDateTime:
                rc = sqlite3_bind_text(stmt, i + 1, values::storedDateTime(v.toDateTime()).toUtf8().constData(),
                                       -1, SQLITE_TRANSIENT);
                break;
            // Texts, plus any other type through toString().
            default: {
                if (held) {
                    // Converted into the same buffer run after run (a text
                    // value without a copy of it).
                    QByteArray& t = (*held)[size_t(i)];
                    QString converted;
                    if (v.typeId() != QMetaType::QString)
                        converted = v.toString();
                    // A QString value is read in place, without copying it out of the variant.
                    const QString& text = v.typeId() == QMetaType::QString
                                              ? *static_cast<const QString*>(v.constData())
                                              : converted;
                    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
                    // Sized for the longest encoding first, then cut to what was written.
                    // Shrinking keeps the allocation, so the next run encodes into the same
                    // memory.
                    t.resize(utf8.requiredSpace(text.size()));
                    t.resize(utf8.appendToBuffer(t.data(), text) - t.data());
                    // SQLITE_STATIC makes SQLite read the buffer in place, so it must stay
                    // unchanged until the statement is reset. SqliteStatement::execute resets and
                    // unbinds before the next bind.
                    rc = sqlite3_bind_text64(stmt, i + 1, t.constData(), sqlite3_uint64(t.size()), SQLITE_STATIC,
                                             SQLITE_UTF8);
                    break;
                }
                // Without held buffers the text is encoded into a temporary that SQLite copies.
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, i + 1, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            // Bind errors are described from the result code through sqlite3_errstr.
            const QString detail = QString::fromUtf8(sqlite3_errstr(rc));
            return Status::error(engineMessage(rc, detail), {}, detail);
        }
    }
    return {};
}

// Uses the column's field type where it changes the meaning, and the storage class otherwise. Text
// dates become values::readDate values, and yes/no numbers become bools, with any non-zero true.
// Yes/no text is parsed and stays text if unparsable, and Double columns give doubles even for
// integer storage. Everything else follows storage: 64-bit integer, double, blob bytes or UTF-8
// text.
QVariant readValue(sqlite3_stmt* stmt, int i, FieldType type)
{
    const int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL)
        return QVariant();
    auto textValue = [&] {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    };
    switch (type) {
    case FieldType::DateTime:
        if (storage == SQLITE_TEXT)
            return values::readDate(textValue());
        // A date stored as a number or a blob falls through to the storage-class switch.
        break;
    case FieldType::YesNo:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(stmt, i) != 0.0;
        if (storage == SQLITE_TEXT) {
            const auto b = values::parseYesNo(textValue());
            if (b)
                return *b;
            return textValue();
        }
        break;
    case FieldType::Double:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(stmt, i);
        break;
    default:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default:
        return textValue();
    }
}

// A column read straight from a table column takes type, width, integer size and key flag from the
// catalog through Connection::columns. Otherwise the declared type gives type and width. A column
// still Unknown, such as count(*), takes the hint at its position when there is one.
QList<ColumnInfo> describe(const Connection& conn, sqlite3_stmt* stmt, const TypeHints& hints)
{
    QList<ColumnInfo> cols;
    const int n = sqlite3_column_count(stmt);
    cols.reserve(n);
    for (int i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        const ColumnInfo* known = nullptr;
        // Both names are null for a result column that is not a plain table column.
        if (table && origin) {
            c.table = QString::fromUtf8(table);
            known = conn.columns.value(c.table + QChar(0x1F) + QString::fromUtf8(origin));
        }
        if (known) {
            c.type = known->type;
            c.width = known->width;
            c.intBytes = known->intBytes;
            c.primaryKey = known->primaryKey;
        } else if (const char* decl = sqlite3_column_decltype(stmt, i)) {
            c.type = fieldTypeFromDeclared(QString::fromUtf8(decl), &c.width);
        }
        if (c.type == FieldType::Unknown && i < hints.size())
            c.type = hints.at(i);
        cols.append(c);
    }
    return cols;
}

// ---------------------------------------------------------------- cursor

class SqliteCursor : public Cursor, public Reader {
public:
    // `prepared` is the list's own statement, prepared and not yet bound; the
    // cursor takes it over and uses it for its first pass.
    SqliteCursor(std::shared_ptr<Connection> conn, QString sql, QVariantList binds, QList<ColumnInfo> cols,
                 bool hasLimit, sqlite3_stmt* prepared)
        : m_conn(std::move(conn)), m_sql(std::move(sql)), m_binds(std::move(binds)), m_cols(std::move(cols)),
          m_hasLimit(hasLimit), m_prepared(prepared)
    {
        // Registered so that releaseReaders() can end this cursor's read before other work on the
        // connection.
        m_conn->readers.push_back(this);
    }
    ~SqliteCursor() override
    {
        // close() hands back the open statement. The statement from opening goes back to the pool
        // too if it was never used; giveBackCursorStatement ignores null.
        close();
        m_conn->giveBackCursorStatement(m_sql, m_prepared);
        auto& r = m_conn->readers;
        r.erase(std::remove(r.begin(), r.end(), static_cast<Reader*>(this)), r.end());
    }

    // Only the statement goes; m_next, the count and the first page stay, so the next fetch
    // reopens where reading stopped.
    void letGo() override { close(); }

    const QList<ColumnInfo>& columns() const override { return m_cols; }

    // The count is worked out once and kept. With nothing read yet, the first pass may count the
    // list on its way; otherwise SELECT count(*) FROM (text) runs with the same values. A failure
    // gives 0 and leaves the count unknown, so the next call tries again.
    qint64 rowCount() override
    {
        if (m_count >= 0)
            return m_count;
        // Before either query runs, every cursor, this one included, lets go of its read.
        m_conn->releaseReaders();
        if (m_next == 0 && !m_step && m_first.isEmpty() && firstPass())
            return m_count;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM (") + m_sql + QLatin1Char(')')).toUtf8();
        if (sqlite3_prepare_v2(m_conn->db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            return 0;
        if (bindAll(stmt, m_binds) && sqlite3_step(stmt) == SQLITE_ROW)
            m_count = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return m_count >= 0 ? m_count : 0;
    }

    Status fetch(qint64 offset, int count, QList<Row>* rows) override
    {
        rows->clear();
        // Negative positions are refused before anything is read.
        if (offset < 0 || count < 0)
            return Status::error(QStringLiteral("Posição de leitura inválida."));
        // Rows kept by the counting pass.
        if (offset < m_first.size() && (offset + count <= m_first.size() || m_firstIsAll)) {
            // Served from the first page when it holds the whole range, or holds every row and the
            // range starts inside it. A range running past the page of a longer list goes to the
            // engine.
            const qint64 end = qMin<qint64>(offset + count, m_first.size());
            for (qint64 i = offset; i < end; ++i)
                rows->append(m_first.at(i));
            return {};
        }
        // Past a known end there are no rows, so no query runs.
        if ((m_firstIsAll && offset >= m_first.size()) || (m_count >= 0 && offset >= m_count))
            return {};
        // The open statement has already reached its end, and the request starts at or after it.
        if (m_done && offset >= m_next && m_step)
            return {};
        // Only when a new read starts; an open statement belongs to this cursor and stays.
        if (!m_step)
            m_conn->releaseReaders();
        // Reading continues on the open statement only when the request starts exactly where the
        // last fetch stopped. Any other offset reopens the statement there.
        if (!m_step || offset != m_next) {
            Status st = reopen(offset);
            if (!st)
                return st;
            if (m_done)
                return {}; // fewer rows than the offset
        }
        const int n = int(m_cols.size());
        for (int k = 0; k < count; ++k) {
            const int rc = sqlite3_step(m_step);
            if (rc == SQLITE_DONE) {
                // Worked case: with OFFSET 500 on 300 rows the engine ends at the first step, and
                // m_next (500) would be a wrong count. So the count is taken only when the
                // position was exact, or at least one row was read in this fetch.
                m_done = true;
                // With the engine's OFFSET, an end met at once only tells that
                // there are no more rows than the offset.
                if (m_count < 0 && (m_exactPosition || k > 0))
                    m_count = m_next;
                break;
            }
            // An error closes the statement, so the next fetch reopens from m_next.
            if (rc != SQLITE_ROW) {
                const Status st = m_conn->failure(rc);
                close();
                return st;
            }
            // Checked once per opened statement, on its first row, because a re-preparation
            // happens at the first step.
            if (!m_shapeChecked) {
                if (!sameShape(m_step)) {
                    close();
                    return shapeChanged();
                }
                m_shapeChecked = true;
            }
            Row row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(readValue(m_step, i, m_cols.at(i).type));
            rows->append(std::move(row));
            // m_next follows each row read, so it is the offset the next fetch continues from.
            ++m_next;
        }
        // Without WAL an open read would keep other workstations from writing:
        // let go between fetches.
        if (!m_conn->wal && m_step && !m_done)
            close();
        return {};
    }

private:
    // A statement prepared before another connection changed the table is
    // prepared again by the engine at its first step, and may then give other
    // columns than the list was opened with: its rows are not read into them.
    bool sameShape(sqlite3_stmt* stmt) const
    {
        // Compares the count and names only, so a changed type under the same name passes.
        if (sqlite3_column_count(stmt) != m_cols.size())
            return false;
        for (int i = 0; i < m_cols.size(); ++i) {
            const char* name = sqlite3_column_name(stmt, i);
            if (!name || m_cols.at(i).name != QString::fromUtf8(name))
                return false;
        }
        return true;
    }
    static Status shapeChanged()
    {
        return Status::error(QStringLiteral("As colunas da consulta mudaram enquanto ela estava aberta "
                                            "(outra estação alterou a tabela). Abra-a de novo."));
    }

    void close()
    {
        // Given back under the text it was prepared from. For a reopened offset that includes the
        // LIMIT/OFFSET wrapper, so each such text has its own pool entry.
        m_conn->giveBackCursorStatement(m_stepSql, m_step);
        m_step = nullptr;
    }

    // The list's own statement, prepared: the one handed over at opening when
    // it is still unused, else one from the connection's pool.
    sqlite3_stmt* takeStatement(const QString& sql)
    {
        // The statement handed over at opening serves only the list's own text, and only once;
        // after that, statements come from the connection's pool.
        if (m_prepared && sql == m_sql) {
            sqlite3_stmt* stmt = m_prepared;
            m_prepared = nullptr;
            return stmt;
        }
        sqlite3_stmt* stmt = nullptr;
        // A failure leaves stmt null, which callers treat as failure, and the error stays on the
        // connection.
        m_conn->takeCursorStatement(sql, &stmt);
        return stmt;
    }

    // Reads the first page with the list's own statement and keeps it. A list
    // that ends within that page is counted by the same pass, and so is one
    // whose plan gathers every row before the first comes out (a sort,
    // DISTINCT, GROUP BY): going on costs less than a second pass. Returns
    // true when the count is known.
    bool firstPass()
    {
        // A list of up to this many rows is counted without a second query.
        constexpr int kFirstPage = 200;
        sqlite3_stmt* stmt = takeStatement(m_sql);
        if (!stmt)
            return false;
        // A bind failure gives the statement back reset and unbound, and leaves the count to
        // count(*).
        if (!bindAll(stmt, m_binds)) {
            m_conn->giveBackCursorStatement(m_sql, stmt);
            return false;
        }
        QList<Row> first;
        qint64 n = 0;
        int rc = SQLITE_ROW;
        const int cols = int(m_cols.size());
        while (n < kFirstPage && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Only the first row's shape is checked, because a re-preparation happens at the first
            // step.
            if (n == 0 && !sameShape(stmt)) {
                m_conn->giveBackCursorStatement(m_sql, stmt);
                return false;
            }
            Row row;
            row.reserve(cols);
            for (int i = 0; i < cols; ++i)
                row.append(readValue(stmt, i, m_cols.at(i).type));
            first.append(std::move(row));
            ++n;
        }
        // After a full page, one more step tells a list of exactly 200 rows, which ends here, from
        // a longer one.
        if (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        bool counted = rc == SQLITE_DONE;
        // With rows left and a plan that gathers every row first, the rest are stepped over and
        // counted, not kept; the ++ counts the row just stepped. Worked through: 1000 sorted rows
        // keep 200, the extra step makes 201, and 799 more steps reach 1000.
        if (rc == SQLITE_ROW && sortsFirst()) {
            ++n;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                ++n;
            counted = rc == SQLITE_DONE;
        }
        m_conn->giveBackCursorStatement(m_sql, stmt);
        // An engine error keeps nothing, so the cursor then works from fetches alone.
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            return false;
        m_first = std::move(first);
        // True only when the list ended with nothing beyond the kept page, that is, for at most
        // 200 rows. An empty list gives an empty page that holds every row, and a count of 0.
        m_firstIsAll = rc == SQLITE_DONE && n == m_first.size();
        if (counted)
            m_count = n;
        return counted;
    }

    // Whether the engine's plan sorts or gathers every row before the first
    // one comes out (a temporary b-tree for ORDER BY, DISTINCT or GROUP BY).
    bool sortsFirst()
    {
        // The plan is asked once per cursor: 1 means yes, 0 means no.
        if (m_sortsFirst >= 0)
            return m_sortsFirst == 1;
        // Set before asking, so an unreadable plan counts as no sort and is not asked again.
        m_sortsFirst = 0;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = (QStringLiteral("EXPLAIN QUERY PLAN ") + m_sql).toUtf8();
        if (sqlite3_prepare_v2(m_conn->db, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK
            && bindAll(stmt, m_binds)) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // Column 3 of EXPLAIN QUERY PLAN is the detail text, where SQLite writes USE TEMP
                // B-TREE FOR ... for such steps.
                const auto detail = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
                if (detail && std::strstr(detail, "TEMP B-TREE")) {
                    m_sortsFirst = 1;
                    break;
                }
            }
        }
        sqlite3_finalize(stmt);
        return m_sortsFirst == 1;
    }

    Status reopen(qint64 offset)
    {
        // Any open statement goes back first, and the cursor then starts over.
        close();
        m_done = false;
        QString sql = m_sql;
        // After a sort the engine's OFFSET is slow: step over the rows instead.
        const bool skipBySteps = offset > 0 && sortsFirst();
        m_exactPosition = offset == 0 || skipBySteps;
        if (offset > 0 && !skipBySteps) {
            // A text with its own LIMIT is wrapped as a subquery, since a second LIMIT cannot
            // follow it; LIMIT -1 is the engine's "no limit". The offset is part of the text, so
            // each offset prepares and pools its own statement.
            if (m_hasLimit)
                sql = QStringLiteral("SELECT * FROM (%1) LIMIT -1 OFFSET %2").arg(m_sql).arg(offset);
            else
                sql = QStringLiteral("%1 LIMIT -1 OFFSET %2").arg(m_sql).arg(offset);
        }
        // Offset 0 and stepping both use the list's own text, so the statement from opening can
        // serve either.
        m_step = takeStatement(sql);
        m_stepSql = sql;
        m_shapeChecked = false;
        // A statement that could not be prepared leaves its error on the connection, read here by
        // code.
        if (!m_step)
            return m_conn->failure(sqlite3_errcode(m_conn->db));
        Status st = bindAll(m_step, m_binds);
        if (!st) {
            close();
            return st;
        }
        // Set before stepping; a list shorter than the offset corrects it below to the real end.
        m_next = offset;
        if (skipBySteps) {
            for (qint64 i = 0; i < offset; ++i) {
                const int step = sqlite3_step(m_step);
                // The list ended before the offset, so its length is exact: the row count is taken
                // from it and fetch returns no rows.
                if (step == SQLITE_DONE) {
                    m_done = true;
                    m_next = i;
                    if (m_count < 0)
                        m_count = i;
                    break;
                }
                if (step != SQLITE_ROW) {
                    st = m_conn->failure(step);
                    close();
                    return st;
                }
            }
        }
        return {};
    }

    std::shared_ptr<Connection> m_conn;
    QString m_sql;
    QVariantList m_binds;
    QList<ColumnInfo> m_cols;
    // The list's text has its own LIMIT, so an offset wraps it in a subquery.
    bool m_hasLimit = false;
    sqlite3_stmt* m_step = nullptr;
    QString m_stepSql; // the text m_step was prepared from
    bool m_shapeChecked = false; // m_step's columns checked at its first row
    // Position of the row the open statement gives next, counted from the list's first row.
    qint64 m_next = 0;
    // -1 while unknown; once set, every fetch stops at that row.
    qint64 m_count = -1;
    // The open statement, or the last one, reached its end.
    bool m_done = false;
    int m_sortsFirst = -1;     // -1 not known yet
    bool m_exactPosition = true; // the open statement counts rows from the first
    QList<Row> m_first;        // first rows, kept by the first pass
    bool m_firstIsAll = false; // m_first holds every row
    sqlite3_stmt* m_prepared = nullptr; // handed over at opening, not yet used
};

// ---------------------------------------------------------------- backend

// A statement of its own (not from the shared cache), bound and stepped for
// each run, reset after it.
class SqliteStatement : public BackendStatement {
public:
    // Owns stmt and finalizes it when destroyed; the shared connection outlives it.
    SqliteStatement(std::shared_ptr<Connection> conn, sqlite3_stmt* stmt) : m_conn(std::move(conn)), m_stmt(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    // Binds into the held buffers, steps through every row and drops them, then resets and
    // unbinds. The statement is then ready for the next run, and its buffers may be overwritten.
    Status execute(const QVariantList& binds, ExecResult* result) override
    {
        m_conn->releaseReaders();
        Status st = bindAll(m_stmt, binds, &m_held);
        if (!st) {
            // A failed bind may leave earlier values bound; they are cleared so that none points
            // into m_held.
            sqlite3_clear_bindings(m_stmt);
            return st;
        }
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            st = m_conn->failure(rc);
        else if (result) {
            // rowsAffected is read only for a statement that returns no rows. lastInsertId is
            // whatever the connection last inserted, not only by this run.
            result->returnsRows = sqlite3_column_count(m_stmt) > 0;
            result->rowsAffected = result->returnsRows ? 0 : sqlite3_changes64(m_conn->db);
            result->lastInsertId = sqlite3_last_insert_rowid(m_conn->db);
        }
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return st;
    }

private:
    std::shared_ptr<Connection> m_conn;
    sqlite3_stmt* m_stmt;
    // Bound with SQLITE_STATIC by bindAll(), so these must not change while the statement runs.
    std::vector<QByteArray> m_held; // texts of the current run
};

class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(std::shared_ptr<Connection> conn) : m_conn(std::move(conn)) {}
    // Only the cache goes here; the connection closes when its last holder lets go.
    ~SqliteBackend() override { clearCache(); }

    QString path() const override { return m_conn->path; }

    void setCatalog(std::shared_ptr<const Catalog> catalog) override
    {
        // A new catalog follows a change of the schema: statements prepared
        // before it describe the old columns.
        clearCache();
        // The cursor pool is emptied and its generation raised before the new catalog is set.
        m_conn->schemaChanged();
        m_conn->setCatalog(std::move(catalog));
    }

    // SQLite's schema counter, which changes with every schema change made by this or another
    // connection; -1 when it cannot be read.
    qint64 schemaVersion() override
    {
        m_conn->releaseReaders();
        sqlite3_stmt* stmt = nullptr;
        qint64 v = -1;
        if (sqlite3_prepare_v2(m_conn->db, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            v = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return v;
    }

    Status loadCatalog(Catalog* out) override
    {
        m_conn->releaseReaders();
        out->tables.clear();
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_conn->db,
                                    "SELECT name, sql FROM sqlite_schema WHERE type = 'table' "
                                    "ORDER BY name COLLATE NOCASE",
                                    -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            return m_conn->failure(rc);
        QList<QPair<QString, QString>> tables;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            tables.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)))});
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return m_conn->failure(rc);
        for (const auto& [name, createSql] : tables) {
            TableInfo t;
            t.name = name;
            const QByteArray pragma = (QStringLiteral("PRAGMA table_xinfo(") + quoteIdent(name) + QLatin1Char(')')).toUtf8();
            rc = sqlite3_prepare_v2(m_conn->db, pragma.constData(), int(pragma.size()), &stmt, nullptr);
            if (rc != SQLITE_OK)
                return m_conn->failure(rc);
            int pkCount = 0;
            // The index of the last key column, used only when there is exactly one.
            int pkIndex = -1;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                // table_xinfo also gives generated columns a non-zero value here, so they are left
                // out as well.
                if (sqlite3_column_int(stmt, 6) != 0)
                    continue; // hidden column of a virtual table
                ColumnInfo c;
                c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
                c.table = name;
                const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
                // A column with no declared type gives an empty text, and so Unknown.
                c.type = fieldTypeFromDeclared(QString::fromUtf8(decl ? decl : ""), &c.width, &c.intBytes);
                c.primaryKey = sqlite3_column_int(stmt, 5) > 0;
                if (c.primaryKey) {
                    ++pkCount;
                    pkIndex = int(t.columns.size());
                }
                t.columns.append(c);
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                return m_conn->failure(rc);
            // The auto-number key: the engine assigns it.
            if (pkCount == 1 && t.columns[pkIndex].type == FieldType::Integer
                && createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
                t.columns[pkIndex].type = FieldType::AutoNumber;
            // The auto-number test above finds AUTOINCREMENT anywhere in the table's creation
            // text, case ignored.
            out->tables.append(t);
        }
        return {};
    }

    // Runs one statement through the backend's own cache to its end, dropping any rows; whether it
    // returns rows is read before stepping.
    Status execute(const QString& sql, const QVariantList& binds, ExecResult* result) override
    {
        sqlite3_stmt* stmt = nullptr;
        Status st = prepareBound(sql, binds, &stmt);
        if (!st)
            return st;
        const bool rows = sqlite3_column_count(stmt) > 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        // On failure the statement still goes back to the cache, reset and unbound.
        if (rc != SQLITE_DONE) {
            const Status err = m_conn->failure(rc);
            release(stmt);
            return err;
        }
        if (result) {
            result->returnsRows = rows;
            result->rowsAffected = rows ? 0 : sqlite3_changes64(m_conn->db);
            result->lastInsertId = sqlite3_last_insert_rowid(m_conn->db);
        }
        release(stmt);
        return {};
    }

    // Prepares a statement outside the cache for repeated runs. It refuses a text with anything
    // but blanks after the first statement, or with no statement at all.
    std::unique_ptr<BackendStatement> prepareStatement(const QString& sql, Status* status) override
    {
        m_conn->releaseReaders();
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        sqlite3_stmt* stmt = nullptr;
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept for a long time.
        const int rc = sqlite3_prepare_v3(m_conn->db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &stmt, &tail);
        if (rc != SQLITE_OK) {
            *status = m_conn->failure(rc);
            sqlite3_finalize(stmt);
            return nullptr;
        }
        if (!stmt || (tail && !QByteArray(tail).trimmed().isEmpty())) {
            *status = Status::error(stmt ? QStringLiteral("Só uma instrução por vez.")
                                         : QStringLiteral("Instrução SQL vazia."));
            sqlite3_finalize(stmt);
            return nullptr;
        }
        *status = Status();
        return std::make_unique<SqliteStatement>(m_conn, stmt);
    }

    // Reads every row into out. On failure the rows are cleared, but the columns stay as
    // described.
    Status query(const QString& sql, const QVariantList& binds, const TypeHints& hints, ResultSet* out) override
    {
        out->columns.clear();
        out->rows.clear();
        sqlite3_stmt* stmt = nullptr;
        Status st = prepareBound(sql, binds, &stmt);
        if (!st)
            return st;
        // Described after the first step: a statement kept from before another
        // connection changed the table is prepared again by that step.
        int rc = sqlite3_step(stmt);
        // Described even when the first step failed; the failure is reported after.
        out->columns = describe(*m_conn, stmt, hints);
        const int n = int(out->columns.size());
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
            Row row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(readValue(stmt, i, out->columns.at(i).type));
            out->rows.append(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            const Status err = m_conn->failure(rc);
            release(stmt);
            out->rows.clear();
            return err;
        }
        release(stmt);
        return {};
    }

    // The statement comes from the connection's cursor pool and is described before any step. It
    // is handed to the cursor unbound, whose shape check catches a re-preparation at the first
    // step. One with no result columns is refused, finalized, and taken out of the out-record by
    // hand, since it never reaches giveBackCursorStatement().
    std::unique_ptr<Cursor> openCursor(const QString& sql, const QVariantList& binds, const TypeHints& hints,
                                       bool hasLimit, Status* status) override
    {
        sqlite3_stmt* stmt = nullptr;
        const int rc = m_conn->takeCursorStatement(sql, &stmt);
        if (rc != SQLITE_OK) {
            if (status)
                *status = m_conn->failure(rc);
            return nullptr;
        }
        if (sqlite3_column_count(stmt) == 0) {
            m_conn->cursorStatementsOut.remove(stmt);
            sqlite3_finalize(stmt);
            if (status)
                *status = Status::error(QStringLiteral("A instrução não devolve registros."));
            return nullptr;
        }
        QList<ColumnInfo> cols = describe(*m_conn, stmt, hints);
        if (status)
            *status = Status();
        return std::make_unique<SqliteCursor>(m_conn, sql, binds, std::move(cols), hasLimit, stmt);
    }

    // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here rather than at
    // the first change.
    Status beginWrite() override { return run("BEGIN IMMEDIATE"); }
    Status commit() override { return run("COMMIT"); }
    Status rollback() override { return run("ROLLBACK"); }
    // Autocommit is off exactly while a transaction is open on the connection.
    bool inTransaction() const override { return sqlite3_get_autocommit(m_conn->db) == 0; }

    // Copies the open database into a new file at target with SQLite's online backup, reporting
    // pages copied and total after each step. atSnapshot runs only in the WAL case, once the
    // snapshot is held, and *snapshotHeld tells whether it was called. On failure, the partial
    // copy and its side files are removed.
    Status backupTo(const QString& target, const BackupProgress& progress,
                    const std::function<Status()>& atSnapshot, bool* snapshotHeld) override
    {
        *snapshotHeld = false;
        m_conn->releaseReaders();
        // An existing file is never overwritten.
        if (QFileInfo::exists(target))
            return Status::error(QStringLiteral("O arquivo %1 já existe.").arg(target));
        sqlite3* dest = nullptr;
        int rc = sqlite3_open_v2(target.toUtf8().constData(), &dest,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(dest);
            return Status::error(QStringLiteral("Não foi possível criar a cópia %1: %2.").arg(target, msg));
        }
        // In WAL mode one read transaction holds a snapshot for the whole
        // copy while writers elsewhere go on; otherwise short steps, so a
        // writer waits at most one step (a change restarts the copy).
        const bool snapshot = m_conn->wal && !inTransaction();
        Status result;
        if (snapshot) {
            result = run("BEGIN");
            // BEGIN is deferred: the read that follows is what starts the transaction and fixes
            // the snapshot.
            if (result)
                result = run("SELECT count(*) FROM sqlite_schema");
            if (result && atSnapshot) {
                *snapshotHeld = true;
                result = atSnapshot();
            }
        }
        // Copied through the same connection, so the backup reads the snapshot its read
        // transaction holds.
        sqlite3_backup* backup = result ? sqlite3_backup_init(dest, "main", m_conn->db, "main") : nullptr;
        if (result && !backup)
            result = Status::error(QString::fromUtf8(sqlite3_errmsg(dest)));
        if (backup) {
            // Large steps under a snapshot, where no writer waits on the copy; small steps
            // otherwise.
            const int pagesPerStep = snapshot ? 1024 : 128;
            QElapsedTimer busyFor;
            busyFor.start();
            for (;;) {
                rc = sqlite3_backup_step(backup, pagesPerStep);
                const int total = sqlite3_backup_pagecount(backup);
                if (progress)
                    progress(total - sqlite3_backup_remaining(backup), total);
                if (rc == SQLITE_DONE)
                    break;
                // Progress resets the busy timer. Without a snapshot, a 5 ms pause between steps
                // lets writers in.
                if (rc == SQLITE_OK) {
                    busyFor.restart();
                    if (!snapshot)
                        QThread::msleep(5);
                    continue;
                }
                // Busy or locked steps are retried every 20 ms until 60 seconds pass with no
                // successful step. Any other error ends the loop, and sqlite3_backup_finish
                // reports it.
                if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
                    if (busyFor.elapsed() < 60000) {
                        QThread::msleep(20);
                        continue;
                    }
                }
                break;
            }
            // sqlite3_backup_finish frees the backup and returns the error of a failed step, if
            // any.
            rc = sqlite3_backup_finish(backup);
            if (rc != SQLITE_OK)
                result = Status::error(QStringLiteral("A cópia de %1 falhou: %2.")
                                           .arg(m_conn->path, QString::fromUtf8(sqlite3_errmsg(dest))));
        }
        // Ends the read transaction; its result is not checked.
        if (snapshot)
            run("COMMIT");
        // The copy stands alone in one file (no write-ahead log beside it).
        if (result && sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            result = Status::error(QString::fromUtf8(sqlite3_errmsg(dest)));
        sqlite3_close_v2(dest);
        if (!result) {
            // A failed copy removes the target and any side files the engine may have created
            // beside it.
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(target + QLatin1String(suffix));
        }
        return result;
    }

    // Every line other than 'ok' is a problem, so a sound database gives none.
    Status integrityCheck(QStringList* problems) override
    {
        problems->clear();
        m_conn->releaseReaders();
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_conn->db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            return m_conn->failure(rc);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (line != QLatin1String("ok"))
                problems->append(line);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return m_conn->failure(rc);
        return {};
    }

private:
    // Runs a fixed statement after every cursor has let go. The error text sqlite3_exec returns is
    // freed unread, and the failure is built from the connection's own message.
    Status run(const char* sql)
    {
        m_conn->releaseReaders();
        char* err = nullptr;
        const int rc = sqlite3_exec(m_conn->db, sql, nullptr, nullptr, &err);
        sqlite3_free(err);
        if (rc != SQLITE_OK)
            return m_conn->failure(rc);
        return {};
    }

    // A cached or new statement with its values bound, after any open cursor
    // has let go of the connection.
    Status prepareBound(const QString& sql, const QVariantList& binds, sqlite3_stmt** out)
    {
        m_conn->releaseReaders();
        Status st = prepare(sql, out);
        if (!st)
            return st;
        st = bindAll(*out, binds);
        if (!st) {
            release(*out);
            *out = nullptr;
        }
        return st;
    }

    // A cached statement for exactly this text is taken out of the cache while in use, so the same
    // text run again before it comes back is prepared anew. Otherwise the text must hold exactly
    // one statement.
    Status prepare(const QString& sql, sqlite3_stmt** out)
    {
        auto it = m_cache.find(sql);
        if (it != m_cache.end()) {
            *out = it.value();
            m_cache.erase(it); // taken out while in use
            return {};
        }
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(m_conn->db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          out, &tail);
        if (rc != SQLITE_OK) {
            *out = nullptr;
            return m_conn->failure(rc);
        }
        if (!*out)
            return Status::error(QStringLiteral("Instrução SQL vazia."));
        if (tail && *tail) {
            QByteArray rest(tail);
            if (!rest.trimmed().isEmpty()) {
                sqlite3_finalize(*out);
                *out = nullptr;
                return Status::error(QStringLiteral("Só uma instrução por vez."));
            }
        }
        return {};
    }

    // Statements go back reset and unbound, keyed by the text SQLite kept for them. A second
    // statement for an already cached text is finalized. At 64 cached, the whole cache is dropped
    // and this one starts it afresh.
    void release(sqlite3_stmt* stmt)
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        const QString key = QString::fromUtf8(sqlite3_sql(stmt));
        if (m_cache.contains(key) || m_cache.size() >= 64) {
            if (m_cache.size() >= 64)
                clearCache();
            else {
                sqlite3_finalize(stmt);
                return;
            }
        }
        m_cache.insert(key, stmt);
    }

    void clearCache()
    {
        for (sqlite3_stmt* s : std::as_const(m_cache))
            sqlite3_finalize(s);
        m_cache.clear();
    }

    std::shared_ptr<Connection> m_conn;
    QHash<QString, sqlite3_stmt*> m_cache;
};

// Checks whether the folder holding path is on a network filesystem, by the lower-cased type name
// QStorageInfo reports. SQLite's write-ahead log does not work over network filesystems, so such
// files keep the rollback journal.
bool onNetworkDisk(const QString& path)
{
    const QStorageInfo info(QFileInfo(path).absolutePath());
    const QString fs = QString::fromLatin1(info.fileSystemType()).toLower();
    static const QStringList network = {
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"), QStringLiteral("smb"),
        QStringLiteral("smb2"), QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"),
        QStringLiteral("9p"), QStringLiteral("afs"), QStringLiteral("ceph"), QStringLiteral("glusterfs"),
        QStringLiteral("fuse.glusterfs"), QStringLiteral("davfs"), QStringLiteral("fuse.rclone"),
    };
    return network.contains(fs);
}

} // namespace

// Opens or creates the database file, or an in-memory one, sets up the connection and returns the
// backend, setting *status (when given) either way. Checks run in order: a path is given, it is
// not a folder, it exists unless it may be created and is not read-only, and its folder exists.
std::unique_ptr<Backend> openSqliteBackend(const QString& pathIn, const OpenOptions& options, Status* status)
{
    auto fail = [&](const QString& message, const QString& detail = {}) {
        if (status)
            *status = Status::error(message, {}, detail);
        return nullptr;
    };
    if (pathIn.trimmed().isEmpty() && !options.memory)
        return fail(QStringLiteral("Nenhum arquivo de banco de dados foi indicado."));
    const QFileInfo fi(pathIn);
    // An in-memory database ignores the path.
    const QString path = options.memory ? QStringLiteral(":memory:") : fi.absoluteFilePath();
    if (!options.memory && fi.isDir())
        return fail(QStringLiteral("%1 é uma pasta, não um banco de dados.").arg(path));
    if (!options.memory && !fi.exists()) {
        if (!options.create || options.readOnly)
            return fail(QStringLiteral("O banco de dados %1 não existe.").arg(path));
        if (!QFileInfo(fi.absolutePath()).isDir())
            return fail(QStringLiteral("A pasta %1 não existe.").arg(fi.absolutePath()));
    }
    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // NOMUTEX requires the connection to be used by one thread at a time. EXRESCODE gives extended
    // result codes from the open itself.
    flags |= SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (options.memory)
        flags |= SQLITE_OPEN_MEMORY | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    auto conn = std::make_shared<Connection>();
    conn->path = path;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &conn->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = conn->db ? conn->message() : QString::fromUtf8(sqlite3_errstr(rc));
        return fail(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, engineMessage(rc, msg)), msg);
    }
    sqlite3_extended_result_codes(conn->db, 1);
    // A negative timeout counts as 0, so a busy database fails at once.
    sqlite3_busy_timeout(conn->db, qMax(0, options.busyTimeoutMs));
    // Double-quoted text is then always a name, never taken as a string literal when no such
    // column exists.
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    registerFunctions(conn->db);

    // Reading the schema tells a database from any other file.
    {
        sqlite3_stmt* stmt = nullptr;
        // The open does not read the file; this first read is where a file that is not a database
        // shows up.
        int r = sqlite3_prepare_v2(conn->db, "SELECT count(*) FROM sqlite_schema", -1, &stmt, nullptr);
        if (r == SQLITE_OK)
            r = sqlite3_step(stmt);
        const QString msg = conn->message();
        sqlite3_finalize(stmt);
        if (r != SQLITE_ROW) {
            if ((r & 0xFF) == SQLITE_NOTADB)
                return fail(QStringLiteral("O arquivo %1 não é um banco de dados válido.").arg(path), msg);
            return fail(QStringLiteral("Não foi possível ler o banco de dados %1: %2").arg(path, engineMessage(r, msg)), msg);
        }
    }
    if (!options.readOnly) {
        const bool network = !options.memory && onNetworkDisk(path);
        // Network disks keep the rollback journal, and local files switch to the write-ahead log.
        const char* journal = network ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL";
        sqlite3_exec(conn->db, journal, nullptr, nullptr, nullptr); // a busy file keeps its mode
        sqlite3_exec(conn->db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    {
        // The mode is read back rather than assumed. A failed change of mode, a read-only open of
        // a WAL file and an in-memory database each end up with the mode they really have.
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(conn->db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            conn->wal = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal") == 0;
        sqlite3_finalize(stmt);
    }
    if (status)
        *status = Status();
    return std::make_unique<SqliteBackend>(std::move(conn));
}

} // namespace ulvex::sql
