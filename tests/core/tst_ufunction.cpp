// The common routines: settings readers and writer, cursor, message box,
// record counter, INI reader, folder creation, file version, SQL log and the
// text routines.

#include "core/AppContext.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "core/Version.h"
#include "core/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using ulvex::AppContext;
using ulvex::ScriptedDialogService;
using ulvex::SettingsStore;
using ulvex::UFunction;
using ulvex::UlvexError;

namespace {

const QString kKey = QStringLiteral("Software\\Ulvex");

// Returns the whole file, or an empty array when the file cannot be opened, so a missing file and
// an empty one look the same to callers.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates first, so a row never sees bytes left by an earlier row, and reports success only when
// every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// Qt Test suite for the UFunction routines, each driven through a real SettingsStore file or a
// ScriptedDialogService so results can be compared without a user; each _data slot feeds named
// rows to the slot of the same name.
class TestUFunction : public QObject {
    Q_OBJECT

private:
    // Scratch folder for every file the tests make; QTemporaryDir removes it with its contents
    // when the object is destroyed.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ------------------------------------------------------------ settings

    void settingsReadings_data()
    {
        QTest::addColumn<QByteArray>("store"); // empty: no store file
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");
        // Registry export text in the store's file format; Banco and Log are strings, the other
        // two are dword values.
        const QByteArray good = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\r\n"
                                "\"Banco\"=\"/dados/ulvex.db\"\r\n\"Log\"=\"vazio\"\r\n"
                                "\"Frm_Cad_Cla_Painel_Dados\"=dword:00c0dcc0\r\n"
                                "\"Zero\"=dword:00000000\r\n";
        // With this store, Ler_Registro returns the string, and Ler_Registro_Int returns 101 when
        // the value is not an integer.
        QTest::newRow("text") << good << "Banco" << "/dados/ulvex.db" << 101;
        QTest::newRow("vazio stored") << good << "Log" << "vazio" << 101;
        // The dword is read back as the int 12639424, while the text reader returns "vazio" for
        // it.
        QTest::newRow("integer") << good << "Frm_Cad_Cla_Painel_Dados" << "vazio" << 12639424;
        QTest::newRow("integer zero") << good << "Zero" << "vazio" << 0;
        // Value names are matched without regard to case, as with the key.
        QTest::newRow("name case") << good << "frm_cad_cla_painel_dados" << "vazio" << 12639424;
        // A value that is absent gives an empty string, unlike a value of the wrong type, which
        // gives "vazio".
        QTest::newRow("missing value") << good << "Img" << "" << 101;
        // With no store file the text read is empty and the integer read falls back to 101.
        QTest::newRow("no store file") << QByteArray() << "Banco" << "" << 101;
        // A file that is not a store at all gives "vazio" for text and 101 for integers.
        QTest::newRow("unreadable store") << QByteArray("lixo") << "Banco" << "vazio" << 101;
    }
    void settingsReadings()
    {
        QFETCH(QByteArray, store);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, integer);
        const QString path = m_dir.filePath(QStringLiteral("readings.reg"));
        // Removes the file left by the previous row so that the "no store file" row really has
        // none.
        QFile::remove(path);
        if (!store.isEmpty())
            QVERIFY(writeFile(path, store));
        SettingsStore settings(path);
        ScriptedDialogService dialogs;
        AppContext ctx(&settings, &dialogs);
        QCOMPARE(ctx.fn().Ler_Registro(kKey, name), text);
        // Reads through the lowercase key spelling to check that the integer reader also matches
        // keys without regard to case.
        QCOMPARE(ctx.fn().Ler_Registro_Int(QStringLiteral("Software\\ulvex"), name), integer);
    }

