// Text semantics below the translator: case folding with accents kept apart,
// the sort order, the LIKE matcher and the reading of date and number texts.

#include "sqlengine/TextFold.h"
#include "sqlengine/Values.h"

#include <QTest>

using namespace ulvex::sql;

class TextTest : public QObject {
    Q_OBJECT

private slots:
    void like_data();
    void like();
    void malformedBytes_data();
    void malformedBytes();
    void malformedSequencesAgree_data();
    void malformedSequencesAgree();
    void sortOrder();
    void compareCi_data();
    void compareCi();
    void parseDate_data();
    void parseDate();
    void parseNumber_data();
    void parseNumber();
};

// Pattern and value are compared as UTF-8. In these rows '%' matches any run, including an empty
// one, and '_' matches exactly one character even when that character takes several bytes. Case is
// ignored but accents are not, and '*' is a plain character.
void TextTest::like_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("match");

    QTest::newRow("contains, case") << "%joão%" << "SR. JOÃO DA SILVA" << true;
    QTest::newRow("contains, accent kept") << "%joão%" << "JOAO" << false;
    QTest::newRow("prefix") << "Rá%" << "RÁDIO" << true;
    QTest::newRow("prefix miss") << "Rá%" << "Ágape" << false;
    QTest::newRow("suffix") << "%2007" << "31/12/2007" << true;
    QTest::newRow("exact, case") << "lacrado" << "LACRADO" << true;
    QTest::newRow("exact, longer") << "lacrado" << "LACRADOS" << false;
    QTest::newRow("underscore is one letter") << "_gape" << "Ágape" << true;
    QTest::newRow("underscore needs a letter") << "__gape" << "Ágape" << false;
    // Only the unaccented s and o must be found in order, so the accent on the Ã in between does
    // not matter.
    QTest::newRow("pattern of the search") << "%s%o%" << "SÃO" << true;
    QTest::newRow("pattern of the search, plain") << "%s%o%" << "SAO" << true;
    QTest::newRow("several pieces") << "%a%b%c%" << "xxAyyBzzC" << true;
    QTest::newRow("several pieces, order") << "%c%b%a%" << "xxAyyBzzC" << false;
    // A lone '%' matches the empty value, and an empty pattern matches only the empty value.
    QTest::newRow("percent alone") << "%" << "" << true;
    QTest::newRow("empty pattern, empty value") << "" << "" << true;
    QTest::newRow("empty pattern") << "" << "a" << false;
    // The early 'a's fit the pattern's "aa" several times before the "aab" at the end, so the
    // matcher must go back and try later positions.
    QTest::newRow("backtracking") << "%aab" << "aaaaaaaaab" << true;
    QTest::newRow("cedilla upper") << "%ÇÃO" << "ação" << true;
    // Case folding is not limited to Latin: the capital sigma in the value matches the small sigma
    // in the pattern.
    QTest::newRow("Greek folds too") << "%σ%" << "ΣΟΦΙΑ" << true;
    QTest::newRow("asterisk is a letter") << "a*b" << "a*b" << true;
    QTest::newRow("asterisk is no wildcard") << "a*" << "abc" << false;
    // Literals between '%' only, anchored or not, with and without accents.
    QTest::newRow("search pattern, accents") << "%S%o Jos%%" << "RÁDIO SÃO JOSÉ FM" << true;
    QTest::newRow("search pattern, plain") << "%S%o Jos%%" << "radio sao jose" << true;
    QTest::newRow("search pattern, miss") << "%S%o Jos%%" << "SANTO ANTONIO" << false;
    // When the pattern does not start or end with '%', its first piece must begin the value and
    // its last piece must end it.
    QTest::newRow("anchored both ends") << "a%b%c" << "AxxBxxC" << true;
    // In "aba" the prefix "ab" and the suffix "ba" would have to share the middle b, so the match
    // is refused. The same rule makes one "a" too short for "a%a".
    QTest::newRow("anchored, overlap refused") << "ab%ba" << "aba" << false;
    QTest::newRow("anchored, end too short") << "a%a" << "a" << false;
    // "ra" must start the value but the value starts with RÁ, and accents are kept, so it fails
    // while "rá" succeeds.
    QTest::newRow("anchored start, free end") << "ra%o%" << "RÁDIO" << false;
    QTest::newRow("anchored start, accent") << "rá%o%" << "RÁDIO" << true;
    // The middle "ção" must be found before the anchored final "ção". In "middle must follow" the
    // only 'a' comes before the 'b', so the final piece cannot follow it.
    QTest::newRow("middle after start") << "%ção%ção" << "AÇÃO E AÇÃO" << true;
    QTest::newRow("middle must follow") << "%b%a" << "ab" << false;
    QTest::newRow("long s folds onto s") << "%s%s" << "ſS" << true;
}

