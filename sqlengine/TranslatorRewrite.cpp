/*
 * Rewrites a list of tokenized atoms, with groups and call arguments nested inside it, so that the
 * embedded engine or, when m_pg is set, the server evaluates the statement the same way. process
 * handles the inner lists first and then infers types for single-operand groups and known calls.
 * It then turns TOP n into a trailing LIMIT and runs the date-arithmetic, concatenation,
 * comparison and ORDER BY passes in that order, each seeing the types and text left by the earlier
 * ones. A pass rewrites either by replacing a run of atoms with one Raw atom holding the finished
 * text, or by wrapping an operand through its prefix and suffix strings. Errors go through fail,
 * and the date and concatenation passes return at once after it.
 */
#include "sqlengine/TranslatorInternal.h"

#include "sqlengine/TextFold.h"
#include "sqlengine/Values.h"

namespace ulvex::sql::detail {

// ---------------------------------------------------------------- processing

void Translator::process(QList<Atom>& atoms)
{
    // Inner lists are processed first, so the type inference and passes on this level see the
    // children's final types and rewritten text.
    for (Atom& a : atoms) {
        if (a.kind == Atom::Group)
            process(a.inner);
        for (QList<Atom>& arg : a.args)
            process(arg);
    }
    // Types of groups holding one operand, and of mapped calls.
    for (Atom& a : atoms) {
        // A parenthesised single operand takes on its content's type and column, so later passes
        // treat (x) = 'a' like x = 'a'.
        if (a.kind == Atom::Group && a.inner.size() == 1 && a.inner.first().isOperand()) {
            a.type = a.inner.first().type;
            a.col = a.inner.first().col;
        } else if (a.kind == Atom::Call) {
            // Call names are matched without regard to case, and a call not listed keeps whatever
            // type it already had.
            const QString f = a.func.toUpper();
            // MAX, MIN and NZ take the type of their first argument only when that argument is a
            // single atom. A longer first argument leaves the type unchanged.
            if (f == QLatin1String("UCASE") || f == QLatin1String("LCASE") || f == QLatin1String("TRIM")
                || f == QLatin1String("LTRIM") || f == QLatin1String("RTRIM") || f == QLatin1String("LEFT")
                || f == QLatin1String("RIGHT") || f == QLatin1String("MID") || f == QLatin1String("UPPER")
                || f == QLatin1String("LOWER"))
                a.type = FieldType::Text;
            else if (f == QLatin1String("LEN") || f == QLatin1String("YEAR") || f == QLatin1String("MONTH")
                     || f == QLatin1String("DAY") || f == QLatin1String("HOUR") || f == QLatin1String("MINUTE")
                     || f == QLatin1String("SECOND") || f == QLatin1String("COUNT"))
                a.type = FieldType::Integer;
            else if (f == QLatin1String("NOW") || f == QLatin1String("DATE"))
                a.type = FieldType::DateTime;
            else if ((f == QLatin1String("MAX") || f == QLatin1String("MIN") || f == QLatin1String("NZ"))
                     && !a.args.isEmpty() && a.args.first().size() == 1)
                a.type = a.args.first().first().type;
        }
    }
    // TOP n.
    if (!atoms.isEmpty() && atoms.first().isKw(QLatin1String("SELECT"))) {
        // i skips an optional DISTINCT or ALL, so TOP is also found in SELECT DISTINCT TOP 5.
        int i = 1;
        if (i < atoms.size() && (atoms[i].isKw(QLatin1String("DISTINCT")) || atoms[i].isKw(QLatin1String("ALL"))))
            ++i;
        if (i + 1 < atoms.size() && atoms[i].isKw(QLatin1String("TOP"))) {
            bool ok = false;
            const int n = atoms[i + 1].text.toInt(&ok);
            // The count must be a Number atom that toInt reads and that is not negative: TOP 10
            // passes, TOP 2.5 fails toInt, and TOP x fails the kind check.
            if (atoms[i + 1].kind != Atom::Number || !ok || n < 0) {
                fail(QStringLiteral("TOP deve ser seguido de um número inteiro."));
            } else if (i + 2 < atoms.size() && atoms[i + 2].isKw(QLatin1String("PERCENT"))) {
                fail(QStringLiteral("TOP ... PERCENT não é suportado."));
            } else {
                // TOP and its count are removed and LIMIT n goes to the very end of this list, so
                // SELECT TOP 3 a FROM t becomes SELECT a FROM t LIMIT 3. processOrderBy later
                // treats this Raw atom as the end of the ORDER BY list.
                atoms.remove(i, 2);
                Atom lim;
                lim.kind = Atom::Raw;
                lim.text = QStringLiteral("LIMIT %1").arg(n);
                atoms.append(lim);
                m_out.hasLimit = true;
            }
        }
    }
    // Dates are rewritten before the NULLIF wrapping and concatenation, so a date run is already
    // one Raw atom when those passes look at it.
    processDateArithmetic(atoms);
    if (m_pg) {
        // Division by zero is Null on the embedded engine; the server would fail.
        for (int i = 0; i + 1 < atoms.size(); ++i) {
            // Only the atom right after / or % is wrapped, as NULLIF(x, 0), so dividing by a zero
            // value yields Null on the server too.
            if ((atoms[i].isOp(QLatin1String("/")) || atoms[i].isOp(QLatin1String("%"))) && atoms[i + 1].isOperand()) {
                atoms[i + 1].prefix = QStringLiteral("NULLIF(") + atoms[i + 1].prefix;
                atoms[i + 1].suffix += QStringLiteral(", 0)");
            }
        }
    }
    processConcat(atoms);
    // Comparisons and ORDER BY run last, on the Raw atoms the date and concatenation passes
    // produced.
    processComparisons(atoms);
    processOrderBy(atoms);
}

// Used to find how far an operand-operator-operand run extends in processDateArithmetic.
bool isArithmetic(const Atom& a)
{
    return a.kind == Atom::Op
        && (a.text == QLatin1String("+") || a.text == QLatin1String("-") || a.text == QLatin1String("*")
            || a.text == QLatin1String("/") || a.text == QLatin1String("%"));
}

// Only + and - split a run into terms; * / and % stay inside a term.
bool isAdditive(const Atom& a)
{
    return a.kind == Atom::Op && (a.text == QLatin1String("+") || a.text == QLatin1String("-"));
}


// Arithmetic on dates counts in days, as the old engine's dates were day
// numbers: date + n and date - n move the date by n days (fractions are hours),
// date - date is the number of days between them. The stored date text would
// otherwise be read as a number (its year) and give a wrong result silently.
void Translator::processDateArithmetic(QList<Atom>& atoms)
{
    // s looks for the start of a run. After a run without dates it jumps to the run's end, and
    // after a rewrite the loop moves past the new Raw atom.
    for (int s = 0; s < atoms.size(); ++s) {
        if (!atoms[s].isOperand())
            continue;
        // The run: operand (op operand)*, ops among + - * / Mod.
        int e = s + 1;
        // e ends one past the last operand. For a + 1 - b at atoms 0..4, e goes 1, 3, 5, so e = 5.
        while (e + 1 < atoms.size() && isArithmetic(atoms[e]) && atoms[e + 1].isOperand())
            e += 2;
        // A lone operand with no arithmetic after it is not a run.
        if (e == s + 1)
            continue;
        // Terms between + and -, each a product of operands.
        struct Term {
            QString op; // "+" or "-" before it; empty for the first
            // Half-open atom range [from, to) of the term.
            int from;
            int to;
            // True only when the term is a single date operand.
            bool date = false;
        };
        QList<Term> terms;
        bool anyDate = false;
        // Set when a date sits inside a multi-atom term, e.g. d * 2, which has no meaning in days.
        bool dateInProduct = false;
        int start = s;
        QString op;
        // A term closes at an additive operator or at e. For d + 3 * 2 (atoms 0..4, e = 5) the
        // terms are [0,1) with an empty op and [2,5) with op +.
        for (int j = s; j <= e; ++j) {
            if (j < e && !(isAdditive(atoms[j]) && j > start))
                continue;
            Term t{op, start, j};
            // k steps by 2, visiting only the operands of the term.
            for (int k = start; k < j; k += 2) {
                if (governing(atoms[k]).type == FieldType::DateTime) {
                    // j - start == 1 means the term is this operand alone.
                    if (j - start == 1)
                        t.date = true;
                    else
                        dateInProduct = true;
                }
            }
            anyDate = anyDate || t.date;
            terms.append(t);
            if (j < e)
                op = atoms[j].text;
            start = j + 1;
        }
        if (dateInProduct) {
            fail(QStringLiteral("Uma data só pode ser somada ou subtraída de um número de dias."));
            return;
        }
        if (!anyDate) {
            // Without a date the run is left as it is; s = e - 1 makes the loop's ++s resume at e,
            // after the run's last operand.
            s = e - 1;
            continue;
        }
        auto termText = [&](const Term& t) {
            const QString text = render(atoms.mid(t.from, t.to - t.from));
            // A multi-atom term is parenthesised so it stays one function argument, e.g. 3 * 2
            // becomes (3 * 2).
            return t.to - t.from > 1 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
        };
        // Terms are folded left to right, with accDate telling whether the value so far is a date.
        // For d1 - d2 + 1 this gives ulvex_datediff(d1, d2) + 1.
        QString acc = termText(terms.first());
        bool accDate = terms.first().date;
        // Set once two dates are subtracted, so the result is typed Double.
        bool days = false;
        for (int k = 1; k < terms.size(); ++k) {
            const Term& t = terms.at(k);
            const QString r = termText(t);
            const bool plus = t.op == QLatin1String("+");
            if (!accDate && !t.date) {
                acc = acc + QLatin1Char(' ') + t.op + QLatin1Char(' ') + r;
            } else if (accDate && !t.date) {
                // date plus or minus a number becomes ulvex_dateadd or ulvex_datesub(date,
                // number).
                acc = QStringLiteral("%1(%2, %3)")
                          .arg(plus ? QLatin1String("ulvex_dateadd") : QLatin1String("ulvex_datesub"), acc, r);
            } else if (!accDate && t.date) {
                if (!plus) {
                    fail(QStringLiteral("Não é possível subtrair uma data de um número."));
                    return;
                }
                // number + date has its arguments swapped, so the date always comes first.
                acc = QStringLiteral("ulvex_dateadd(%1, %2)").arg(r, acc);
                accDate = true;
            } else {
                if (plus) {
                    fail(QStringLiteral("Não é possível somar duas datas."));
                    return;
                }
                acc = QStringLiteral("ulvex_datediff(%1, %2)").arg(acc, r);
                accDate = false;
                days = true;
            }
        }
        Atom r;
        r.kind = Atom::Raw;
        // The result is DateTime while it is still a date, and Double after a difference of dates.
        r.type = accDate ? FieldType::DateTime : (days ? FieldType::Double : FieldType::Unknown);
        r.text = QLatin1Char('(') + acc + QLatin1Char(')');
        // The run's atoms [s, e) are replaced by one parenthesised Raw atom at s.
        atoms.remove(s, e - s);
        atoms.insert(s, r);
    }
}

void Translator::processConcat(QList<Atom>& atoms)
{
    for (int i = 0; i < atoms.size(); ++i) {
        if (!atoms[i].isOp(QLatin1String("&")))
            continue;
        // The chain's extent: operands and arithmetic between boundaries.
        int start = i - 1;
        // Scans left from the & to the nearest boundary or Star atom; after ++start, start is the
        // chain's first atom.
        while (start >= 0 && !isBoundary(atoms[start]) && atoms[start].kind != Atom::Star)
            --start;
        ++start;
        int end = i + 1;
        // end is the first boundary after the &, or the end of the list.
        while (end < atoms.size() && !isBoundary(atoms[end]))
            ++end;
        // An & with nothing between it and the boundary on either side is an error.
        if (start >= i || end <= i + 1) {
            fail(QStringLiteral("Operador & sem operando."));
            return;
        }
        QStringList parts;
        QList<Atom> segment;
        // Turns the atoms collected since the last & into one text part. An empty segment means
        // two & in a row.
        auto flush = [&] {
            if (segment.isEmpty()) {
                fail(QStringLiteral("Operador & sem operando."));
                return;
            }
            QString text = render(segment);
            // A single date operand goes through ulvex_datetext. On the server other parts go
            // through asText, which gets the governing atom only for a one-atom segment.
            if (segment.size() == 1 && segment.first().type == FieldType::DateTime)
                text = QStringLiteral("ulvex_datetext(%1)").arg(text);
            else if (m_pg)
                text = asText(segment.size() == 1 ? governing(segment.first()) : Atom(), text);
            if (segment.size() == 1 && segment.first().kind == Atom::String)
                parts << text; // a text literal is never Null
            else
                parts << QStringLiteral("coalesce(%1,'')").arg(text);
            segment.clear();
        };
        for (int j = start; j < end; ++j) {
            if (atoms[j].isOp(QLatin1String("&")))
                flush();
            else
                segment.append(atoms[j]);
        }
        flush();
        Atom r;
        r.kind = Atom::Raw;
        r.type = FieldType::Text;
        // The parts are joined with || in one parenthesised Raw atom typed Text. Every & up to end
        // is consumed here, so each chain is rewritten once.
        r.text = QLatin1Char('(') + parts.join(QLatin1String(" || ")) + QLatin1Char(')');
        atoms.remove(start, end - start);
        atoms.insert(start, r);
        // The loop's ++i resumes just after the new Raw atom.
        i = start;
    }
}

// The atom whose type governs: itself, or the single operand of a group.
const Atom& governing(const Atom& a)
{
    // The recursion unwraps nested single-atom groups, so ((x)) yields x.
    if (a.kind == Atom::Group && a.inner.size() == 1)
        return governing(a.inner.first());
    return a;
}

// Records on a literal the type and column of the side it is compared with, and whether this is an
// assignment. A single-atom group passes this on to its content, and any other atom is left alone.
void Translator::setContext(Atom& a, const Atom& other, bool assign)
{
    if (a.kind == Atom::Group && a.inner.size() == 1) {
        setContext(a.inner.first(), other, assign);
        return;
    }
    if (!a.isLiteral())
        return;
    a.ctx = other.type;
    a.ctxCol = other.col;
    a.assign = assign;
}

// Parameters are matched by name without regard to case. A parameter value that is not a QString
// counts as ASCII, and so does an unknown parameter or any other atom.
bool literalIsAscii(const Atom& a, const Params& params)
{
    const Atom& g = governing(a);
    if (g.kind == Atom::String)
        return text::isAscii(g.text);
    if (g.kind == Atom::Param) {
        for (const Param& p : params) {
            if (p.name.compare(g.text, Qt::CaseInsensitive) == 0)
                return p.value.typeId() != QMetaType::QString || text::isAscii(p.value.toString());
        }
    }
    return true;
}

void Translator::applyTextCollation(Atom& columnSide, const QList<const Atom*>& vals)
{
    if (m_pg) {
        // The server's collation: case ignored for every letter, accents kept;
        // the text columns carry it, so their indexes serve.
        if (values::isTextType(governing(columnSide).type)) {
            columnSide.suffix += QStringLiteral(" COLLATE ulvex_ci");
        } else {
            // A non-text side is cast to text first, so the collation applies to a text value.
            columnSide.prefix = QStringLiteral("CAST(") + columnSide.prefix;
            columnSide.suffix += QStringLiteral(" AS text) COLLATE ulvex_ci");
        }
        return;
    }
    bool ascii = true;
    for (const Atom* v : vals)
        ascii = ascii && literalIsAscii(*v, m_params);
    // NOCASE is used only when every compared literal is ASCII, otherwise ulvex_ci; the suffix is
    // assigned, replacing any earlier one.
    columnSide.suffix = ascii ? QStringLiteral(" COLLATE NOCASE") : QStringLiteral(" COLLATE ulvex_ci");
}

// Strings and parameters count as text. So does an atom of text type, or of Unknown type unless it
// is a number, Null or Boolean literal.
bool textLike(const Atom& a)
{
    const Atom& g = governing(a);
    if (g.kind == Atom::String || g.kind == Atom::Param)
        return true;
    return values::isTextType(g.type) || (g.type == FieldType::Unknown && g.kind != Atom::Number
                                          && g.kind != Atom::Null && g.kind != Atom::Bool);
}

void Translator::processComparisons(QList<Atom>& atoms)
{
    const int n = int(atoms.size());
    // True when the atom at i is at the list's edge or next to a boundary atom, so each side of a
    // comparison is a single operand.
    auto leftAlone = [&](int i) { return i == 0 || isBoundary(atoms[i - 1]); };
    auto rightAlone = [&](int i) { return i == n - 1 || isBoundary(atoms[i + 1]); };
    // The operand left of LIKE, IN or BETWEEN at `i` (a NOT between them
    // skipped); -1 when there is none.
    auto leftOperand = [&](int i) {
        int li = i - 1;
        if (li >= 0 && atoms[li].isKw(QLatin1String("NOT")))
            --li;
        return (li >= 0 && atoms[li].isOperand()) ? li : -1;
    };
    // i runs from 1 to n - 2, so every operator has an atom on each side; the list's size does not
    // change in this pass.
    for (int i = 1; i + 1 < n; ++i) {
        Atom& op = atoms[i];
        if (isComparison(op)) {
            Atom& l = atoms[i - 1];
            Atom& r = atoms[i + 1];
            if (!l.isOperand() || !r.isOperand() || !leftAlone(i - 1) || !rightAlone(i + 1))
                continue;
            const Atom& gl = governing(l);
            const Atom& gr = governing(r);
            const bool lLit = gl.isLiteral();
            const bool rLit = gr.isLiteral();
            // Column against literal: the literal takes the column's type, and collation is added
            // only for a string or parameter against a text or Unknown-typed side.
            if (!lLit && rLit) {
                setContext(r, gl, false);
                if (textLike(gl) && (gr.kind == Atom::String || gr.kind == Atom::Param)
                    && (gl.type == FieldType::Unknown || values::isTextType(gl.type)))
                    applyTextCollation(l, {&r});
            } else if (lLit && !rLit) {
                setContext(l, gr, false);
                if (textLike(gr) && (gl.kind == Atom::String || gl.kind == Atom::Param)
                    && (gr.type == FieldType::Unknown || values::isTextType(gr.type)))
                    applyTextCollation(r, {&l});
            } else if (!lLit && !rLit) {
                // When neither side is a literal and both are text, only the left side gets the
                // case-insensitive collation.
                if (values::isTextType(gl.type) && values::isTextType(gr.type))
                    l.suffix = m_pg ? QStringLiteral(" COLLATE ulvex_ci") : QStringLiteral(" COLLATE NOCASE");
            }
            continue;
        }
        if (op.isKw(QLatin1String("LIKE"))) {
            const int li = leftOperand(i);
            if (li < 0)
                continue;
            Atom& l = atoms[li];
            // A date used with LIKE is matched as its text, but only when it stands right after a
            // boundary.
            if (governing(l).type == FieldType::DateTime && (li == 0 || isBoundary(atoms[li - 1]))) {
                l.prefix = QStringLiteral("ulvex_datetext(") + l.prefix;
                l.suffix += QStringLiteral(")");
            }
            if (m_pg)
                likeOnServer(atoms, i, li);
            continue;
        }
        // Only IN with a value list is handled, not IN with a subquery.
        if (op.isKw(QLatin1String("IN")) && atoms[i + 1].kind == Atom::Group && !atoms[i + 1].subquery) {
            const int li = leftOperand(i);
            if (li < 0 || !(li == 0 || isBoundary(atoms[li - 1])))
                continue;
            Atom& l = atoms[li];
            const Atom& gl = governing(l);
            if (gl.isLiteral())
                continue;
            QList<const Atom*> vals;
            Atom& list = atoms[i + 1];
            // Elements between commas that are single literals take the column's type.
            for (int j = 0; j < list.inner.size(); ++j) {
                Atom& e = list.inner[j];
                // An element counts only when it fills the slot between commas alone. In (1, 2 +
                // 3) the 1 is used and the 2 is not.
                const bool alone = (j == 0 || list.inner[j - 1].kind == Atom::Comma)
                    && (j + 1 == list.inner.size() || list.inner[j + 1].kind == Atom::Comma);
                if (alone && governing(e).isLiteral()) {
                    setContext(e, gl, false);
                    vals.append(&e);
                }
            }
            // Collation is added when some element is a string or parameter and the column is text
            // or Unknown.
            if (values::isTextType(gl.type) || gl.type == FieldType::Unknown) {
                bool anyText = false;
                for (const Atom* v : vals)
                    anyText = anyText || governing(*v).kind == Atom::String || governing(*v).kind == Atom::Param;
                if (anyText)
                    applyTextCollation(l, vals);
            }
            continue;
        }
        // i + 3 < n makes sure both bounds of x BETWEEN a AND b exist.
        if (op.isKw(QLatin1String("BETWEEN")) && i + 3 < n) {
            const int li = leftOperand(i);
            if (li < 0)
                continue;
            Atom& l = atoms[li];
            const Atom& gl = governing(l);
            Atom& a = atoms[i + 1];
            Atom& b = atoms[i + 3];
            if (!atoms[i + 2].isKw(QLatin1String("AND")) || gl.isLiteral())
                continue;
            setContext(a, gl, false);
            setContext(b, gl, false);
            // Collation depends on a text-typed left side and a lower bound that is a string or
            // parameter; the upper bound b is not examined.
            if (values::isTextType(gl.type) && (governing(a).kind == Atom::String || governing(a).kind == Atom::Param))
                applyTextCollation(l, {&a, &b});
        }
    }
}

void Translator::processOrderBy(QList<Atom>& atoms)
{
    int i = 0;
    for (; i + 1 < atoms.size(); ++i) {
        if (atoms[i].isKw(QLatin1String("ORDER")) && atoms[i + 1].isKw(QLatin1String("BY")))
            break;
    }
    // Without an ORDER BY pair nothing changes.
    if (i + 1 >= atoms.size())
        return;
    // The server cannot order a DISTINCT or UNION list by an expression of
    // its columns: there the columns' own collation orders the text.
    bool distinct = atoms.size() > 1 && atoms.first().isKw(QLatin1String("SELECT"))
        && atoms[1].isKw(QLatin1String("DISTINCT"));
    // UNION, EXCEPT or INTERSECT anywhere in the list counts the same as SELECT DISTINCT.
    for (const Atom& a : atoms)
        distinct = distinct || a.isKw(QLatin1String("UNION")) || a.isKw(QLatin1String("EXCEPT"))
            || a.isKw(QLatin1String("INTERSECT"));
    int start = i + 2;
    // j runs up to atoms.size() so the last term is closed at the end. A comma, or the LIMIT Raw
    // atom from the TOP rewrite, also closes a term.
    for (int j = start; j <= atoms.size(); ++j) {
        const bool end = j == atoms.size() || atoms[j].kind == Atom::Comma
            || (atoms[j].kind == Atom::Raw && atoms[j].text.startsWith(QLatin1String("LIMIT")));
        if (!end)
            continue;
        // One term: an operand, optionally ASC or DESC.
        int termEnd = j;
        // A trailing ASC or DESC is kept out of the term range [start, termEnd).
        if (termEnd - 1 >= start && (atoms[termEnd - 1].isKw(QLatin1String("ASC")) || atoms[termEnd - 1].isKw(QLatin1String("DESC"))))
            --termEnd;
        if (m_pg) {
            if (termEnd > start)
                orderTermOnServer(atoms, start, termEnd, termEnd < j && atoms[termEnd].isKw(QLatin1String("DESC")),
                                  distinct);
        } else if (termEnd - start == 1 && atoms[start].isOperand()) {
            Atom& a = atoms[start];
            const Atom& g = governing(a);
            FieldType t = g.type;
            // The own type of a Name atom is ignored and treated as Unknown.
            if (g.kind == Atom::Name) {
                t = FieldType::Unknown;
            }
            if (g.kind == Atom::Number && g.type == FieldType::Double)
                t = FieldType::Unknown; // a column number: its column may be text
            // Text and Unknown terms get the ulvex_sort collation; numbers and dates keep the
            // default order.
            if (values::isTextType(t) || t == FieldType::Unknown)
                a.suffix = QStringLiteral(" COLLATE ulvex_sort");
        }
        // The LIMIT atom ends the ORDER BY list.
        if (j < atoms.size() && atoms[j].kind == Atom::Raw)
            break;
        start = j + 1;
    }
}

// One ORDER BY term on the server: text by the sort key (base letters
// ignoring case, then accents, then case, as the embedded engine's
// ulvex_sort), and Null first, as the embedded engine sorts it.
void Translator::orderTermOnServer(QList<Atom>& atoms, int from, int to, bool descending, bool distinct)
{
    // Only a single-operand term is wrapped, and never in a DISTINCT or set-operation list.
    if (to - from == 1 && atoms[from].isOperand() && !distinct) {
        Atom& a = atoms[from];
        const Atom& g = governing(a);
        // Names and column numbers are left as they are.
        const bool outputColumn = g.kind == Atom::Name || g.kind == Atom::Number;
        if (!outputColumn && values::isTextType(g.type)) {
            a.prefix = QStringLiteral("ulvex_sortkey(") + a.prefix;
            // The sort key is compared byte for byte under collation "C".
            a.suffix += QStringLiteral(") COLLATE \"C\"");
        }
    }
    const bool direction = to < atoms.size() && (atoms[to].isKw(QLatin1String("ASC")) || atoms[to].isKw(QLatin1String("DESC")));
    // NULLS FIRST or LAST goes after the ASC or DESC keyword when there is one, otherwise after
    // the term's last atom. So a DESC becomes a DESC NULLS LAST.
    atoms[direction ? to : to - 1].suffix += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
}

// LIKE on the server: both sides folded to lower case and compared byte for
// byte (accents kept distinct), without an escape character unless the
// statement names one, as on the embedded engine.
void Translator::likeOnServer(QList<Atom>& atoms, int likeAt, int leftAt)
{
    Atom& l = atoms[leftAt];
    const Atom& gl = governing(l);
    // Dates, text columns, strings and parameters are lowered directly; any other left side is
    // first cast to text.
    const bool text = gl.type == FieldType::DateTime || values::isTextType(gl.type) || gl.kind == Atom::String
        || gl.kind == Atom::Param;
    l.prefix = QStringLiteral("ulvex_lower(") + (text ? QString() : QStringLiteral("CAST(")) + l.prefix;
    l.suffix += (text ? QString() : QStringLiteral(" AS text)")) + QStringLiteral(") COLLATE \"C\"");
    // Without an operand as the pattern, only the left side is changed.
    if (likeAt + 1 >= atoms.size() || !atoms[likeAt + 1].isOperand())
        return;
    Atom& p = atoms[likeAt + 1];
    p.prefix = QStringLiteral("ulvex_lower(") + p.prefix;
    p.suffix += QStringLiteral(")");
    if (likeAt + 2 >= atoms.size() || !atoms[likeAt + 2].isKw(QLatin1String("ESCAPE"))) {
        // ESCAPE '' turns off the server's default backslash escape.
        p.suffix += QStringLiteral(" ESCAPE ''");
        return;
    }
    // The server looks at the pattern only while matching; the embedded
    // engine refuses a pattern that ends with its escape at once.
    const Atom& gp = governing(p);
    // Only a literal pattern with a one-character literal escape can be checked before running.
    if (likeAt + 3 < atoms.size() && gp.kind == Atom::String && atoms[likeAt + 3].kind == Atom::String
        && atoms[likeAt + 3].text.size() == 1) {
        const QChar escape = atoms[likeAt + 3].text.at(0);
        int run = 0;
        // Counts the escape characters at the pattern's end, and an odd count leaves the last one
        // escaping nothing. With escape !, the pattern ab! has a run of 1 and fails, while ab!!
        // has 2 and passes.
        for (int k = int(gp.text.size()) - 1; k >= 0 && gp.text.at(k) == escape; --k)
            ++run;
        if (run % 2 == 1)
            fail(QStringLiteral("O padrão do LIKE termina com o caractere de escape."));
    }
}

} // namespace ulvex::sql::detail
