/*
 * Turns statement text into tokens and then nests the tokens by parentheses. nextToken skips
 * blanks, NUL characters and comments, picks the kind of the next token from its first character,
 * and moves the shared position past it. tokenize calls nextToken in a loop until nothing is
 * found, and caps the number of tokens at kMaxStatementTerms. buildTree then groups the tokens
 * between matching parentheses into Node groups, refusing nesting deeper than kMaxNesting and any
 * unbalanced parenthesis. Positions in messages count from 1.
 */
#include "sqlengine/Tokenizer.h"

#include "sqlengine/Translator.h"

namespace ulvex::sql {

bool Token::is(TokKind k, QLatin1String t) const
{
    // Both the kind and the text must match exactly, case included, unlike isWord.
    return kind == k && text == t;
}

bool Token::isWord(QLatin1String upperWord) const
{
    // Only Word tokens qualify, so "select" matches SELECT but a bracketed [Select] is never taken
    // for the keyword.
    return kind == TokKind::Word && text.compare(upperWord, Qt::CaseInsensitive) == 0;
}

namespace {

bool isWordStart(QChar c)
{
    // A word starts with any Unicode letter or an underscore; digits are left to the number
    // branch.
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // isMark lets combining accents continue a word. isLetterOrNumber lets non-ASCII digits
    // continue a word even though only ASCII digits start a number.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

Status nextToken(const QString& s, int* pos, Token* token, bool* found)
{
    *found = false;
    const int n = int(s.size());
    int i = *pos;
    // Before returning the error, the lambda stores i in *pos, where i is the start of the faulty
    // token.
    auto err = [&](const QString& msg) {
        *pos = i;
        return Status::error(msg, s);
    };
    while (i < n) {
        const QChar c = s.at(i);
        // NUL characters are skipped like blanks.
        if (c.isSpace() || c.unicode() == 0) {
            ++i;
            continue;
        }
        Token& t = *token;
        // The token is reset on every pass, so a skipped comment leaves nothing behind in it.
        t = Token();
        t.pos = i;
        if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            // A line comment runs up to the newline, and the next pass skips that newline as a
            // blank. At the end of the input the outer loop simply ends.
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                return err(QStringLiteral("Comentário sem fim na posição %1.").arg(i + 1));
            i = end + 2;
            continue;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`');
            // The closing character cannot be escaped, so "[a]b]" yields the name "a" followed by
            // more tokens.
            const int end = int(s.indexOf(close, i + 1));
            if (end < 0)
                return err(QStringLiteral("Nome entre colchetes sem fim na posição %1.").arg(i + 1));
            t.kind = TokKind::Name;
            t.text = s.mid(i + 1, end - i - 1);
            // A name made only of blanks, such as "[  ]", is refused.
            if (t.text.trimmed().isEmpty())
                return err(QStringLiteral("Nome vazio entre colchetes na posição %1.").arg(i + 1));
            i = end + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            t.kind = TokKind::String;
            int j = i + 1;
            QString value;
            bool closed = false;
            while (j < n) {
                // A doubled quote of the same kind stands for one quote, so 'it''s' gives it's.
                // The other quote character inside is ordinary text.
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += s.at(j);
                ++j;
            }
            if (!closed)
                return err(QStringLiteral("Texto sem aspas de fechamento na posição %1.").arg(i + 1));
            t.text = value;
            // j stands on the closing quote, so the scan resumes one past it.
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            // The date text between the signs is taken verbatim; it is not checked here.
            const int end = int(s.indexOf(QLatin1Char('#'), i + 1));
            if (end < 0)
                return err(QStringLiteral("Data sem # de fechamento na posição %1.").arg(i + 1));
            t.kind = TokKind::Date;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (isAsciiDigit(c)
                   || (c == QLatin1Char('.') && i + 1 < n && isAsciiDigit(s.at(i + 1)))) {
            // A number may start with a point, as in ".5". It may have one fractional part and an
            // optional exponent.
            int j = i;
            while (j < n && isAsciiDigit(s.at(j)))
                ++j;
            if (j < n && s.at(j) == QLatin1Char('.')) {
                ++j;
                while (j < n && isAsciiDigit(s.at(j)))
                    ++j;
            }
            if (j < n && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
                    ++k;
                // The exponent is taken only when digits follow. In "1e" the position stays on
                // 'e', and the next check then refuses it.
                if (k < n && isAsciiDigit(s.at(k))) {
                    while (k < n && isAsciiDigit(s.at(k)))
                        ++k;
                    j = k;
                }
            }
            // A number running straight into a letter or underscore is refused, for example
            // "12abc" or "1e".
            if (j < n && isWordStart(s.at(j)))
                return err(QStringLiteral("Número malformado na posição %1.").arg(i + 1));
            t.kind = TokKind::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordStart(s.at(i + 1))) {
            int j = i + 1;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            t.kind = TokKind::Param;
            t.text = s.mid(i + 1, j - i - 1);
            i = j;
        } else if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            t.kind = TokKind::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            t.kind = TokKind::Punct;
            const QString two = s.mid(i, 2);
            // Two-character operators are tried first. "!=" becomes "<>" and "==" becomes "=", so
            // later code sees one spelling of each.
            if (two == QLatin1String("<=") || two == QLatin1String(">=")
                || two == QLatin1String("<>") || two == QLatin1String("!=")
                || two == QLatin1String("||") || two == QLatin1String("==")) {
                t.text = two == QLatin1String("!=") ? QStringLiteral("<>")
                       : two == QLatin1String("==") ? QStringLiteral("=")
                                                    : two;
                i += 2;
            } else {
                static const QString singles = QStringLiteral("(),.!;=<>+-*/\\&^|%");
                if (!singles.contains(c))
                    return err(QStringLiteral("Caractere inesperado '%1' na posição %2.")
                                   .arg(c)
                                   .arg(i + 1));
                t.text = QString(c);
                ++i;
            }
        }
        *pos = i;
        *found = true;
        return {};
    }
    *pos = n;
    return {};
}

Status tokenize(const QString& s, QList<Token>* out)
{
    out->clear();
    int pos = 0;
    for (;;) {
        Token t;
        bool found = false;
        if (const Status st = nextToken(s, &pos, &t, &found); !st)
            return st;
        if (!found)
            return {};
        out->append(std::move(t));
        // The limit is checked after the append, so kMaxStatementTerms tokens pass and one more
        // fails.
        if (out->size() > kMaxStatementTerms)
            return Status::error(QStringLiteral("A instrução SQL tem termos demais (máximo %1).").arg(kMaxStatementTerms), s);
    }
}

namespace {

// Moves nodes from tokens[i] into out until the ')' matching opener, or until the end of the
// tokens when opener is null. i is shared across the recursion.
Status buildLevel(const QList<Token>& tokens, int& i, QList<Node>* out, int depth,
                  const Token* opener)
{
    // depth is the number of open parentheses. A nesting deeper than kMaxNesting is refused before
    // going further.
    if (depth > kMaxNesting)
        return Status::error(QStringLiteral("Expressão aninhada demais (mais de %1 níveis de parênteses).").arg(kMaxNesting));
    while (i < tokens.size()) {
        const Token& t = tokens.at(i);
        if (t.isPunct(QLatin1String("("))) {
            Node g;
            g.group = true;
            g.tok = t;
            ++i;
            // On return, i is already past the group's closing parenthesis.
            Status st = buildLevel(tokens, i, &g.children, depth + 1, &g.tok);
            if (!st)
                return st;
            out->append(std::move(g));
            continue;
        }
        if (t.isPunct(QLatin1String(")"))) {
            // A ')' at the top level has no opener to match.
            if (!opener)
                return Status::error(
                    QStringLiteral("Parêntese de fechamento sem abertura na posição %1.").arg(t.pos + 1));
            ++i;
            return {};
        }
        Node leaf;
        leaf.tok = t;
        out->append(std::move(leaf));
        ++i;
    }
    // The tokens ran out inside a group, so its opener is reported as unclosed.
    if (opener)
        return Status::error(
            QStringLiteral("Parêntese aberto na posição %1 sem fechamento.").arg(opener->pos + 1));
    return {};
}

} // namespace

Status buildTree(const QList<Token>& tokens, QList<Node>* out)
{
    out->clear();
    int i = 0;
    return buildLevel(tokens, i, out, 0, nullptr);
}

} // namespace ulvex::sql