void TextTest::like()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(bool, match);
    // The matcher reads raw UTF-8 bytes with explicit lengths, so the QString data is converted
    // first.
    const QByteArray p = pattern.toUtf8();
    const QByteArray v = value.toUtf8();
    text::LikePattern lp(p.constData(), size_t(p.size()));
    QCOMPARE(lp.matches(v.constData(), size_t(v.size())), match);
}

// Rows check that bytes which are not valid UTF-8 do not break matching. In "stray bytes, general"
// each stray byte fills a '_' on its own, and in "cut sequence" a truncated sequence at the end is
// absorbed by '%'.
void TextTest::malformedBytes_data()
{
    // Text written by other programs may hold bytes that are no UTF-8.
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("match");
    QTest::newRow("stray bytes, contains") << QByteArray("%\xc3\xa3%") << QByteArray(64, '\xff') << false;
    QTest::newRow("stray bytes, general") << QByteArray("%_\xc3\xa3_%") << QByteArray("\xff\xfe\xc3\xa3\xff") << true;
    QTest::newRow("cut sequence") << QByteArray("a%") << QByteArray("a\xe2\x84") << true;
    QTest::newRow("long s folds to s") << QByteArray("%s%") << QByteArray("\xc5\xbf") << true;
    QTest::newRow("Kelvin sign folds to k") << QByteArray("K") << QByteArray("\xe2\x84\xaa") << true;
}

void TextTest::malformedBytes()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, value);
    QFETCH(bool, match);
    text::LikePattern lp(pattern.constData(), size_t(pattern.size()));
    QCOMPARE(lp.matches(value.constData(), size_t(value.size())), match);
    std::string folded;
    text::foldUtf8(value.constData(), size_t(value.size()), folded);
    // Whatever the input, folding yields at most four output bytes for each input byte.
    QVERIFY(folded.size() <= size_t(value.size()) * 4);
}

void TextTest::malformedSequencesAgree_data()
{
    // Overlong forms, surrogates and code points past U+10FFFF are no
    // characters: equality, LIKE and ordering must all tell them from the
    // character they seem to spell.
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("malformed");
    QTest::newRow("overlong slash") << QByteArray("/") << QByteArray("\xc0\xaf");
    QTest::newRow("overlong A, three bytes") << QByteArray("A") << QByteArray("\xe0\x81\x81");
    QTest::newRow("overlong é, four bytes") << QByteArray("\xc3\xa9") << QByteArray("\xf0\x80\x83\xa9");
    QTest::newRow("surrogate") << QByteArray("\xef\xbf\xbd") << QByteArray("\xed\xa0\x80");
    QTest::newRow("past U+10FFFF") << QByteArray("\xef\xbf\xbd") << QByteArray("\xf4\x90\x80\x80");
}

