// The registry's related records: the seven grids of the page "Histórico",
// their popup and the date dialog in its grid and mode variants, with the
// rows each statement writes.

#include "tests/registry/RegistroFixture.h"

#include "core/AppContext.h"
#include "dataui/dataaware/DBGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace ulvex;
using ulvex::test::RegistroFixture;

namespace {

struct Grade {
    const char* tabela;
    const char* coluna; // the date column
};

// Indexed by grid number, as passed to w->grade(n) and linhas(n, ...); every call here uses 1 to
// 7, so slot 0 is never read. Names must match the database exactly, including the "á" of the
// station table against the "à" of its column, as the expected commands below show.
const Grade kGrades[8] = {
    {"", ""},
    {"Clan_Fiscalização", "Data de Fiscalização"},
    {"Clan_Novas Denúncias", "Data de Nova Denúncia"},
    {"Clan_Ofícios à DPF", "Data Ofício DPF"},
    {"Clan_Ofícios á Emissora", "Data Ofício à Emissora"},
    {"Clan_Ofícios ao Reclamante", "Data Ofício ao Reclamante"},
    {"Clan_Representação", "Data Representação"},
    {"Clan_Vistorias Prévias", "Data da Vistoria Prévia"},
};

// Parses day-first text, so "05/03/2006" gives 5 March 2006; text in another shape gives an
// invalid QDate, which then fails every comparison it is used in.
QDate d(const char* texto)
{
    return QDate::fromString(QString::fromLatin1(texto), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Each test function runs on a fresh fixture built in init() and dropped in cleanup(), so rows
// written by one case never reach the next; the data-driven cases get a fresh fixture per data row
// as well.
class TestHisData : public QObject {
    Q_OBJECT

private:
    // Owns the database and the form; w below points into it and must not be used after reset.
    std::unique_ptr<RegistroFixture> m_f;
    TFrm_Cad_Cla* w = nullptr;

    // Answers are queued here before the action that asks, and every question and message shown is
    // recorded for the checks that follow.
    ScriptedDialogService& dialogs() { return m_f->dialogs(); }

    // Reaches a folder through the locate button, whose input prompt is answered with pasta,
    // checks the label to prove the folder was found, then switches to the page "Histórico". The
    // dialog record and the command log are cleared at the end, so later assertions see only what
    // the test itself causes.
    void vaiPara(const QString& pasta)
    {
        // Queued before the click, since the click asks for the folder at once.
        dialogs().answerInput(pasta);
        w->BtnLocPastaClick();
        QCOMPARE(w->L_pasta->text(), pasta);
        w->Pag_Control->setCurrentWidget(w->Pag_His);
        // Lets pending events run so the grids of the new page are shown and laid out before clica
        // reads their cell rectangles.
        QTest::qWait(10);
        dialogs().clear();
        m_f->office->clearLog();
    }

    // Clicks a cell of grid n (row, column of the model).
    void clica(int n, int linha, int coluna)
    {
        // Grid n as numbered in kGrades; the popup acts on whichever grid gradeAtiva names.
        DBGrid* g = w->grade(n);
        const QModelIndex idx = g->model()->index(linha, coluna);
        QVERIFY(idx.isValid());
        // The cell is scrolled into view first, so its visual rectangle lies inside the viewport
        // and the click lands on it.
        g->scrollTo(idx);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
        // Clicking must make grid n the active one, otherwise the following popup action would
        // work on another table.
        QCOMPARE(w->gradeAtiva, n);
    }

    // Rows of a child table for a folder, "date|letter" or "date|outcome", as
    // the stock sqlite3 tool reads them, in date order.
    QStringList linhas(int n, const QString& pasta, const QString& segunda)
    {
        // For n = 3, pasta "12/2006" and segunda "\"Nun Ofício\"" this builds SELECT "Data Ofício
        // DPF", "Nun Ofício" FROM "Clan_Ofícios à DPF" WHERE Pasta = '12/2006' ORDER BY 1; the
        // tool joins the columns with '|', giving lines such as "2006-03-05|0001/2006". Dates come
        // back in ISO form, so sorting on column 1 is chronological.
        const QString out = m_f->office->sqlite3(
            QStringLiteral("SELECT \"") + QString::fromUtf8(kGrades[n].coluna) + QStringLiteral("\", ")
            + segunda + QStringLiteral(" FROM \"") + QString::fromUtf8(kGrades[n].tabela)
            + QStringLiteral("\" WHERE Pasta = '") + pasta + QStringLiteral("' ORDER BY 1"));
        // No output means no rows; splitting an empty string would give one empty line, so that
        // case returns an empty list instead.
        return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    // A fixture that failed to build reports the office error as the failure text.
    void init()
    {
        m_f = std::make_unique<RegistroFixture>();
        QVERIFY2(m_f->ok, qPrintable(m_f->office->error()));
        // Another case with an inspection on the same date as one of 1/2005,
        // and a complaint of its own.
        QVERIFY(m_f->exec(QStringLiteral("INSERT INTO [Clan_Fiscalização] (Pasta, [Data de Fiscalização], "
                                         "Resultado) VALUES ('2/2005', '05/03/2006', 'LACRADO')")));
        // Gives 2/2005 a complaint on 01/02/2005, the same date as the complaint of 1/2005, so the
        // complaint tests can show that only the chosen case changes.
        QVERIFY(m_f->exec(QStringLiteral("INSERT INTO [Clan_Novas Denúncias] (Pasta, [Data de Nova Denúncia]) "
                                         "VALUES ('2/2005', '01/02/2005')")));
        // Opened after the inserts, so the form loads them with the rest of the data.
        w = m_f->abre();
    }

    void cleanup()
    {
        // The fixture is dropped first; w is then cleared so no test can reach the destroyed form.
        m_f.reset();
        w = nullptr;
    }

    // ------------------------------------------------------------ inserting

    void insertDate_data()
    {
        // One row per grid with a single date: expected title, label, whether the outcome box
        // shows, confirmation text, the one logged command, the extra columns to read back and the
        // row they must give. Grid 2 is absent because complaints use their own mode, tested in
        // newComplaint.
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("segunda");
        QTest::addColumn<QString>("linha");

        // Only the inspection question carries the date, and only its command writes both the
        // outcome and the letter number.
        QTest::newRow("inspection")
            << 1 << "Cadastro de Data de Fiscalização." << "Data da Fiscalização" << true
            << "Confima Inclusão desta DATA: 05/03/2006?"
            << "insert into [Clan_Fiscalização](Pasta, [Data de Fiscalização],Resultado, [Nun Ofício]) "
               "values('12/2006', '05/03/2006','APREENDIDA' ,'0001/2006')"
            << "Resultado || '|' || \"Nun Ofício\"" << "2006-03-05|APREENDIDA|0001/2006";
        QTest::newRow("letter to the police")
            << 3 << "Cadastro de Ofícios à DPF. (Incluir Data)" << "Data de Envio de Ofícios a DPF" << false
            << "Confima Inclusão desta DATA?"
            << "insert into [Clan_Ofícios à DPF](Pasta, [Data Ofício DPF], [Nun Ofício]) "
               "values('12/2006', '05/03/2006', '0001/2006')"
            << "\"Nun Ofício\"" << "2006-03-05|0001/2006";
        QTest::newRow("letter to the station")
            << 4 << "Cadastro de Ofícios à Emissora. (Inserir Data)" << "Data de Envio de Ofícios a Emissora"
            << false << "Confima Inclusão desta DATA?"
            << "insert into [Clan_Ofícios á Emissora](Pasta, [Data Ofício à Emissora],[Nun Ofício]) "
               "values('12/2006', '05/03/2006','0001/2006')"
            << "\"Nun Ofício\"" << "2006-03-05|0001/2006";
        QTest::newRow("letter to the complainant")
            << 5 << "Cadastro de Ofícios ao Reclamante. (Inserir Data)" << "Data de Envio de Ofícios ao Reclamante"
            << false << "Confima Inclusão desta DATA?"
            << "insert into [Clan_Ofícios ao Reclamante](Pasta, [Data Ofício ao Reclamante],[Nun Ofício]) "
               "values('12/2006', '05/03/2006','0001/2006')"
            << "\"Nun Ofício\"" << "2006-03-05|0001/2006";
        QTest::newRow("representation")
            << 6 << "Cadastro de Data de Representação. (Inserir Data)" << "Data da Representação" << false
            << "Confima Inclusão desta DATA?"
            << "insert into [Clan_Representação](Pasta, [Data Representação],[Nun Ofício]) "
               "values('12/2006', '05/03/2006','0001/2006')"
            << "\"Nun Ofício\"" << "2006-03-05|0001/2006";
        // The prior inspection writes Situação and no letter number, although the dialog is given
        // one.
        QTest::newRow("prior inspection")
            << 7 << "Cadastro de Data de Vistoria Prévia. (Inserir Data)" << "Data da Vistoria" << true
            << "Confima Inclusão desta DATA?"
            << "insert into [Clan_Vistorias Prévias](Pasta,[Data da Vistoria Prévia], Situação) "
               "values('12/2006', '05/03/2006','APREENDIDA' )"
            << "Situação" << "2006-03-05|APREENDIDA";
    }

    // Focus alone makes a grid active here, without a click. The Yes is queued before the dialog
    // opens because the confirmation is asked when OK is pressed.
    void insertDate()
    {
        QFETCH(int, grade);
        QFETCH(QString, titulo);
        QFETCH(QString, rotulo);
        QFETCH(bool, resultado);
        QFETCH(QString, pergunta);
        QFETCH(QString, comando);
        QFETCH(QString, segunda);
        QFETCH(QString, linha);
        vaiPara(QStringLiteral("12/2006"));
        w->grade(grade)->setFocus();
        QCOMPARE(w->gradeAtiva, grade);
        dialogs().answerQuestion(DialogService::Yes);
        // comDialogo fires the action, runs the lambda on the dialog it opens and returns whether
        // a dialog was shown at all.
        const bool visto = m_f->comDialogo(w->InserirData1, [&](TFrm_His_Data& dlg) {
            QCOMPARE(dlg.windowTitle(), titulo);
            QCOMPARE(dlg.LData->text(), rotulo);
            QVERIFY(dlg.LData->isVisible());
            QCOMPARE(dlg.DBResultado->isVisible(), resultado);
            // In the single-date mode the second date editor stays hidden and the dialog starts on
            // today's date.
            QVERIFY(dlg.Data1->isHidden());
            QCOMPARE(dlg.Data->date(), QDate::currentDate());
            dlg.Data->setDate(d("05/03/2006"));
            dlg.E_Oficio->setText(QStringLiteral("0001/2006"));
            if (resultado)
                dlg.DBResultado->setCurrentIndex(dlg.DBResultado->model()->index(1, 1));
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
            QVERIFY(!dlg.isVisible());
        });
        QVERIFY(visto);
        const auto perguntas = dialogs().interactions(ScriptedDialogService::Kind::Question);
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas.first().text, pergunta);
        // The command is logged with the date as typed, dd/MM/yyyy, while the row reads back in
        // ISO form.
        QCOMPARE(m_f->comandosLogados(), QStringList{comando});
        QCOMPARE(linhas(grade, QStringLiteral("12/2006"), segunda), QStringList{linha});
        // The grid shows the new row.
        QCOMPARE(w->grade(grade)->model()->rowCount(), 1);
        // The prior-inspection grid also feeds the date on the page "Cadastro", shown with white
        // text.
        if (grade == 7) {
            QCOMPARE(w->Dt_Vis->date(), d("05/03/2006"));
            QCOMPARE(w->Dt_Vis->property("corTexto").toString(), QColor(Qt::white).name());
        }
    }

    // The prior-inspection date on the page "Cadastro" is the earliest one,
    // after loading the case and after the date dialog alike.
    void priorInspectionDateIsTheEarliest()
    {
        vaiPara(QStringLiteral("1/2005"));
        // The earliest prior inspection of 1/2005 in the fixture.
        QCOMPARE(w->Dt_Vis->date(), d("07/03/2005"));
        w->grade(7)->setFocus();
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(m_f->comDialogo(w->InserirData1, [&](TFrm_His_Data& dlg) {
            // A date earlier than 07/03/2005, so it must become the shown one.
            dlg.Data->setDate(d("01/03/2005"));
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        QCOMPARE(w->Dt_Vis->date(), d("01/03/2005"));
        QCOMPARE(w->Dt_Vis->property("corTexto").toString(), QColor(Qt::white).name());
        // The check of L_pasta proves these two clicks end back on 1/2005, so the date read next
        // comes from reloading the case and not from the dialog.
        w->SP_LClick();
        w->SP_FClick();
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
        QCOMPARE(w->Dt_Vis->date(), d("01/03/2005"));
    }

    // The letter number holds what its column holds: 30 characters.
    void letterNumberIsLimited()
    {
        vaiPara(QStringLiteral("12/2006"));
        w->grade(3)->setFocus();
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(m_f->comDialogo(w->InserirData1, [&](TFrm_His_Data& dlg) {
            QCOMPARE(dlg.E_Oficio->maxLength(), 30);
            dlg.E_Oficio->setFocus();
            // Forty characters are typed; the line edit keeps the first 30 and drops the rest.
            QTest::keyClicks(dlg.E_Oficio, QString(40, QLatin1Char('9')));
            QCOMPARE(dlg.E_Oficio->text(), QString(30, QLatin1Char('9')));
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        // No error message means the statement was accepted.
        QVERIFY(dialogs().messages().isEmpty());
        QCOMPARE(linhas(3, QStringLiteral("12/2006"), QStringLiteral("\"Nun Ofício\"")).size(), 1);
        // endsWith because each line starts with the date and the separator.
        QVERIFY(linhas(3, QStringLiteral("12/2006"), QStringLiteral("\"Nun Ofício\"")).first().endsWith(QString(30, QLatin1Char('9'))));
    }

    void insertAnsweredNoWritesNothing()
    {
        vaiPara(QStringLiteral("12/2006"));
        // DBODPF is the grid whose table is checked below; focusing it makes it active for the
        // popup.
        w->DBODPF->setFocus();
        // Answering No must leave the table untouched while still closing the dialog.
        dialogs().answerQuestion(DialogService::No);
        QVERIFY(m_f->comDialogo(w->InserirData1, [](TFrm_His_Data& dlg) {
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
            QVERIFY(!dlg.isVisible()); // OK closes whatever the answer
        }));
        QVERIFY(m_f->comandosLogados().isEmpty());
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Ofícios à DPF"), QStringLiteral("12/2006")), 0);
    }

    void cancelWritesNothing()
    {
        vaiPara(QStringLiteral("12/2006"));
        w->DBFiscal->setFocus();
        // No answer is queued: Cancel must close without asking anything.
        QVERIFY(m_f->comDialogo(w->InserirData1, [](TFrm_His_Data& dlg) {
            QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
        }));
        // An empty record proves no question was asked, not only that nothing was written.
        QVERIFY(dialogs().interactions().isEmpty());
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Fiscalização"), QStringLiteral("12/2006")), 0);
    }

    void refusedStatement()
    {
        // A folder number too long for the representations' folder column.
        QVERIFY(m_f->exec(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Pasta = '12345678/2006' "
                                         "WHERE Contador = 4")));
        // Reloads the case list so the renamed folder can be found by vaiPara.
        w->BtnRefrehClick();
        vaiPara(QStringLiteral("12345678/2006"));
        w->DBRepresenta->setFocus();
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(m_f->comDialogo(w->InserirData1, [](TFrm_His_Data& dlg) {
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        // The failure is reported once, with a carriage return between the two sentences.
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Não foi possível EXECUTAR AÇÃO NO BANCO DE DADOS da forma "
                                            "necessária\rContacte o Administrador do Banco de Dados")});
        const QStringList log = m_f->comandosLogados();
        QCOMPARE(log.size(), 1);
        // The failed statement is still logged, prefixed with "Erro!" and three spaces.
        QVERIFY(log.first().startsWith(QStringLiteral("Erro!   insert into [Clan_Representação]")));
        // The grid is reloaded and shows no row, as none was stored.
        QCOMPARE(w->DBRepresenta->model()->rowCount(), 0);
    }

    // While a new case is entered, the page "Histórico" still shows the case
    // of before: its popup writes nothing for either case.
    void noDatesWhileANewCaseIsEntered_data()
    {
        // Each row tries one of the two popup actions; both must stay inert.
        QTest::addColumn<bool>("alterar");
        QTest::newRow("Inserir Data") << false;
        QTest::newRow("Alterar Data") << true;
    }

    void noDatesWhileANewCaseIsEntered()
    {
        QFETCH(bool, alterar);
        vaiPara(QStringLiteral("1/2005"));
        // Starts the entry of a new case; the page is selected again so the grids are visible for
        // clica.
        w->B_InsClick();
        w->Pag_Control->setCurrentWidget(w->Pag_His);
        QTest::qWait(10);
        clica(3, 0, 0);
        // Both popup actions are disabled, and Qt does nothing when a disabled QAction is
        // triggered, so comDialogo sees no dialog and the lambda never runs.
        QVERIFY(!w->InserirData1->isEnabled() && !w->AlterarData1->isEnabled());
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(!m_f->comDialogo(alterar ? w->AlterarData1 : w->InserirData1,
                                 [](TFrm_His_Data& dlg) { dlg.BtnOkClick(); }));
        QVERIFY(m_f->comandosLogados().isEmpty());
        // The fixture's single DPF letter of 1/2005 is still there, alone.
        QCOMPARE(m_f->conta(QStringLiteral("Clan_Ofícios à DPF"), QStringLiteral("1/2005")), 1);
        // Once the entry is cancelled the popup works again.
        w->B_CancelClick();
        QVERIFY(w->InserirData1->isEnabled() && w->AlterarData1->isEnabled());
    }

    // ------------------------------------------------------------ changing

    void changeDate_data()
    {
        // One row per grid with a single date: which row to click, the new date, expected title,
        // confirmation text, the one logged command, the extra columns to read back and every row
        // of 1/2005 after the change.
        QTest::addColumn<int>("grade");
        QTest::addColumn<int>("linha");
        QTest::addColumn<QString>("nova");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("segunda");
        QTest::addColumn<QStringList>("linhas");

        // 05/03/2006 to 06/03/2006 compares with #03/05/2006#, month first,
        // and changes only the rows of the case.
        QTest::newRow("inspection")
            << 1 << 0 << "06/03/2006" << "Cadastro de Data de Fiscalização."
            << "Confima Alteração Desta DATA: 05/03/2006 por 06/03/2006?"
            << "UPDATE [Clan_Fiscalização]SET [Data de Fiscalização] = '06/03/2006', Resultado = 'LACRADO' "
               "WHERE [Clan_Fiscalização].pasta = '1/2005' and [Clan_Fiscalização].[Data de Fiscalização] = "
               "#03/05/2006# and [Clan_Fiscalização].ID = 1"
            << "Resultado" << QStringList{"2006-03-06|LACRADO", "2006-04-10|APREENDIDA"};
        // The confirmation texts differ from grid to grid in spacing and punctuation, and the
        // checks compare them exactly.
        QTest::newRow("letter to the police")
            << 3 << 0 << "04/03/2005" << "Cadastro de Ofícios à DPF. (Alterar Data)"
            << "Confima Alteração desta DATA:03/03/2005 por 04/03/2005 ?"
            << "UPDATE [Clan_Ofícios à DPF] SET  [Data Ofício DPF] = '04/03/2005', [Nun Ofício] = 'N9' Where "
               "[Clan_Ofícios à DPF].Pasta = '1/2005' and [Clan_Ofícios à DPF].[Data Ofício DPF] = #03/03/2005# "
               "and [Clan_Ofícios à DPF].ID = 1"
            << "\"Nun Ofício\"" << QStringList{"2005-03-04|N9"};
        QTest::newRow("letter to the station")
            << 4 << 0 << "05/04/2005" << "Cadastro de Ofícios à Emissora. (Alterar Data)"
            << "Confima Alteração desta DATA: 04/03/2005 por05/04/2005 ?"
            << "UPDATE [Clan_Ofícios á Emissora] SET  [Data Ofício à Emissora] = '05/04/2005', [Nun Ofício] = "
               "'N9' Where [Clan_Ofícios á Emissora].Pasta = '1/2005' and [Clan_Ofícios á Emissora].[Data "
               "Ofício à Emissora] = #03/04/2005# and [Clan_Ofícios á Emissora].ID = 1"
            << "\"Nun Ofício\"" << QStringList{"2005-04-05|N9"};
        QTest::newRow("letter to the complainant")
            << 5 << 0 << "31/12/2005" << "Cadastro de Ofícios ao Reclamante. (Alterar Data)"
            << "Confima Alteração desta DATA: 05/03/2005 por31/12/2005 ?"
            << "UPDATE [Clan_Ofícios ao Reclamante] SET  [Data Ofício ao Reclamante] = '31/12/2005', [Nun "
               "Ofício] = 'N9' Where [Clan_Ofícios ao Reclamante].Pasta = '1/2005' and [Clan_Ofícios ao "
               "Reclamante].[Data Ofício ao Reclamante] = #03/05/2005# and [Clan_Ofícios ao Reclamante].ID = 1"
            << "\"Nun Ofício\"" << QStringList{"2005-12-31|N9"};
        QTest::newRow("representation")
            << 6 << 0 << "07/03/2005" << "Cadastro de Data de Representação. (Alterar Data)"
            << "Confima Alteração desta DATA: 06/03/2005 por07/03/2005 ?"
            << "UPDATE [Clan_Representação] SET  [Data Representação] = '07/03/2005', [Nun Ofício] = 'N9' "
               "Where [Clan_Representação].Pasta = '1/2005' and [Clan_Representação].[Data Representação] = "
               "#03/06/2005# and [Clan_Representação].ID = 1"
            << "\"Nun Ofício\"" << QStringList{"2005-03-07|N9"};
        // The prior-inspection statement sets only the date, so Situação keeps LACRADO.
        QTest::newRow("prior inspection")
            << 7 << 0 << "08/03/2005" << "Cadastro de Data de Vistoria Prévia. (Alterar Data)"
            << "Confima Alteração desta DATA: 07/03/2005 por08/03/2005 ?"
            << "UPDATE [Clan_Vistorias Prévias] SET  [Data da Vistoria Prévia] = '08/03/2005' Where "
               "[Clan_Vistorias Prévias].Pasta = '1/2005' and [Clan_Vistorias Prévias].[Data da Vistoria "
               "Prévia] = #03/07/2005# and [Clan_Vistorias Prévias].ID = 1"
            << "Situação" << QStringList{"2005-03-08|LACRADO"};
    }

    void changeDate()
    {
        QFETCH(int, grade);
        QFETCH(int, linha);
        QFETCH(QString, nova);
        QFETCH(QString, titulo);
        QFETCH(QString, pergunta);
        QFETCH(QString, comando);
        QFETCH(QString, segunda);
        QFETCH(QStringList, linhas);
        vaiPara(QStringLiteral("1/2005"));
        clica(grade, linha, 0);
        dialogs().answerQuestion(DialogService::Yes);
        // The dialog opens on the date of the clicked row, checked here for the inspection grid.
        const bool visto = m_f->comDialogo(w->AlterarData1, [&](TFrm_His_Data& dlg) {
            QCOMPARE(dlg.windowTitle(), titulo);
            if (grade == 1)
                QCOMPARE(dlg.Data->date(), d("05/03/2006"));
            // The new date comes from the data row, parsed day first like d().
            dlg.Data->setDate(QDate::fromString(nova, QStringLiteral("dd/MM/yyyy")));
            dlg.E_Oficio->setText(QStringLiteral("N9"));
            if (grade == 1)
                dlg.DBResultado->setCurrentIndex(dlg.DBResultado->model()->index(0, 1));
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        });
        QVERIFY(visto);
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::Question).first().text, pergunta);
        QCOMPARE(m_f->comandosLogados(), QStringList{comando});
        // this-> is needed because the fetched QStringList named linhas hides the member function.
        QCOMPARE(this->linhas(grade, QStringLiteral("1/2005"), segunda), linhas);
        // The other case's row of the same date is untouched.
        QCOMPARE(this->linhas(1, QStringLiteral("2/2005"), QStringLiteral("Resultado")),
                 QStringList{QStringLiteral("2006-03-05|LACRADO")});
    }

    // Changing only the date keeps the row's outcome and letter number: the
    // dialog starts on them.
    void changeKeepsTheRest_data()
    {
        // One row per grid: the row to click, the extra columns and the rows expected after moving
        // that row's date one day forward.
        QTest::addColumn<int>("grade");
        QTest::addColumn<int>("linha");
        QTest::addColumn<QString>("segunda");
        QTest::addColumn<QStringList>("linhas");
        // Row 1 of the inspection grid is the 2006-04-10 row: it becomes 2006-04-11 with
        // APREENDIDA and 0101/2006 kept, while the 05/03/2006 row is untouched.
        QTest::newRow("inspection") << 1 << 1 << "Resultado || '|' || \"Nun Ofício\""
                                    << QStringList{"2006-03-05|LACRADO|0100/2006",
                                                   "2006-04-11|APREENDIDA|0101/2006"};
        QTest::newRow("letter to the police") << 3 << 0 << "\"Nun Ofício\"" << QStringList{"2005-03-04|0300/2005"};
        QTest::newRow("letter to the station") << 4 << 0 << "\"Nun Ofício\"" << QStringList{"2005-03-05|0400/2005"};
        QTest::newRow("letter to the complainant") << 5 << 0 << "\"Nun Ofício\""
                                                   << QStringList{"2005-03-06|0500/2005"};
        QTest::newRow("representation") << 6 << 0 << "\"Nun Ofício\"" << QStringList{"2005-03-07|0600/2005"};
    }

    void changeKeepsTheRest()
    {
        QFETCH(int, grade);
        QFETCH(int, linha);
        QFETCH(QString, segunda);
        QFETCH(QStringList, linhas);
        vaiPara(QStringLiteral("1/2005"));
        clica(grade, linha, 0);
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(m_f->comDialogo(w->AlterarData1, [&](TFrm_His_Data& dlg) {
            // dataAntiga holds the date of the clicked row, so the new date is always one day
            // later, for example 03/03/2005 becoming 04/03/2005 for the DPF letter.
            dlg.Data->setDate(w->dataAntiga.addDays(1));
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        QCOMPARE(this->linhas(grade, QStringLiteral("1/2005"), segunda), linhas);
    }

    // Two rows of one case on the same date: changing one changes that row
    // alone, the other keeps its date, outcome and letter number.
    void changeOneOfTwoRowsOnADate_data()
    {
        // One row per grid: the statement adding a second row of 1/2005 on an existing date, the
        // extra columns and all rows expected after the new row moves one day forward.
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("segundaLinha");
        QTest::addColumn<QString>("segunda");
        QTest::addColumn<QStringList>("linhas");
        // The added inspection shares 05/03/2006 with the LACRADO row; only it must reach
        // 2006-03-06.
        QTest::newRow("inspection")
            << 1
            << "INSERT INTO [Clan_Fiscalização] (Pasta, [Data de Fiscalização], Resultado, [Nun Ofício]) "
               "VALUES ('1/2005', '05/03/2006', 'NÃO LOCALIZADO', '0102/2006')"
            << "Resultado || '|' || \"Nun Ofício\""
            << QStringList{"2006-03-05|LACRADO|0100/2006", "2006-03-06|NÃO LOCALIZADO|0102/2006",
                           "2006-04-10|APREENDIDA|0101/2006"};
        QTest::newRow("letter to the police")
            << 3
            << "INSERT INTO [Clan_Ofícios à DPF] (Pasta, [Data Ofício DPF], [Nun Ofício]) "
               "VALUES ('1/2005', '03/03/2005', '0301/2005')"
            << "\"Nun Ofício\"" << QStringList{"2005-03-03|0300/2005", "2005-03-04|0301/2005"};
    }

    void changeOneOfTwoRowsOnADate()
    {
        QFETCH(int, grade);
        QFETCH(QString, segundaLinha);
        QFETCH(QString, segunda);
        QFETCH(QStringList, linhas);
        // The second row is added before the case is opened, so the grid loads it.
        QVERIFY(m_f->exec(segundaLinha));
        vaiPara(QStringLiteral("1/2005"));
        // The row just added, where the grid shows it.
        Dataset* ds = w->datasetDaGrade(grade);
        int linha = -1;
        for (int r = 0; r < int(ds->recordCount()); ++r) {
            // The IDs the added rows get here: 4 in the inspection table and 2 in the DPF table.
            if (ds->valueAt(r, ds->fieldIndex(QStringLiteral("ID"))).toInt() == (grade == 1 ? 4 : 2))
                linha = r;
        }
        QVERIFY(linha >= 0);
        clica(grade, linha, 0);
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(m_f->comDialogo(w->AlterarData1, [&](TFrm_His_Data& dlg) {
            dlg.Data->setDate(w->dataAntiga.addDays(1));
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        QCOMPARE(this->linhas(grade, QStringLiteral("1/2005"), segunda), linhas);
        // No message: the change found its row and did not report a failure.
        QVERIFY(dialogs().messages().isEmpty());
    }

    // A row gone (deleted from another workstation) before OK: nothing is
    // changed, and the dialog says so instead of closing as if it had worked.
    void changeOfARowThatIsGone()
    {
        vaiPara(QStringLiteral("1/2005"));
        clica(3, 0, 0);
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(m_f->comDialogo(w->AlterarData1, [&](TFrm_His_Data& dlg) {
            // Every DPF row is deleted while the dialog is open, so the statement sent on OK
            // matches nothing.
            QVERIFY(m_f->exec(QStringLiteral("Delete * From [Clan_Ofícios à DPF]")));
            dlg.Data->setDate(w->dataAntiga.addDays(1));
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Nenhuma data foi alterada: a linha escolhida não foi encontrada.")});
        // Nothing was written back: the case still has no DPF letter.
        QVERIFY(linhas(3, QStringLiteral("1/2005"), QStringLiteral("\"Nun Ofício\"")).isEmpty());
    }

    void changeNeedsADateCell_data()
    {
        // One row per grid and non-date column: clicking there and choosing change must show the
        // given message only.
        QTest::addColumn<int>("grade");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("inspection outcome") << 1 << 1 << "Você deve selecionar a DATA e não o RESULTADO";
        QTest::newRow("prior inspection state") << 7 << 1 << "Você deve selecionar a DATA e não o RESULTADO";
        // On the DPF grid the letter number is read as a date and refused with its own text.
        QTest::newRow("letter number") << 3 << 1 << "'0300/2005' não é uma data válida";
        QTest::newRow("complaint letter number") << 2 << 3 << "Não é possível alterar uma data que não existe";
    }

    void changeNeedsADateCell()
    {
        QFETCH(int, grade);
        QFETCH(int, coluna);
        QFETCH(QString, mensagem);
        vaiPara(QStringLiteral("1/2005"));
        clica(grade, 0, coluna);
        // comDialogo returns false: the message is shown instead of the dialog, and nothing is
        // logged.
        QVERIFY(!m_f->comDialogo(w->AlterarData1, [](TFrm_His_Data&) {}));
        QCOMPARE(dialogs().messages(), QStringList{mensagem});
        QVERIFY(m_f->comandosLogados().isEmpty());
    }

    void changeOnAnEmptyGrid()
    {
        // 12/2006 has no related rows, so both grids are empty.
        vaiPara(QStringLiteral("12/2006"));
        w->DBNovaD->setFocus();
        QVERIFY(!m_f->comDialogo(w->AlterarData1, [](TFrm_His_Data&) {}));
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Não é possível alterar uma data que não existe")});
        w->DBFiscal->setFocus();
        // Cleared so the next comparison holds only the second message.
        dialogs().clear();
        QVERIFY(!m_f->comDialogo(w->AlterarData1, [](TFrm_His_Data&) {}));
        // The same empty case gives a different message on the inspection grid than on the
        // complaint grid.
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Você deve selecionar a DATA e não o RESULTADO")});
    }

    // ------------------------------------------------------------ new complaints

    void newComplaint_data()
    {
        // Two boxes choose which dates are written; the answer decides whether anything is
        // written. An empty command means none is expected.
        QTest::addColumn<bool>("denuncia");
        QTest::addColumn<bool>("final");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QStringList>("linhas");

        QTest::newRow("both dates")
            << true << true << int(DialogService::Yes)
            << "insert into [Clan_Novas Denúncias](Pasta, [Data de Nova Denúncia],[Data Ofício de "
               "Finalização],[Nun Ofício]) values('12/2006', '01/02/2006', '15/02/2006', 'N2' )"
            << QStringList{"2006-02-01|2006-02-15|N2"};
        // Without the closing box that date is left out of the statement and reads back empty
        // through ifnull.
        QTest::newRow("complaint date only")
            << true << false << int(DialogService::Yes)
            << "insert into [Clan_Novas Denúncias](Pasta, [Data de Nova Denúncia],[Nun Ofício]) "
               "values('12/2006', '01/02/2006','N2')"
            << QStringList{"2006-02-01||N2"};
        QTest::newRow("answer no") << true << true << int(DialogService::No) << "" << QStringList{};
        // With no box ticked the question is still asked, as the check of the first question below
        // requires for every row, but nothing is written.
        QTest::newRow("no box ticked") << false << true << int(DialogService::Yes) << "" << QStringList{};
    }

    void newComplaint()
    {
        QFETCH(bool, denuncia);
        QFETCH(bool, final);
        QFETCH(int, resposta);
        QFETCH(QString, comando);
        QFETCH(QStringList, linhas);
        vaiPara(QStringLiteral("12/2006"));
        w->DBNovaD->setFocus();
        // The answer is kept as int in the data, so it is cast back to the button here.
        dialogs().answerQuestion(DialogService::Button(resposta));
        QVERIFY(m_f->comDialogo(w->InserirData1, [&](TFrm_His_Data& dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Cadastro de Data de Nova Denúncia Alteração."));
            QCOMPARE(dlg.LData->text(), QStringLiteral("Data da Denúncia"));
            QCOMPARE(dlg.LResut->text(), QStringLiteral("Data da Finalização"));
            // The complaint mode shows both date editors and both boxes, hides the outcome list
            // and starts with both boxes clear.
            for (QWidget* c : std::initializer_list<QWidget*>{dlg.CBDenuncia, dlg.CBFinal, dlg.Data, dlg.Data1})
                QVERIFY(c->isVisible());
            QVERIFY(dlg.DBResultado->isHidden());
            QVERIFY(!dlg.CBDenuncia->isChecked() && !dlg.CBFinal->isChecked());
            dlg.Data->setDate(d("01/02/2006"));
            dlg.Data1->setDate(d("15/02/2006"));
            dlg.CBDenuncia->setChecked(denuncia);
            dlg.CBFinal->setChecked(final);
            dlg.E_Oficio->setText(QStringLiteral("N2"));
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::Question).first().text,
                 QStringLiteral("Confima Inclusão desta DATA de DENÚNCIA: 01/02/2006?"));
        QCOMPARE(m_f->comandosLogados(), comando.isEmpty() ? QStringList() : QStringList{comando});
        QCOMPARE(this->linhas(2, QStringLiteral("12/2006"),
                              QStringLiteral("ifnull(\"Data Ofício de Finalização\", '') || '|' || \"Nun Ofício\"")),
                 linhas);
        // The grid is reloaded and shows as many rows as the table holds for the case.
        QCOMPARE(w->DBNovaD->model()->rowCount(), linhas.size());
    }

    void closingLetterDate()
    {
        vaiPara(QStringLiteral("1/2005"));
        // The ID of the complaint of 1/2005, read before the click so it can be compared with what
        // the click stores.
        const QString id = m_f->scalar(QStringLiteral("SELECT ID FROM [Clan_Novas Denúncias] WHERE Pasta = "
                                                      "'1/2005'")).toString();
        // A row without a closing-letter date gets one.
        clica(2, 0, 2);
        QCOMPARE(w->idDenuncia, id);
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(m_f->comDialogo(w->AlterarData1, [&](TFrm_His_Data& dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Alteração de Data de Nova Denúncia."));
            QVERIFY(dlg.LResut->isVisible() && dlg.LData->isHidden());
            QVERIFY(dlg.CBFinal->isVisible() && dlg.Data1->isVisible());
            QVERIFY(dlg.CBDenuncia->isHidden() && dlg.Data->isHidden() && dlg.DBResultado->isHidden());
            // In this mode the closing box is moved to line up with the closing date editor.
            QCOMPARE(dlg.CBFinal->x(), dlg.Data1->x());
            QCOMPARE(dlg.LD->text(), QStringLiteral("Denunciado em: 01/02/2005"));
            QVERIFY(dlg.LD->isVisible());
            // The row has no closing date yet, so the editor starts on today.
            QCOMPARE(dlg.Data1->date(), QDate::currentDate());
            dlg.Data1->setDate(d("20/02/2005"));
            dlg.CBFinal->setChecked(true);
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        // The question reads "Inserir Data" while the row has no closing date.
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::Question).first().text,
                 QStringLiteral("Inserir Data: 20/02/2005"));
        // The statement picks the row by ID alone, not by folder or date.
        QCOMPARE(m_f->comandosLogados(),
                 QStringList{QStringLiteral("UPDATE [Clan_Novas Denúncias] SET  [Data Ofício de Finalização] = "
                                            "'20/02/2005' Where [Clan_Novas Denúncias].ID = ")
                             + id});
        // Only the 1/2005 row gains the date; the 2/2005 complaint keeps an empty one.
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT Pasta || '|' || ifnull(\"Data Ofício de "
                                                     "Finalização\", '') FROM \"Clan_Novas Denúncias\" "
                                                     "ORDER BY ID")),
                 QStringLiteral("1/2005|2005-02-20\n2/2005|"));
        // Changing it again names the old date.
        dialogs().clear();
        m_f->office->clearLog();
        clica(2, 0, 2);
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(m_f->comDialogo(w->AlterarData1, [&](TFrm_His_Data& dlg) {
            // The editor now starts on the stored closing date.
            QCOMPARE(dlg.Data1->date(), d("20/02/2005"));
            dlg.Data1->setDate(d("25/02/2005"));
            dlg.CBFinal->setChecked(true);
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::Question).first().text,
                 QStringLiteral("Confima Alteração da DATA: 20/02/2005 por 25/02/2005?"));
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT \"Data Ofício de Finalização\" FROM \"Clan_Novas "
                                                     "Denúncias\" WHERE Pasta = '1/2005'")),
                 QStringLiteral("2005-02-25"));
        // Without the box ticked nothing is asked nor written.
        dialogs().clear();
        m_f->office->clearLog();
        clica(2, 0, 2);
        // The box is left clear, so OK writes nothing and asks nothing.
        QVERIFY(m_f->comDialogo(w->AlterarData1, [](TFrm_His_Data& dlg) {
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        QVERIFY(dialogs().interactions().isEmpty());
        QVERIFY(m_f->comandosLogados().isEmpty());
    }

    void complaintDate()
    {
        vaiPara(QStringLiteral("1/2005"));
        // Column 1 is the complaint date itself; this mode shows the complaint box and hides the
        // closing one.
        clica(2, 0, 1);
        dialogs().answerQuestion(DialogService::Yes);
        QVERIFY(m_f->comDialogo(w->AlterarData1, [&](TFrm_His_Data& dlg) {
            QCOMPARE(dlg.LD->text(), QStringLiteral("Denunciado em: 01/02/2005"));
            QCOMPARE(dlg.Data->date(), d("01/02/2005"));
            QVERIFY(dlg.CBDenuncia->isVisible() && dlg.CBFinal->isHidden());
            dlg.Data->setDate(d("02/02/2005"));
            dlg.CBDenuncia->setChecked(true);
            QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        }));
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::Question).first().text,
                 QStringLiteral("Confima Alteração da DATA: 01/02/2005 por 02/02/2005?"));
        // Only the 1/2005 complaint moves to 02/02/2005; the 2/2005 one, which had the same date,
        // keeps 2005-02-01.
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT Pasta || '|' || \"Data de Nova Denúncia\" FROM "
                                                     "\"Clan_Novas Denúncias\" ORDER BY ID")),
                 QStringLiteral("1/2005|2005-02-02\n2/2005|2005-02-01"));
    }

    // ------------------------------------------------------------ look

    void renderDialog()
    {
        // Images go to the system temporary folder; mkpath also succeeds when the folder already
        // exists.
        const QString dir = QDir::tempPath() + QStringLiteral("/ulvex-registro");
        QDir().mkpath(dir);
        vaiPara(QStringLiteral("1/2005"));
        const QList<QPair<int, QString>> casos = {{1, "data-fiscalizacao"}, {2, "data-denuncia"},
                                                  {3, "data-dpf"}, {7, "data-vistoria"}};
        for (const auto& [grade, nome] : casos) {
            // Row 0 of each grid on its date column, which is column 1 in the complaint grid.
            clica(grade, 0, grade == 2 ? 1 : 0);
            QVERIFY(m_f->comDialogo(w->InserirData1, [&](TFrm_His_Data& dlg) {
                // Lets the dialog lay out before its size is checked and it is grabbed.
                QTest::qWait(20);
                // The dialog has the same fixed size in every mode rendered here.
                QCOMPARE(dlg.size(), QSize(503, 242));
                QVERIFY(dlg.grab().save(dir + QStringLiteral("/") + nome + QStringLiteral(".png")));
            }));
        }
        // The closing-letter mode opens only through the change action on column 2.
        clica(2, 0, 2);
        QVERIFY(m_f->comDialogo(w->AlterarData1, [&](TFrm_His_Data& dlg) {
            QTest::qWait(20);
            QVERIFY(dlg.grab().save(dir + QStringLiteral("/data-finalizacao.png")));
        }));
    }
};

// QTEST_MAIN supplies main with the application object, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestHisData)
#include "tst_his_data.moc"
