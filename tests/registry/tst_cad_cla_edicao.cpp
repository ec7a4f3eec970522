// The registry window's case editing: a new case with its checks, defaults
// and folder number, a change that writes only the changed columns, cancel,
// and the deletion of a case with its child rows in one transaction.

#include "tests/registry/RegistroFixture.h"
#include "tests/data/SqliteTool.h"

#include "core/AppContext.h"
#include "access/core/UserControl.h"
#include "dataui/dataaware/DBControls.h"
#include "widgets/QtDialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>

using namespace ulvex;
using ulvex::test::RegistroFixture;

// Qt Test cases that drive the registry window's editing through its button slots and check its
// panels, mode, dialog messages, logged statements and stored rows. Each test gets a fresh
// RegistroFixture and the window it opens in init, and cleanup drops both, so every test starts
// from the same four cases. The window's questions and inputs are answered in advance through the
// fixture's scripted dialog service, so answers must be queued before the click that asks. digita
// types like a user and then moves focus away, so the window's handling on leaving a field runs
// before the next step. Stored values are read both through the fixture's connection and with the
// stock sqlite3 tool, which sees what was committed to the file.
class TestCadClaEdicao : public QObject {
    Q_OBJECT

private:
    // Owned per test: created in init and reset in cleanup, so no database or window state carries
    // over between tests.
    std::unique_ptr<RegistroFixture> m_f;
    TFrm_Cad_Cla* w = nullptr;

    // Answers queued here are used by the window's next question or input box, and its record of
    // shown messages is what the tests compare.
    ScriptedDialogService& dialogs() { return m_f->dialogs(); }
    // The fixture's data holds four cases, so 4 is the count before any insertion or deletion and
    // 5 after one insertion.
    int casos() { return m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas]")).toInt(); }
    // Today in the dd/MM/yyyy form that the window writes into E_Mov and into the history text.
    QString hoje() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }
    // The folder numbers a new case gets end in this year, as in "1/" plus this value.
    QString anoAtual() { return QString::number(QDate::currentDate().year()); }

    // Goes to a folder through the window's folder search and checks that it arrived; the folder
    // must exist, or the comparison fails.
    void vaiPara(const QString& pasta)
    {
        // The folder is queued as the answer to the input box that BtnLocPastaClick opens.
        dialogs().answerInput(pasta);
        w->BtnLocPastaClick();
        QCOMPARE(w->L_pasta->text(), pasta);
        // Clearing messages and the command log here leaves later checks with only what the test
        // itself causes.
        dialogs().clear();
        m_f->office->clearLog();
    }

    // Types into a field as a user does: focus, text, then the next field.
    void digita(QLineEdit* e, const QString& texto)
    {
        // selectAll makes the typed text replace what the field held, placeholders included.
        e->setFocus();
        e->selectAll();
        // An empty value is entered as a Delete keypress on the selection, which clears the field.
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            e->insert(texto); // as typed (the test keyboard knows no accented letters)
        // Moving focus away makes the field lose focus, so the window's handling on leaving it
        // (upper case, '*' for an apostrophe, decimal comma, as the tests show) has run before the
        // test goes on.
        w->E_Canal->setFocus();
    }

    // A statement run by the stock sqlite3 tool on the office's database.
    bool sqlite3Tool(const QString& comando)
    {
        // Runs outside the application's own connection on the main database file; a failure is
        // printed with the tool's error text and returned as false, so the caller's QVERIFY fails.
        const ulvex::test::SqliteRun r = ulvex::test::sqlite(m_f->office->mainPath(), comando);
        if (!r.ok())
            qWarning("sqlite3: %s", qPrintable(r.err));
        return r.ok();
    }

    // The browsing state: buttons to confirm hidden, navigation shown, data panel locked, city
    // shown as the plain field and not the lookup, and the mode Navegacao; all must hold at once.
    bool navegando() const
    {
        return w->Painel_OK->isHidden() && w->Painel_Nav->isVisible() && !w->Painel_Dados->isEnabled()
               && w->E_Cid->isVisible() && w->DBL_Cid->isHidden() && w->modo() == TFrm_Cad_Cla::Navegacao;
    }

    // Columns of the last case as the stock sqlite3 tool reads them.
    QStringList ultimoCaso(const QString& colunas)
    {
        // The highest Contador is the case inserted last. The tool separates columns with '|', so
        // a value holding '|' would give extra entries.
        const QString out = m_f->office->sqlite3(QStringLiteral("SELECT ") + colunas
                                                 + QStringLiteral(" FROM \"Cadastro de Clandestinas\" "
                                                                  "ORDER BY Contador DESC LIMIT 1"));
        return out.split(QLatin1Char('|'));
    }

