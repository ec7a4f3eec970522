// A statement file split into its statements: `;` ends a statement only
// outside texts, names, dates and comments; blank statements are left out;
// each statement keeps its number and line; a text left open names its line.

#include "sqlengine/Script.h"

#include <QTest>

using namespace ulvex::sql;

class ScriptTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a script, the statement texts expected with surrounding blanks and the ending
    // semicolon removed, and the line each statement starts on, counted from 1.
    void split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("one, no semicolon") << "SELECT 1" << QStringList{"SELECT 1"} << QList<int>{1};
        QTest::newRow("one, closing semicolon") << "SELECT 1;\n" << QStringList{"SELECT 1"} << QList<int>{1};
        QTest::newRow("three on their lines")
            << "DELETE * FROM A;\nINSERT INTO A (x) VALUES (1);\n\nUPDATE A SET x = 2"
            << QStringList{"DELETE * FROM A", "INSERT INTO A (x) VALUES (1)", "UPDATE A SET x = 2"}
            << QList<int>{1, 2, 4};
        QTest::newRow("semicolon inside texts")
            << "INSERT INTO A (t) VALUES ('a;b');INSERT INTO A (t) VALUES (\"c;d\")"
            << QStringList{"INSERT INTO A (t) VALUES ('a;b')", "INSERT INTO A (t) VALUES (\"c;d\")"}
            << QList<int>{1, 1};
        // The doubled quote does not close the text, so the semicolon after Ávila is still inside
        // it and only the one after the closing quote ends the statement.
        QTest::newRow("doubled quote then semicolon")
            << "UPDATE A SET t = 'D''Ávila;'; SELECT 2"
            << QStringList{"UPDATE A SET t = 'D''Ávila;'", "SELECT 2"} << QList<int>{1, 1};
        QTest::newRow("semicolon inside a name") << "SELECT [a;b] FROM [T;1]; SELECT 2"
                                                 << QStringList{"SELECT [a;b] FROM [T;1]", "SELECT 2"} << QList<int>{1, 1};
        QTest::newRow("comments hold semicolons")
            << "-- primeiro; ainda comentário\nSELECT 1 /* a; b */;\nSELECT 2 -- fim; nada\n"
            << QStringList{"SELECT 1 /* a; b */", "SELECT 2 -- fim; nada"} << QList<int>{2, 3};
        QTest::newRow("blank statements left out") << ";;\n ; SELECT 1;;\n-- só comentário\n;SELECT 2;"
                                                   << QStringList{"SELECT 1", "SELECT 2"} << QList<int>{2, 4};
        QTest::newRow("nothing") << "  \n-- nada\n" << QStringList{} << QList<int>{};
        // The slashes of the date between the # marks stay in the statement text unchanged.
        QTest::newRow("date literal") << "DELETE * FROM A WHERE d < #3/5/2006#; SELECT 1"
                                      << QStringList{"DELETE * FROM A WHERE d < #3/5/2006#", "SELECT 1"}
                                      << QList<int>{1, 1};
        QTest::newRow("multi-line statement")
            << "UPDATE A\n  SET t = 'x\ny;'\n  WHERE k = 1;\nSELECT 3"
            << QStringList{"UPDATE A\n  SET t = 'x\ny;'\n  WHERE k = 1", "SELECT 3"} << QList<int>{1, 5};
    }
    // number must equal position plus one, so dropped blank statements take no number. In the
    // "blank statements left out" row, SELECT 1 is statement 1.
    void split()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, lines);
        QList<ScriptStatement> out;
        const Status st = splitScript(script, &out);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QStringList gotTexts;
        QList<int> gotLines;
        for (int i = 0; i < out.size(); ++i) {
            QCOMPARE(out.at(i).number, i + 1);
            gotTexts << out.at(i).text;
            gotLines << out.at(i).line;
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotLines, lines);
    }

    void openTextNamesItsLine_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("start");
        QTest::newRow("text") << "SELECT 1;\nSELECT 2;\nINSERT INTO A VALUES ('sem fim;\n);" << "Linha 3: Texto sem aspas";
        QTest::newRow("name") << "SELECT 1;\n\nSELECT [x;" << "Linha 3: Nome entre colchetes sem fim";
        QTest::newRow("comment") << "SELECT 1; /* aberto;\n" << "Linha 1: Comentário sem fim";
    }
    void openTextNamesItsLine()
    {
        QFETCH(QString, script);
        QFETCH(QString, start);
        QList<ScriptStatement> out;
        const Status st = splitScript(script, &out);
        QVERIFY(!st.ok());
        // Only the start of the message is fixed, so any wording after the line and kind can
        // change without breaking the test.
        QVERIFY2(st.message().startsWith(start), qPrintable(st.message()));
    }

    // A file of many statements is split whatever its size: the limit on
    // terms holds for each statement, not for the file.
    void largeFile()
    {
        QString script;
        // Every value holds a semicolon inside quotes, so each of the 5000 lines also tests quote
        // tracking.
        for (int i = 0; i < 5000; ++i)
            script += QStringLiteral("INSERT INTO A (x, t) VALUES (%1, 'v;%1');\n").arg(i);
        QList<ScriptStatement> out;
        QVERIFY(splitScript(script, &out).ok());
        QCOMPARE(out.size(), 5000);
        QCOMPARE(out.last().text, QStringLiteral("INSERT INTO A (x, t) VALUES (4999, 'v;4999')"));
        QCOMPARE(out.last().line, 5000);
        // describeStatement takes the statement and the total count and reports the number, the
        // total and the line.
        QCOMPARE(describeStatement(out.last(), out.size()), QStringLiteral("instrução 5000 de 5000 (linha 5000)"));
    }
};

QTEST_GUILESS_MAIN(ScriptTest)
#include "tst_script.moc"
