// The search window in its four modes and its hidden use: the statement each
// mode builds for criteria combinations, accents and quotes in typed values,
// remembered values and "Limpar Dados Anteriores", an empty search and one
// that finds nothing, the registry entering and leaving its search result,
// a record window's filtered state, and the folder of a station found
// without showing the window.

#include "tests/registry/RegistroFixture.h"

#include "search/TFrmLoc.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/recordwindow/RecordWindow.h"
#include "widgets/PanelColor.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace ulvex;
using ulvex::test::RegistroFixture;

namespace {

// A record window as the complaints, PAVD and inspected-entities windows are
// to the search window: a dataset, its table and a search mode.
class JanelaTeste : public RecordWindow {
public:
    // The base query selects the whole table. windowFindsNothing expects the dataset's command to
    // return to exactly this text after a search that finds nothing.
    JanelaTeste(AppContext& ctx, Dataset* ds, const QString& tabela, const QString& modo) : RecordWindow(ctx)
    {
        setBaseQuery(QStringLiteral("select * from [") + tabela + QStringLiteral("]"));
        setDataset(ds, tabela);
        setFeatures(Sorting | RowColouring | Filter | Refresh | Keys);
        setSearchMode(modo);
    }
};

} // namespace

class TestFrmLoc : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so every test starts from a new fixture holding the
    // rows of dados().
    std::unique_ptr<RegistroFixture> m_f;
    // Last text shown on status panel 3. init sets it to "(nada)", so a test can tell a panel
    // cleared to empty from one never written.
    QString m_status;

    AppContext& ctx() { return m_f->office->ctx(); }
    ScriptedDialogService& dialogs() { return m_f->dialogs(); }

    bool dados()
    {
        // The rows these tests rely on. Single quotes inside values are doubled as SQL requires,
        // giving the names RÁDIO D'ÁVILA "FM" and RÁDIO D'ÁVILA that the quote rows search for.
        // The DENÚNCIAS rows link inspectors by FISCAL code, and regions by the CODRegião and
        // CodRegional keys.
        const QStringList comandos = {
            QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Contador, Pasta, Emissora, Cidade, [Freq/Canal]) "
                           "VALUES (5, '5/2006', 'RÁDIO D''ÁVILA \"FM\"', 'BETIM', '90,1')"),
            QStringLiteral("INSERT INTO [Entidades Fiscalizadas] ([NOME DA ENTIDADE], FISCAIS, MISSÃO, "
                           "[DENÚNCIA/OFÍCIO], FREQUÊNCIA, CIDADE) VALUES ('RÁDIO D''ÁVILA', 'JOÃO, MARIA', 'M-07', "
                           "'123.2007', '104,5', 'BETIM')"),
            QStringLiteral("INSERT INTO [Controle PAVDs_RD] ([NOME DA ENTIDADE], PAVD, [N SICAP], DENÚNCIA, CIDADE) "
                           "VALUES ('RÁDIO PAVD UM', 'P-100', 'S1', 'D1', 'BETIM')"),
            QStringLiteral("INSERT INTO [Controle PAVDs_RD] ([NOME DA ENTIDADE], PAVD, [N SICAP], DENÚNCIA, CIDADE) "
                           "VALUES ('RADIO PAVD DOIS', 'P-200', 'S2', 'D2', 'CONTAGEM')"),
            QStringLiteral("INSERT INTO [Controle PAVDs_RD] ([NOME DA ENTIDADE], PAVD, [N SICAP], DENÚNCIA, CIDADE) "
                           "VALUES ('OUTRA', 'P-100X', 'S3', 'D3', 'BETIM')"),
            QStringLiteral("INSERT INTO FISCAL (CODIGO, NOME) VALUES (1, 'JOÃO DA SILVA')"),
            QStringLiteral("INSERT INTO FISCAL (CODIGO, NOME) VALUES (2, 'MARIA SOUZA')"),
            QStringLiteral("INSERT INTO [Região] (Código, REGIÃO, Cidade) VALUES (2, 'METROPOLITANA', 'BETIM')"),
            QStringLiteral("INSERT INTO [Região] (Código, REGIÃO, Cidade) VALUES (3, 'CAPITAL', 'BELO HORIZONTE')"),
            QStringLiteral("INSERT INTO Regionais ([Cod da Regional], Regional) VALUES (2, 'Regional Sul')"),
            QStringLiteral("INSERT INTO DENÚNCIAS (Código, Protocolo, ID, ANO, NOME, CIDADE, FISCAL, CODRegião, "
                           "CodRegional) VALUES (1, 'PR-1', '1001', '7', 'RADIO DENUNCIADA', 'BETIM', 1, 2, 2)"),
            QStringLiteral("INSERT INTO DENÚNCIAS (Código, Protocolo, ID, ANO, NOME, CIDADE, FISCAL, CODRegião, "
                           "CodRegional) VALUES (2, 'PR-2', '1002', '7', 'RADIO OUTRA', 'BETIM', 2, 2, 1)"),
            QStringLiteral("INSERT INTO DENÚNCIAS (Código, Protocolo, ID, ANO, NOME, CIDADE, FISCAL, CODRegião, "
                           "CodRegional) VALUES (3, 'PR-3', '1003', '7', 'SÃO JORGE FM', 'BELO HORIZONTE', 1, 3, 2)"),
        };
        // Stops at the first statement that fails and prints it, so init's failure comes with that
        // statement in the log.
        for (const QString& c : comandos)
            if (!m_f->exec(c)) {
                qWarning("%s", qPrintable(c));
                return false;
            }
        return true;
    }

    // The caller of a mode: the registry window, or a record window on the
    // mode's dataset.
    std::unique_ptr<JanelaTeste> janelaDoModo(const QString& modo)
    {
        // CadCla has no branch and gets no window, which makes the registry the caller for that
        // mode.
        TDM1& dm = m_f->dm();
        std::unique_ptr<JanelaTeste> j;
        if (modo == QLatin1String("EF"))
            j = std::make_unique<JanelaTeste>(ctx(), dm.Ds_Fiscalizadas, QStringLiteral("Entidades Fiscalizadas"), modo);
        else if (modo == QLatin1String("PAVD"))
            j = std::make_unique<JanelaTeste>(ctx(), dm.DsPavd, QStringLiteral("Controle PAVDs_RD"), modo);
        else if (modo == QLatin1String("DEN"))
            j = std::make_unique<JanelaTeste>(ctx(), dm.DS_Denuncia, QStringLiteral("Denúncias"), modo);
        if (j)
            j->show();
        return j;
    }

    // A search window for a caller, shown (not modally) as its caller shows it.
    std::unique_ptr<TFrmLoc> pesquisa(const QString& modo, RecordWindow* janela)
    {
        // The parent is the record window when there is one; otherwise it is the registry window
        // the fixture holds.
        QWidget* pai = janela ? static_cast<QWidget*>(janela) : static_cast<QWidget*>(m_f->w.get());
        auto loc = std::make_unique<TFrmLoc>(ctx(), pai);
        // preparar sets up the mode before the caller is set. For a record window, its table also
        // goes into Tabela_Pesquisa.
        loc->preparar(modo);
        if (janela) {
            ctx().shared().Tabela_Pesquisa = janela->tabela();
            loc->setChamador(janela);
        } else {
            loc->setChamador(m_f->w.get());
        }
        // Non-modal, so the test can carry on and drive the window directly. The tests that click
        // Filtrar get a modal window instead and drive it from a timer.
        loc->setModal(false);
        loc->show();
        return loc;
    }

    // Types the criteria ("n=value") as the user does: the value, then leaving the field.
    void digita(TFrmLoc& loc, const QStringList& criterios)
    {
        for (const QString& c : criterios) {
            // section(1) keeps everything after the first '=', so a value that itself contains '='
            // stays whole.
            const int n = c.section(QLatin1Char('='), 0, 0).toInt();
            const QString v = c.section(QLatin1Char('='), 1);
            // Fields 1 to 8 are line edits. Setting the text and then calling saiuDoCampo does
            // what typing and leaving the field does.
            if (n <= 8) {
                loc.edit(n)->setText(v);
                loc.saiuDoCampo(n);
            } else {
                // Fields 9 and 10 are lookup combos, chosen by key, and emitting activated does
                // what a user's pick does. A failed QVERIFY here returns only from digita, but the
                // failure is still recorded for the test.
                DBLookupComboBox* l = n == 9 ? loc.DBC_9 : loc.DBC_10;
                QVERIFY(l->setKeyValue(v.toInt()));
                emit l->activated(l->currentIndex());
            }
        }
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    void init()
    {
        m_f = std::make_unique<RegistroFixture>();
        // When the fixture is not ok, the office's error becomes the failure message.
        QVERIFY2(m_f->ok, qPrintable(m_f->office->error()));
        QVERIFY(dados());
        // Defaults for every test: exact search on, and "Manter Dados Anteriores" off (Pesquisa
        // "0", as rememberedValues shows). There are ten empty remembered values, one per field,
        // with field n at index n-1.
        ctx().config().PesquisaExata = QStringLiteral("1");
        ctx().config().Pesquisa = QStringLiteral("0");
        ctx().shared().Ultimos_Valores = QStringList(10);
        m_status = QStringLiteral("(nada)");
        // Only panel 3 is recorded; it is where the tests look for the filter notice.
        connect(&ctx(), &AppContext::statusMessage, this, [this](int panel, const QString& text) {
            if (panel == 3)
                m_status = text;
        });
        m_f->abre();
    }

    void cleanup()
    {
        // Two tests install search openers through instalar. Clearing both keeps later tests from
        // reaching the search window through them, and the fixture is destroyed last.
        RecordWindow::setSearchOpener(nullptr);
        TFrm_Cad_Cla::setSearchOpener(nullptr);
        m_f.reset();
    }

    // ------------------------------------------------------------ statements

    void statements_data()
    {
        // Each row holds the mode, the criteria in digita's "n=value" form and the exactness. It
        // also holds the statement expected byte for byte, spacing included, and the number of
        // rows the caller's dataset must hold afterwards.
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QStringList>("criterios");
        QTest::addColumn<bool>("exata");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<int>("linhas");

        // In exact mode, field 1 is compared with = and no table prefix. The name always uses LIKE
        // with % on both sides.
        QTest::newRow("CadCla seal and name")
            << "CadCla" << QStringList{"1=001234", "2=RADIO"} << true
            << "select * from [Cadastro de Clandestinas] where  [Nº de Lacre] = '001234' and ([Cadastro de "
               "Clandestinas].Emissora) LIKE '%RADIO%'ORDER BY [Cadastro de Clandestinas].Contador"
            << 1;
        // Typed as 8 then 4, the terms still come in field order, with the address before the
        // moved-to field.
        QTest::newRow("CadCla address and moved-to")
            << "CadCla" << QStringList{"8=ARQUIVO", "4=Rua"} << true
            << "select * from [Cadastro de Clandestinas] where ([Cadastro de Clandestinas].Endereço) LIKE '%Rua%' "
               "and ([Cadastro de Clandestinas].[Movimentado Para]) LIKE '%ARQUIVO%'ORDER BY [Cadastro de "
               "Clandestinas].Contador"
            << 1;
        // Only the frequency term gets an extra pair of parentheses.
        QTest::newRow("CadCla frequency and district")
            << "CadCla" << QStringList{"3=87,9", "5=Centro"} << true
            << "select * from [Cadastro de Clandestinas] where (([Cadastro de Clandestinas].[Freq/Canal]) LIKE "
               "'%87,9%') and ([Cadastro de Clandestinas].Bairro) LIKE '%Centro%'ORDER BY [Cadastro de "
               "Clandestinas].Contador"
            << 2;
        QTest::newRow("CadCla city and history")
            << "CadCla" << QStringList{"6=BETIM", "7=texto"} << true
            << "select * from [Cadastro de Clandestinas] where ([Cadastro de Clandestinas].Cidade) LIKE '%BETIM%' "
               "and ([Cadastro de Clandestinas].Histórico) LIKE '%texto%'ORDER BY [Cadastro de "
               "Clandestinas].Contador"
            << 1;
        // The single quote is doubled inside the literal; the double quotes go in as they are.
        QTest::newRow("CadCla quotes in the name")
            << "CadCla" << QStringList{"2=D'ÁVILA \"FM\""} << true
            << "select * from [Cadastro de Clandestinas] where ([Cadastro de Clandestinas].Emissora) LIKE "
               "'%D''ÁVILA \"FM\"%'ORDER BY [Cadastro de Clandestinas].Contador"
            << 1;
        QTest::newRow("EF name, inspector and mission")
            << "EF" << QStringList{"2=D'ÁVILA", "5=MARIA", "8=M-07"} << true
            << "select * from [Entidades Fiscalizadas] where ([Entidades Fiscalizadas].[Nome da Entidade]) LIKE "
               "'%D''ÁVILA%' and ([Entidades Fiscalizadas].FISCAIS) LIKE '%MARIA%' and ([Entidades "
               "Fiscalizadas].[MISSÃO]) LIKE '%M-07%'ORDER BY [Entidades Fiscalizadas].Código"
            << 1;
        // In exact mode, both the complaint number and the frequency are compared with =.
        QTest::newRow("EF complaint and frequency, exact")
            << "EF" << QStringList{"1=123.2007", "3=104,5"} << true
            << "select * from [Entidades Fiscalizadas] where  [DENÚNCIA/OFÍCIO] = '123.2007' and ([Entidades "
               "Fiscalizadas].FREQUÊNCIA) = '104,5'ORDER BY [Entidades Fiscalizadas].Código"
            << 1;
        // The pattern routine turns the dot and the comma into wildcards: the
        // whole value is still compared, by LIKE.
        QTest::newRow("EF complaint and frequency, not exact")
            << "EF" << QStringList{"1=123.2007", "3=104,5"} << false
            << "select * from [Entidades Fiscalizadas] where  [DENÚNCIA/OFÍCIO] LIKE '123%2007' and ([Entidades "
               "Fiscalizadas].FREQUÊNCIA) LIKE '104%5'ORDER BY [Entidades Fiscalizadas].Código"
            << 1;
        QTest::newRow("EF address and city")
            << "EF" << QStringList{"4=Rua", "6=BETIM"} << true
            << "select * from [Entidades Fiscalizadas] where ([Entidades Fiscalizadas].ENDEREÇO) LIKE '%Rua%' and "
               "([Entidades Fiscalizadas].CIDADE) LIKE '%BETIM%'ORDER BY [Entidades Fiscalizadas].Código"
            << 1;
        // In PAVD mode a single criterion gets no parentheses and no ORDER BY. Two or more are
        // wrapped together and ordered by CÓDIGO.
        QTest::newRow("PAVD one criterion, unordered")
            << "PAVD" << QStringList{"2=PAVD"} << true
            << "select * from [Controle PAVDs_RD] where ([Controle PAVDs_RD].[Nome da Entidade]) LIKE '%PAVD%'"
            << 2;
        // LIKE '%P-100%' matches both P-100 and P-100X, and both are in BETIM, hence two rows.
        QTest::newRow("PAVD two criteria, ordered")
            << "PAVD" << QStringList{"5=P-100", "6=BETIM"} << true
            << "select * from [Controle PAVDs_RD] where (([Controle PAVDs_RD].PAVD) LIKE '%P-100%' and ([Controle "
               "PAVDs_RD].CIDADE) LIKE '%BETIM%') ORDER BY [Controle PAVDs_RD].CÓDIGO"
            << 2;
        QTest::newRow("PAVD SICAP number")
            << "PAVD" << QStringList{"1=S2"} << true
            << "select * from [Controle PAVDs_RD] where  [N SICAP] = 'S2'" << 1;
        // The inspector is matched by name through a subquery on FISCAL, while region and regional
        // office are keys compared without quotes. Only row 1 has inspector 1 (JOÃO), region 2 and
        // regional office 2: row 2 has inspector 2, and row 3 has region 3.
        QTest::newRow("DEN inspector, region and regional office")
            << "DEN" << QStringList{"5=JOÃO", "9=2", "10=2"} << true
            << "select * from [Denúncias] where (([Denúncias].FISCAL) IN (SELECT [FISCAL].CODIGO FROM [FISCAL] "
               "WHERE ([FISCAL].NOME) LIKE '%JOÃO%') and ([Denúncias].[CODRegião]) = 2 and "
               "([Denúncias].[CodRegional]) = 2) ORDER BY [Denúncias].CÓDIGO"
            << 1;
        // Typed as 8 then 2, the name term still comes before the protocol.
        QTest::newRow("DEN name and protocol")
            << "DEN" << QStringList{"8=PR-2", "2=OUTRA"} << true
            << "select * from [Denúncias] where (([Denúncias].[Nome]) LIKE '%OUTRA%' and ([Denúncias].[Protocolo]) "
               "LIKE '%PR-2%') ORDER BY [Denúncias].CÓDIGO"
            << 1;
        QTest::newRow("DEN complaint number") << "DEN" << QStringList{"1=1003"} << true
                                              << "select * from [Denúncias] where  [ID] = '1003'" << 1;
        // A lone region criterion gets no ORDER BY in DEN mode either.
        QTest::newRow("DEN region alone") << "DEN" << QStringList{"9=3"} << true
                                          << "select * from [Denúncias] where ([Denúncias].[CODRegião]) = 3" << 1;
    }

    void statements()
    {
        QFETCH(QString, modo);
        QFETCH(QStringList, criterios);
        QFETCH(bool, exata);
        // Exactness is set before the window is built, because the box's state at opening follows
        // the config, as the first check shows.
        ctx().config().PesquisaExata = exata ? QStringLiteral("1") : QStringLiteral("0");
        std::unique_ptr<JanelaTeste> janela = janelaDoModo(modo);
        std::unique_ptr<TFrmLoc> loc = pesquisa(modo, janela.get());
        QCOMPARE(loc->Pesquisa_Exata->isChecked(), exata);
        digita(*loc, criterios);
        QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        QTEST(loc->sqlPesquisa, "comando");
        QVERIFY2(dialogs().messages().isEmpty(), qPrintable(dialogs().messages().join(QLatin1Char('|'))));
        // The result lands in the caller's dataset: the record window's own, or QUlvex for the
        // registry.
        Dataset* ds = janela ? janela->dataset() : m_f->dm().QUlvex;
        QTEST(int(ds->recordCount()), "linhas");
        QVERIFY(!loc->isVisible()); // rows found: the window closed
    }

    // The name são, not exact: the pattern s%o finds SÃO and Sao.
    void accentInsensitiveName()
    {
        ctx().config().PesquisaExata = QStringLiteral("0");
        std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("CadCla"), nullptr);
        QVERIFY(!loc->Pesquisa_Exata->isChecked());
        loc->E_Nome->insert(QStringLiteral("são"));
        loc->saiuDoCampo(2);
        QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        // The pattern also replaces the text in the field itself.
        QCOMPARE(loc->E_Nome->text(), QStringLiteral("s%o"));
        QVERIFY(loc->sqlPesquisa.contains(QStringLiteral("([Cadastro de Clandestinas].Emissora) LIKE '%s%o%'")));
        Dataset* q = m_f->dm().QUlvex;
        QCOMPARE(q->recordCount(), 2);
        QStringList nomes;
        for (qint64 r = 0; r < q->recordCount(); ++r)
            nomes << q->valueAt(r, q->fieldIndex(QStringLiteral("Emissora"))).toString();
        // Both names come from the fixture's rows, listed in Contador order.
        QCOMPARE(nomes, (QStringList{"SÃO JOSÉ FM", "Sao Jose Comunitaria"}));
    }

    // No typed text changes what a statement means.
    void typedTextStaysAValue()
    {
        std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("CadCla"), nullptr);
        // Both values are shaped to end the literal early. With their quotes doubled they stay
        // literals that match nothing, so the "nothing found" message appears and the registry's
        // filter stays off.
        digita(*loc, {QStringLiteral("2=x' OR '1'='1"), QStringLiteral("1=' OR ''='")});
        QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Não foi encontrado nenhum registro com estes dados")});
        QVERIFY(!m_f->w->filtroAtivo);
        // A key that is no number gives no term at all.
        QCOMPARE(TFrmLoc::termo(QStringLiteral("DEN"), 9, QStringLiteral("Denúncias"), QStringLiteral("1 or 1=1")),
                 QString());
        // CadCla mode gives no field 9 term at all, even for the valid key 1.
        QCOMPARE(TFrmLoc::termo(QStringLiteral("CadCla"), 9, QStringLiteral("Cadastro de Clandestinas"),
                                QStringLiteral("1")),
                 QString());
    }

    // ------------------------------------------------------------ remembered values

    void rememberedValues()
    {
        // Pesquisa "1" turns on keeping the previous values.
        ctx().config().Pesquisa = QStringLiteral("1");
        {
            std::unique_ptr<JanelaTeste> janela = janelaDoModo(QStringLiteral("DEN"));
            std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("DEN"), janela.get());
            // Making the window active lets setFocus really move focus. Moving to E_Cid then
            // delivers the focus-out that counts as leaving E_Nome.
            QApplication::setActiveWindow(loc.get());
            // BtnLimpar's picture shows whether any remembered value exists: LixeiraVazia before,
            // LixeiraCheia once one is stored.
            QCOMPARE(loc->BtnLimpar->property("picture").toString(), QStringLiteral("LixeiraVazia"));
            // Typing and leaving the field ticks its box and remembers the value.
            loc->E_Nome->setFocus();
            QTest::keyClicks(loc->E_Nome, QStringLiteral("RADIO"));
            loc->E_Cid->setFocus();
            QVERIFY(loc->CB2->isChecked());
            // Field 2 is stored at index 1.
            QCOMPARE(ctx().shared().Ultimos_Valores.at(1), QStringLiteral("RADIO"));
            QCOMPARE(loc->BtnLimpar->property("picture").toString(), QStringLiteral("LixeiraCheia"));
            // A region chosen ticks its box and is remembered by its key.
            digita(*loc, {QStringLiteral("9=3")});
            QVERIFY(loc->CB9->isChecked());
            // Field 9 is stored at index 8, as the text of its key.
            QCOMPARE(ctx().shared().Ultimos_Valores.at(8), QStringLiteral("3"));
            // Leaving through btnSair keeps the remembered values for the next opening.
            QTest::mouseClick(loc->btnSair, Qt::LeftButton);
        }
        {
            std::unique_ptr<JanelaTeste> janela = janelaDoModo(QStringLiteral("DEN"));
            std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("DEN"), janela.get());
            // Back at the next opening, their boxes unticked.
            QCOMPARE(loc->E_Nome->text(), QStringLiteral("RADIO"));
            QVERIFY(!loc->CB2->isChecked());
            QCOMPARE(loc->DBC_9->keyValue().toInt(), 3);
            QCOMPARE(loc->BtnLimpar->property("picture").toString(), QStringLiteral("LixeiraCheia"));
            // BtnLimpar empties all ten values and the fields, and its picture turns back to
            // empty.
            QTest::mouseClick(loc->BtnLimpar, Qt::LeftButton);
            QCOMPARE(ctx().shared().Ultimos_Valores, QStringList(10));
            QVERIFY(loc->E_Nome->text().isEmpty());
            QCOMPARE(loc->BtnLimpar->property("picture").toString(), QStringLiteral("LixeiraVazia"));
        }
        {
            // Without "Manter Dados Anteriores" nothing comes back.
            ctx().shared().Ultimos_Valores[1] = QStringLiteral("RADIO");
            // With Pesquisa "0", a stored value is not put back into its field.
            ctx().config().Pesquisa = QStringLiteral("0");
            std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("CadCla"), nullptr);
            QVERIFY(loc->E_Nome->text().isEmpty());
        }
    }

    // ------------------------------------------------------------ empty and nothing found

    void emptySearch()
    {
        std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("CadCla"), nullptr);
        QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        // With nothing typed and nothing ticked, there is no message and no statement, and the
        // window stays open.
        QVERIFY(dialogs().messages().isEmpty());
        QVERIFY(loc->sqlPesquisa.isEmpty());
        QVERIFY(loc->isVisible());
        // Text typed but no box ticked.
        loc->E_Nome->setText(QStringLiteral("RADIO"));
        // setText without saiuDoCampo leaves the box unticked, so the search asks for at least one
        // field.
        QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Selecione pelo menos um campo para ser procurado!")});
        QVERIFY(loc->sqlPesquisa.isEmpty());
        QVERIFY(loc->isVisible());
    }

    void aTickedBoxWithoutTextIsIgnored()
    {
        std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("CadCla"), nullptr);
        // Boxes ticked without text are unticked by the search and give no term. condicaoPesquisa
        // holds just the condition, without the select or ORDER BY.
        loc->CB3->setChecked(true);
        loc->CB8->setChecked(true);
        digita(*loc, {QStringLiteral("2=RADIO X")});
        QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        QVERIFY(!loc->CB3->isChecked());
        QVERIFY(!loc->CB8->isChecked());
        QCOMPARE(loc->condicaoPesquisa, QStringLiteral("([Cadastro de Clandestinas].Emissora) LIKE '%RADIO X%'"));
    }

    void registryFindsNothing()
    {
        std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("CadCla"), nullptr);
        // The registry starts on page 2 with its filter button's tag at 0. After the failed search
        // it must be back on page 0 with filtroPronto 1, no filter active and the full list of
        // five reloaded.
        m_f->w->BtnFiltrar->setProperty("tag", 0);
        m_f->w->Pag_Control->setCurrentIndex(2);
        digita(*loc, {QStringLiteral("2=NENHUMA")});
        QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Não foi encontrado nenhum registro com estes dados")});
        QVERIFY(loc->isVisible()); // for another try
        QCOMPARE(m_f->w->filtroPronto(), 1);
        QCOMPARE(m_f->w->Pag_Control->currentIndex(), 0);
        QVERIFY(!m_f->w->filtroAtivo);
        QCOMPARE(m_f->dm().QUlvex->recordCount(), 5); // the full list again
    }

    void windowFindsNothing()
    {
        std::unique_ptr<JanelaTeste> janela = janelaDoModo(QStringLiteral("PAVD"));
        std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("PAVD"), janela.get());
        // The filter tag is cleared first, so filtroPronto reading 1 afterwards shows the failed
        // search reset it. The command returns to the base query, and all three PAVD rows of
        // dados() are listed again.
        janela->BtnFiltrar->setProperty("tag", 0);
        digita(*loc, {QStringLiteral("2=NADA")});
        QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Não foi encontrado nenhum registro com estes dados")});
        QVERIFY(loc->isVisible());
        QCOMPARE(janela->filtroPronto(), 1);
        QVERIFY(!janela->filtroAtivo);
        QCOMPARE(janela->dataset()->commandText(), QStringLiteral("select * from [Controle PAVDs_RD]"));
        QCOMPARE(janela->dataset()->recordCount(), 3);
    }

    // ------------------------------------------------------------ callers

    // The registry's "Filtrar" opens the window; a result shows on the page
    // "Pesquisa" until "Fechar".
    void registryEntersAndLeavesItsSearchResult()
    {
        // instalar makes the registry's Filtrar open the search window modally. The click on
        // BtnFiltrar blocks in that modal loop, so this zero-delay timer runs inside it. It
        // records what the window shows, types a name and searches, and the checks after the click
        // read what it captured.
        TFrmLoc::instalar();
        TFrm_Cad_Cla* w = m_f->w.get();
        // Record 2 is current before the search, so the checks afterwards show the result starts
        // at its first row.
        m_f->dm().QUlvex->setRecNo(2);
        QString titulo;
        bool oitava = false;
        bool regioes = true;
        QTimer::singleShot(0, [&] {
            auto* loc = qobject_cast<TFrmLoc*>(QApplication::activeModalWidget());
            QVERIFY(loc);
            titulo = loc->windowTitle();
            oitava = loc->CB8->isVisible() && loc->CB8->text() == QLatin1String("Movimentado Para");
            regioes = loc->DBC_9->isVisible() || loc->DBC_10->isVisible();
            // While the window is open the filter is not ready, and Fechar is already shown.
            QCOMPARE(w->filtroPronto(), 0);
            QVERIFY(!w->BtnFechar->isHidden());
            QTest::keyClicks(loc->E_Nome, QStringLiteral("RADIO"));
            loc->saiuDoCampo(2);
            QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        });
        QTest::mouseClick(w->BtnFiltrar, Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Filtrar Entidade Não Outorgada."));
        QVERIFY(oitava);
        QVERIFY(!regioes);
        // sqlFiltro holds the statement without ORDER BY; the order column goes separately into
        // Ordem_Pesquisa.
        QVERIFY(w->filtroAtivo);
        QCOMPARE(w->sqlFiltro, QStringLiteral("select * from [Cadastro de Clandestinas] where ([Cadastro de "
                                              "Clandestinas].Emissora) LIKE '%RADIO%'"));
        QCOMPARE(ctx().shared().Filtro_Pesquisa,
                 QStringLiteral("([Cadastro de Clandestinas].Emissora) LIKE '%RADIO%'"));
        QCOMPARE(ctx().shared().Ordem_Pesquisa, QStringLiteral("Contador"));
        QCOMPARE(w->Pag_Control->currentWidget(), w->PagPesquisa);
        QVERIFY(w->P_Loc->isVisible());
        // The first of the two rows found, with its folder.
        QCOMPARE(w->LReg_p->text(), QStringLiteral("Reg 1/2"));
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
        QCOMPARE(m_status, QStringLiteral("Você esta usado FILTRO"));
        QCOMPARE(w->filtroPronto(), 1);
        QVERIFY(w->BtnFechar->isVisible());
        QCOMPARE(ctx().shared().Tela_Ativa, QStringLiteral("CadCla"));
        // Sorting the result keeps it.
        w->DBLocTitleClick(QStringLiteral("Emissora"));
        QCOMPARE(m_f->dm().QUlvex->recordCount(), 2);
        // "Fechar": the full list, the same case.
        m_f->dm().QUlvex->setRecNo(2);
        // Selecting the second row updates the folder shown. After Fechar, the full list of five
        // is back, showing that same row's folder, and the status notice is cleared.
        w->DBLocCellClick();
        const QString pasta = w->L_pasta->text();
        QTest::mouseClick(w->BtnFechar, Qt::LeftButton);
        QVERIFY(!w->filtroAtivo);
        QCOMPARE(m_f->dm().QUlvex->recordCount(), 5);
        QCOMPARE(w->L_pasta->text(), pasta);
        QCOMPARE(m_status, QString());

        // Leaving the window without a search: ready again, colours back.
        m_status = QStringLiteral("(nada)");
        // The status marker is reset first, so an empty status afterwards shows that leaving the
        // window cleared it. Leaving through btnSair makes the filter ready again, not active,
        // with the button text back in the application palette's colour.
        QTimer::singleShot(0, [&] {
            auto* loc = qobject_cast<TFrmLoc*>(QApplication::activeModalWidget());
            QVERIFY(loc);
            QTest::mouseClick(loc->btnSair, Qt::LeftButton);
        });
        QTest::mouseClick(w->BtnFiltrar, Qt::LeftButton);
        QCOMPARE(w->filtroPronto(), 1);
        QVERIFY(!w->filtroAtivo);
        QCOMPARE(m_status, QString());
        QCOMPARE(w->BtnFiltrar->palette().color(QPalette::ButtonText),
                 QApplication::palette().color(QPalette::ButtonText));
        // The close box leaves it the same way.
        QTimer::singleShot(0, [&] {
            // The close box path only closes whatever modal search window is up, then checks the
            // same ready state and colour.
            if (auto* loc = qobject_cast<TFrmLoc*>(QApplication::activeModalWidget()))
                loc->close();
        });
        QTest::mouseClick(w->BtnFiltrar, Qt::LeftButton);
        QCOMPARE(w->filtroPronto(), 1);
        QCOMPARE(w->BtnFiltrar->palette().color(QPalette::ButtonText),
                 QApplication::palette().color(QPalette::ButtonText));
    }

    // A record window's "Filtrar" through the installed hand-off.
    void recordWindowFilteredState()
    {
        // The same modal hand-off, for a record window in EF mode. The timer records the captions
        // of fields 1, 5 and 8 for this mode, checks the region combo is hidden and disabled, then
        // searches by city.
        TFrmLoc::instalar();
        std::unique_ptr<JanelaTeste> janela = janelaDoModo(QStringLiteral("EF"));
        QString titulo;
        QStringList legendas;
        QTimer::singleShot(0, [&] {
            auto* loc = qobject_cast<TFrmLoc*>(QApplication::activeModalWidget());
            QVERIFY(loc);
            titulo = loc->windowTitle();
            legendas << loc->CB1->text() << loc->CB5->text() << loc->CB8->text();
            QVERIFY(!loc->CB9->isVisible() && !loc->CB9->isEnabled());
            digita(*loc, {QStringLiteral("6=BETIM")});
            QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        });
        QTest::mouseClick(janela->BtnFiltrar, Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Filtrar Entidades Fiscalizadas"));
        QCOMPARE(legendas, (QStringList{"Denúncia / Ofício", "Fiscal", "Missão"}));
        const QString condicao = QStringLiteral("([Entidades Fiscalizadas].CIDADE) LIKE '%BETIM%'");
        // For a record window, sqlFiltro is just the condition, unlike the registry's full select.
        QVERIFY(janela->filtroAtivo);
        QCOMPARE(janela->sqlFiltro, condicao);
        QCOMPARE(ctx().shared().Filtro_Pesquisa, condicao);
        QCOMPARE(ctx().shared().Ordem_Pesquisa, QStringLiteral("Código"));
        QCOMPARE(janela->dataset()->recordCount(), 2);
        // The window moves to page 1, shows "1 de 2" and marks the quantity panel red through its
        // corVermelha property.
        QCOMPARE(janela->Pag_Control->currentIndex(), 1);
        QCOMPARE(janela->LReg->text(), QStringLiteral("1 de 2"));
        QVERIFY(janela->PQuant->property("corVermelha").toBool());
        QCOMPARE(janela->filtroPronto(), 1);
        QVERIFY(janela->BtnFechar->isVisibleTo(janela.get()));
        QCOMPARE(m_status, QStringLiteral("Você esta usado FILTRO"));
    }

    void statementShownWhenAsked()
    {
        // With DM_Mostra_SQL set to 1, the statement is shown word for word as the first dialog
        // message.
        ctx().config().DM_Mostra_SQL = 1;
        std::unique_ptr<TFrmLoc> loc = pesquisa(QStringLiteral("CadCla"), nullptr);
        digita(*loc, {QStringLiteral("2=RADIO X")});
        QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        QCOMPARE(dialogs().messages().value(0), loc->sqlPesquisa);
    }

    // ------------------------------------------------------------ hidden search

    void folderOfAStation_data()
    {
        // Each row holds the station's name, city and frequency, the folder expected back and the
        // dialog messages expected.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<QString>("frequencia");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QStringList>("mensagens");
        QTest::newRow("name, city and frequency") << "SÃO JOSÉ FM" << "BETIM" << "98,1" << "2/2005" << QStringList();
        QTest::newRow("name alone") << "RADIO X" << "" << "" << "12/2006" << QStringList();
        // Two matching stations give no folder and no message. No match gives an empty folder and
        // a message. Nothing to search by gives neither.
        QTest::newRow("two stations") << "RADIO" << "" << "" << "" << QStringList();
        QTest::newRow("none") << "NENHUMA" << "BETIM" << ""
                              << "" << QStringList{"Não foi encontrado nenhuma PASTA com estes dados"};
        QTest::newRow("nothing to search by") << "" << "" << "" << "" << QStringList();
    }

    void folderOfAStation()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cidade);
        QFETCH(QString, frequencia);
        ctx().config().PesquisaExata = QStringLiteral("0");
        QTEST(TFrmLoc::pastaDaEstacao(ctx(), nome, cidade, frequencia), "pasta");
        QTEST(dialogs().messages(), "mensagens");
        // The search runs without showing the window. It leaves the registry unfiltered and points
        // Tabela_Pesquisa at the registry's table.
        QVERIFY(!m_f->w->filtroAtivo);
        QCOMPARE(ctx().shared().Tabela_Pesquisa, QStringLiteral("Cadastro de Clandestinas"));
    }

    // ------------------------------------------------------------ look

    void look_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("CadCla") << "CadCla";
        QTest::newRow("EF") << "EF";
        QTest::newRow("PAVD") << "PAVD";
        QTest::newRow("DEN") << "DEN";
    }

    void look()
    {
        QFETCH(QString, modo);
        // The FrmLoc_Painel colour is stored in BGR order, hence colorFromBgr in the comparison.
        // Panel1 has its own fixed colour.
        ctx().config().setColour(QStringLiteral("FrmLoc_Painel"), 0xC0DCC0);
        // Tela_Ativa starts at FORMPRIN, so the end of the test can see it restored.
        ctx().shared().Tela_Ativa = QStringLiteral("FORMPRIN");
        std::unique_ptr<JanelaTeste> janela = janelaDoModo(modo);
        std::unique_ptr<TFrmLoc> loc = pesquisa(modo, janela.get());
        // Every mode opens at the same fixed size.
        QCOMPARE(loc->size(), QSize(497, 426));
        QCOMPARE(panelColor(loc->Painel), colorFromBgr(0xC0DCC0));
        QCOMPARE(panelColor(loc->Panel1), colorFromBgr(0xF0CAA6));
        // The window is registered with the context under its class name.
        QCOMPARE(ctx().window<QWidget>(QStringLiteral("TFrmLoc")), loc.get());
        const QString dir = QDir::tempPath() + QStringLiteral("/ulvex-pesquisa");
        QDir().mkpath(dir);
        // A short wait lets the window paint before the grab. One picture per mode is saved to
        // ulvex-pesquisa in the temporary directory.
        QTest::qWait(20);
        QVERIFY(loc->grab().save(dir + QStringLiteral("/") + modo + QStringLiteral(".png")));
        // Active, it is the window the colour commands recolour; closed, the one before is again.
        QApplication::setActiveWindow(loc.get());
        QVERIFY(QTest::qWaitForWindowActive(loc.get()));
        // While active, the search window sets Tela_Ativa to LOC. btnSair restores the value it
        // had before.
        QCOMPARE(ctx().shared().Tela_Ativa, QStringLiteral("LOC"));
        QTest::mouseClick(loc->btnSair, Qt::LeftButton);
        QCOMPARE(ctx().shared().Tela_Ativa, QStringLiteral("FORMPRIN"));
    }
};

QTEST_MAIN(TestFrmLoc)
#include "tst_frmloc.moc"