// Each malformed sequence must differ from its plain look-alike under case-insensitive comparison,
// sort comparison and LIKE alike.
void TextTest::malformedSequencesAgree()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, malformed);
    const int ci = text::compareCi(plain.constData(), size_t(plain.size()), malformed.constData(), size_t(malformed.size()));
    QVERIFY(ci != 0);
    QVERIFY(text::compareSort(plain.constData(), size_t(plain.size()), malformed.constData(), size_t(malformed.size())) != 0);
    text::LikePattern lp(plain.constData(), size_t(plain.size()));
    QVERIFY(!lp.matches(malformed.constData(), size_t(malformed.size())));
    // Each byte of the sequence reads as one replacement character.
    std::string folded;
    text::foldUtf8(malformed.constData(), size_t(malformed.size()), folded);
    // The folded form holds one replacement character for each byte of the malformed sequence, so
    // a three-byte sequence folds to three replacement characters.
    QCOMPARE(QByteArray::fromStdString(folded), QByteArray("\xef\xbf\xbd").repeated(malformed.size()));
    const QByteArray replacements = QByteArray("\xef\xbf\xbd").repeated(malformed.size());
    // Explicit replacement characters, one per byte, must compare equal to the malformed bytes and
    // match them under LIKE. So malformed input behaves exactly as that many replacement
    // characters, and for "surrogate" the single replacement character of the plain side is too
    // short to match.
    QCOMPARE(text::compareCi(replacements.constData(), size_t(replacements.size()), malformed.constData(),
                             size_t(malformed.size())),
             0);
    text::LikePattern same(replacements.constData(), size_t(replacements.size()));
    QVERIFY(same.matches(malformed.constData(), size_t(malformed.size())));
}

void TextTest::sortOrder()
{
    // Accented letters sort with their base letter, case is ignored first.
    QStringList words{"Belo", "águas", "Águas", "Aguas", "abc", "Ação", "acao", "Zé", "ze", "Érica", "Eva", "çedilha", "Cedro"};
    // The words are sorted only through compareSort on their UTF-8 bytes, so the expected order
    // shows that function's ranking.
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        return text::compareSort(x.constData(), size_t(x.size()), y.constData(), size_t(y.size())) < 0;
    });
    // Base letters decide first, so "çedilha" sorts before "Cedro" and "Érica" before "Eva". On
    // equal base letters the unaccented word comes first, then capitals before small letters, as
    // in "Aguas", "Águas", "águas".
    QCOMPARE(words, (QStringList{"abc", "acao", "Ação", "Aguas", "Águas", "águas", "Belo", "çedilha", "Cedro", "Érica",
                                 "Eva", "ze", "Zé"}));
}

// sign is the expected sign of compareCi(a, b). Case differences give 0, but accent differences do
// not.
void TextTest::compareCi_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("ascii case") << "Lacrado" << "LACRADO" << 0;
    QTest::newRow("accented case") << "não localizado" << "NÃO LOCALIZADO" << 0;
    QTest::newRow("accent differs") << "NAO" << "NÃO" << -1;
    QTest::newRow("prefix") << "ab" << "abc" << -1;
    // A letter beyond ASCII compares greater than 'a'.
    QTest::newRow("letter beyond ASCII") << QString::fromLatin1("\xff") << "a" << 1;
}

void TextTest::compareCi()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const int r = text::compareCi(x.constData(), size_t(x.size()), y.constData(), size_t(y.size()));
    // Only the sign is checked, so any negative or positive size is accepted.
    QCOMPARE(r < 0 ? -1 : (r > 0 ? 1 : 0), sign);
    // Swapping the arguments must flip the sign, and an equal pair must stay 0.
    const int back = text::compareCi(y.constData(), size_t(y.size()), x.constData(), size_t(x.size()));
    QCOMPARE(back < 0 ? -1 : (back > 0 ? 1 : 0), -sign);
}

