#pragma once

// The translator's own pieces, shared by its source files:
//   Translator.cpp         catalog index, helpers, names, DML statements, the two passes
//   TranslatorAtomize.cpp  parenthesis tree -> atoms (names resolved, literals typed)
//   TranslatorRewrite.cpp  rewriting the atoms: TOP, date arithmetic, &, comparisons, ORDER BY
//   TranslatorEmit.cpp     atoms -> backend text and bind slots, functions mapped
//   TranslatorDdl.cpp      CREATE, DROP, ALTER
// Not part of the layer's interface: include Translator.h instead.

#include "sqlengine/Translator.h"
#include "sqlengine/Tokenizer.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <initializer_list>

namespace ulvex::sql::detail {

QString quoteName(const QString& name);
bool isPlainAsciiName(const QString& s);
QSet<QString> wordSet(std::initializer_list<const char*> words);
const QSet<QString>& keywords();
// Keywords that end a FROM clause.
bool endsFrom(const QString& up);
// A name, bracketed or a bare word that is no keyword.
bool isNameToken(const Token& t);
// Splits nodes[from, to) at top-level commas.
QList<QPair<int, int>> splitCommas(const QList<Node>& nodes, int from, int to);

struct Atom {
    enum Kind {
        Keyword, Op, Comma, Column, Table, Name, String, Number, Date, Bool, Null, Param, Call,
        Group, Star, Raw
    };
    Kind kind = Raw;
    QString text;                         // backend text (names quoted), or the literal as read
    FieldType type = FieldType::Unknown;  // the atom's own type, as far as known
    const ColumnInfo* col = nullptr;      // the catalog column a Column atom names
    // Conversion by the column a literal or parameter meets.
    FieldType ctx = FieldType::Unknown;
    const ColumnInfo* ctxCol = nullptr;
    bool assign = false;    // the literal is assigned (SET, VALUES): empty text stores Null
    QString prefix;         // emitted before / after the atom (collations, casts)
    QString suffix;
    // Calls and groups.
    QString func;           // function name as written
    QList<QList<Atom>> args;
    QList<Atom> inner;      // a group's atoms
    bool subquery = false;  // the group starts with SELECT

    bool isOperand() const
    {
        switch (kind) {
        case Column: case Name: case String: case Number: case Date: case Bool: case Null:
        case Param: case Call: case Group: case Raw:
            return true;
        default:
            return false;
        }
    }
    bool isLiteral() const
    {
        return kind == String || kind == Number || kind == Date || kind == Bool || kind == Param;
    }
    bool isKw(QLatin1String w) const { return kind == Keyword && text == w; }
    bool isOp(QLatin1String o) const { return kind == Op && text == o; }
};

Atom makeAtom(Atom::Kind kind, const QString& text, FieldType type = FieldType::Unknown);
bool isComparison(const Atom& a);
// Atoms that separate operands: an operand next to one of these stands alone.
bool isBoundary(const Atom& a);
// Size of an integer column (4 when the catalog does not say).
inline int intBytesOf(const ColumnInfo& c)
{
    return c.intBytes > 0 ? c.intBytes : 4;
}
// The atom whose type governs: itself, or the single operand of a group.
const Atom& governing(const Atom& a);

struct ScopeTable {
    QString alias;              // as written, empty when none
    const TableInfo* table = nullptr;
};

class Translator {
public:
    Translator(const Params& params, const CatalogIndex& cat, Dialect dialect = Dialect::Sqlite)
        : m_params(params), m_cat(cat), m_pg(dialect == Dialect::PostgreSql)
    {
    }

    Status run(const QString& statement, Translation* out);

private:
    // Pass control.
    bool m_collect = false;   // first pass: only gather tables and aliases
    const Params& m_params;
    const CatalogIndex& m_cat;
    const bool m_pg; // PostgreSQL text; SQLite's otherwise
    QList<ScopeTable> m_scope;
    QHash<QString, QString> m_columnAliases; // folded -> as written
    Translation m_out;
    Status m_error;
    QString m_statement;

    void fail(const QString& message)
    {
        if (m_error.ok())
            m_error = Status::error(message, m_statement);
    }

    // Names.
    const TableInfo* scopeTable(const QString& qualifier, QString* emitted);
    void addScopeTable(const QString& name, const QString& alias);
    Atom tableAtom(const Token& t);
    Atom columnAtom(const QString& name, bool bracketed);
    Atom qualifiedAtom(const Token& q, const Token& member);

    // Levels.
    Status atomize(const QList<Node>& nodes, int from, int to, QList<Atom>* out);
    void process(QList<Atom>& atoms);
    void processDateArithmetic(QList<Atom>& atoms);
    void processConcat(QList<Atom>& atoms);
    void processComparisons(QList<Atom>& atoms);
    void processOrderBy(QList<Atom>& atoms);
    void setContext(Atom& a, const Atom& other, bool assign);
    void applyTextCollation(Atom& columnSide, const QList<const Atom*>& vals);
    QString render(const QList<Atom>& atoms);
    QString renderAtom(const Atom& a);
    QString renderCall(const Atom& a);
    QString literal(const Atom& a);
    QString paramSlot(const Atom& a);
    QString constantSlot(const QVariant& v);
    // The backend's text for the newest bind slot (?N or $N).
    QString slotText() const;
    QString yesNo(bool value) const;
    // An operand as text, for the server (which does not turn numbers into text by itself).
    QString asText(const Atom& a, const QString& rendered) const;
    void likeOnServer(QList<Atom>& atoms, int likeAt, int leftAt);
    void orderTermOnServer(QList<Atom>& atoms, int from, int to, bool descending, bool distinct);
    int m_limit = -1;

    // Statements.
    Status translateGeneric(const QList<Node>& nodes, int from);
    Status translateInsert(const QList<Node>& nodes);
    Status translateUpdate(const QList<Node>& nodes);
    Status translateDelete(const QList<Node>& nodes);
    Status translateCreate(const QList<Node>& nodes);
    Status translateDrop(const QList<Node>& nodes);
    Status translateAlter(const QList<Node>& nodes);
    Status columnDefinition(const QList<Node>& nodes, const QString& table, QString* out,
                            bool* counter, QString* name);
    Status expression(const QList<Node>& nodes, int from, int to, QString* out,
                      const ColumnInfo* assignTo);
    QList<FieldType> resultTypes(const QList<Atom>& atoms);
    void nameExpressions(QList<Atom>& atoms);
};

} // namespace ulvex::sql::detail