private slots:
    // Runs once before all tests, not per test.
    void initTestCase() { ulvex::test::quietOffscreen(); }

    // A new fixture per test; when its setup failed the test stops with the office's error text
    // before the window is opened.
    void init()
    {
        m_f = std::make_unique<RegistroFixture>();
        QVERIFY2(m_f->ok, qPrintable(m_f->office->error()));
        w = m_f->abre();
    }

    // The fixture goes first; w is cleared so no test reaches a window opened for an earlier
    // fixture.
    void cleanup()
    {
        m_f.reset();
        w = nullptr;
    }

    // ------------------------------------------------------------ new case

    void newCaseLayout()
    {
        // Starting from a shown case checks that insertion clears its code and folder.
        vaiPara(QStringLiteral("3/2005"));
        w->B_InsClick();
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Inclusao);
        QVERIFY(w->Painel_OK->isVisible());
        QVERIFY(w->Painel_Nav->isHidden());
        QVERIFY(w->Painel_Dados->isEnabled());
        QVERIFY(w->DBL_Cid->isVisible() && w->DBLFab->isVisible());
        QVERIFY(w->E_Cid->isHidden() && w->E_Fab->isHidden());
        QVERIFY(w->Novo1->isEnabled());
        QVERIFY(w->L_Cod->text().isEmpty() && w->L_pasta->text().isEmpty());
        QVERIFY(w->E_Nome->text().isEmpty() && w->E_End->text().isEmpty() && w->MHis->toPlainText().isEmpty());
        // The field holds 30 characters.
        QCOMPARE(w->E_Mov->text(), (QStringLiteral("fiscal1 / Criado em: ") + hoje()).left(30));
        // The criterion starts on its fourth entry (index 3), the state on the first, and no
        // premises type, city or manufacturer is chosen.
        QCOMPARE(w->CBcrit->currentIndex(), 3);
        QCOMPARE(w->Sit->currentIndex(), 0);
        QVERIFY(!w->Lac->isChecked() && !w->AJ->isChecked());
        QCOMPARE(w->tip->currentIndex(), -1);
        QCOMPARE(w->DBL_Cid->currentIndex(), -1);
        QCOMPARE(w->DBLFab->currentIndex(), -1);
        QCOMPARE(w->Dt_Ini->date(), QDate::currentDate());
        // Focus starts on the station name, the first field the checks require.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->E_Nome));
    }

    // Only the required fields are typed, so every other column shows the default that insertion
    // writes.
    void newCaseWithNameAddressAndPlaceOnly()
    {
        w->B_InsClick();
        digita(w->E_Nome, QStringLiteral("radio nova"));
        digita(w->E_End, QStringLiteral("Rua Um 1"));
        digita(w->E_Mov, QStringLiteral("SALA 2"));
        w->B_ConfClick();
        QVERIFY2(dialogs().messages().isEmpty(), qPrintable(dialogs().messages().join('|')));
        // The four cases of the fixture plus the new one.
        QCOMPARE(casos(), 5);
        // Stored defaults, read with the stock sqlite3 tool.
        QCOMPARE(ultimoCaso(QStringLiteral("Pasta, Emissora, \"Nº de Lacre\", \"Freq/Canal\", Fone, Cep, "
                                           "Fabricante, \"Movimentado Para\", Tipo, Situacao, Critérios, "
                                           "\"Ação Judicial\", Deslacre, CodCid, Cidade")),
                 (QStringList{QStringLiteral("1/") + anoAtual(), "RADIO NOVA", "000000", "87,1", "(00)0000-0000",
                              "00.000-000", "SEM IDENTIFICAÇÃO", "SALA 2", "O", "0", "3", "0", "0", "", ""}));
        // The user name is written upper case in the history, which goes to both Histórico and
        // Mhis.
        const QString historico = QStringLiteral("Criada ou Alterada em: ") + hoje() + QStringLiteral(" Por FISCAL1");
        QCOMPARE(ultimoCaso(QStringLiteral("Histórico, Mhis")), (QStringList{historico, historico}));
        // The opening date comes back from the tool in ISO form, yyyy-MM-dd.
        QCOMPARE(ultimoCaso(QStringLiteral("\"Data de Abertura\"")).first(),
                 QDate::currentDate().toString(Qt::ISODate));
        // The statement is logged, and the window shows the new case.
        QVERIFY(m_f->comandosLogados().last().startsWith(
            QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], ")));
        // After storing, the window browses again and shows the new case: its folder, the name
        // upper case and the default manufacturer.
        QVERIFY(navegando());
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/") + anoAtual());
        QCOMPARE(w->E_Nome->text(), QStringLiteral("RADIO NOVA"));
        QCOMPARE(w->E_Fab->text(), QStringLiteral("SEM IDENTIFICAÇÃO"));
    }

    // Each row leaves required fields empty and gives the one message expected and the field that
    // must get focus.
    void newCaseChecks_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("mov");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("no name") << "" << "Rua 1" << "SALA" << "O Nome da Emissora deve ser Informado" << "E_Nome";
        QTest::newRow("no address") << "RADIO" << "" << "SALA" << "O Endereço deve ser Informado" << "E_End";
        QTest::newRow("no place") << "RADIO" << "Rua 1" << ""
                                  << "A Pasta deve estar em algum lugar ou com ALGUEM" << "E_Mov";
        // The name is checked before the address.
        QTest::newRow("nothing") << "" << "" << "" << "O Nome da Emissora deve ser Informado" << "E_Nome";
    }

    // A refused check keeps the window in Inclusao, adds no row and logs no statement.
    void newCaseChecks()
    {
        QFETCH(QString, nome);
        QFETCH(QString, endereco);
        QFETCH(QString, mov);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        w->B_InsClick();
        digita(w->E_Nome, nome);
        digita(w->E_End, endereco);
        digita(w->E_Mov, mov);
        w->B_ConfClick();
        QCOMPARE(dialogs().messages(), QStringList{mensagem});
        // Focus moves to the first field that failed, so the user can type at once.
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Inclusao);
        QCOMPARE(casos(), 4);
        QVERIFY(m_f->comandosLogados().isEmpty());
    }

    // The next folder number is the year's highest number plus one, or 1 when no folder of this
    // year exists: 12/year gives 13/year and 999/year gives 1000/year.
    void newCaseFolderNumber_data()
    {
        QTest::addColumn<QString>("ultima");
        QTest::addColumn<QString>("nova");
        const QString ano = QString::number(QDate::currentDate().year());
        QTest::newRow("earlier year starts at 1") << "12/2006" << "1/" + ano;
        QTest::newRow("same year") << "12/" + ano << "13/" + ano;
        QTest::newRow("same year, long number") << "999/" + ano << "1000/" + ano;
        // Only the numbers of the current year count.
        QTest::newRow("later year") << QString("7/%1").arg(QDate::currentDate().year() + 1) << "1/" + ano;
    }

    // Case 4 is the last case; its folder is set to the row's value before inserting.
    void newCaseFolderNumber()
    {
        QFETCH(QString, ultima);
        QFETCH(QString, nova);
        QVERIFY(m_f->exec(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Pasta = ") + sql::quote(ultima)
                          + QStringLiteral(" WHERE Contador = 4")));
        w->B_InsClick();
        // E_Mov is left with its default text, which passes the place check.
        digita(w->E_Nome, QStringLiteral("RADIO"));
        digita(w->E_End, QStringLiteral("Rua 1"));
        w->B_ConfClick();
        QCOMPARE(w->L_pasta->text(), nova);
        QCOMPARE(ultimoCaso(QStringLiteral("Pasta")).first(), nova);
    }

    // An older folder entered after a newer one: the new case gets a number
    // no case holds, and Confirmar shows the new case, not another one.
    void newCaseAfterAnOlderCaseEnteredLater()
    {
        // Case 3 gets 2/year and case 4, the last row, 1/year; the new case gets 3/year, the
        // year's highest plus one, and not 2/year from the last row.
        const QString ano = anoAtual();
        QVERIFY(m_f->exec(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Pasta = '2/%1' WHERE Contador = 3").arg(ano)));
        QVERIFY(m_f->exec(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Pasta = '1/%1' WHERE Contador = 4").arg(ano)));
        w->B_InsClick();
        digita(w->E_Nome, QStringLiteral("RADIO NOVA"));
        digita(w->E_End, QStringLiteral("Rua Nova 1"));
        w->B_ConfClick();
        QVERIFY2(dialogs().messages().isEmpty(), qPrintable(dialogs().messages().join('|')));
        // The window shows the new case, Contador 5, after confirming, and only one case holds
        // 2/year.
        QCOMPARE(w->L_pasta->text(), QStringLiteral("3/") + ano);
        QCOMPARE(w->E_Nome->text(), QStringLiteral("RADIO NOVA"));
        QCOMPARE(w->L_Cod->text(), QStringLiteral("5"));
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT Pasta FROM \"Cadastro de Clandestinas\" WHERE Contador = 5")),
                 QStringLiteral("3/") + ano);
        QCOMPARE(m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas] WHERE Pasta = '2/%1'").arg(ano))
                     .toInt(),
                 1);
    }

    // A deleted case leaves rows in three of its child tables: the next new
    // case never takes its number, so it starts without them.
    void newCaseNeverTakesADeletedCasesNumber()
    {
        // Case 4 becomes 8/year, with rows in two child tables that deletion leaves in place.
        const QString ano = anoAtual();
        QVERIFY(m_f->exec(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Pasta = '8/%1' WHERE Contador = 4").arg(ano)));
        QVERIFY(m_f->exec(QStringLiteral("INSERT INTO [Clan_Vistorias Prévias] (Pasta, [Data da Vistoria Prévia], Situação) "
                                         "VALUES ('8/%1', '02/01/%1', 'LACRADO')").arg(ano)));
        QVERIFY(m_f->exec(QStringLiteral("INSERT INTO [Clan_Ofícios á Emissora] (Pasta, [Data Ofício à Emissora], "
                                         "[Nun Ofício]) VALUES ('8/%1', '03/01/%1', '0001/%1')").arg(ano)));
        // The refresh lets the window's list see the changed folder before vaiPara searches for
        // it.
        w->BtnRefrehClick();
        vaiPara(QStringLiteral("8/") + ano);
        // The authorization password and the Yes to the confirmation are queued before the
        // deletion asks for them.
        dialogs().answerInput(QStringLiteral("kt47pw"));
        dialogs().answerQuestion(DialogService::Yes);
        w->B_DelClick();
        // The inspection row of the deleted case stays after deletion.
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Vistorias Prévias"), QStringLiteral("8/") + ano), 1);
        w->B_InsClick();
        digita(w->E_Nome, QStringLiteral("RADIO NOVA"));
        digita(w->E_End, QStringLiteral("Rua Nova 1"));
        w->B_ConfClick();
        // The new case gets 9/year, not the deleted 8/year, so the rows left behind are not shown
        // as its own.
        QCOMPARE(w->L_pasta->text(), QStringLiteral("9/") + ano);
        // Opening the history page loads the child queries for the shown case; both are empty, and
        // the inspection date field starts on today.
        w->Pag_Control->setCurrentWidget(w->Pag_His);
        QCOMPARE(m_f->dm().QVistoPre->recordCount(), 0);
        QCOMPARE(m_f->dm().QEmissora->recordCount(), 0);
        QCOMPARE(w->Dt_Vis->date(), QDate::currentDate());
    }

    // Another window left the shared city list on a search: entering a case
    // or a change reads the whole lists again, the case's city chosen in them.
    void editingReopensTheLists()
    {
        // filtra narrows the shared city and manufacturer queries to one search term each, as
        // another window's search would.
        vaiPara(QStringLiteral("1/2005")); // ITAUNA, code 1
        TDM1& dm = m_f->dm();
        const int fabricantes = m_f->scalar(QStringLiteral("SELECT Count(*) FROM Fabricante")).toInt();
        auto filtra = [&dm] {
            QVERIFY(dm.Procura_Registros(QStringLiteral("Municípios"), QStringLiteral("Município"), dm.QCid, nullptr,
                                         QStringLiteral("CONTAGEM")));
            QVERIFY(dm.Procura_Registros(QStringLiteral("Fabricante"), QStringLiteral("Fabricante"), dm.QFab, nullptr,
                                         QStringLiteral("CASEIRA")));
        };
        filtra();
        // The narrowed list leaves the city lookup with a single entry.
        QCOMPARE(w->DBL_Cid->count(), 1);
        // Starting a change reloads all four cities and every manufacturer and selects the case's
        // city in the lookup.
        w->B_AltClick();
        QCOMPARE(w->DBL_Cid->count(), 4);
        QCOMPARE(w->DBL_Cid->currentText(), QStringLiteral("ITAUNA"));
        QCOMPARE(w->DBLFab->count(), fabricantes);
        // Confirmed without touching the city: neither code nor name is written.
        digita(w->E_Bairro, QStringLiteral("Vila Nova"));
        // Only the district is typed, so the statement sets Bairro alone for Contador 1.
        w->B_ConfClick();
        QCOMPARE(m_f->comandosLogados(),
                 QStringList{QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Bairro='Vila Nova' WHERE "
                                            "[Cadastro de Clandestinas].Contador =1")});
        // Filtering again before an insertion shows that insertion reloads the lists too, with no
        // city chosen.
        filtra();
        w->B_InsClick();
        QCOMPARE(w->DBL_Cid->count(), 4);
        QCOMPARE(w->DBL_Cid->currentIndex(), -1);
        QCOMPARE(w->DBLFab->count(), fabricantes);
    }

    // Closing the window (close box, "Sair" of the menu, Alt+X) while a case
    // is entered or changed asks first: save, drop, or stay.
    void closingWithUnsavedInputAsks_data()
    {
        // Two kinds of editing times three ways of closing times three answers gives 18 rows; Yes
        // stores and closes, No closes without storing, Cancel keeps the window open and stores
        // nothing.
        QTest::addColumn<bool>("novo");
        QTest::addColumn<QString>("como");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("fechada");
        QTest::addColumn<bool>("gravado");
        for (bool novo : {true, false}) {
            const char* caso = novo ? "new case" : "change";
            for (const char* como : {"close box", "Sair1", "Alt+X"}) {
                QTest::addRow("%s, %s, yes", caso, como) << novo << como << int(DialogService::Yes) << true << true;
                QTest::addRow("%s, %s, no", caso, como) << novo << como << int(DialogService::No) << true << false;
                QTest::addRow("%s, %s, cancel", caso, como) << novo << como << int(DialogService::Cancel) << false << false;
            }
        }
    }
    void closingWithUnsavedInputAsks()
    {
        QFETCH(bool, novo);
        QFETCH(QString, como);
        QFETCH(int, resposta);
        QFETCH(bool, fechada);
        QFETCH(bool, gravado);
        // The count before editing, to tell whether the answer stored a new case.
        const int antes = casos();
        if (novo) {
            w->B_InsClick();
            digita(w->E_Nome, QStringLiteral("RADIO NOVA"));
            digita(w->E_End, QStringLiteral("Rua Nova 1"));
        } else {
            w->B_AltClick();
            digita(w->E_Nome, QStringLiteral("RADIO MUDADA"));
        }
        // The answer is queued before closing, since the question is asked during the close.
        dialogs().answerQuestion(DialogService::Button(resposta));
        if (como == QLatin1String("close box"))
            w->close();
        else if (como == QLatin1String("Sair1"))
            w->Sair1->trigger();
        else
            QTest::keyClick(w->E_Bairro, Qt::Key_X, Qt::AltModifier);
        // Lets pending events run so the shortcut and the close are handled before checking.
        QTest::qWait(1);
        const auto perguntas = dialogs().interactions(ScriptedDialogService::Kind::Question);
        // Exactly one question is asked, whichever way the window is closed.
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas.first().text, QStringLiteral("Os dados desta Pasta ainda não foram gravados.\r"
                                                        "Deseja gravá-los antes de sair?"));
        QCOMPARE(w->isVisible(), !fechada);
        if (novo)
            QCOMPARE(casos(), gravado ? antes + 1 : antes);
        else
            QCOMPARE(m_f->scalar(QStringLiteral("SELECT Emissora FROM [Cadastro de Clandestinas] WHERE Contador = 1"))
                         .toString(),
                     gravado ? QStringLiteral("RADIO MUDADA") : QStringLiteral("RADIO ALFA"));
        if (!fechada) {
            // Still entering, with the input.
            QVERIFY(w->modo() != TFrm_Cad_Cla::Navegacao);
            QCOMPARE(w->E_Nome->text(), novo ? QStringLiteral("RADIO NOVA") : QStringLiteral("RADIO MUDADA"));
        }
    }

    // Browsing, the window closes without a question; a refused save (a
    // missing name) keeps it open on the input.
    void closingWithoutInputOrWithARefusedSave()
    {
        // Browsing, the close asks nothing and shows nothing.
        w->Sair1->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(dialogs().interactions().isEmpty());
        // The closed window is opened again for the second half.
        w = m_f->abre();
        w->B_InsClick();
        // No name is typed, so the save that the Yes answer starts is refused by the name check.
        digita(w->E_End, QStringLiteral("Rua Nova 1"));
        dialogs().answerQuestion(DialogService::Yes);
        w->Sair1->trigger();
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("O Nome da Emissora deve ser Informado")});
        QVERIFY(w->isVisible());
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Inclusao);
        QCOMPARE(w->E_End->text(), QStringLiteral("Rua Nova 1"));
    }

    // During a log-off the window closes without a question (whether the
    // log-off rejects or closes it), and the input is dropped; a question
    // already up goes away at once.
    void logoffAsksNothing_data()
    {
        // rejeita chooses reject or close after the log-off signal; caixaAberta runs the log-off
        // while a real question box is open.
        QTest::addColumn<bool>("rejeita");
        QTest::addColumn<bool>("caixaAberta");
        QTest::newRow("reject") << true << false;
        QTest::newRow("close") << false << false;
        QTest::newRow("reject, the real question box up") << true << true;
        QTest::newRow("close, the real question box up") << false << true;
    }
    void logoffAsksNothing()
    {
        QFETCH(bool, rejeita);
        QFETCH(bool, caixaAberta);
        // The access object is made before the window so the window can receive its log-off
        // signal.
        TUserControl acesso(m_f->office->ctx());
        w = m_f->abre(); // the window knows the access layer from its creation
        // A real dialog service for the rows that need a real modal question box.
        QtDialogService reais;
        const int antes = casos();
        w->B_InsClick();
        digita(w->E_Nome, QStringLiteral("RADIO NOVA"));
        digita(w->E_End, QStringLiteral("Rua Nova 1"));
        // The log-off signal first, then the way the window is closed.
        auto logoff = [&] {
            emit acesso.loggedOff();
            if (rejeita)
                w->reject();
            else
                w->close();
        };
        // With the real dialogs, Sair1 opens a modal box and runs its own event loop; the zero
        // timer fires inside that loop, waits until the question box is the active modal widget,
        // and logs off from there.
        if (caixaAberta) {
            m_f->office->ctx().setDialogs(&reais);
            bool caixa = false;
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(QApplication::activeModalWidget()
                            && QApplication::activeModalWidget()->objectName() == QLatin1String("QuestionBox"));
                caixa = true;
                logoff();
            });
            // Returns only after the box is gone; the scripted dialogs are then put back for the
            // rest of the test.
            w->Sair1->trigger();
            m_f->office->ctx().setDialogs(&dialogs());
            // Proves the log-off ran while the box was up.
            QVERIFY(caixa);
        } else {
            logoff();
            QVERIFY(dialogs().interactions().isEmpty());
        }
        // The window is closed, no modal box remains, no case was stored, and the shared
        // Cadastro_Aberto flag is cleared.
        QVERIFY(!w->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(casos(), antes);
        QVERIFY(!m_f->office->ctx().shared().Cadastro_Aberto);
    }

    // Apostrophes become '*' in name, address, district, place and history, but the power keeps
    // its apostrophe as typed.
    void newCaseApostrophesAndCuts()
    {
        w->B_InsClick();
        digita(w->E_Nome, QStringLiteral("d'água fm comunitária do povo")); // 30 characters
        digita(w->E_End, QStringLiteral("Rua D'Ajuda 5"));
        digita(w->E_Bairro, QStringLiteral("Olhos D'Água"));
        digita(w->E_Pot, QStringLiteral("5'0"));
        digita(w->E_Freq, QStringLiteral("88.5"));
        digita(w->E_Mov, QStringLiteral("x' , 'y"));
        QCOMPARE(w->E_Nome->text(), QStringLiteral("d*água fm comunitária do povo"));
        // A decimal point in the frequency becomes a comma when the field is left.
        QCOMPARE(w->E_Freq->text(), QStringLiteral("88,5"));
        w->MHis->setFocus();
        // The history is typed key by key, so the apostrophe is replaced as it is typed.
        QTest::keyClicks(w->MHis, QStringLiteral("nota d'ele"));
        w->E_Canal->setFocus();
        QCOMPARE(w->MHis->toPlainText(), QStringLiteral("nota d*ele"));
        w->B_ConfClick();
        QVERIFY2(dialogs().messages().isEmpty(), qPrintable(dialogs().messages().join('|')));
        // The station name is stored with its first 25 characters.
        QCOMPARE(ultimoCaso(QStringLiteral("Emissora, Endereço, Bairro, Potência, \"Freq/Canal\", "
                                           "\"Movimentado Para\", Histórico")),
                 (QStringList{"D*ÁGUA FM COMUNITÁRIA DO ", "Rua D*Ajuda 5", "Olhos D*Água", "5'0", "88,5",
                              "x* , *y", "nota d*ele"}));
    }

    // Choosing a city and a manufacturer stores both name and code; premises index 2 is stored as
    // 'I', state index 1 as '1' and legal action as '1'.
    void newCaseWithCityAndManufacturer()
    {
        w->B_InsClick();
        digita(w->E_Nome, QStringLiteral("RADIO"));
        digita(w->E_End, QStringLiteral("Rua 1"));
        w->DBL_Cid->setCurrentIndex(w->DBL_Cid->findText(QStringLiteral("CONTAGEM")));
        w->DBLFab->setCurrentIndex(w->DBLFab->findText(QStringLiteral("IMPORTADO SEM MARCA")));
        w->tip->setCurrentIndex(2);
        w->Sit->setCurrentIndex(1);
        w->AJ->setChecked(true);
        w->B_ConfClick();
        QCOMPARE(ultimoCaso(QStringLiteral("Cidade, CodCid, Fabricante, CodFab, Tipo, Situacao, \"Ação Judicial\"")),
                 (QStringList{"CONTAGEM", "4", "IMPORTADO SEM MARCA", "3", "I", "1", "1"}));
        // After storing, the chosen city shows in the plain city field of the browsing view.
        QCOMPARE(w->E_Cid->currentText(), QStringLiteral("CONTAGEM"));
    }

    // The trigger is created with the external tool and makes every insertion into the case table
    // fail.
    void refusedInsertKeepsTheCase()
    {
        QVERIFY(sqlite3Tool(QStringLiteral(
            "CREATE TRIGGER recusa BEFORE INSERT ON \"Cadastro de Clandestinas\" "
            "BEGIN SELECT RAISE(ABORT, 'recusado'); END;")));
        w->B_InsClick();
        digita(w->E_Nome, QStringLiteral("RADIO RECUSADA"));
        digita(w->E_End, QStringLiteral("Rua 2"));
        w->B_ConfClick();
        // The database error gives a single message naming the table.
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Ocorreu um erro na Tabela Cadastro de Clandestinasdo Ulvex")});
        QCOMPARE(casos(), 4);
        // Still entering, everything typed kept.
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Inclusao);
        QVERIFY(w->Painel_OK->isVisible() && w->Painel_Dados->isEnabled());
        QCOMPARE(w->E_Nome->text(), QStringLiteral("RADIO RECUSADA"));
        QCOMPARE(w->E_End->text(), QStringLiteral("Rua 2"));
        QVERIFY(w->MHis->toPlainText().startsWith(QStringLiteral("Criada ou Alterada em: ")));
        // Numbering moved the list, but the new case shows no code or folder yet.
        QVERIFY(w->L_Cod->text().isEmpty());
        QVERIFY(w->L_pasta->text().isEmpty());
        // Once the database takes it, the same entry is stored.
        QVERIFY(sqlite3Tool(QStringLiteral("DROP TRIGGER recusa;")));
        dialogs().clear();
        w->B_ConfClick();
        QVERIFY(dialogs().messages().isEmpty());
        QCOMPARE(casos(), 5);
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/") + anoAtual());
        QCOMPARE(w->E_Nome->text(), QStringLiteral("RADIO RECUSADA"));
    }

    void cancelNewCase()
    {
        // The window shows 2/2005 before the insertion starts.
        vaiPara(QStringLiteral("2/2005"));
        w->B_InsClick();
        digita(w->E_Nome, QStringLiteral("DESISTENCIA"));
        // Cancelling returns to browsing with 1/2005 shown, not the case shown before, and writes
        // nothing.
        w->B_CancelClick();
        QVERIFY(navegando());
        QCOMPARE(casos(), 4);
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
        QVERIFY(m_f->comandosLogados().isEmpty());
    }

    // ------------------------------------------------------------ change

    void changeWritesOnlyTheChangedColumn_data()
    {
        // Columns: folder to open, control objectName, value (text for fields, index for combo
        // boxes, item text for lookups, unused for check boxes), expected SET clause, column
        // expression read by the tool, and its expected text.
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("gravado");

        QTest::newRow("name") << "1/2005" << "E_Nome" << "radio beta" << "Emissora='RADIO BETA'" << "Emissora"
                              << "RADIO BETA";
        // A name changed later is stored whole.
        QTest::newRow("long name") << "1/2005" << "E_Nome" << "RADIO COMUNITARIA DO VALE ALTO"
                                   << "Emissora='RADIO COMUNITARIA DO VALE ALTO'" << "Emissora"
                                   << "RADIO COMUNITARIA DO VALE ALTO";
        // The frequency is written with a decimal comma, as on insertion.
        QTest::newRow("frequency") << "1/2005" << "E_Freq" << "88.5" << "[Freq/Canal]='88,5'" << "\"Freq/Canal\""
                                   << "88,5";
        // In the district an apostrophe becomes '*'; in the power it is kept and doubled inside
        // the SQL literal, and stored as one.
        QTest::newRow("district with quote") << "1/2005" << "E_Bairro" << "D'Ávila" << "Bairro='D*Ávila'"
                                             << "Bairro" << "D*Ávila";
        QTest::newRow("power with quote") << "1/2005" << "E_Pot" << "1'0" << "[Potência]='1''0'" << "Potência"
                                          << "1'0";
        // "Movimentado para" is written with 29 characters on a change.
        QTest::newRow("moved to") << "1/2005" << "E_Mov" << "PROCURADORIA DA REPUBLICA MG01"
                                  << "[Movimentado Para]='PROCURADORIA DA REPUBLICA MG0'" << "\"Movimentado Para\""
                                  << "PROCURADORIA DA REPUBLICA MG0";
        QTest::newRow("seal") << "2/2005" << "E_Lacre" << "998877" << "[Nº de Lacre]='998877'" << "\"Nº de Lacre\""
                              << "998877";
        // Ticking "Lacrada" on a case with legal action writes Deslacre 1.
        QTest::newRow("sealed") << "2/2005" << "Lac" << "" << "Deslacre='1'" << "Deslacre" << "1";
        QTest::newRow("legal action") << "1/2005" << "AJ" << "" << "[Ação Judicial]='1'" << "\"Ação Judicial\""
                                      << "1";
        QTest::newRow("state") << "2/2005" << "Sit" << "2" << "Situacao='2'" << "Situacao" << "2";
        // Premises index 3 is stored as 'O'.
        QTest::newRow("premises") << "1/2005" << "tip" << "3" << "Tipo='O'" << "Tipo" << "O";
        QTest::newRow("criterion") << "1/2005" << "CBcrit" << "0" << "[Critérios]='0'" << "Critérios" << "0";
        // A city writes both its code and its name; the tool reads them joined by a comma.
        QTest::newRow("city") << "2/2005" << "DBL_Cid" << "CONTAGEM" << "CodCid='4',Cidade='CONTAGEM'"
                              << "CodCid || ',' || Cidade" << "4,CONTAGEM";
        QTest::newRow("manufacturer") << "1/2005" << "DBLFab" << "SEM IDENTIFICAÇÃO"
                                      << "CodFab='1',Fabricante='SEM IDENTIFICAÇÃO'"
                                      << "CodFab || ',' || Fabricante" << "1,SEM IDENTIFICAÇÃO";
    }

    // Each row changes one control on its case and checks the single UPDATE, the stored value and
    // the return to browsing on the same folder.
    void changeWritesOnlyTheChangedColumn()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, controle);
        QFETCH(QString, valor);
        QFETCH(QString, set);
        QFETCH(QString, coluna);
        QFETCH(QString, gravado);
        vaiPara(pasta);
        // The case's Contador, shown by the window, is the key of the expected WHERE clause.
        const QString contador = w->L_Cod->text();
        w->B_AltClick();
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Alteracao);
        QWidget* c = w->findChild<QWidget*>(controle);
        QVERIFY(c);
        // The control is found by objectName and worked according to its type.
        if (auto* e = qobject_cast<QLineEdit*>(c)) {
            digita(e, valor);
        } else if (auto* b = qobject_cast<QCheckBox*>(c)) {
            b->setFocus();
            // The click lands near the left edge, on the box, at half the height, so it toggles as
            // a user's click.
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            w->E_Canal->setFocus();
        } else if (auto* l = qobject_cast<DBLookupComboBox*>(c)) {
            l->setFocus();
            const int i = l->findText(valor);
            l->setCurrentIndex(i);
            // setCurrentIndex alone does not emit activated, which Qt sends only on user choice,
            // so it is emitted by hand for the window's handler.
            emit l->activated(i);
            w->E_Canal->setFocus();
        } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
            cb->setFocus();
            cb->setCurrentIndex(valor.toInt());
            emit cb->activated(valor.toInt());
            w->E_Canal->setFocus();
        }
        w->B_ConfClick();
        QVERIFY2(dialogs().messages().isEmpty(), qPrintable(dialogs().messages().join('|')));
        // Exactly one statement, setting only the changed columns for this case.
        QCOMPARE(m_f->comandosLogados(),
                 QStringList{QStringLiteral("UPDATE [Cadastro de Clandestinas] SET ") + set
                             + QStringLiteral(" WHERE [Cadastro de Clandestinas].Contador =") + contador});
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT ") + coluna
                                      + QStringLiteral(" FROM \"Cadastro de Clandestinas\" WHERE Contador = ")
                                      + contador),
                 gravado);
        QVERIFY(navegando());
        QCOMPARE(w->L_pasta->text(), pasta);
    }

    // The date is set while the editor has focus, and focus then moves on so the change is taken.
    void changeOpeningDate()
    {
        w->B_AltClick();
        w->Dt_Ini->setFocus();
        w->Dt_Ini->setDate(QDate(2005, 1, 11));
        w->E_Nome->setFocus();
        w->B_ConfClick();
        // The statement writes the date as dd/MM/yyyy while the tool reads it back as yyyy-MM-dd,
        // and the field keeps the new date.
        QCOMPARE(m_f->comandosLogados(),
                 QStringList{QStringLiteral("UPDATE [Cadastro de Clandestinas] SET [Data de Abertura]='11/01/2005' "
                                            "WHERE [Cadastro de Clandestinas].Contador =1")});
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT \"Data de Abertura\" FROM \"Cadastro de "
                                                     "Clandestinas\" WHERE Contador = 1")),
                 QStringLiteral("2005-01-11"));
        QCOMPARE(w->Dt_Ini->date(), QDate(2005, 1, 11));
    }

    // Text is appended at the end of case 1's history, which starts as "historico um".
    void changeHistory()
    {
        w->B_AltClick();
        w->MHis->setFocus();
        w->MHis->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->MHis, QStringLiteral(" e mais"));
        w->E_Nome->setFocus();
        w->B_ConfClick();
        // The new history is written to both MHis and Histórico in one statement.
        QCOMPARE(m_f->comandosLogados(),
                 QStringList{QStringLiteral("UPDATE [Cadastro de Clandestinas] SET MHis='historico um e mais',"
                                            "[Histórico]='historico um e mais' WHERE [Cadastro de "
                                            "Clandestinas].Contador =1")});
        QCOMPARE(w->MHis->toPlainText(), QStringLiteral("historico um e mais"));
    }

    // Case 2 has NULL power, seal and state, so its fields show placeholders.
    void changeNothing()
    {
        vaiPara(QStringLiteral("2/2005"));
        w->B_AltClick();
        // Passing through fields, even those showing a placeholder, changes nothing.
        for (QWidget* c : std::initializer_list<QWidget*>{w->E_Nome, w->E_Pot, w->E_Cep, w->E_Lacre, w->tip,
                                                          w->Sit, w->CBcrit, w->DBL_Cid, w->DBLFab, w->Lac,
                                                          w->AJ, w->MHis, w->E_Mov})
            c->setFocus();
        // Focus ends on the name so the last control passed through is left too.
        w->E_Nome->setFocus();
        w->B_ConfClick();
        // Confirming with no change gives this message, runs no statement and returns to browsing.
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Você não fez nenhuma alteração")});
        QVERIFY(m_f->comandosLogados().isEmpty());
        QVERIFY(navegando());
        // The placeholders are not stored: the NULL columns stay NULL and Tipo keeps 'X'.
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT quote(Potência) || quote(\"Nº de Lacre\") || "
                                                     "quote(Tipo) || quote(Situacao) FROM \"Cadastro de "
                                                     "Clandestinas\" WHERE Contador = 2")),
                 QStringLiteral("NULLNULL'X'NULL"));
    }

    // Case 2 has a city name (BETIM) but no city code, so the lookup shows no entry.
    void changeWithoutCityChoiceLeavesTheCodesAlone()
    {
        vaiPara(QStringLiteral("2/2005"));
        w->B_AltClick();
        QCOMPARE(w->DBL_Cid->currentIndex(), -1);
        // Focus passes through the lookup without choosing, before and after the name is typed.
        w->DBL_Cid->setFocus();
        digita(w->E_Nome, QStringLiteral("SAO JOSE FM"));
        w->DBL_Cid->setFocus();
        w->E_Canal->setFocus();
        w->B_ConfClick();
        // The single UPDATE carries neither city nor manufacturer codes, and the stored city name
        // and NULL code are unchanged.
        const QStringList comandos = m_f->comandosLogados();
        QCOMPARE(comandos.size(), 1);
        QVERIFY(!comandos.first().contains(QStringLiteral("CodCid")));
        QVERIFY(!comandos.first().contains(QStringLiteral("CodFab")));
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT Emissora || '|' || Cidade || '|' || "
                                                     "quote(CodCid) FROM \"Cadastro de Clandestinas\" "
                                                     "WHERE Contador = 2")),
                 QStringLiteral("SAO JOSE FM|BETIM|NULL"));
    }

    void changeShowsTheCaseAgainInAnotherOrder()
    {
        // Sorting by station name changes the order of the list before going to the case.
        w->LGeralTitleClick(QStringLiteral("Emissora"));
        vaiPara(QStringLiteral("3/2005"));
        w->B_AltClick();
        // Starting the change records the folder in the shared state and sets the flag to find it
        // again.
        QCOMPARE(m_f->office->ctx().shared().Pasta_Atual, QStringLiteral("3/2005"));
        QVERIFY(m_f->office->ctx().shared().Relocalizar_Pasta);
        digita(w->E_Bairro, QStringLiteral("Novo Bairro"));
        w->B_ConfClick();
        // After confirming, the same folder is shown with its new district, and the flag is
        // cleared.
        QCOMPARE(w->L_pasta->text(), QStringLiteral("3/2005"));
        QCOMPARE(w->E_Bairro->text(), QStringLiteral("Novo Bairro"));
        QVERIFY(!m_f->office->ctx().shared().Relocalizar_Pasta);
    }

    void changeEndsASearchResult()
    {
        // "0" makes the search not exact, so a part of the name finds the case.
        m_f->office->ctx().config().PesquisaExata = QStringLiteral("0");
        dialogs().answerInput(QStringLiteral("São José"));
        w->B_LocClick();
        // The search leaves a filter on the list; starting a change ends it and goes to the first
        // page.
        QVERIFY(w->filtroAtivo);
        w->B_AltClick();
        QVERIFY(!w->filtroAtivo);
        QCOMPARE(w->Pag_Control->currentIndex(), 0);
        // After cancelling, all four cases are listed again, the found case 2/2005 stays shown and
        // the search panel is hidden.
        w->B_CancelClick();
        QCOMPARE(m_f->dm().QUlvex->recordCount(), 4);
        QCOMPARE(w->L_pasta->text(), QStringLiteral("2/2005"));
        QVERIFY(!w->P_Loc->isVisible());
    }

    void refusedChange()
    {
        // The trigger makes every update of the case table fail.
        QVERIFY(sqlite3Tool(QStringLiteral(
            "CREATE TRIGGER recusa BEFORE UPDATE ON \"Cadastro de Clandestinas\" "
            "BEGIN SELECT RAISE(ABORT, 'recusado'); END;")));
        w->B_AltClick();
        digita(w->E_Nome, QStringLiteral("OUTRO NOME"));
        w->B_ConfClick();
        // A failed change gives this message, returns to browsing and shows the stored name again.
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Não Foi possível Fazer a alteração solicitada tente novamente")});
        QVERIFY(navegando());
        QCOMPARE(w->E_Nome->text(), QStringLiteral("RADIO ALFA"));
        // One line is written to the office log, prefixed with the user and the update error text.
        const QStringList log = m_f->office->logLines();
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith(QStringLiteral("fiscal1 Erro de Atualização ")));
    }

    void statementShownFirstWhenAsked()
    {
        // With DM_Mostra_SQL set to 1, the statement is shown as a message before it runs.
        m_f->office->ctx().config().DM_Mostra_SQL = 1;
        w->B_AltClick();
        digita(w->E_Fone, QStringLiteral("(31)1111-2222"));
        w->B_ConfClick();
        // The statement is the only message, so the change itself shows none.
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Fone='(31)1111-2222' "
                                            "WHERE [Cadastro de Clandestinas].Contador =1")});
    }

    // ------------------------------------------------------------ deletion

    void deletion_data()
    {
        // The password is compared without case; a shorter or empty one is refused with a message,
        // and No deletes nothing and shows nothing.
        QTest::addColumn<QString>("senha");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("apagado");
        QTest::addColumn<QStringList>("mensagens");
        QTest::newRow("lower case password")
            << "kt47pw" << int(DialogService::Yes) << true << QStringList{"Deletado Com Sucesso"};
        QTest::newRow("upper case password")
            << "KT47PW" << int(DialogService::Yes) << true << QStringList{"Deletado Com Sucesso"};
        QTest::newRow("answer no") << "KT47PW" << int(DialogService::No) << false << QStringList{};
        QTest::newRow("wrong password") << "KT47P" << int(DialogService::Yes) << false
                                        << QStringList{"Você não tem Altorização para DELETAR PASTAS"};
        QTest::newRow("no password") << "" << int(DialogService::Yes) << false
                                     << QStringList{"Você não tem Altorização para DELETAR PASTAS"};
    }

    void deletion()
    {
        QFETCH(QString, senha);
        QFETCH(int, resposta);
        QFETCH(bool, apagado);
        QFETCH(QStringList, mensagens);
        // Both answers are queued before the click; deletion asks for the password in an input box
        // and then for confirmation.
        dialogs().answerInput(senha);
        dialogs().answerQuestion(DialogService::Button(resposta));
        w->B_DelClick();
        // The first input is the password prompt with its title and text.
        const auto input = dialogs().interactions(ScriptedDialogService::Kind::Input);
        QCOMPARE(input.first().title, QStringLiteral("Senha"));
        QCOMPARE(input.first().text, QStringLiteral("Entre com a Senha de Autorização."));
        QCOMPARE(dialogs().messages(), mensagens);
        const QString pasta = QStringLiteral("1/2005");
        // Case 1, folder 1/2005, is deleted from four, leaving three.
        QCOMPARE(casos(), apagado ? 3 : 4);
        // The case's inspections, complaints and letters to the police and to
        // the complainant go with it; the other related records stay.
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Fiscalização"), pasta), apagado ? 0 : 2);
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Novas Denúncias"), pasta), apagado ? 0 : 1);
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Ofícios à DPF"), pasta), apagado ? 0 : 1);
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Ofícios ao Reclamante"), pasta), apagado ? 0 : 1);
        // These three child tables keep their rows after deletion.
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Ofícios á Emissora"), pasta), 1);
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Representação"), pasta), 1);
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Vistorias Prévias"), pasta), 1);
        QVERIFY(navegando());
        if (apagado) {
            // The four child tables are emptied by folder before the case is deleted by Contador,
            // each statement with the bound value pCampo.
            QCOMPARE(m_f->comandosLogados(),
                     (QStringList{"Delete * from [Clan_Fiscalização] Where Pasta= :pCampo ",
                                  "Delete * from [Clan_Novas Denúncias] Where Pasta= :pCampo ",
                                  "Delete * from [Clan_Ofícios à DPF] Where Pasta= :pCampo ",
                                  "Delete * from [Clan_Ofícios ao Reclamante] Where Pasta= :pCampo ",
                                  "Delete * from [Cadastro de Clandestinas] Where Contador= :pCampo "}));
            // There is no case below the first: the first of the list is shown.
            QCOMPARE(w->L_pasta->text(), QStringLiteral("2/2005"));
        } else {
            // Without deletion no statement is logged and the case stays shown.
            QVERIFY(m_f->comandosLogados().isEmpty());
            QCOMPARE(w->L_pasta->text(), pasta);
        }
    }

    void deletionShowsTheCaseBelow()
    {
        // The third case of four is deleted.
        vaiPara(QStringLiteral("3/2005"));
        dialogs().answerInput(QStringLiteral("kt47pw"));
        dialogs().answerQuestion(DialogService::Yes);
        w->B_DelClick();
        QCOMPARE(casos(), 3);
        // The window moves to the case below, 2/2005, shown as second of the three left.
        QCOMPARE(w->L_pasta->text(), QStringLiteral("2/2005"));
        QCOMPARE(w->LReg->text(), QStringLiteral("Reg 2/3"));
    }

    void refusedDeletionLeavesEverything()
    {
        // The trigger makes the deletion of the case itself fail, after its child rows were
        // deleted.
        QVERIFY(sqlite3Tool(QStringLiteral(
            "CREATE TRIGGER recusa BEFORE DELETE ON \"Cadastro de Clandestinas\" "
            "BEGIN SELECT RAISE(ABORT, 'recusado'); END;")));
        dialogs().answerInput(QStringLiteral("kt47pw"));
        dialogs().answerQuestion(DialogService::Yes);
        w->B_DelClick();
        // The database error and the deletion failure each give a message, in this order.
        QCOMPARE(dialogs().messages(),
                 (QStringList{"Ocorreu um erro na Tabela Cadastro de Clandestinasdo Ulvex",
                              "Não Foi Possível Deletar este Registro"}));
        QCOMPARE(casos(), 4);
        // The child rows deleted before the refusal are back.
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT Count(*) FROM \"Clan_Fiscalização\" WHERE Pasta = '1/2005'")),
                 QStringLiteral("2"));
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT Count(*) FROM \"Clan_Novas Denúncias\" WHERE Pasta = '1/2005'")),
                 QStringLiteral("1"));
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT Count(*) FROM \"Clan_Ofícios à DPF\" WHERE Pasta = '1/2005'")),
                 QStringLiteral("1"));
        // The window browses again on the same case.
        QVERIFY(navegando());
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
    }
};

// Creates the application and runs every private slot as a test, each between init and cleanup.
QTEST_MAIN(TestCadClaEdicao)
#include "tst_cad_cla_edicao.moc"
