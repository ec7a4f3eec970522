// The cities window: its layout and departures from the record-window
// pattern, navigation, insert, update and delete through the data module,
// the quick search and its messages.

#include "tests/support/OfficeFixture.h"

#include "core/Colors.h"
#include "registry/TFrm_Cad_Cid.h"
#include "dataui/dataaware/DBGrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ulvex;
using ulvex::test::OfficeFixture;

class TestCidades : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OfficeFixture> m_office;
    // The window under test, built on the fixture's context; cleanup frees it before the fixture.
    std::unique_ptr<TFrm_Cad_Cid> m_w;

    ScriptedDialogService& dialogs() { return m_office->dialogs(); }
    // The data module's city dataset that the window browses; its recNo drives the "Registro N de
    // M" label.
    Dataset& qcid() { return *m_office->dm().QCid; }
    // Counts rows in the table itself, so it ignores any search that has narrowed QCid.
    int cidades() { return m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios]")).toInt(); }
    QString primeiraPorNome()
    {
        sql::ResultSet rs;
        m_office->db().query(QStringLiteral("SELECT Município FROM [Municípios] order by Município"), &rs);
        // Returns an empty QString when the table has no rows, so it stays comparable with an
        // empty edit.
        return rs.isEmpty() ? QString() : rs.value(0, 0).toString();
    }
    QString lastStatement()
    {
        const QStringList lines = m_office->logLines();
        // Drops the first three space-separated fields of the last log line. For "a b c INSERT
        // INTO ..." it returns "INSERT INTO ...", or an empty string when nothing was logged.
        return lines.isEmpty() ? QString() : lines.last().section(QLatin1Char(' '), 3);
    }

    void openWindow()
    {
        m_w = std::make_unique<TFrm_Cad_Cid>(m_office->ctx());
        m_w->show();
        // The window must be active so key clicks, Return-to-next-field and focusWidget() checks
        // reach it.
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        // Cleared after opening, so dialogs and statements from the window's start never count in
        // a test.
        dialogs().clear();
        m_office->clearLog();
    }

    bool browsing() const
    {
        // Browsing means the OK panel is hidden and disabled, the navigation panel is shown and
        // enabled, and all five edits are disabled.
        return m_w->Painel_OK->isHidden() && !m_w->Painel_OK->isEnabled() && m_w->Painel_Nav->isVisible()
               && m_w->Painel_Nav->isEnabled() && !m_w->E_Cod->isEnabled() && !m_w->E_Cid->isEnabled()
               && !m_w->E_Loc->isEnabled() && !m_w->E_Reg->isEnabled() && !m_w->E_RegD->isEnabled();
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }
    void init()
    {
        m_office = std::make_unique<OfficeFixture>(10);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        // Navigation steps from record 3 to 4, and the grid tests reach record 5, so more than
        // five cities are needed.
        QVERIFY(cidades() > 5);
    }
    void cleanup()
    {
        m_w.reset();
        m_office.reset();
    }

    void shown()
    {
        // Written to the config before the window is built, so the data panel opens in this
        // colour.
        m_office->ctx().config().setColour(QStringLiteral("Frm_Cad_Cid_Painel_Dados"), 0x00A0F0F0);
        openWindow();
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Cadastro de Cidades."));
        QVERIFY(browsing());
        // modo() is 0 while browsing, 1 while inserting and 2 while changing, as the tests below
        // show.
        QCOMPARE(m_w->modo(), 0);
        QCOMPARE(m_w->Painel_Dados->palette().color(QPalette::Window), colorFromBgr(0x00A0F0F0));
        QCOMPARE(m_w->Painel_OK->palette().color(QPalette::Window), colorFromBgr(255));
        QCOMPARE(m_w->Painel_Nav->palette().color(QPalette::Window), colorFromBgr(15780518));
        // Because the list is ordered by name, record 1 is the city primeiraPorNome returns.
        QCOMPARE(qcid().commandText(), QStringLiteral("SELECT * FROM [Municípios] order by Município"));
        QCOMPARE(m_w->E_Cid->text(), primeiraPorNome());
        QCOMPARE(m_w->Lreg->text(), QStringLiteral("Registro 1 de %1").arg(cidades()));
        QVERIFY(m_w->E_Cod->isReadOnly());
        QVERIFY(!m_w->E_Cod->text().isEmpty());
        // Labels, grid titles, button order.
        const QStringList labels{"Código:", "Nome da Cidade:", "Localidade:", "Regional:", "Regioanl DPF"};
        const QList<QLineEdit*> edits{m_w->E_Cod, m_w->E_Cid, m_w->E_Loc, m_w->E_Reg, m_w->E_RegD};
        // Each edit must have some label with the expected text whose buddy is that edit.
        for (int i = 0; i < edits.size(); ++i) {
            bool found = false;
            for (QLabel* l : m_w->findChildren<QLabel*>())
                found = found || (l->buddy() == edits[i] && l->text() == labels[i]);
            QVERIFY2(found, qPrintable(labels[i]));
        }
        QStringList titles;
        for (int c = 0; c < m_w->DBGCid->model()->columnCount(); ++c)
            titles << m_w->DBGCid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Código", "Município", "Localidade", "Regional", "Regional DPF"}));
        QVERIFY(!m_w->DBGCid->rowColouring());
        const QList<QWidget*> order{m_w->SP_F, m_w->SP_P, m_w->SP_N, m_w->SP_L, m_w->B_Ins, m_w->B_Alt,
                                    m_w->B_Loc, m_w->B_Del, m_w->BitBtn1, m_w->B_sai};
        // The buttons' x positions must rise strictly from left to right in this order.
        for (int i = 1; i < order.size(); ++i)
            QVERIFY(order[i - 1]->x() < order[i]->x());
        QCOMPARE(m_w->BitBtn1->text(), QStringLiteral("Refresh"));
        // The window registers itself in the context under its class name and is gone from there
        // once destroyed.
        QCOMPARE(m_office->ctx().window<QWidget>(QStringLiteral("TFrm_Cad_Cid")), m_w.get());
        m_w->grab().save(QStringLiteral("/tmp/h5-cidades.png"));
        m_w.reset();
        QCOMPARE(m_office->ctx().window<QWidget>(QStringLiteral("TFrm_Cad_Cid")), nullptr);
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("recNo"); // 0: the last
        QTest::newRow("SP_F first") << "SP_F" << 1;
        QTest::newRow("SP_P prior") << "SP_P" << 2;
        QTest::newRow("SP_N next") << "SP_N" << 4;
        QTest::newRow("SP_L last") << "SP_L" << 0;
    }
    void navigation()
    {
        QFETCH(QString, button);
        QFETCH(int, recNo);
        openWindow();
        // Each button is pressed from record 3, so prior gives 2, next gives 4, first gives 1, and
        // last gives the city count (recNo 0 in the data).
        qcid().setRecNo(3);
        QTest::mouseClick(m_w->findChild<QToolButton*>(button), Qt::LeftButton);
        const int expected = recNo ? recNo : cidades();
        QCOMPARE(qcid().recNo(), qint64(expected));
        QCOMPARE(m_w->Lreg->text(), QStringLiteral("Registro %1 de %2").arg(expected).arg(cidades()));
        QCOMPARE(m_w->E_Cid->text(), qcid().text(QStringLiteral("Município")));
        QCOMPARE(m_w->E_Cod->text(), qcid().text(QStringLiteral("CodCid")));
        QCOMPARE(m_w->E_RegD->text(), qcid().text(QStringLiteral("Regional DPF")));
    }

    void editsFollowTheGrid()
    {
        openWindow();
        const QString antes = m_w->E_Cid->text();
        // Row index 2 is the third row, which is why the click lands on recNo 3.
        const QRect r = m_w->DBGCid->visualRect(m_w->DBGCid->model()->index(2, 1));
        QTest::mouseClick(m_w->DBGCid->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(qcid().recNo(), 3);
        QCOMPARE(m_w->E_Cid->text(), antes); // a click alone does not reload the edits
        QTest::mouseDClick(m_w->DBGCid->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(m_w->E_Cid->text(), qcid().text(QStringLiteral("Município")));
        QCOMPARE(m_w->Lreg->text(), QStringLiteral("Registro 3 de %1").arg(cidades()));
        // A character typed in the grid reloads them too.
        qcid().setRecNo(5);
        m_w->DBGCid->setFocus();
        QTest::keyClick(m_w->DBGCid, Qt::Key_A);
        QCOMPARE(m_w->E_Cid->text(), qcid().text(QStringLiteral("Município")));
    }

    void newCity()
    {
        openWindow();
        const int antes = cidades();
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        // Insert mode locks the grid and the code edit and clears the edits.
        QCOMPARE(m_w->modo(), 1);
        QVERIFY(m_w->Painel_OK->isVisible() && m_w->Painel_OK->isEnabled());
        QVERIFY(m_w->Painel_Nav->isHidden() && !m_w->Painel_Nav->isEnabled());
        QVERIFY(!m_w->E_Cod->isEnabled());
        QVERIFY(m_w->E_Cid->isEnabled() && m_w->E_Loc->isEnabled() && m_w->E_Reg->isEnabled()
                && m_w->E_RegD->isEnabled());
        QVERIFY(!m_w->DBGCid->isEnabled());
        QCOMPARE(QApplication::focusWidget(), m_w->E_Cid);
        QVERIFY(m_w->E_Cid->text().isEmpty() && m_w->E_Cod->text().isEmpty());
        QTest::keyClicks(m_w->E_Cid, QStringLiteral("Águas Mornas d'Oeste"));
        // Return moves the focus to the next edit, E_Loc.
        QTest::keyClick(m_w->E_Cid, Qt::Key_Return); // Enter moves on
        QCOMPARE(QApplication::focusWidget(), m_w->E_Loc);
        QTest::keyClicks(m_w->E_Loc, QStringLiteral("Sede"));
        QCoreApplication::processEvents(); // the layout after the change of panels
        m_w->grab().save(QStringLiteral("/tmp/h5-cidades-nova.png"));
        m_w->E_Reg->setText(QStringLiteral("1"));
        m_w->E_RegD->setText(QStringLiteral("DPF/SC"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Gravado com sucesso!")});
        // The apostrophe is doubled inside the literal, so "d'Oeste" becomes "d''Oeste", and the
        // columns come in the order Município, Regional, [Regional DPF], Localidade.
        QCOMPARE(lastStatement(),
                 QStringLiteral("INSERT INTO [Municípios](Município,Regional,[Regional DPF],Localidade) VALUES "
                                "('Águas Mornas d''Oeste','1','DPF/SC','Sede')"));
        QCOMPARE(cidades(), antes + 1);
        QVERIFY(browsing());
        QVERIFY(m_w->DBGCid->isEnabled());
        QCOMPARE(m_w->modo(), 0);
        // The list is read again and shows the first city in name order.
        QCOMPARE(m_w->Lreg->text(), QStringLiteral("Registro 1 de %1").arg(antes + 1));
        QCOMPARE(m_w->E_Cid->text(), QStringLiteral("Águas Mornas d'Oeste"));
    }

    void newCityWithEmptyName()
    {
        openWindow();
        const int antes = cidades();
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        // Confirming with every field empty is still written as a new city.
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Gravado com sucesso!")});
        QCOMPARE(cidades(), antes + 1);
        // An empty name sorts before every other, so record 1 of the reread list is the new city.
        QCOMPARE(m_w->E_Cid->text(), QString()); // the list starts with it
        QCOMPARE(m_w->Lreg->text(), QStringLiteral("Registro 1 de %1").arg(antes + 1));
    }

    void changeCityRewritesEveryColumn()
    {
        openWindow();
        qcid().setRecNo(2);
        // Row index 1 is record 2; the double click loads it into the edits before the change
        // starts.
        QTest::mouseDClick(m_w->DBGCid->viewport(), Qt::LeftButton, {},
                           m_w->DBGCid->visualRect(m_w->DBGCid->model()->index(1, 1)).center());
        const QString codigo = m_w->E_Cod->text();
        const QString nome = m_w->E_Cid->text();
        const QString reg = m_w->E_Reg->text();
        const QString regd = m_w->E_RegD->text();
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        QCOMPARE(m_w->modo(), 2);
        // The code stays enabled in change mode but cannot be edited.
        QVERIFY(m_w->E_Cod->isEnabled() && m_w->E_Cod->isReadOnly());
        // The grid is locked while the city is changed: a double click in it
        // loads no other city into the edits.
        QVERIFY(!m_w->DBGCid->isEnabled());
        QTest::mouseDClick(m_w->DBGCid->viewport(), Qt::LeftButton, {},
                           m_w->DBGCid->visualRect(m_w->DBGCid->model()->index(4, 1)).center());
        QCOMPARE(m_w->E_Cod->text(), codigo);
        QCOMPARE(m_w->E_Cid->text(), nome);
        m_w->E_Loc->setText(QStringLiteral("Distrito Novo"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Alterado com sucesso!")});
        // The UPDATE writes every column from the edits, unchanged ones included, and picks the
        // row by CodCid.
        QCOMPARE(lastStatement(), QStringLiteral("UPDATE [Municípios] SET Município='%1',Regional='%2',"
                                                 "[Regional DPF]='%3',Localidade='Distrito Novo' WHERE "
                                                 "[Municípios].CodCid =%4")
                                      .arg(nome, reg, regd, codigo));
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Localidade FROM [Municípios] WHERE CodCid = ") + codigo),
                 QVariant(QStringLiteral("Distrito Novo")));
        QVERIFY(browsing());
        QVERIFY(m_w->DBGCid->isEnabled());
        // After the change the list is read again and shows record 1.
        QCOMPARE(m_w->Lreg->text(), QStringLiteral("Registro 1 de %1").arg(cidades()));
    }

    void refusedWrites_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("insert") << "B_Ins";
        QTest::newRow("update") << "B_Alt";
    }
    void refusedWrites()
    {
        QFETCH(QString, button);
        openWindow();
        const int antes = cidades();
        QTest::mouseClick(m_w->findChild<QPushButton*>(button), Qt::LeftButton);
        const int modo = m_w->modo();
        // 300 characters are more than the column takes, so the write fails in both insert and
        // change modes.
        m_w->E_Cid->setText(QString(300, QLatin1Char('x'))); // longer than the column
        m_w->E_Loc->setText(QStringLiteral("Distrito"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Erro na gravação. Tente novamente.")});
        QCOMPARE(cidades(), antes);
        if (button == QLatin1String("B_Alt"))
            QVERIFY(m_office->logLines().last().startsWith(QStringLiteral("fiscal1 Erro de Atualização ")));
        // The city as typed stays, in its mode, to be corrected or cancelled.
        QCOMPARE(m_w->modo(), modo);
        QVERIFY(m_w->Painel_OK->isVisible() && m_w->Painel_OK->isEnabled() && m_w->Painel_Nav->isHidden());
        QVERIFY(m_w->E_Cid->isEnabled());
        QCOMPARE(m_w->E_Cid->text(), QString(300, QLatin1Char('x')));
        QCOMPARE(m_w->E_Loc->text(), QStringLiteral("Distrito"));
        m_w->E_Cid->setText(QStringLiteral("Corrigida"));
        // Cleared so the second confirmation's single message can be told apart from the first
        // error.
        dialogs().clear();
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages().size(), 1);
        QVERIFY(dialogs().messages().first() != QStringLiteral("Erro na gravação. Tente novamente."));
        QVERIFY(browsing());
        // In both rows exactly one city ends up named "Corrigida": a new one for insert, the
        // changed record for update.
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios] WHERE Município = 'Corrigida'")).toInt(),
                 1);
    }

    void cancel()
    {
        openWindow();
        const QString nome = m_w->E_Cid->text();
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        QTest::keyClicks(m_w->E_Cid, QStringLiteral("Nunca"));
        QTest::mouseClick(m_w->B_Cancel, Qt::LeftButton);
        QVERIFY(browsing());
        QVERIFY(m_w->DBGCid->isEnabled());
        QCOMPARE(m_w->modo(), 0);
        // Cancelling restores the edits to the city shown before insert, asks nothing and writes
        // nothing.
        QCOMPARE(m_w->E_Cid->text(), nome);
        QVERIFY(dialogs().interactions().isEmpty());
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios] WHERE Município = 'Nunca'")).toInt(), 0);
    }

    void deletion_data()
    {
        QTest::addColumn<QString>("password");
        // -1 means no confirmation question is expected. An empty password queues no answer, so
        // the password prompt is cancelled.
        QTest::addColumn<int>("confirm"); // -1: not asked
        QTest::addColumn<bool>("deleted");
        QTest::newRow("password and yes") << "KT47PW" << int(DialogService::Yes) << true;
        // The lower-case row deletes too, so the password is compared without regard to case.
        QTest::newRow("lower case") << "kt47pw" << int(DialogService::Yes) << true;
        QTest::newRow("password and no") << "KT47PW" << int(DialogService::No) << false;
        // A wrong password ends the deletion before the confirmation question is asked.
        QTest::newRow("wrong password") << "senha" << -1 << false;
        QTest::newRow("cancelled") << "" << -1 << false;
    }
    void deletion()
    {
        QFETCH(QString, password);
        QFETCH(int, confirm);
        QFETCH(bool, deleted);
        openWindow();
        const int antes = cidades();
        const QString codigo = m_w->E_Cod->text();
        if (!password.isEmpty())
            dialogs().answerInput(password);
        if (confirm >= 0)
            dialogs().answerQuestion(DialogService::Button(confirm));
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        const auto questions = dialogs().interactions(ScriptedDialogService::Kind::Question);
        QCOMPARE(questions.size(), confirm >= 0 ? 1 : 0);
        if (!questions.isEmpty())
            QCOMPARE(questions.first().text, QStringLiteral("Confima Exclusão desta Cadastro ?"));
        QCOMPARE(cidades(), deleted ? antes - 1 : antes);
        QCOMPARE(dialogs().messages(), deleted ? QStringList{QStringLiteral("Deletado com Sucesso")} : QStringList{});
        if (deleted) {
            // The DELETE is logged with its parameter placeholder, not the code itself.
            QCOMPARE(lastStatement(), QStringLiteral("Delete * from [Municípios] Where CodCid= :pCampo "));
            // The grid still shows the city until Refresh.
            QCOMPARE(m_w->DBGCid->model()->rowCount(), antes);
            QTest::mouseClick(m_w->BitBtn1, Qt::LeftButton);
            QCOMPARE(m_w->DBGCid->model()->rowCount(), antes - 1);
            QVERIFY(m_w->E_Cod->text() != codigo);
        }
    }

    // A city that cases (or complaints, or employees) use is not deleted: the
    // message says how many use it, and no password is asked.
    void cityInUseIsNotDeleted_data()
    {
        QTest::addColumn<QStringList>("usos");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("one case") << QStringList{"INSERT INTO [Cadastro de Clandestinas] (Pasta, CodCid) VALUES ('1/2026', %1)"}
                                  << "Esta Cidade não pode ser deletada: ela é usada por 1 pasta do cadastro de "
                                     "clandestinas.";
        QTest::newRow("cases, a complaint and an employee")
            << QStringList{"INSERT INTO [Cadastro de Clandestinas] (Pasta, CodCid) VALUES ('1/2026', %1)",
                           "INSERT INTO [Cadastro de Clandestinas] (Pasta, CodCid) VALUES ('2/2026', %1)",
                           "INSERT INTO [DENÚNCIAS] (NOME, CodCid) VALUES ('X', %1)",
                           "INSERT INTO [FISCAL] (NOME, CIDADE) VALUES ('Y', %1)"}
            << "Esta Cidade não pode ser deletada: ela é usada por 2 pastas do cadastro de clandestinas, "
               "1 denúncia e 1 funcionário.";
    }
    void cityInUseIsNotDeleted()
    {
        QFETCH(QStringList, usos);
        QFETCH(QString, mensagem);
        openWindow();
        const QString codigo = m_w->E_Cod->text();
        for (const QString& u : usos)
            QVERIFY(m_office->db().execute(u.arg(codigo)));
        const int antes = cidades();
        dialogs().answerInput(QStringLiteral("KT47PW"));
        dialogs().answerQuestion(DialogService::Yes);
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        // Counts are spelled with singular or plural: 1 pasta against 2 pastas.
        QCOMPARE(dialogs().messages(), QStringList{mensagem});
        // No password input is asked, so the check for uses runs before the password prompt.
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::Input).size(), 0);
        QCOMPARE(cidades(), antes);
    }

    // A city deleted from another workstation: the deletion of no row is not
    // reported as a success.
    void cityGoneIsNotReportedDeleted()
    {
        openWindow();
        const QString codigo = m_w->E_Cod->text();
        // The row goes straight from the database while the window still shows it, so the window's
        // DELETE affects no row.
        QVERIFY(m_office->db().execute(QStringLiteral("Delete * from [Municípios] Where CodCid = ") + codigo));
        dialogs().answerInput(QStringLiteral("KT47PW"));
        dialogs().answerQuestion(DialogService::Yes);
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Nenhum registro foi deletado: ele não existe mais na Tabela Municípios.")});
    }

    // A search made in the window does not outlive it: the shared city list
    // (the registry's city lookup) is whole again once the window closes.
    void closingRestoresTheSharedList()
    {
        openWindow();
        const int todas = cidades();
        const QString alvo = qcid().text(QStringLiteral("Município"));
        dialogs().answerInput(alvo);
        // The search narrows the shared QCid to the matching cities.
        QTest::mouseClick(m_w->B_Loc, Qt::LeftButton);
        QVERIFY(qcid().recordCount() < todas);
        QTest::mouseClick(m_w->B_sai, Qt::LeftButton);
        QVERIFY(!m_w->isVisible());
        // Closing the window through B_sai puts back the full ordered query and every row.
        QCOMPARE(qcid().commandText(), QStringLiteral("SELECT * FROM [Municípios] order by Município"));
        QCOMPARE(qcid().recordCount(), qint64(todas));
    }

    // With no city in the list there is nothing to change or delete: a change
    // is reported as not written, a deletion asks nothing and says nothing.
    void emptyList()
    {
        QVERIFY(m_office->db().execute(QStringLiteral("DELETE FROM [Municípios]")));
        openWindow();
        QCOMPARE(m_w->Lreg->text(), QStringLiteral("Registro 0 de 0"));
        QVERIFY(m_w->E_Cod->text().isEmpty());
        // With no rows, all four navigation buttons leave the label at "Registro 0 de 0".
        for (QToolButton* b : {m_w->SP_F, m_w->SP_P, m_w->SP_N, m_w->SP_L})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(m_w->Lreg->text(), QStringLiteral("Registro 0 de 0"));

        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        m_w->E_Cid->setText(QStringLiteral("Perdida"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Erro na gravação. Tente novamente.")});
        // The failed change keeps change mode so it can still be cancelled.
        QCOMPARE(m_w->modo(), 2);
        QCOMPARE(cidades(), 0);
        QTest::mouseClick(m_w->B_Cancel, Qt::LeftButton);
        QVERIFY(browsing());
        dialogs().clear();

        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        // With no city selected, deletion opens no dialog at all.
        QVERIFY(dialogs().interactions().isEmpty());
    }

    void quickSearch_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("all");      // the whole list afterwards
        QTest::addColumn<QStringList>("messages");
        // Answering with the prompt's own default text is treated as no search: the list stays
        // whole and nothing is shown.
        QTest::newRow("default answer") << true << "Informação a Ser Procurada" << true << QStringList{};
        QTest::newRow("cancelled") << false << "" << true << QStringList{};
        // The upper-case answer finds "Cidade-Única", so the search ignores case.
        QTest::newRow("found") << true << "CIDADE-ÚNICA" << false << QStringList{};
        // A search with no match shows this message and leaves the whole list.
        QTest::newRow("not found") << true << "nenhuma-cidade-assim" << true
                                   << QStringList{QStringLiteral("Esta Cidade não foi Encontrada.")};
    }
    void quickSearch()
    {
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(bool, all);
        QFETCH(QStringList, messages);
        QVERIFY(m_office->db().execute(QStringLiteral(
            "INSERT INTO [Municípios] (Município, Localidade) VALUES ('Cidade-Única', 'Sede')")));
        openWindow();
        if (answered)
            dialogs().answerInput(answer);
        QTest::mouseClick(m_w->B_Loc, Qt::LeftButton);
        const auto inputs = dialogs().interactions(ScriptedDialogService::Kind::Input);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("Localizar"));
        QCOMPARE(inputs.first().text, QStringLiteral("Entre com Algum Dado da Cidade."));
        QCOMPARE(inputs.first().defaultText, QStringLiteral("Informação a Ser Procurada"));
        QCOMPARE(dialogs().messages(), messages);
        if (all) {
            QCOMPARE(qcid().recordCount(), qint64(cidades()));
        } else {
            QCOMPARE(qcid().recordCount(), 1);
            QCOMPARE(m_w->E_Cid->text(), QStringLiteral("Cidade-Única"));
            QCOMPARE(m_w->Lreg->text(), QStringLiteral("Registro 1 de 1"));
            // Only the matching cities until Refresh.
            QTest::mouseClick(m_w->BitBtn1, Qt::LeftButton);
            QCOMPARE(qcid().recordCount(), qint64(cidades()));
        }
        // The override cursor is gone afterwards in every row, the cancelled and failed searches
        // included.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void noShortcutKeys()
    {
        openWindow();
        m_w->DBGCid->setFocus();
        // Escape, Insert and Delete in the grid trigger nothing: the window stays open, browsing,
        // and the table keeps as many rows as the grid shows.
        for (int key : {int(Qt::Key_Escape), int(Qt::Key_Insert), int(Qt::Key_Delete)})
            QTest::keyClick(m_w->DBGCid, Qt::Key(key));
        QVERIFY(m_w->isVisible());
        QVERIFY(browsing());
        QCOMPARE(m_w->modo(), 0);
        QCOMPARE(cidades(), m_w->DBGCid->model()->rowCount());
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestCidades)
#include "tst_cidades.moc"