    void gravaRegistro_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("inteiro");
        QTest::addColumn<QString>("readText");
        QTest::addColumn<int>("readInt");
        // An integer of -1 means "write the text"; the value then reads back as text and as 101
        // for integers.
        QTest::newRow("text only") << "C:\\Dados\\" << -1 << "C:\\Dados\\" << 101;
        QTest::newRow("integer only") << "" << 255 << "vazio" << 255;
        QTest::newRow("zero") << "" << 0 << "vazio" << 0;
        // When both a text and a non-negative integer are given, only the integer is stored, so
        // the text read sees a non-text value.
        QTest::newRow("both: integer wins") << "texto" << 7 << "vazio" << 7;
        QTest::newRow("neither") << "" << -1 << "" << 101;
    }
    void gravaRegistro()
    {
        QFETCH(QString, texto);
        QFETCH(int, inteiro);
        QFETCH(QString, readText);
        QFETCH(int, readInt);
        const QString path = m_dir.filePath(QStringLiteral("grava.reg"));
        QFile::remove(path);
        SettingsStore settings(path);
        ScriptedDialogService dialogs;
        AppContext ctx(&settings, &dialogs);
        QVERIFY(ctx.fn().Grava_Registro(kKey, QStringLiteral("Valor"), texto, inteiro));
        // The value name is read back in upper case, so a case-insensitive match is needed for
        // this to pass.
        QCOMPARE(ctx.fn().Ler_Registro(QStringLiteral("Software\\ulvex"), QStringLiteral("VALOR")), readText);
        QCOMPARE(ctx.fn().Ler_Registro_Int(kKey, QStringLiteral("Valor")), readInt);
        QVERIFY(settings.keys().contains(kKey)); // the key is created in any case
    }

    void gravaRegistroRaises()
    {
        // A regular file named "arquivo" is made first so that a store path inside it can never be
        // created.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("arquivo")), "x"));
        SettingsStore settings(m_dir.filePath(QStringLiteral("arquivo/ulvex.reg")));
        ScriptedDialogService dialogs;
        AppContext ctx(&settings, &dialogs);
        try {
            // Writing to a store that cannot be created must throw UlvexError; the message names
            // the value, not the key.
            ctx.fn().Grava_Registro(kKey, QStringLiteral("Painel_Prin"), QString(), 255);
            QFAIL("no error raised");
        } catch (const UlvexError& e) {
            QCOMPARE(e.message(), QStringLiteral("Não Foi Possivel Gravar a chave Painel_Prin no Registro."));
        }
    }

    // ------------------------------------------------------------ cursor, message

    void mudaCursor_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("shape"); // -1: no override cursor
        // Each cursor name maps to one Qt shape; the match is exact and case-sensitive, so "sql"
        // and "Norma" below leave the cursor as it was.
        QTest::newRow("Ampuleta") << QStringList{"Ampuleta"} << int(Qt::WaitCursor);
        QTest::newRow("Sql") << QStringList{"Sql"} << int(Qt::BusyCursor);
        QTest::newRow("Link") << QStringList{"Link"} << int(Qt::PointingHandCursor);
        QTest::newRow("Nao") << QStringList{"Nao"} << int(Qt::ForbiddenCursor);
        // "Normal" removes the override cursor, so the application falls back to its default and
        // overrideCursor() returns null.
        QTest::newRow("Normal") << QStringList{"Sql", "Normal"} << -1;
        QTest::newRow("sql changes nothing") << QStringList{"Ampuleta", "sql"} << int(Qt::WaitCursor);
        QTest::newRow("Norma changes nothing") << QStringList{"Link", "Norma"} << int(Qt::PointingHandCursor);
        // An unknown name given while no override is set leaves none set.
        QTest::newRow("unknown from normal") << QStringList{"ampuleta"} << -1;
        // The accented spelling is not the name of the forbidden cursor; only the plain "Nao" is.
        QTest::newRow("Não with accent") << QStringList{"Nao", "Não"} << int(Qt::ForbiddenCursor);
        // A single "Normal" after three changes leaves no override at all, so changes do not pile
        // up for "Normal" to undo one at a time.
        QTest::newRow("change then Normal") << QStringList{"Ampuleta", "Sql", "Link", "Normal"} << -1;
    }
    void mudaCursor()
    {
        QFETCH(QStringList, names);
        QFETCH(int, shape);
        for (const QString& n : names)
            UFunction::Muda_Cursor(n);
        const QCursor* c = QGuiApplication::overrideCursor();
        // -1 stands for "no override cursor", because overrideCursor() returns null then.
        QCOMPARE(c ? int(c->shape()) : -1, shape);
        // Resets the cursor so the next row starts from no override; the check below proves one
        // call is enough.
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void mensagem()
    {
        // None of the settings are used here, so the store file is never created.
        SettingsStore settings(m_dir.filePath(QStringLiteral("none.reg")));
        ScriptedDialogService dialogs;
        AppContext ctx(&settings, &dialogs);
        ctx.fn().Mensagem(QStringLiteral("Erro ao Gravar na Base de Dados"));
        // Mensagem shows one message dialog with the fixed title "Ulvex" and the text unchanged.
        QCOMPARE(dialogs.interactions().size(), 1);
        const auto& shown = dialogs.interactions().first();
        QCOMPARE(shown.kind, ScriptedDialogService::Kind::Message);
        QCOMPARE(shown.title, QStringLiteral("Ulvex"));
        QCOMPARE(shown.text, QStringLiteral("Erro ao Gravar na Base de Dados"));
    }

    void contaRegistros_data()
    {
        QTest::addColumn<qint64>("recNo");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // The text is "Reg " then the record number, a slash and the count, with no padding, even
        // for zero or six-digit values.
        QTest::newRow("first") << qint64(1) << qint64(120) << "Reg 1/120";
        QTest::newRow("empty") << qint64(0) << qint64(0) << "Reg 0/0";
        QTest::newRow("large") << qint64(100000) << qint64(100000) << "Reg 100000/100000";
    }
    void contaRegistros()
    {
        QFETCH(qint64, recNo);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(UFunction::Conta_Registros(recNo, count), text);
    }

    void dirAplicacaoAndUsuario()
    {
        // Dir_Aplicacao is the program's folder with a trailing slash, so callers append file
        // names directly.
        QCOMPARE(UFunction::Dir_Aplicacao(), QCoreApplication::applicationDirPath() + u'/');
        SettingsStore settings(m_dir.filePath(QStringLiteral("none.reg")));
        ScriptedDialogService dialogs;
        AppContext ctx(&settings, &dialogs);
        // With no user provider set, the current user is an empty string; once a provider is set,
        // its result is returned.
        QCOMPARE(ctx.fn().Usuario_Atual(), QString());
        ctx.setCurrentUserProvider([] { return QStringLiteral("fiscal1"); });
        QCOMPARE(ctx.fn().Usuario_Atual(), QStringLiteral("fiscal1"));
    }

    // ------------------------------------------------------------ files

    void lerIni_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A comment line, padding around the key and value, a quoted value and an empty value,
        // split over two sections that share the key "versao".
        const QByteArray ini = "; versão\r\n[update]\r\nversao=1.2.0.7\r\n  url = http://x/y/ \r\n"
                               "[Outra]\r\nversao=9\r\nnome=\"com aspas\"\r\nvazio=\r\n";
        QTest::newRow("value") << ini << "update" << "versao" << "1.2.0.7";
        // Section and key names match without regard to case.
        QTest::newRow("case of names") << ini << "UPDATE" << "Versao" << "1.2.0.7";
        // Blanks around the key and around the value are trimmed; the slash at the end of the
        // value is kept.
        QTest::newRow("blanks trimmed") << ini << "update" << "url" << "http://x/y/";
        QTest::newRow("other section") << ini << "Outra" << "versao" << "9";
        // Surrounding double quotes are removed from the value.
        QTest::newRow("quoted") << ini << "Outra" << "nome" << "com aspas";
        QTest::newRow("empty value") << ini << "Outra" << "vazio" << "";
        // A key is found only in the named section; "url" exists only in [update], so [Outra]
        // yields empty.
        QTest::newRow("key of another section") << ini << "Outra" << "url" << "";
        QTest::newRow("missing section") << ini << "nada" << "versao" << "";
        // The same text stored as Windows-1252 bytes and as UTF-8 must both decode to the accented
        // string, so Ler_Ini tells the two encodings apart.
        QTest::newRow("8-bit text") << ulvex::toWindows1252(u"[s]\r\nk=Não Outorgadas\r\n") << "s" << "k"
                                    << "Não Outorgadas";
        QTest::newRow("UTF-8 text") << QStringLiteral("[s]\nk=Não Outorgadas\n").toUtf8() << "s" << "k"
                                    << "Não Outorgadas";
        // A missing file gives an empty string rather than an error.
        QTest::newRow("no file") << QByteArray() << "update" << "versao" << "";
    }
    void lerIni()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = m_dir.filePath(QStringLiteral("versao.ini"));
        QFile::remove(path);
        if (!content.isEmpty())
            QVERIFY(writeFile(path, content));
        QCOMPARE(UFunction::Ler_Ini(section, key, path), value);
    }

    void criaDiretorio()
    {
        // Three intermediate folders do not exist yet; Cria_Diretorio must create the whole chain.
        const QString deep = m_dir.filePath(QStringLiteral("a/b/c/Log_Ulvex"));
        UFunction::Cria_Diretorio(deep);
        QVERIFY(QFileInfo(deep).isDir());
        UFunction::Cria_Diretorio(deep); // already there: nothing happens
        // A file named "ocupado" stops any folder from being made beneath it, which forces the
        // failure.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("ocupado")), "x"));
        const QString blocked = m_dir.filePath(QStringLiteral("ocupado/sub"));
        try {
            UFunction::Cria_Diretorio(blocked);
            QFAIL("no error raised");
        } catch (const UlvexError& e) {
            // The error message ends with the full path that was asked for.
            QCOMPARE(e.message(), QStringLiteral("Não Foi Possivel Criar o Diretório: ") + blocked);
        }
    }

    void versaoArquivo_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("version");
        // Built at run time, so that this program's own file holds no marker
        // other than its real one.
        const QByteArray nul(1, '\0');
        // The marker is a NUL byte, the word ULVEX and "VERSION:", followed by the version and a
        // closing NUL.
        const QByteArray prefix = nul + QByteArray("ULVEX") + QByteArray("VERSION:");
        // Bytes before and after the marker do not matter; only the text between the prefix and
        // the next NUL is returned.
        QTest::newRow("marker") << ("ELF...." + prefix + "2.3.40.5" + nul + "....") << "2.3.40.5";
        QTest::newRow("no marker") << QByteArray("just some bytes") << "";
        QTest::newRow("empty file") << QByteArray() << "";
        // A prefix followed at once by NUL is skipped and the scan goes on to the next prefix,
        // which holds 1.0.0.9.
        QTest::newRow("bare prefix then marker") << (prefix + nul + "xx" + prefix + "1.0.0.9" + nul) << "1.0.0.9";
        // The version must have four dot-separated parts; three give an empty result.
        QTest::newRow("three parts") << (prefix + "1.0.0" + nul) << "";
        // A part above 65535 makes the whole version rejected.
        QTest::newRow("too large") << (prefix + "1.0.0.65536" + nul) << "";
        // Without a closing NUL the marker is not accepted.
        QTest::newRow("unterminated") << (prefix + "1.0.0.0") << "";
    }
    void versaoArquivo()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, version);
        const QString path = m_dir.filePath(QStringLiteral("programa"));
        QVERIFY(writeFile(path, content));
        QCOMPARE(UFunction::Versao_Arquivo(path), version);
    }

    void versaoArquivoOfThisProgram()
    {
        // This program has a context, so it carries the marker.
        QCOMPARE(QString::fromLatin1(ulvex::programVersion()), QStringLiteral(ULVEX_EXPECTED_VERSION));
        // Reading the running test program's own file finds that same marker.
        QCOMPARE(UFunction::Versao_Arquivo(QCoreApplication::applicationFilePath()),
                 QStringLiteral(ULVEX_EXPECTED_VERSION));
        // A file that does not exist gives an empty string.
        QCOMPARE(UFunction::Versao_Arquivo(m_dir.filePath(QStringLiteral("nao-existe"))), QString());
    }

    // ------------------------------------------------------------ SQL log

    void logFilePath_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("path");
        // logFilePath appends "UlvexLog.log" to the setting as given, with no separator added.
        QTest::newRow("folder") << "/var/log/ulvex/" << "/var/log/ulvex/UlvexLog.log";
        // An empty setting gives a bare file name, so the file lands in the current folder.
        QTest::newRow("missing: current folder") << "" << "UlvexLog.log";
        // Because no separator is added, "/tmp/x" yields "/tmp/xUlvexLog.log".
        QTest::newRow("no separator") << "/tmp/x" << "/tmp/xUlvexLog.log";
        // "vazio" selects Log_Ulvex under the user's data folder; this file name ends in ".Log",
        // unlike the others.
        QTest::newRow("vazio: the user's data folder")
            << "vazio" << (UFunction::Dir_Dados_Usuario() + "Log_Ulvex/UlvexLog.Log");
    }
    void logFilePath()
    {
        QFETCH(QString, setting);
        QFETCH(QString, path);
        QCOMPARE(UFunction::logFilePath(setting), path);
    }

    void logLineFormat_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("bytes");
        const QDateTime when(QDate(2006, 3, 5), QTime(14, 7, 9));
        // A line is the user, the date as dd/MM/yyyy, the time as hh:mm:ss and the SQL, separated
        // by single blanks and ended by CR LF.
        QTest::newRow("plain") << "Delete * From Cidades" << "admin"
                               << QByteArray("admin 05/03/2006 14:07:09 Delete * From Cidades\r\n");
        // The expected bytes are the Windows-1252 encoding of the user and the SQL, one byte per
        // accented letter.
        QTest::newRow("Windows-1252") << "Update X Set [Observação]='ção'" << "joão"
                                      << QByteArray("jo\xE3o 05/03/2006 14:07:09 Update X Set [Observa\xE7\xE3o]='\xE7\xE3o'\r\n");
        // Line breaks and backslashes inside an entry are escaped: one entry, one line.
        QTest::newRow("multi-line") << "Select *\nFrom T\r\nWhere 1=1" << "u"
                                    << QByteArray("u 05/03/2006 14:07:09 Select *\\nFrom T\\r\\nWhere 1=1\r\n");
        // A value holding CR LF and text shaped like another entry still ends up on one line, so
        // each line in the log comes from one call.
        QTest::newRow("forged entry in a value")
            << "Update T Set Obs='x\r\nadmin 01/01/2006 10:00:00 Delete * From T'" << "ana"
            << QByteArray("ana 05/03/2006 14:07:09 Update T Set Obs='x\\r\\nadmin 01/01/2006 10:00:00 Delete * From T'\r\n");
        // Each backslash is doubled before breaks are escaped: the literal text c:\n becomes
        // c:\\n, so it cannot be mistaken for an escaped line break, which is written as \n.
        QTest::newRow("backslash") << "Select 7 \\ 2, 'c:\\n'" << "u"
                                   << QByteArray("u 05/03/2006 14:07:09 Select 7 \\\\ 2, 'c:\\\\n'\r\n");
        // The user name is escaped too, so it cannot break the line either.
        QTest::newRow("user name with a line break") << "x" << "a\nb"
                                                     << QByteArray("a\\nb 05/03/2006 14:07:09 x\r\n");
        // An empty user still leaves the blank before the date, so the line starts with a blank.
        QTest::newRow("no user") << "x" << "" << QByteArray(" 05/03/2006 14:07:09 x\r\n");
    }
    void logLineFormat()
    {
        QFETCH(QString, sql);
        QFETCH(QString, user);
        QFETCH(QByteArray, bytes);
        // The time is passed in, so the expected bytes do not depend on when the test runs.
        QCOMPARE(UFunction::logLine(sql, user, QDateTime(QDate(2006, 3, 5), QTime(14, 7, 9))), bytes);
    }

    void gravaLogAppends()
    {
        const QString folder = m_dir.filePath(QStringLiteral("logs")) + u'/';
        QVERIFY(QDir().mkpath(folder));
        SettingsStore settings(m_dir.filePath(QStringLiteral("none.reg")));
        ScriptedDialogService dialogs;
        AppContext ctx(&settings, &dialogs);
        // Log is read from the context's config when each line is written, so setting it here
        // redirects the file.
        ctx.config().Log = folder;
        // An existing file whose last line has no line end.
        QVERIFY(writeFile(folder + QStringLiteral("UlvexLog.log"), "velho"));
        ctx.fn().Grava_Log(QStringLiteral("Insert Into [Cidades] Values ('Açailândia')"), QStringLiteral("joão"));
        ctx.fn().Grava_Log(QStringLiteral("Delete * From Cidades"), QStringLiteral("admin"));
        const QByteArray log = readAll(folder + QStringLiteral("UlvexLog.log"));
        const QList<QByteArray> lines = log.split('\n');
        QCOMPARE(lines.size(), 4); // three lines and the empty rest after the last line end
        // Grava_Log ends the unterminated old line with CR LF before appending, so "velho" keeps a
        // line of its own.
        QCOMPARE(lines[0], QByteArray("velho\r"));
        // Matches a whole decoded line: user without blanks, date, time, then the SQL up to the CR
        // left over by the split at LF.
        const QRegularExpression form(QStringLiteral("^(\\S*) (\\d\\d/\\d\\d/\\d{4}) (\\d\\d:\\d\\d:\\d\\d) (.*)\r$"));
        const auto m1 = form.match(ulvex::fromWindows1252(lines[1]));
        QVERIFY(m1.hasMatch());
        QCOMPARE(m1.captured(1), QStringLiteral("joão"));
        // The date is taken from the clock when Grava_Log runs; the time is not compared, since it
        // may have moved on.
        QCOMPARE(m1.captured(2), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(m1.captured(4), QStringLiteral("Insert Into [Cidades] Values ('Açailândia')"));
        // Checks the raw bytes, not the decoded text, to prove the file holds the 8-bit encoding.
        QVERIFY(lines[1].contains("A\xE7\x61il\xE2ndia"));
        QVERIFY(form.match(ulvex::fromWindows1252(lines[2])).hasMatch());
        QVERIFY(lines[3].isEmpty());
    }

    void gravaLogLocations()
    {
        SettingsStore settings(m_dir.filePath(QStringLiteral("none.reg")));
        ScriptedDialogService dialogs;
        AppContext ctx(&settings, &dialogs);

        // Missing setting: the current folder.
        const QString cwd = QDir::currentPath();
        const QString here = m_dir.filePath(QStringLiteral("aqui"));
        QVERIFY(QDir().mkpath(here));
        QVERIFY(QDir::setCurrent(here));
        ctx.config().Log = QString();
        ctx.fn().Grava_Log(QStringLiteral("x"), QStringLiteral("u"));
        QDir::setCurrent(cwd);
        QVERIFY(QFileInfo::exists(here + QStringLiteral("/UlvexLog.log")));

        // "vazio": Log_Ulvex in the user's data folder, created when absent;
        // never beside the program, which every user of the build shares.
        const QByteArray xdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("dados")).toLocal8Bit());
        const QString logDir = m_dir.filePath(QStringLiteral("dados/ulvex/Log_Ulvex"));
        QCOMPARE(UFunction::logFilePath(QStringLiteral("vazio")), logDir + QStringLiteral("/UlvexLog.Log"));
        ctx.config().Log = QStringLiteral("vazio");
        ctx.fn().Grava_Log(QStringLiteral("y"), QStringLiteral("u"));
        QVERIFY(QFileInfo::exists(logDir + QStringLiteral("/UlvexLog.Log")));
        // The program's own folder must not get a log.
        QVERIFY(!QFileInfo::exists(UFunction::Dir_Aplicacao() + QStringLiteral("Log_Ulvex/UlvexLog.Log")));
        if (xdg.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdg);
        // Both locations were writable, so no message was shown.
        QVERIFY(dialogs.interactions().isEmpty());
    }

    // A writer that keeps the log's lock (a hung workstation) delays a line
    // briefly; the line is then written all the same, marked.
    void gravaLogLockHeldTooLong()
    {
        const QString folder = m_dir.filePath(QStringLiteral("held")) + u'/';
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("UlvexLog.log");
        QVERIFY(writeFile(file, "velho\r\n"));
        // A helper process holds the log's lock; it prints "travado" once it has the lock, and the
        // test waits up to ten seconds for that.
        QProcess holder;
        holder.start(QStringLiteral(APPCORE_WRITER), {QStringLiteral("hold"), file, QStringLiteral("30"), QStringLiteral("-")});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine(), QByteArray("travado\n"));
        SettingsStore settings(m_dir.filePath(QStringLiteral("none.reg")));
        ScriptedDialogService dialogs;
        AppContext ctx(&settings, &dialogs);
        ctx.config().Log = folder;
        // This call returns only after the lock wait gives up, and it then writes the line anyway.
        ctx.fn().Grava_Log(QStringLiteral("Delete * From Cidades"), QStringLiteral("admin"));
        holder.kill();
        holder.waitForFinished();
        const QList<QByteArray> lines = readAll(file).split('\n');
        // The old line, the new line and the empty rest after the last LF.
        QCOMPARE(lines.size(), 3);
        // The new line ends with kUnlockedMark just before its CR, which marks it as written
        // without the lock.
        QVERIFY2(lines[1].contains(" Delete * From Cidades") && lines[1].endsWith(QByteArray(UFunction::kUnlockedMark) + '\r'),
                 lines[1].constData());
        QVERIFY(dialogs.interactions().isEmpty());
    }

    // A log that cannot be written (a folder that does not exist, a read-only
    // one) is said once per run; the lines after it are tried all the same,
    // and a log that can be written again takes them.
    void gravaLogUnwritableSaysSoOnce()
    {
        SettingsStore settings(m_dir.filePath(QStringLiteral("none.reg")));
        ScriptedDialogService dialogs;
        AppContext ctx(&settings, &dialogs);
        const QString pasta = m_dir.filePath(QStringLiteral("nao/existe/"));
        ctx.config().Log = pasta;
        ctx.fn().Grava_Log(QStringLiteral("z"), QStringLiteral("u"));
        ctx.fn().Grava_Log(QStringLiteral("w"), QStringLiteral("u"));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("nao"))));
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Não foi possível gravar o log de SQL em ") + pasta
                             + QStringLiteral("UlvexLog.log.\rOs comandos continuam sendo executados, mas não "
                                              "ficam registrados no log.")});
        QVERIFY(QDir().mkpath(pasta));
        // Once the folder exists, the next line is written in full, and no second message is
        // shown.
        ctx.fn().Grava_Log(QStringLiteral("v"), QStringLiteral("u"));
        QCOMPARE(readAll(pasta + QStringLiteral("UlvexLog.log")).count('\n'), 1);
        QCOMPARE(dialogs.messages().size(), 1);
        // Another run says it again.
        AppContext again(&settings, &dialogs);
        again.config().Log = m_dir.filePath(QStringLiteral("outra/"));
        again.fn().Grava_Log(QStringLiteral("z"), QStringLiteral("u"));
        QCOMPARE(dialogs.messages().size(), 2);
    }

    void gravaLogTwoProcesses()
    {
        const QString folder = m_dir.filePath(QStringLiteral("two")) + u'/';
        QVERIFY(QDir().mkpath(folder));
        // Two helper processes each write n numbered lines to the same file at once, each under
        // its own user name.
        const int n = 1000;
        QProcess a, b;
        a.start(QStringLiteral(APPCORE_WRITER), {QStringLiteral("log"), folder, QString::number(n), QStringLiteral("ana")});
        b.start(QStringLiteral(APPCORE_WRITER), {QStringLiteral("log"), folder, QString::number(n), QStringLiteral("bia")});
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        const QByteArray log = readAll(folder + QStringLiteral("UlvexLog.log"));
        // The file must end on a whole line; removeLast drops the empty piece after the last LF.
        QVERIFY(log.endsWith("\r\n"));
        QList<QByteArray> lines = log.split('\n');
        lines.removeLast();
        // Every line from both writers is present; none is lost or merged into another.
        QCOMPARE(lines.size(), 2 * n);
        const QRegularExpression form(
            QStringLiteral("^(ana|bia) \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d INSERT INTO T VALUES \\((\\d+)\\)\r$"));
        QHash<QString, int> next;
        for (const QByteArray& line : lines) {
            // The writers' lines are plain ASCII, so Latin-1 decoding is enough here.
            const auto m = form.match(QString::fromLatin1(line));
            QVERIFY2(m.hasMatch(), line.constData());
            // Each writer's lines are all there, in its own order.
            const QString who = m.captured(1);
            // next.value starts at 0 for each writer, so the numbers must run 0, 1, 2 ... in order
            // for each writer, with no gaps.
            QCOMPARE(m.captured(2).toInt(), next.value(who));
            next[who] = next.value(who) + 1;
        }
        QCOMPARE(next.value(QStringLiteral("ana")), n);
        QCOMPARE(next.value(QStringLiteral("bia")), n);
    }

    // ------------------------------------------------------------ text routines

    void padraoPesquisa_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Each listed accented letter, comma or period becomes a single '%', so the length stays
        // the same.
        QTest::newRow("accent inside") << "São Paulo" << "S%o Paulo";
        QTest::newRow("accent last") << "JOSÉ" << "JOS%";
        QTest::newRow("umlaut last") << "Müller Ü" << "M%ller %";
        QTest::newRow("punctuation") << "R. Sete, 12" << "R% Sete% 12";
        QTest::newRow("every replaced") << ",.ÁÃÄÉÍÓÚÜáãäéíóúü" << "%%%%%%%%%%%%%%%%%%";
        // Cedilla, circumflex and grave letters are not in the list and are left as they are.
        QTest::newRow("kept") << "Ç ç Â Ê Õ â ê ô õ à À" << "Ç ç Â Ê Õ â ê ô õ à À";
        QTest::newRow("empty") << "" << "";
    }
    void padraoPesquisa()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(UFunction::Padrao_Pesquisa(in), out);
    }

    void tiraAcento_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // A mapped accented capital becomes a lowercase plain letter, so "JOSÉ" gives "JOSe"; the
        // other letters keep their case.
        QTest::newRow("upper accent to lower plain") << "JOSÉ DA SILVA" << "JOSe DA SILVA";
        QTest::newRow("first letter") << "Ávila" << "avila";
        QTest::newRow("last position") << "Itaú" << "Itau";
        QTest::newRow("last position upper") << "PIAUÍ" << "PIAUi";
        QTest::newRow("tilde") << "São Paulo" << "Sao Paulo";
        // Cedilla and circumflex are kept; only the tilde on the "a" is removed.
        QTest::newRow("cedilla stays") << "Conceição" << "Conceiçao";
        QTest::newRow("circumflex stays") << "Ânimo Você" << "Ânimo Você";
        QTest::newRow("every mapped") << "ÁÃÄáãäÉéÍíÓóÚÜúü" << "aaaaaaeeiioouuuu";
        // Periods and commas each become one blank, including the one at the end.
        QTest::newRow("punctuation to blank") << "1.234,50." << "1 234 50 ";
        QTest::newRow("empty") << "" << "";
    }
    void tiraAcento()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(UFunction::Tira_Acento(in), out);
    }

    void palavras_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("rest");
        // Primeira_Palavra returns the text up to and including the first blank; Resto_Texto
        // returns what follows it.
        QTest::newRow("two words") << "João Silva" << "João " << "Silva";
        QTest::newRow("three words") << "Rio de Janeiro" << "Rio " << "de Janeiro";
        // With no blank at all, both parts are empty, not the whole word.
        QTest::newRow("one word") << "Fiscal" << "" << "";
        QTest::newRow("trailing blank") << "Fiscal " << "Fiscal " << "";
        // A leading blank makes the first word empty, and the rest starts after that one blank
        // only.
        QTest::newRow("leading blank") << " Fiscal" << "" << "Fiscal";
        QTest::newRow("two leading blanks") << "  a b" << "" << " a b";
        // Only the first blank separates the parts, so a second blank stays at the start of the
        // rest.
        QTest::newRow("double blank") << "a  b" << "a " << " b";
        QTest::newRow("only blank") << " " << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        // A leading tab does not act like a leading blank: the expected first word is "Ana " and
        // the tab appears in neither part.
        QTest::newRow("tab before word") << "\tAna Maria" << "Ana " << "Maria";
    }
    void palavras()
    {
        QFETCH(QString, in);
        QFETCH(QString, first);
        QFETCH(QString, rest);
        QCOMPARE(UFunction::Primeira_Palavra(in), first);
        QCOMPARE(UFunction::Resto_Texto(in), rest);
    }
};

// Supplies main, builds the application object and runs the private slots in order, each _data
// slot feeding its rows to the slot of the same name.
QTEST_MAIN(TestUFunction)
#include "tst_ufunction.moc"
