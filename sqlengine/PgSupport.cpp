/*
 * Builds the statements that give a PostgreSQL database the case-insensitive collation and the
 * layer's functions, with the same checks and Portuguese messages as the functions the SQLite
 * backend registers on each connection. supportStatements() puts them in dependency order: the
 * collation before the case functions that use it, ulvex_fail before every function that raises
 * through it, ulvex_lower before the sort key and ulvex_days before the text overloads of the date
 * shifts. The list must therefore run in the order given. The sort key's translate() arguments are
 * worked out on each call by baseLetterMap() from text::baseChar and spliced in as quoted literals
 * by literal(). The last statement stores supportVersion() as the value of
 * ulvex_support_version().
 */
#include "sqlengine/PgSupport.h"

#include "sqlengine/TextFold.h"

namespace ulvex::sql::pg {

namespace {

// translate() arguments that map each letter to its folded base letter, as
// the embedded database sorts (text::baseChar), after lower case.
void baseLetterMap(QString* from, QString* to)
{
    // Only code points from 0x80 up to, but not including, 0x250 are looked at. ASCII and
    // everything above the range pass through translate() unchanged.
    for (char32_t c = 0x80; c < 0x250; ++c) {
        const char32_t b = text::baseChar(c);
        // A character whose base letter is already its folded form needs no entry, because
        // translate() leaves unlisted characters as they are.
        if (b == text::foldChar(c))
            continue;
        // Each entry is one code point below 0x10000, so every step appends one UTF-16 unit to
        // both strings. The n-th character of `from` thus stays paired with the n-th of `to`,
        // which is how translate() matches them.
        from->append(QString::fromUcs4(&c, 1));
        to->append(QString::fromUcs4(&b, 1));
    }
}

// Makes an SQL string literal by doubling single quotes and wrapping the whole in quotes, so a
// text l'a becomes 'l''a'.
QString literal(const QString& s)
{
    QString v = s;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

} // namespace

// This is the number ulvex_support_version() reports once these statements have run. A set is told
// from an older one by this number, so it has to grow whenever the statements change.
int supportVersion()
{
    return 2;
}

QStringList supportStatements()
{
    QString from;
    QString to;
    // Worked out on every call, not cached; the two strings go into ulvex_sortkey as literals.
    baseLetterMap(&from, &to);
    // The SQLSTATE that ulvex_fail raises, put into its body by arg().
    const QString own = QString::fromLatin1(kOwnErrorState);
    QStringList s;
    // Created only when no collation of that name exists in the current schema. The ICU locale
    // asks for secondary strength, which treats upper and lower case as equal and keeps accented
    // letters distinct. deterministic = false lets texts that differ only in case compare equal.
    s << QStringLiteral(
        "DO $$ BEGIN "
        "IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'ulvex_ci' "
        "AND collnamespace = current_schema()::regnamespace) THEN "
        "CREATE COLLATION ulvex_ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false); "
        "END IF; END $$");
    // Errors of the layer's own functions, in the user's words. The functions
    // that may raise one are STABLE, so that the planner inlines them and never
    // folds a raise away from the branch that holds it.
    s << QStringLiteral(
             "CREATE OR REPLACE FUNCTION ulvex_fail(message text) RETURNS text LANGUAGE plpgsql STABLE AS $$ "
             "BEGIN RAISE EXCEPTION USING ERRCODE = '%1', MESSAGE = message; END $$")
             .arg(own);
    // These are sql-language functions, whose bodies PostgreSQL checks at creation under the
    // default check_function_bodies. The collation from the first statement must therefore already
    // exist when they are created.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_upper(text) RETURNS text LANGUAGE sql IMMUTABLE "
                        "PARALLEL SAFE AS $$ SELECT upper($1 COLLATE ulvex_ci) $$");
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_lower(text) RETURNS text LANGUAGE sql IMMUTABLE "
                        "PARALLEL SAFE AS $$ SELECT lower($1 COLLATE ulvex_ci) $$");
    // A negative length raises through ulvex_fail instead of reaching left(), which reads a
    // negative count as all but the last characters. ulvex_fail returns text, so both CASE
    // branches share one type. The bigint is capped at 2147483647 before the cast to int, so a
    // larger count takes the whole text instead of failing the cast.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_left(text, bigint) RETURNS text LANGUAGE sql STABLE "
                        "AS $$ SELECT CASE WHEN $2 < 0 THEN ulvex_fail('A função Left não aceita comprimento negativo.') "
                        "ELSE left($1, least($2, 2147483647)::int) END $$");
    // Same checks as ulvex_left; right() also reads a negative count as all but the first
    // characters.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_right(text, bigint) RETURNS text LANGUAGE sql STABLE "
                        "AS $$ SELECT CASE WHEN $2 < 0 THEN ulvex_fail('A função Right não aceita comprimento negativo.') "
                        "ELSE right($1, least($2, 2147483647)::int) END $$");
    // Mid counts from 1. A start below 1 raises, a start past the end gives empty text from
    // substr(), and the start is capped to int as in ulvex_left.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_mid(text, bigint) RETURNS text LANGUAGE sql STABLE "
                        "AS $$ SELECT CASE WHEN $2 < 1 THEN ulvex_fail('A função Mid não aceita início menor que 1.') "
                        "ELSE substr($1, least($2, 2147483647)::int) END $$");
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_mid(text, bigint, bigint) RETURNS text LANGUAGE sql "
                        "STABLE AS $$ SELECT CASE "
                        "WHEN $2 < 1 THEN ulvex_fail('A função Mid não aceita início menor que 1.') "
                        "WHEN $3 < 0 THEN ulvex_fail('A função Mid não aceita comprimento negativo.') "
                        "ELSE substr($1, least($2, 2147483647)::int, least($3, 2147483647)::int) END $$");
    // dd/mm/yyyy[ hh:mm:ss] of a date; other text unchanged.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_datetext(timestamp) RETURNS text LANGUAGE sql IMMUTABLE "
                        "PARALLEL SAFE AS $$ SELECT CASE WHEN $1::time = '00:00' THEN to_char($1, 'DD/MM/YYYY') "
                        "ELSE to_char($1, 'DD/MM/YYYY HH24:MI:SS') END $$");
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_datetext(date) RETURNS text LANGUAGE sql IMMUTABLE "
                        "PARALLEL SAFE AS $$ SELECT to_char($1, 'DD/MM/YYYY') $$");
    // Text in the stored form yyyy-mm-dd, or yyyy-mm-dd hh:mm:ss, is rearranged by position:
    // characters 9-10 are the day, 6-7 the month, 1-4 the year, and from 12 the time. The time is
    // dropped when it is 00:00:00. Each doubled backslash in the C++ literal reaches the server as
    // one, so the regular expressions see \d.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_datetext(text) RETURNS text LANGUAGE sql IMMUTABLE "
                        "PARALLEL SAFE AS $$ SELECT CASE "
                        "WHEN $1 ~ '^\\d{4}-\\d\\d-\\d\\d$' THEN substr($1, 9, 2) || '/' || substr($1, 6, 2) || '/' || substr($1, 1, 4) "
                        "WHEN $1 ~ '^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$' THEN substr($1, 9, 2) || '/' || substr($1, 6, 2) "
                        "|| '/' || substr($1, 1, 4) || CASE WHEN substr($1, 12) = '00:00:00' THEN '' ELSE ' ' || substr($1, 12) END "
                        "ELSE $1 END $$");
    // A date moved by a number of days (fractions are parts of a day).
    s << QStringLiteral(
        "CREATE OR REPLACE FUNCTION ulvex_dateadd(timestamp, double precision) RETURNS timestamp "
        "LANGUAGE plpgsql STABLE AS $$ DECLARE r timestamp; BEGIN "
        "IF $1 IS NULL OR $2 IS NULL THEN RETURN NULL; END IF; "
        "IF $2 = 'NaN' OR abs($2) > 4e6 THEN PERFORM ulvex_fail('A data resultante está fora do intervalo aceito.'); END IF; "
        "r := $1 + make_interval(secs => round($2 * 86400)); "
        "IF extract(year FROM r) < 100 OR extract(year FROM r) > 9999 THEN "
        "PERFORM ulvex_fail('A data resultante está fora do intervalo aceito.'); END IF; "
        "RETURN r; END $$");
    // The plpgsql ulvex_dateadd above returns NULL for a NULL argument and refuses NaN or shifts
    // over 4e6 days before building the interval. It rounds to whole seconds (1.5 days gives
    // 129600) and refuses a result year outside 100 to 9999, as the SQLite dateShiftFunction does.
    // Subtraction is the negated shift.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_datesub(timestamp, double precision) RETURNS timestamp "
                        "LANGUAGE sql STABLE AS $$ SELECT ulvex_dateadd($1, -$2) $$");
    // Days given as text (a parameter): "1,5" is a day and a half.
    s << QStringLiteral(
        "CREATE OR REPLACE FUNCTION ulvex_days(text) RETURNS double precision LANGUAGE plpgsql STABLE AS $$ "
        "BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
        "IF btrim($1) !~ '^[-+]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$' THEN "
        "PERFORM ulvex_fail(format('O valor ''%s'' não é um número de dias.', $1)); END IF; "
        "RETURN replace(btrim($1), ',', '.')::double precision; END $$");
    // Text days go through ulvex_days first. After trimming it accepts an optional sign and digits
    // with a point or comma separator, so '1,5' is 1.5 and ',5' is 0.5. '1e3' or an empty text
    // raises, and a NULL text gives NULL.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_dateadd(timestamp, text) RETURNS timestamp "
                        "LANGUAGE sql STABLE AS $$ SELECT ulvex_dateadd($1, ulvex_days($2)) $$");
    // In ulvex_integer below, the ::bigint after ulvex_fail($4) only gives the raising branch the
    // CASE's type. A value with a fraction or outside $2..$3 raises with the caller's message $4.
    // In ulvex_datediff, trim_scale drops trailing zeros, so two whole days read as 2.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_datesub(timestamp, text) RETURNS timestamp "
                        "LANGUAGE sql STABLE AS $$ SELECT ulvex_dateadd($1, -ulvex_days($2)) $$");
    // A value for an integer column: whole and within the column's size.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_integer(double precision, bigint, bigint, text) RETURNS bigint "
                        "LANGUAGE sql STABLE AS $$ SELECT CASE WHEN $1 IS NULL THEN NULL "
                        "WHEN $1 <> trunc($1) OR $1 < $2 OR $1 > $3 THEN ulvex_fail($4)::bigint "
                        "ELSE $1::bigint END $$");
    // Days from the second date to the first, with fractions for the time of day.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_datediff(timestamp, timestamp) RETURNS numeric "
                        "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ "
                        "SELECT trim_scale(extract(epoch FROM $1 - $2) / 86400) $$");
    // The sort key: base letters ignoring case, then accents, then case.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_sortkey(text) RETURNS text LANGUAGE sql IMMUTABLE "
                        "PARALLEL SAFE AS $$ SELECT translate(ulvex_lower($1), %1, %2) || chr(1) || ulvex_lower($1) "
                        "|| chr(1) || $1 $$")
             .arg(literal(from), literal(to));
    // The auto-number sequence of a table moved past its highest key.
    s << QStringLiteral(
        "CREATE OR REPLACE FUNCTION ulvex_sequence_past(tab text, col text) RETURNS void LANGUAGE plpgsql AS $$ "
        "DECLARE seq text := pg_get_serial_sequence(tab, col); top bigint; cur bigint; called boolean; "
        "BEGIN IF seq IS NULL THEN RETURN; END IF; "
        "EXECUTE format('SELECT max(%I) FROM %s', col, tab) INTO top; "
        "IF top IS NULL THEN RETURN; END IF; "
        "EXECUTE format('SELECT last_value, is_called FROM %s', seq) INTO cur, called; "
        "IF (called AND cur >= top) OR (NOT called AND cur > top) THEN RETURN; END IF; "
        "PERFORM setval(seq, top); END $$");
    // The number the auto-number of a table gives next.
    s << QStringLiteral(
        "CREATE OR REPLACE FUNCTION ulvex_sequence_next(tab text, col text) RETURNS bigint LANGUAGE plpgsql AS $$ "
        "DECLARE seq text := pg_get_serial_sequence(tab, col); cur bigint; called boolean; "
        "BEGIN IF seq IS NULL THEN RETURN 0; END IF; "
        "EXECUTE format('SELECT last_value, is_called FROM %s', seq) INTO cur, called; "
        "RETURN CASE WHEN called THEN cur + 1 ELSE cur END; END $$");
    // The sequence past a number given.
    s << QStringLiteral(
        "CREATE OR REPLACE FUNCTION ulvex_sequence_past(tab text, col text, top bigint) RETURNS void LANGUAGE plpgsql AS $$ "
        "DECLARE seq text := pg_get_serial_sequence(tab, col); cur bigint; called boolean; "
        "BEGIN IF seq IS NULL OR top IS NULL THEN RETURN; END IF; "
        "EXECUTE format('SELECT last_value, is_called FROM %s', seq) INTO cur, called; "
        "IF (called AND cur >= top) OR (NOT called AND cur > top) THEN RETURN; END IF; "
        "PERFORM setval(seq, top); END $$");
    // The sequence functions above compare against what nextval() would give next: last_value + 1
    // when is_called, otherwise last_value. For a highest key of 10, a called sequence at 10 is
    // left alone. An uncalled one at 10 is moved by setval(seq, 10), after which the next value is
    // 11. ulvex_sequence_next gives 0 for a column without a sequence.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION ulvex_support_version() RETURNS integer LANGUAGE sql "
                        "IMMUTABLE AS $$ SELECT %1 $$")
             .arg(supportVersion());
    return s;
}

} // namespace ulvex::sql::pg
