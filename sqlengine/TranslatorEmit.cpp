/*
 * Turns rewritten atom lists into backend SQL text, either PostgreSQL or SQLite depending on m_pg.
 * render joins atoms with spaces. renderAtom sends literals to literal(), calls to renderCall()
 * and groups back into render(). Literals that cannot be written inline become bind slots appended
 * to m_out.bindSlots, and each placeholder is numbered by the slot count right after that append.
 * Errors go through fail(), which keeps only the first message, so a failing path still returns
 * some text (often NULL) and rendering carries on. resultTypes reads a SELECT list to find the
 * type of each result column.
 */
#include "sqlengine/TranslatorInternal.h"

#include "sqlengine/Values.h"

namespace ulvex::sql::detail {

// ---------------------------------------------------------------- emitting

QString Translator::constantSlot(const QVariant& v)
{
    // Holds a constant that cannot be quoted inline (text with a NUL character) as a bound value
    // and returns its placeholder.
    BindSlot s;
    s.constant = v;
    m_out.bindSlots.append(s);
    return slotText();
}

QString Translator::slotText() const
{
    // The count is read after the append, so numbering starts at 1: the third slot appended gives
    // "$3" on PostgreSQL and "?3" on SQLite.
    return (m_pg ? QStringLiteral("$%1") : QStringLiteral("?%1")).arg(m_out.bindSlots.size());
}

QString Translator::yesNo(bool value) const
{
    // PostgreSQL gets boolean keywords, while SQLite stores Yes/No as the integers 1 and 0.
    if (m_pg)
        return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The name is looked up case-insensitively among the supplied parameters. The slot records the
// parameter name and the context type, column, width and integer size of the column it meets, so
// its value can later be converted by that column.
QString Translator::paramSlot(const Atom& a)
{
    const QString key = a.text;
    bool found = false;
    for (const Param& p : m_params) {
        if (p.name.compare(key, Qt::CaseInsensitive) == 0) {
            found = true;
            break;
        }
    }
    // During the collecting pass only tables and aliases are gathered, so a parameter without a
    // value is not an error there.
    if (!found && !m_collect) {
        fail(QStringLiteral("O parâmetro :%1 não tem valor.").arg(key));
    }
    // The slot is appended even after fail(), which keeps later placeholder numbers in step with
    // the slot list.
    BindSlot s;
    s.param = key;
    s.type = a.ctx;
    if (a.ctxCol) {
        s.column = a.ctxCol->name;
        s.width = a.ctxCol->width;
        s.intBytes = intBytesOf(*a.ctxCol);
    }
    s.assignment = a.assign;
    m_out.bindSlots.append(s);
    return slotText();
}

// Chooses the text for a literal by its kind and by the type of the column it meets (ctx). Values
// that do not convert call fail() and yield NULL.
QString Translator::literal(const Atom& a)
{
    const QString column = a.ctxCol ? a.ctxCol->name : QString();
    const FieldType ctx = a.ctx;
    auto textLiteral = [&](const QString& s) {
        // Text holding a NUL character is bound as a constant slot instead of being quoted.
        if (s.contains(QChar(0)))
            return constantSlot(s);
        return quote(s);
    };
    if (a.kind == Atom::String) {
        const QString& s = a.text;
        switch (ctx) {
        case FieldType::DateTime: {
            // Empty text assigned to a date column stores NULL, while an empty Yes/No assignment
            // below stores false.
            if (s.trimmed().isEmpty() && a.assign)
                return QStringLiteral("NULL");
            // Text is read with the day first.
            const auto d = values::parseDate(s, values::DateOrder::DayMonthYear);
            if (!d) {
                fail(QStringLiteral("O valor '%1' não é uma data válida para o campo %2.").arg(s, column));
                return QStringLiteral("NULL");
            }
            return quote(*d);
        }
        case FieldType::YesNo: {
            if (s.trimmed().isEmpty() && a.assign)
                return yesNo(false);
            const auto b = values::parseYesNo(s);
            if (!b) {
                fail(QStringLiteral("O valor '%1' não é um valor Sim/Não válido para o campo %2.").arg(s, column));
                return QStringLiteral("NULL");
            }
            return yesNo(*b);
        }
        case FieldType::Integer:
        case FieldType::AutoNumber:
        case FieldType::Double: {
            if (s.trimmed().isEmpty() && a.assign)
                return QStringLiteral("NULL");
            const auto v = values::parseNumber(s, ctx != FieldType::Double);
            // The integer-size message is used only when the text is assigned to an integer column
            // and still parses as a general number. Text that is no number at all falls through to
            // the generic message below.
            if (a.assign && ctx != FieldType::Double && a.ctxCol
                && (!v || !values::parseInteger(s, intBytesOf(*a.ctxCol)))
                && values::parseNumber(s, false)) {
                fail(integerMessage(column, intBytesOf(*a.ctxCol)));
                return QStringLiteral("NULL");
            }
            if (!v) {
                fail(QStringLiteral("O valor '%1' não é um número válido para o campo %2.").arg(s, column));
                return QStringLiteral("NULL");
            }
            if (v->typeId() == QMetaType::Double)
                return QString::number(v->toDouble(), 'g', 17);
            return QString::number(v->toLongLong());
        }
        case FieldType::Text:
        case FieldType::Memo:
            // An over-wide value is reported but its literal is still returned; only the first
            // error is kept.
            if (a.assign && a.ctxCol && a.ctxCol->width > 0 && s.size() > a.ctxCol->width)
                fail(widthMessage(column, a.ctxCol->width));
            return textLiteral(s);
        case FieldType::Unknown:
            return textLiteral(s);
        }
        return textLiteral(s);
    }
    if (a.kind == Atom::Number) {
        switch (ctx) {
        case FieldType::DateTime: {
            // A number met by a date column is taken as a serial day number.
            const auto d = values::dateFromSerial(a.text.toDouble());
            if (!d) {
                fail(QStringLiteral("O valor %1 não é uma data válida para o campo %2.").arg(a.text, column));
                return QStringLiteral("NULL");
            }
            return quote(*d);
        }
        case FieldType::YesNo:
            // Any nonzero number counts as Yes.
            return yesNo(a.text.toDouble() != 0);
        case FieldType::Integer:
        case FieldType::AutoNumber:
            // Assigned integers are checked against the column's byte size, which intBytesOf takes
            // as 4 when the catalog gives none.
            if (a.assign && a.ctxCol) {
                const auto v = values::parseInteger(a.text, intBytesOf(*a.ctxCol));
                if (!v) {
                    fail(integerMessage(column, intBytesOf(*a.ctxCol)));
                    return QStringLiteral("NULL");
                }
                return QString::number(*v);
            }
            return a.text;
        case FieldType::Text:
        case FieldType::Memo:
            if (a.assign && a.ctxCol && a.ctxCol->width > 0 && a.text.size() > a.ctxCol->width)
                fail(widthMessage(column, a.ctxCol->width));
            // A number met by text is compared as text (the server compares
            // no text with a number by itself).
            return a.assign || m_pg ? quote(a.text) : a.text;
        default:
            return a.text;
        }
    }
    if (a.kind == Atom::Date)
        return quote(a.text);
    if (a.kind == Atom::Bool)
        return m_pg ? yesNo(a.text == QLatin1String("1")) : a.text;
    if (a.kind == Atom::Param)
        return paramSlot(a);
    return a.text;
}

const QSet<QString>& unsupportedFunctions()
{
    // Built once on first use and shared by every call.
    static const QSet<QString> names = wordSet({
        "FORMAT", "DATEADD", "DATEDIFF", "DATEPART", "DATESERIAL", "DATEVALUE", "TIMESERIAL",
        "TIMEVALUE", "WEEKDAY", "WEEKDAYNAME", "MONTHNAME", "CDATE", "CVDATE", "CSTR", "CINT",
        "CLNG", "CDBL", "CSNG", "CBOOL", "CCUR", "CBYTE", "CVAR", "VAL", "STR", "STRCOMP",
        "STRCONV", "STRREVERSE", "INSTR", "INSTRREV", "SPACE", "STRING", "CHR", "ASC", "INT", "FIX",
        "SGN", "SWITCH", "CHOOSE", "ISNULL", "ISDATE", "ISNUMERIC", "DLOOKUP", "DCOUNT", "DSUM",
        "DMAX", "DMIN", "DAVG", "FIRST", "LAST", "STDEV", "STDEVP", "VAR", "VARP",
    });
    return names;
}

QString Translator::renderCall(const Atom& a)
{
    // The upper-cased name is used only for matching. Messages and the pass-through call keep
    // a.func as written.
    const QString f = a.func.toUpper();
    QStringList args;
    for (int i = 0; i < a.args.size(); ++i) {
        QList<Atom> arg = a.args.at(i);
        // Date functions read their argument as a date.
        if ((f == QLatin1String("YEAR") || f == QLatin1String("MONTH") || f == QLatin1String("DAY")
             || f == QLatin1String("HOUR") || f == QLatin1String("MINUTE") || f == QLatin1String("SECOND"))
            && arg.size() == 1 && arg.first().kind == Atom::String) {
            // A single string argument gets DateTime context, so literal() parses and checks it as
            // a date before the part is extracted.
            arg.first().ctx = FieldType::DateTime;
        }
        args << render(arg);
    }
    // Reports an error when the argument count is outside [lo, hi]; callers then return an empty
    // string.
    auto need = [&](int lo, int hi) {
        if (args.size() < lo || args.size() > hi) {
            fail(QStringLiteral("Número errado de argumentos para a função %1.").arg(a.func));
            return false;
        }
        return true;
    };
    auto strftimeOf = [&](const char* fmt) {
        if (!need(1, 1))
            return QString();
        if (m_pg) {
            // On PostgreSQL the strftime code becomes an extract field: YEAR(x) gives
            // CAST(extract(year FROM CAST(x AS timestamp)) AS integer), while SQLite gives
            // CAST(strftime('%Y', x) AS INTEGER).
            static const QHash<QString, QString> fields = {
                {QStringLiteral("%Y"), QStringLiteral("year")},   {QStringLiteral("%m"), QStringLiteral("month")},
                {QStringLiteral("%d"), QStringLiteral("day")},    {QStringLiteral("%H"), QStringLiteral("hour")},
                {QStringLiteral("%M"), QStringLiteral("minute")}, {QStringLiteral("%S"), QStringLiteral("second")},
            };
            return QStringLiteral("CAST(extract(%1 FROM CAST(%2 AS timestamp)) AS integer)")
                .arg(fields.value(QLatin1String(fmt)), args.at(0));
        }
        return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(fmt), args.at(0));
    };
    // Text functions take any value on the embedded engine; the server wants text.
    auto textArg = [&](int i) {
        // args and a.args have the same length, so an index past the end yields an empty string
        // from args.value.
        if (!m_pg || i >= a.args.size())
            return args.value(i);
        const QList<Atom>& arg = a.args.at(i);
        // Only a single-atom argument governed by a string literal, a parameter or a text-typed
        // operand is left as it is; anything else is wrapped in CAST AS text.
        if (arg.size() == 1 && (governing(arg.first()).kind == Atom::String || governing(arg.first()).kind == Atom::Param
                                || values::isTextType(governing(arg.first()).type)))
            return args.at(i);
        return QStringLiteral("CAST(%1 AS text)").arg(args.at(i));
    };
    // Only the first argument of LEFT, RIGHT and MID is cast, because the others are counts.
    for (int i = 0; i < args.size() && m_pg; ++i) {
        if (f == QLatin1String("UCASE") || f == QLatin1String("UPPER") || f == QLatin1String("LCASE")
            || f == QLatin1String("LOWER") || f == QLatin1String("TRIM") || f == QLatin1String("LTRIM")
            || f == QLatin1String("RTRIM") || f == QLatin1String("LEN") || f == QLatin1String("INSTR")
            || ((f == QLatin1String("LEFT") || f == QLatin1String("RIGHT") || f == QLatin1String("MID")) && i == 0))
            args[i] = textArg(i);
    }
    if (f == QLatin1String("UCASE") || f == QLatin1String("UPPER"))
        return need(1, 1) ? QStringLiteral("ulvex_upper(%1)").arg(args.at(0)) : QString();
    if (f == QLatin1String("LCASE") || f == QLatin1String("LOWER"))
        return need(1, 1) ? QStringLiteral("ulvex_lower(%1)").arg(args.at(0)) : QString();
    if (f == QLatin1String("TRIM") || f == QLatin1String("LTRIM") || f == QLatin1String("RTRIM"))
        return need(1, 1) ? QStringLiteral("%1(%2)").arg(f.toLower(), args.at(0)) : QString();
    if (f == QLatin1String("LEN"))
        return need(1, 1) ? QStringLiteral("length(%1)").arg(args.at(0)) : QString();
    if (f == QLatin1String("LEFT"))
        return need(2, 2) ? QStringLiteral("ulvex_left(%1, %2)").arg(args.at(0), args.at(1)) : QString();
    if (f == QLatin1String("RIGHT"))
        return need(2, 2) ? QStringLiteral("ulvex_right(%1, %2)").arg(args.at(0), args.at(1)) : QString();
    if (f == QLatin1String("MID")) {
        if (!need(2, 3))
            return {};
        // MID's two or three arguments are passed through in order.
        return QStringLiteral("ulvex_mid(%1)").arg(args.join(QLatin1String(", ")));
    }
    if (f == QLatin1String("IIF")) {
        if (!need(3, 3))
            return {};
        // Parenthesised so the CASE stays one operand inside a larger expression.
        return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(args.at(0), args.at(1), args.at(2));
    }
    if (f == QLatin1String("NZ")) {
        if (!need(1, 2))
            return {};
        // With one argument the fallback is empty text. On PostgreSQL coalesce needs both sides to
        // be text, so the value goes through asText. An argument of several atoms uses a default
        // Atom, whose Unknown type leads to a plain cast.
        if (m_pg && args.size() == 1) {
            const Atom& g = a.args.first().size() == 1 ? governing(a.args.first().first()) : Atom();
            return QStringLiteral("coalesce(%1, '')").arg(asText(g, args.at(0)));
        }
        return QStringLiteral("coalesce(%1, %2)").arg(args.at(0), args.size() > 1 ? args.at(1) : QStringLiteral("''"));
    }
    if (f == QLatin1String("NOW")) {
        if (!need(0, 0))
            return {};
        return m_pg ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now', 'localtime')");
    }
    if (f == QLatin1String("DATE")) {
        if (!need(0, 0))
            return {};
        return m_pg ? QStringLiteral("CURRENT_DATE") : QStringLiteral("date('now', 'localtime')");
    }
    if (f == QLatin1String("TIME")) {
        if (!need(0, 0))
            return {};
        // The current time is placed on the base date 1899-12-30.
        return m_pg ? QStringLiteral("(DATE '1899-12-30' + LOCALTIME(0))")
                    : QStringLiteral("('1899-12-30 ' || time('now', 'localtime'))");
    }
    if (f == QLatin1String("YEAR"))
        return strftimeOf("%Y");
    if (f == QLatin1String("MONTH"))
        return strftimeOf("%m");
    if (f == QLatin1String("DAY"))
        return strftimeOf("%d");
    if (f == QLatin1String("HOUR"))
        return strftimeOf("%H");
    if (f == QLatin1String("MINUTE"))
        return strftimeOf("%M");
    if (f == QLatin1String("SECOND"))
        return strftimeOf("%S");
    // These names exist on both backends and are passed through lower-cased with their arguments.
    if (f == QLatin1String("MAX") || f == QLatin1String("MIN") || f == QLatin1String("COUNT")
        || f == QLatin1String("SUM") || f == QLatin1String("AVG") || f == QLatin1String("ABS")
        || f == QLatin1String("ROUND"))
        return QStringLiteral("%1(%2)").arg(f.toLower(), args.join(QLatin1String(", ")));
    // Two-argument INSTR is matched case-insensitively by lowering both sides. Any other INSTR
    // arity reaches the unsupported list below, which contains INSTR, and fails.
    if (f == QLatin1String("INSTR") && args.size() == 2)
        return QString::fromLatin1(m_pg ? "strpos(ulvex_lower(%1) COLLATE \"C\", ulvex_lower(%2))" : "instr(ulvex_lower(%1), ulvex_lower(%2))")
            .arg(args.at(0), args.at(1));
    // Functions of the old engine that have no counterpart here; some share a
    // name with an engine function that means something else (Format).
    if (unsupportedFunctions().contains(f)) {
        fail(QStringLiteral("A função %1 não é aceita nesta versão do Ulvex.").arg(a.func));
        return {};
    }
    // Anything else goes to the engine as written.
    QString name = a.func;
    // Names that are not plain ASCII are quoted before being sent to the engine.
    if (!isPlainAsciiName(name))
        name = quoteName(name);
    return QStringLiteral("%1(%2)").arg(name, args.join(QLatin1String(", ")));
}

QString Translator::asText(const Atom& a, const QString& rendered) const
{
    // SQLite and values already of text type need no conversion.
    if (!m_pg || a.kind == Atom::String || values::isTextType(a.type))
        return rendered;
    if (a.type == FieldType::DateTime)
        return QStringLiteral("ulvex_datetext(%1)").arg(rendered);
    // Booleans pass through integer so they read as "1" or "0".
    if (a.type == FieldType::YesNo)
        return QStringLiteral("CAST(CAST(%1 AS integer) AS text)").arg(rendered);
    return QStringLiteral("CAST(%1 AS text)").arg(rendered);
}

QString Translator::renderAtom(const Atom& a)
{
    QString core;
    switch (a.kind) {
    case Atom::String:
    case Atom::Number:
    case Atom::Date:
    case Atom::Bool:
    case Atom::Param:
        core = literal(a);
        break;
    case Atom::Call:
        core = renderCall(a);
        break;
    case Atom::Group:
        core = QLatin1Char('(') + render(a.inner) + QLatin1Char(')');
        break;
    default:
        core = a.text;
        break;
    }
    // The prefix and suffix (collations, casts) wrap the atom's core text.
    return a.prefix + core + a.suffix;
}

QString Translator::render(const QList<Atom>& atoms)
{
    QString out;
    for (int i = 0; i < atoms.size(); ++i) {
        const Atom& a = atoms.at(i);
        // A space goes before every atom except the first and commas, so [a, Comma, b] renders as
        // "a, b".
        if (i > 0 && a.kind != Atom::Comma)
            out += QLatin1Char(' ');
        out += renderAtom(a);
    }
    return out;
}

QList<FieldType> Translator::resultTypes(const QList<Atom>& atoms)
{
    QList<FieldType> types;
    // Statements other than SELECT give an empty list.
    if (atoms.isEmpty() || !atoms.first().isKw(QLatin1String("SELECT")))
        return types;
    int i = 1;
    if (i < atoms.size() && (atoms[i].isKw(QLatin1String("DISTINCT")) || atoms[i].isKw(QLatin1String("ALL"))))
        ++i;
    int start = i;
    // Terms are split at commas and end at FROM or at the end of the list. Commas inside calls and
    // groups sit in nested atoms, so they never split a term here.
    for (int j = i; j <= atoms.size(); ++j) {
        const bool end = j == atoms.size() || atoms[j].kind == Atom::Comma || atoms[j].isKw(QLatin1String("FROM"));
        if (!end)
            continue;
        int termEnd = j;
        // "expr AS name" drops the alias and its AS, keeping only the expression.
        if (termEnd - start >= 3 && atoms[termEnd - 2].isKw(QLatin1String("AS")))
            termEnd -= 2;
        // A star stops the scan and returns the types gathered so far, so "SELECT a, * FROM t"
        // gives only a's type.
        if (termEnd - start == 1 && atoms[start].kind == Atom::Star)
            return types; // the star's width is not known here
        // Only a term made of one operand gets a known type: "SELECT x, y + 1 AS z" gives [x's
        // type, Unknown].
        if (termEnd - start == 1 && atoms[start].isOperand())
            types.append(governing(atoms[start]).type);
        else
            types.append(FieldType::Unknown);
        if (j == atoms.size() || atoms[j].isKw(QLatin1String("FROM")))
            break;
        start = j + 1;
    }
    return types;
}

} // namespace ulvex::sql::detail
