// The Excel import window: its layout and colours, opening workbooks (the
// destination preselected from the file name, foreign and damaged files
// refused), the sheet in the grid, the copy with its gauge, messages,
// cancel and the statement display.

#include "core/Colors.h"
#include "data/module/TDM1.h"
#include "exchange/gui/SheetModel.h"
#include "exchange/gui/TFrm_Xls.h"
#include "tests/exchange/SheetFixtures.h"
#include "tests/support/OfficeFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using test::entity;
using test::entityHeadings;
using test::OfficeFixture;
using test::SheetRows;

// Each test gets a new office from init() and drops it in cleanup(). The window is built by
// openWindow() on that office's context.
class TestFrmXls : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OfficeFixture> m_office;
    std::unique_ptr<TFrm_Xls> m_w;
    QTemporaryDir m_dir;

    // Valid only between init() and cleanup(), while m_office exists.
    ScriptedDialogService& dialogs() { return m_office->dialogs(); }
    int count(const QString& table)
    {
        // The table name is bracketed because names such as "Entidades Fiscalizadas - 2006"
        // contain spaces and a hyphen.
        return m_office->scalar(QStringLiteral("SELECT Count(*) FROM ") + sql::bracket(table)).toInt();
    }
    QString workbook(const QString& name, const SheetRows& rows, const QString& sheet = QStringLiteral("Plan1"))
    {
        const QString file = m_dir.filePath(name);
        // Every workbook has "Capa" with one cell first and the test sheet second. So ListBox1
        // holds two entries, and the sheet under test is never the first one.
        if (!test::writeXlsx(file, {{QStringLiteral("Capa"), {{QStringLiteral("Resumo")}}}, {sheet, rows}}))
            qFatal("workbook not written");
        return file;
    }
    void openWindow()
    {
        m_w = std::make_unique<TFrm_Xls>(m_office->ctx());
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        // Waiting for the window to be exposed ensures layout and palettes are applied before any
        // check.
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // Clearing here means recorded interactions start after the window is up.
        dialogs().clear();
    }
    // Opens a workbook through the window and shows one of its sheets.
    void openSheet(const QString& file, const QString& sheet = QStringLiteral("Plan1"))
    {
        dialogs().answerOpenFile(file);
        m_w->BtnAbrir->click();
        QVERIFY(m_w->conectado());
        const auto items = m_w->ListBox1->findItems(sheet, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // The double-click signal is emitted by hand, and it is what loads the sheet into Qxls.
        m_w->ListBox1->setCurrentItem(items.first());
        emit m_w->ListBox1->itemDoubleClicked(items.first());
        QVERIFY(m_w->Qxls()->isOpen());
    }
    SheetRows entities(int n)
    {
        SheetRows rows{entityHeadings()};
        // Dates are spread over 300 days, and the third value is 88 + i % 20. For example, i=1
        // gives 2 Jan 2006 and 89.
        for (int i = 1; i <= n; ++i)
            rows.append(entity(QDate(2006, 1, 1).addDays(i % 300), QStringLiteral("Entidade %1").arg(i), 88 + i % 20));
        return rows;
    }

private slots:
    void initTestCase() { test::quietOffscreen(); }
    void init()
    {
        m_office = std::make_unique<OfficeFixture>(0);
        // On failure, the fixture's own error text is shown.
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
    }
    void cleanup()
    {
        // The window goes before the office, since it was built on the office's context.
        m_w.reset();
        m_office.reset();
    }

    void shown()
    {
        // The colours are stored before the window opens, so the window reads them while it is
        // being built.
        m_office->ctx().config().setColour(QStringLiteral("Frm_Xls_Painel_Dados"), 0x00C0DCC0);
        m_office->ctx().config().setColour(QStringLiteral("Frm_Xls_Painel_Conf"), 0x00F0CAA6);
        openWindow();
        QCOMPARE(m_w->objectName(), QStringLiteral("Frm_Xls"));
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Importar Dados em Tabelas Excel."));
        QCOMPARE(m_w->Painel_Dados->palette().color(QPalette::Window), colorFromBgr(0x00C0DCC0));
        QCOMPARE(m_w->Painel_Conf->palette().color(QPalette::Window), colorFromBgr(0x00F0CAA6));
        QCOMPARE(m_w->GB_CO->title(), QStringLiteral("Controles"));
        QCOMPARE(m_w->Edit1->text(), QStringLiteral("Digite a planilha desejada aqui"));
        const QStringList captions{"&Abrir Tabela", "&Refresh", "&Gravar Dados", "&Liberar Tabela", "&Sair"};
        const QList<QPushButton*> buttons{m_w->BtnAbrir, m_w->BtnRefresh, m_w->BtnGravar, m_w->BtnLiberar,
                                          m_w->BtnSair};
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(buttons[i]->text(), captions[i]);
        QVERIFY(!m_w->BtnCancelar->isEnabled());
        QStringList labels;
        for (QLabel* l : m_w->GB_CO->findChildren<QLabel*>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("Planílha:")));
        QVERIFY(labels.contains(QStringLiteral("Tabela de Destino.")));
        QVERIFY(labels.contains(QStringLiteral("Planílhas Existentes:")));
        // The destinations are the database's tables, without the engine's own.
        QStringList destinos;
        for (int i = 0; i < m_w->Destino->count(); ++i)
            destinos << m_w->Destino->itemText(i);
        QVERIFY(destinos.contains(QStringLiteral("Denúncias_Radar_Pendentes")));
        QVERIFY(destinos.contains(QStringLiteral("Entidades Fiscalizadas - 2006")));
        for (const QString& d : destinos)
            QVERIFY2(!d.startsWith(QStringLiteral("sqlite_")), qPrintable(d));
        // The control group stays centred when the window grows.
        for (int width : {900, 1300}) {
            m_w->resize(width, 600);
            QApplication::processEvents();
            const int left = m_w->GB_CO->x();
            const int right = m_w->Painel_Conf->width() - m_w->GB_CO->geometry().right();
            QVERIFY2(qAbs(left - right) <= 2, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        }
        m_w->resize(900, 560);

        openSheet(workbook(QStringLiteral("Entidades Fiscalizadas - 2006.xlsx"), entities(12)));
        QApplication::processEvents();
        // The screenshot is saved to /tmp and the result is not checked.
        m_w->grab().save(QStringLiteral("/tmp/import16-frm-xls.png"));
    }

    void openingPreselectsTheDestination_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("destino");
        QTest::newRow("pending complaints") << "Denúncias_Radar_Pendentes.xlsx" << "Denúncias_Radar_Pendentes";
        // The older "ENTIDADES INTERROMPIDAS" file name maps to the table "Entidades Fiscalizadas
        // - 2003".
        QTest::newRow("2003 by its older name") << "ENTIDADES INTERROMPIDAS - 2003.xlsx" << "Entidades Fiscalizadas - 2003";
        QTest::newRow("PAVD") << "Controle PAVDs_RD.xlsx" << "Controle PAVDs_RD";
        QTest::newRow("no table of that name") << "Planilha de 2007.xlsx" << "FISCAL";
    }
    void openingPreselectsTheDestination()
    {
        QFETCH(QString, file);
        QFETCH(QString, destino);
        openWindow();
        // FISCAL is chosen beforehand, so the row without a matching table shows that Destino
        // stays as it was.
        m_w->Destino->setCurrentText(QStringLiteral("FISCAL"));
        const QString path = workbook(file, {{QStringLiteral("a")}}, QStringLiteral("Dados"));
        dialogs().answerOpenFile(path);
        m_w->BtnAbrir->click();
        const auto* open = dialogs().last();
        QVERIFY(open);
        QCOMPARE(open->filter, QStringLiteral("Excel|*.xls;*.xlsx"));
        QVERIFY(m_w->conectado());
        QCOMPARE(m_w->ListBox1->count(), 2);
        QCOMPARE(m_w->ListBox1->item(0)->text(), QStringLiteral("Capa"));
        QCOMPARE(m_w->ListBox1->item(1)->text(), QStringLiteral("Dados"));
        QCOMPARE(m_w->Destino->currentText(), destino);
    }

    void foreignAndDamagedFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("NOME;CIDADE\nRádio;Recife\n");
        QTest::newRow("cut zip") << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8);
        QTest::newRow("compound file") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x');
    }
    void foreignAndDamagedFilesChangeNothing()
    {
        // Each content is written under an .xls name only after a good workbook is already open,
        // so the refusal is checked against existing state.
        QFETCH(QByteArray, content);
        openWindow();
        const QString good = workbook(QStringLiteral("boa.xlsx"), entities(3));
        openSheet(good);
        const QString bad = m_dir.filePath(QStringLiteral("ruim.xls"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        dialogs().clear();
        dialogs().answerOpenFile(bad);
        m_w->BtnAbrir->click();
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Ocorreu um erro tente novamente")});
        // The workbook open before stays open, its lists and sheet as they were.
        QCOMPARE(m_w->caminho(), good);
        QCOMPARE(m_w->ListBox1->count(), 2);
        QCOMPARE(m_w->Qxls()->rowCount(), 3);
        dialogs().clear();
        m_w->Destino->setCurrentText(QStringLiteral("Entidades Fiscalizadas - 2006"));
        // The earlier workbook still imports all three of its rows after the refusal.
        m_w->BtnGravar->click();
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Foram importados 3 registros da tabela")});
    }

    void refreshMessages()
    {
        openWindow();
        // No workbook open.
        m_w->BtnRefresh->click();
        // With nothing open, Refresh shows two messages, and the last one uses the error icon.
        QCOMPARE(dialogs().messages(),
                 (QStringList{QStringLiteral("Primeiro abra uma planilha !"),
                              QStringLiteral(" nào é uma tabela válida para importação")}));
        QCOMPARE(dialogs().last()->icon, DialogService::Icon::Error);
        // A workbook open, the sheet field as it started.
        const QString file = workbook(QStringLiteral("livro.xlsx"), entities(4));
        dialogs().answerOpenFile(file);
        m_w->BtnAbrir->click();
        dialogs().clear();
        // Edit1 still holds its starting prompt, which counts as no sheet entered, so the path is
        // named in the second message.
        m_w->BtnRefresh->click();
        QCOMPARE(dialogs().messages(),
                 (QStringList{QStringLiteral("Digite uma planilha no Campo : Planilha "),
                              file + QStringLiteral(" nào é uma tabela válida para importação")}));
        // No such sheet.
        dialogs().clear();
        m_w->Edit1->setText(QStringLiteral("Plan9"));
        m_w->BtnRefresh->click();
        QCOMPARE(dialogs().messages(), QStringList{file + QStringLiteral(" nào é uma tabela válida para importação")});
        // A failed refresh leaves no sheet open.
        QVERIFY(!m_w->Qxls()->isOpen());
        // The sheet by name, as the old driver wrote it too.
        dialogs().clear();
        // "plan1$" matches Plan1 regardless of case and of the trailing dollar sign.
        m_w->Edit1->setText(QStringLiteral("plan1$"));
        m_w->BtnRefresh->click();
        QVERIFY(dialogs().messages().isEmpty());
        QCOMPARE(m_w->Qxls()->rowCount(), 4);
        QCOMPARE(m_w->linhas(), 4);
        // The gauge's maximum is the sheet's row count.
        QCOMPARE(m_w->GB1->maximum(), 4);
        QCOMPARE(m_w->Qxls()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME DA ENTIDADE"));
        // Released: the sheet goes and the file is free.
        m_w->BtnLiberar->click();
        QVERIFY(!m_w->conectado());
        QVERIFY(!m_w->Qxls()->isOpen());
    }

    void copies()
    {
        openWindow();
        SheetRows rows = entities(5);
        // There are seven data rows, but the copy stops at the empty one. So linhas() and the
        // import both count 5.
        rows.append(QVariantList{}); // an empty row stops
        rows.append(entity(QDate(2007, 1, 1), QStringLiteral("Depois do fim"), 1));
        openSheet(workbook(QStringLiteral("Entidades Fiscalizadas - 2006.xlsx"), rows));
        QCOMPARE(m_w->Destino->currentText(), QStringLiteral("Entidades Fiscalizadas - 2006"));
        QCOMPARE(m_w->linhas(), 5);
        dialogs().clear();
        m_w->BtnGravar->click();
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Foram importados 5 registros da tabela")});
        QCOMPARE(count(QStringLiteral("Entidades Fiscalizadas - 2006")), 5);
        // After the copy, the gauge returns to 0 and the buttons return to their idle state.
        QCOMPARE(m_w->GB1->value(), 0);
        QVERIFY(m_w->BtnGravar->isEnabled());
        QVERIFY(!m_w->BtnCancelar->isEnabled());
    }

    void refusedRowLeavesNothing()
    {
        openWindow();
        m_office->clearLog();
        SheetRows rows = entities(6);
        // rows[0] is the heading, so rows[4] is sheet row 5, and the message names linha 5.
        // 32/01/2006 is not a valid date.
        rows[4][0] = QStringLiteral("32/01/2006");
        openSheet(workbook(QStringLiteral("Entidades Fiscalizadas - 2006.xlsx"), rows));
        dialogs().clear();
        m_w->BtnGravar->click();
        const QStringList m = dialogs().messages();
        QCOMPARE(m.size(), 2);
        QVERIFY2(m[0].startsWith(QStringLiteral("Não foi possível gravar a linha 5 da planilha \"Plan1\".\r")), qPrintable(m[0]));
        QVERIFY(m[0].contains(QStringLiteral("32/01/2006")));
        QVERIFY(m[0].endsWith(QStringLiteral("Nenhum registro foi importado.")));
        QCOMPARE(m[1], QStringLiteral("Faça contato como o Adminstrador do Banco de Dados"));
        QCOMPARE(count(QStringLiteral("Entidades Fiscalizadas - 2006")), 0);
        const QStringList log = m_office->logLines();
        // The failed INSERT is written to the log once.
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().contains(QStringLiteral("Erro!   INSERT INTO [Entidades Fiscalizadas - 2006]")));
        // Mended in the sheet, the same copy goes through whole.
        rows[4][0] = QDate(2006, 1, 31);
        openSheet(workbook(QStringLiteral("Entidades Fiscalizadas - 2006.xlsx"), rows));
        dialogs().clear();
        m_w->BtnGravar->click();
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Foram importados 6 registros da tabela")});
        QCOMPARE(count(QStringLiteral("Entidades Fiscalizadas - 2006")), 6);
    }

    void cancelMidway()
    {
        openWindow();
        openSheet(workbook(QStringLiteral("Entidades Fiscalizadas - 2006.xlsx"), entities(6000)));
        dialogs().clear();
        bool sawProgress = false;
        // Pressed while the copy runs: the gauge shows where it is.
        QTimer::singleShot(0, m_w.get(), [&] {
            sawProgress = m_w->gravando() && m_w->GB1->value() > 0 && m_w->GB1->maximum() == 6000
                          && m_w->BtnCancelar->isEnabled() && !m_w->BtnGravar->isEnabled();
            m_w->BtnCancelar->click();
        });
        m_w->BtnGravar->click();
        // This stays false if the copy never processed events, which would mean the lambda ran
        // only after Gravar finished.
        QVERIFY(sawProgress);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Importação cancelada. Nenhum registro foi gravado.")});
        QCOMPARE(count(QStringLiteral("Entidades Fiscalizadas - 2006")), 0);
        QVERIFY(m_w->BtnGravar->isEnabled());
    }

    void statementsShownWhenAsked()
    {
        // Set before the window opens, so each INSERT is shown as a message before the count.
        // Numbers are quoted as text, as in '1'.
        m_office->ctx().config().DM_Mostra_SQL = 1;
        openWindow();
        openSheet(workbook(QStringLiteral("fiscais.xlsx"), {{"NOME", "CREDENCIAL"}, {"Ana", 1}, {"Bia", 2}}));
        m_w->Destino->setCurrentText(QStringLiteral("FISCAL"));
        dialogs().clear();
        m_w->BtnGravar->click();
        QCOMPARE(dialogs().messages(),
                 (QStringList{"INSERT INTO [FISCAL]([NOME], [CREDENCIAL]) VALUES('Ana', '1')",
                              "INSERT INTO [FISCAL]([NOME], [CREDENCIAL]) VALUES('Bia', '2')",
                              "Foram importados 2 registros da tabela"}));
    }
};

QTEST_MAIN(TestFrmXls)
#include "tst_frm_xls.moc"