// An empty stored value means the text is refused. The time part appears only when it is not
// midnight, as in "2006-03-05 14:30:00".
void TextTest::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("monthFirst");
    QTest::addColumn<QString>("stored"); // empty: not a date

    QTest::newRow("day/month/year") << "05/03/2006" << false << "2006-03-05";
    QTest::newRow("month/day/year") << "05/03/2006" << true << "2006-05-03";
    QTest::newRow("single digits") << "5/3/2006" << false << "2006-03-05";
    // Two-digit years map into a century: 06 becomes 2006 and 98 becomes 1998.
    QTest::newRow("two-digit year, 20xx") << "05/03/06" << false << "2006-03-05";
    QTest::newRow("two-digit year, 19xx") << "05/03/98" << false << "1998-03-05";
    QTest::newRow("with time") << "05/03/2006 14:30" << false << "2006-03-05 14:30:00";
    QTest::newRow("with seconds") << "05/03/2006 14:30:15" << false << "2006-03-05 14:30:15";
    QTest::newRow("midnight is a date") << "05/03/2006 00:00:00" << false << "2006-03-05";
    QTest::newRow("AM/PM") << "3/5/2006 2:30 PM" << true << "2006-03-05 14:30:00";
    // The ISO rows are read year first whatever the order flag, since the two rows use different
    // flags.
    QTest::newRow("ISO") << "2006-03-05" << false << "2006-03-05";
    QTest::newRow("ISO with T") << "2006-03-05T08:09:10" << true << "2006-03-05 08:09:10";
    QTest::newRow("dashes") << "05-03-2006" << false << "2006-03-05";
    // A time with no date is placed on 1899-12-30.
    QTest::newRow("time alone") << "14:30" << false << "1899-12-30 14:30:00";
    QTest::newRow("29 February") << "29/02/2008" << false << "2008-02-29";
    // Day and month are checked against the calendar, so 29 February exists in 2008 but not in
    // 2007, and month 13 is refused.
    QTest::newRow("no 29 February") << "29/02/2007" << false << "";
    QTest::newRow("month 13") << "01/13/2006" << false << "";
    QTest::newRow("words") << "ontem" << false << "";
    QTest::newRow("trailing text") << "05/03/2006 x" << false << "";
    QTest::newRow("mixed separators") << "05/03-2006" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TextTest::parseDate()
{
    QFETCH(QString, text);
    QFETCH(bool, monthFirst);
    QFETCH(QString, stored);
    const auto r = values::parseDate(text, monthFirst ? values::DateOrder::MonthDayYear : values::DateOrder::DayMonthYear);
    // A refused parse becomes an empty string here, so it compares equal to an empty expected
    // value.
    QCOMPARE(r.value_or(QString()), stored);
}

// An invalid QVariant means the text is refused. With integerOnly, a whole value such as "2.0" is
// kept as the integer 2 but "1.5" is refused, and either a point or a comma marks decimals.
void TextTest::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("integerOnly");
    QTest::addColumn<QVariant>("value"); // invalid: refused
    QTest::newRow("integer") << "12" << true << QVariant(qlonglong(12));
    QTest::newRow("negative") << "-1" << true << QVariant(qlonglong(-1));
    QTest::newRow("blanks") << " 3 " << true << QVariant(qlonglong(3));
    QTest::newRow("decimal point") << "1.5" << false << QVariant(1.5);
    QTest::newRow("decimal comma") << "1,5" << false << QVariant(1.5);
    QTest::newRow("fraction into integer") << "1.5" << true << QVariant();
    QTest::newRow("whole double into integer") << "2.0" << true << QVariant(qlonglong(2));
    QTest::newRow("text") << "dois" << true << QVariant();
}

void TextTest::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, integerOnly);
    QFETCH(QVariant, value);
    const auto r = values::parseNumber(text, integerOnly);
    // A result is expected exactly when the row gives a valid value, and only then are the values
    // compared.
    QCOMPARE(r.has_value(), value.isValid());
    if (r)
        QCOMPARE(*r, value);
}

QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
