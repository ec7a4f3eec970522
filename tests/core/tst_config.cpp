// The start-up settings load into the settings copies.

#include "core/AppContext.h"
#include "core/Config.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ulvex::AppContext;
using ulvex::Config;
using ulvex::ScriptedDialogService;
using ulvex::SettingsStore;

namespace {

// Registry key under which every test reads and writes its values.
const QString kKey = QStringLiteral("Software\\Ulvex");
// The exact read-error message; a failed load shows it once.
const QString kErro = QStringLiteral("Houver um Erro na Leitura do Registro \r Execute o ULVEX.REG novamente");

} // namespace

class TestConfig : public QObject {
    Q_OBJECT

private:
    // Shared by all test functions; init removes the file before each, so each starts without a
    // store.
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("ulvex.reg"));
        QFile::remove(m_path);
    }

    void loadsShippedValues()
    {
        SettingsStore store(m_path);
        // Lays down the shipped values, then overwrites Banco and CUser with the test's paths.
        QVERIFY(store.layDownDefaults());
        QVERIFY(store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("/dados/ulvex.db")));
        QVERIFY(store.writeText(kKey, QStringLiteral("CUser"), QStringLiteral("/dados/usuarios.db")));
        ScriptedDialogService dialogs;
        AppContext ctx(&store, &dialogs);
        QVERIFY(ulvex::Carrega_Config(ctx));
        // A good load shows no dialog.
        QVERIFY(dialogs.interactions().isEmpty());
        const Config& c = ctx.config();
        QCOMPARE(c.Banco, QStringLiteral("/dados/ulvex.db"));
        QCOMPARE(c.CUser, QStringLiteral("/dados/usuarios.db"));
        QCOMPARE(c.Log, QStringLiteral("vazio"));
        QCOMPARE(c.Img, QStringLiteral("vazio"));
        QCOMPARE(c.Pesquisa, QStringLiteral("0"));
        QCOMPARE(c.PesquisaExata, QStringLiteral("0"));
        QVERIFY(c.URL.isEmpty()); // no update address until the office sets one
        QCOMPARE(c.DM_Mostra_SQL, 0);
        QCOMPARE(c.DM_Grava_Arq_SQL, 0);
        QCOMPARE(c.RelCol, 0);
        QCOMPARE(c.RelCor, 1);
        QCOMPARE(c.colour(QStringLiteral("Painel_Prin")), 12104799);
        // This colour's shipped value is 101, the same as a missing colour, hence the exception in
        // the loop below.
        QCOMPARE(c.colour(QStringLiteral("FormPrin_Painel_Prin")), 101);
        QCOMPARE(c.colour(QStringLiteral("Form_Cad_PAVD_Painel_Dados")), 12639424);
        QCOMPARE(c.colour(QStringLiteral("Form_Cad_Fiscalizada_Painel_Conf")), 255);
        // Every colour of the table is in the shipped file.
        for (const QString& name : Config::colourNames())
            QVERIFY2(c.colour(name) != 101 || name == u"FormPrin_Painel_Prin", qPrintable(name));
    }

    void missingValues()
    {
        SettingsStore store(m_path);
        // Only RelCor exists: a missing text reads as empty, while a missing integer or colour,
        // and an unknown colour name, read as 101.
        QVERIFY(store.writeInt(kKey, QStringLiteral("RelCor"), 0));
        ScriptedDialogService dialogs;
        AppContext ctx(&store, &dialogs);
        QVERIFY(ulvex::Carrega_Config(ctx));
        QVERIFY(dialogs.interactions().isEmpty());
        const Config& c = ctx.config();
        QCOMPARE(c.Log, QString()); // missing: the log goes to the current folder
        QCOMPARE(c.Banco, QString());
        QCOMPARE(c.RelCor, 0);
        QCOMPARE(c.RelCol, 101);
        QCOMPARE(c.colour(QStringLiteral("Frm_Cad_Cla_Painel_Dados")), 101);
        QCOMPARE(c.colour(QStringLiteral("Não Existe")), 101);
    }

    void readFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<int>("relCor");
        // A value of the wrong kind reads like a failed read: "vazio" for text, 101 for an
        // integer, while values of the right kind are still read.
        QTest::newRow("unreadable store") << QByteArray("isto não é um registro") << "vazio" << 101;
        QTest::newRow("integer stored as text")
            << QByteArray("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\r\n\"Banco\"=\"/b.db\"\r\n"
                          "\"RelCor\"=\"1\"\r\n\"RelCol\"=dword:00000001\r\n")
            << "/b.db" << 101;
        QTest::newRow("text stored as integer")
            << QByteArray("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\r\n\"Banco\"=dword:00000001\r\n"
                          "\"RelCor\"=dword:00000000\r\n")
            << "vazio" << 0;
    }
    void readFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, banco);
        QFETCH(int, relCor);
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        SettingsStore store(m_path);
        ScriptedDialogService dialogs;
        AppContext ctx(&store, &dialogs);
        // Any read failure makes the load return false.
        QVERIFY(!ulvex::Carrega_Config(ctx));
        // One message, and the load carries on with what it read.
        QCOMPARE(dialogs.messages(), QStringList{kErro});
        QCOMPARE(dialogs.interactions().first().title, QStringLiteral("Ulvex"));
        QCOMPARE(ctx.config().Banco, banco);
        QCOMPARE(ctx.config().RelCor, relCor);
    }

    void reloadTakesNewValues()
    {
        SettingsStore store(m_path);
        QVERIFY(store.layDownDefaults());
        ScriptedDialogService dialogs;
        AppContext ctx(&store, &dialogs);
        QVERIFY(ulvex::Carrega_Config(ctx));
        // Lower-case names land on Pesquisa and Painel_Prin, so names are matched regardless of
        // case.
        QVERIFY(store.writeText(kKey, QStringLiteral("pesquisa"), QStringLiteral("1")));
        QVERIFY(store.writeInt(kKey, QStringLiteral("painel_prin"), 255));
        // The second load replaces the values from the first.
        QVERIFY(ulvex::Carrega_Config(ctx));
        QCOMPARE(ctx.config().Pesquisa, QStringLiteral("1"));
        QCOMPARE(ctx.config().colour(QStringLiteral("Painel_Prin")), 255);
    }

    void colourCopies()
    {
        Config c;
        // A fresh Config gives 101 for a colour never set.
        QCOMPARE(c.colour(QStringLiteral("Form_Cad_Denuncia_Painel_Nav")), 101);
        c.setColour(QStringLiteral("Form_Cad_Denuncia_Painel_Nav"), 0x00FF00);
        // Colour lookup ignores case.
        QCOMPARE(c.colour(QStringLiteral("FORM_CAD_DENUNCIA_PAINEL_NAV")), 0x00FF00);
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
