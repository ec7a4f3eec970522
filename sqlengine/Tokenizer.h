#pragma once

// Tokens of the program's SQL dialect, and the tree they form by parentheses.

#include "sqlengine/Database.h"

#include <QList>
#include <QString>

namespace ulvex::sql {

enum class TokKind {
    Word,       // bare word: keyword, name or function name
    Name,       // [bracketed] or `quoted` name; text is the name itself
    String,     // 'text' or "text"; text is the content, quotes undone
    Number,     // 12, 1.5, 1e3
    Date,       // #m/d/yyyy#; text is what stands between the signs
    Param,      // :name; text is the name without the colon
    Punct,      // operators and punctuation: ( ) , . ! ; = <> <= >= + - * / \ & ^ |
};

struct Token {
    TokKind kind = TokKind::Punct;
    QString text;
    int pos = 0;    // offset in the statement, for messages
    bool is(TokKind k, QLatin1String t) const;
    bool isWord(QLatin1String upperWord) const; // case-insensitive keyword test
    bool isPunct(QLatin1String p) const { return kind == TokKind::Punct && text == p; }
};

// Splits a statement into tokens. Comments (-- and /* */) are dropped.
Status tokenize(const QString& statement, QList<Token>* out);
// Reads the one token at or after `*pos` (blanks and comments skipped) and
// moves `*pos` past it; `*found` is false when only blanks and comments were
// left. On an error `*pos` is where the faulty token starts.
Status nextToken(const QString& text, int* pos, Token* token, bool* found);

// A token, or a parenthesised group of nodes.
struct Node {
    Token tok;              // for a group: the opening parenthesis
    bool group = false;
    QList<Node> children;
};

// Builds the tree; unbalanced parentheses are an error.
Status buildTree(const QList<Token>& tokens, QList<Node>* out);

} // namespace ulvex::sql
