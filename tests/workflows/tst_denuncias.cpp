// The complaints window: showing, the region and regional of the city,
// receiving and importing a complaint (found, not found, saved in one
// transaction with the pending row's mark), the city pick and the date
// picker stored, the deletion password, and the mission page.

#include "tests/support/OfficeFixture.h"

#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"
#include "richtext/RichTextStatusBar.h"
#include "search/TFrmLoc.h"
#include "workflows/TForm_Cad_Denuncia.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

using namespace ulvex;
using ulvex::test::OfficeFixture;
using Kind = ScriptedDialogService::Kind;

namespace {

// The default text the Receive prompt must offer; answering with it unchanged finds nothing and
// shows no message.
const QString kPadrao = QStringLiteral("Denúncia a Ser Procurada");

} // namespace

// Each test function gets a fresh OfficeFixture in init and opens its own window. Checks go
// through the scripted dialog service, direct SQL on the fixture, and the window's controls.
class TestDenuncias : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OfficeFixture> m_office;
    // Reset before m_office in cleanup because the window is built from the fixture's context.
    std::unique_ptr<TForm_Cad_Denuncia> m_w;

    ScriptedDialogService& dialogs() { return m_office->dialogs(); }
    Dataset& ds() { return *m_office->dm().DS_Denuncia; }
    QVariant scalar(const QString& sql) { return m_office->scalar(sql); }
    // Counts the stored table directly, so an active filter or an unconfirmed insert in the window
    // does not change the number.
    int complaints() { return scalar(QStringLiteral("SELECT Count(*) FROM [DENÚNCIAS]")).toInt(); }
    // The check returns only from this helper; the calling test goes on after a failed statement,
    // with the failure recorded.
    void exec(const QString& sql) { QVERIFY2(m_office->db().execute(sql), qPrintable(sql)); }

    // Waits for activation so later focus checks hold, then clears dialog records so anything
    // shown while opening is not counted.
    void openWindow()
    {
        m_w = std::make_unique<TForm_Cad_Denuncia>(m_office->ctx());
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        dialogs().clear();
    }
    // Editing and browsing are told apart by which button panel is visible and whether the data
    // group accepts input.
    bool editing() const { return m_w->Painel_Conf->isVisible() && m_w->GB_Dados->isEnabled(); }
    bool browsing() const { return m_w->Painel_Nav->isVisible() && !m_w->GB_Dados->isEnabled(); }

    // A pending central complaint with the fields an import reads.
    void addPending(const QString& numero, const QString& endereco, const QString& cidade,
                    const QString& frequencia = QStringLiteral("98.7"))
    {
        // Values go through sql::quote; the status starts as PENDENTE, which must stay unless a
        // confirmed import succeeds.
        exec(QStringLiteral("INSERT INTO [Denúncias_Radar_Pendentes] ([Número da Denúncia], [Nome do Reclamado], "
                            "[Frequência do Reclamado], [Endereço do Reclamado], [Bairro do Reclamado], "
                            "[Cidade do Reclamado], [Obs No Radar], [OBSERVAÇÃO], [Status no Focus]) VALUES (%1, "
                            "'RÁDIO ESTRELA FM', %2, %3, 'Centro', %4, 'Obs do radar', 'Obs da pendente', "
                            "'PENDENTE')")
                 .arg(sql::quote(numero), sql::quote(frequencia), sql::quote(endereco), sql::quote(cidade)));
    }
    QString status(const QString& numero)
    {
        return scalar(QStringLiteral("SELECT [Status no Focus] FROM [Denúncias_Radar_Pendentes] "
                                     "WHERE [Número da Denúncia] = %1")
                          .arg(sql::quote(numero)))
            .toString();
    }
    // Returns column chave of tabela where coluna equals valor; a null QVariant means no row
    // matched, e.g. a city with no row in Região.
    QVariant codigoDe(const QString& tabela, const QString& chave, const QString& coluna, const QString& valor)
    {
        return scalar(QStringLiteral("SELECT [%1] FROM [%2] WHERE [%3] = %4")
                          .arg(chave, tabela, coluna, sql::quote(valor)));
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }
    void init()
    {
        m_office = std::make_unique<OfficeFixture>(10);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        // Later tests need several rows, for example receive moves to record 3 and buildMission
        // selects row index 1.
        QVERIFY(complaints() > 5);
    }
    void cleanup()
    {
        m_w.reset();
        m_office.reset();
    }

    void shown()
    {
        // The stored colour keeps red in the low byte: 0x00A0F0F0 reads as red F0, green F0, blue
        // A0, the QColor checked below.
        m_office->ctx().config().setColour(QStringLiteral("Form_Cad_Denuncia_Painel_Nav"), 0x00A0F0F0);
        openWindow();
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Cadastro de Denúncias."));
        QVERIFY(browsing());
        // The counter shows the current position against the table's total, starting at the first
        // record.
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de %1").arg(complaints()));
        QCOMPARE(m_w->Pag_Control->count(), 3);
        QCOMPARE(m_w->Pag_Control->tabText(2), QStringLiteral("Missão"));
        QVERIFY(m_w->BtnFechar->isHidden());
        QCOMPARE(m_w->Painel_Nav->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xA0));
        // The region and regional of the first complaint's city.
        const QVariant cod = ds().value(QStringLiteral("CodCid"));
        const QString cidade = scalar(QStringLiteral("SELECT Município FROM Municípios WHERE CodCid = %1")
                                          .arg(cod.toInt()))
                                   .toString();
        QCOMPARE(m_w->DBLCid->currentText(), cidade);
        const QVariant regiao = codigoDe(QStringLiteral("Região"), QStringLiteral("Código"), QStringLiteral("Cidade"), cidade);
        // A city with no row in Região is expected to show region 1.
        QCOMPARE(m_w->DBLRegiao->keyValue().toInt(), regiao.isNull() ? 1 : regiao.toInt());
        QCOMPARE(m_w->DBLRegional->keyValue().toInt(),
                 scalar(QStringLiteral("SELECT Regional FROM Municípios WHERE CodCid = %1").arg(cod.toInt())).toInt());
        // The list's titles; the mission's first line.
        QStringList titles;
        // Hidden columns are skipped, so only visible titles are compared, in model order.
        for (int c = 0; c < m_w->DBGLista->model()->columnCount(); ++c) {
            if (!m_w->DBGLista->isColumnHidden(c))
                titles << m_w->DBGLista->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, (QStringList{"Código", "Protocolo", "Data", "ANO", "FOCUS", "NOME", "FREQUÊNCIA",
                                      "UNIDADE", "LOGRADOURO", "ENDEREÇO", "Bairro", "CIDADE", "AÇÃO",
                                      "Data Ação", "ORIGEM", "DESTINO", "FISCAL"}));
        const QTextBlock first = m_w->Missao->document()->firstBlock();
        // The mission page opens with a title line of 65 spaces and the heading, set in bold and
        // not marked as modified.
        QCOMPARE(first.text(), QString(65, QLatin1Char(' ')) + QStringLiteral("Preparação de Missao"));
        QCOMPARE(first.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        QVERIFY(!m_w->Missao->isModified());
        QCOMPARE(m_w->Missao->attributes().fontName, QStringLiteral("MS Sans Serif"));
        QCOMPARE(m_w->findChild<QToolButton*>(QStringLiteral("SaveButton"))->toolTip(),
                 QStringLiteral("Salvar o Conteúdo do Histórico em arquivo de Texto."));
        // The context finds the open window by its class name.
        QCOMPARE(m_office->ctx().window<QWidget>(QStringLiteral("TForm_Cad_Denuncia")), m_w.get());
        for (int page = 0; page < 3; ++page) {
            m_w->Pag_Control->setCurrentIndex(page);
            // Writes a picture of each of the three pages to /tmp for inspection; nothing checks
            // the files.
            m_w->grab().save(QStringLiteral("/tmp/wf12-denuncias-%1.png").arg(page));
        }
    }

    // Moving to a complaint in another city shows that city's region.
    void regionFollowsTheRow()
    {
        openWindow();
        const qint64 n = ds().recordCount();
        // Walks every record from 1 to the count, so the region lookup is checked for each city
        // present.
        for (qint64 r = 1; r <= n; ++r) {
            ds().setRecNo(r);
            const QString cidade = m_w->DBLCid->currentText();
            const QVariant regiao = codigoDe(QStringLiteral("Região"), QStringLiteral("Código"), QStringLiteral("Cidade"), cidade);
            QCOMPARE(m_w->DBLRegiao->keyValue().toInt(), regiao.isNull() ? 1 : regiao.toInt());
        }
    }

    void receive_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("message");
        // The FOUND row is swapped for record 3's protocol before answering; the other rows give
        // texts that must not match.
        QTest::newRow("found") << "FOUND" << true << "";
        QTest::newRow("not found") << "nada assim 987" << false << "Esta Denúnciia não foi Encontrada.";
        // A quoted answer must be looked up as plain text, so it finds nothing instead of matching
        // every row.
        QTest::newRow("quote in the answer") << "D'Ávila' or '1'='1" << false << "Esta Denúnciia não foi Encontrada.";
        // Answering with the default text counts as no search: browsing, with no message.
        QTest::newRow("default answer") << kPadrao << false << "";
    }
    void receive()
    {
        QFETCH(QString, answer);
        QFETCH(bool, found);
        QFETCH(QString, message);
        openWindow();
        ds().setRecNo(3);
        const QString protocolo = ds().text(QStringLiteral("Protocolo"));
        const QString nome = ds().text(QStringLiteral("NOME"));
        // The answer is queued before triggering, since the prompt is served from the scripted
        // queue.
        dialogs().answerInput(answer == QLatin1String("FOUND") ? protocolo : answer);
        m_w->ReceberDenuncia1->trigger();
        const auto inputs = dialogs().interactions(Kind::Input);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("Localizar"));
        QCOMPARE(inputs.first().text, QStringLiteral("Entre com o número da Denúncia."));
        QCOMPARE(inputs.first().defaultText, kPadrao);
        // Exactly one message for the miss rows, none otherwise, including the default-answer row.
        QCOMPARE(dialogs().messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (found) {
            QVERIFY(editing());
            QCOMPARE(ds().state(), DatasetState::Edit);
            QCOMPARE(ds().text(QStringLiteral("Protocolo")), protocolo);
            QCOMPARE(m_w->DBENome->text(), nome);
            QVERIFY(m_w->DBENome->hasFocus());
            // The whole name is selected with focus on it, so typing replaces it.
            QCOMPARE(m_w->DBENome->selectedText(), nome);
        } else {
            QVERIFY(browsing());
        }
    }

    // "Rua das Flores 12" in São João del Rei: the street after its type,
    // the type found for "Rua", the city found without its accents, the
    // region and regional shown and stored, the observations on two lines.
    void importFound()
    {
        // The leading spaces in address and city must not stop the street type or the city from
        // being found.
        addPending(QStringLiteral("777001"), QStringLiteral("  Rua das Flores 12"), QStringLiteral(" São João del Rei"));
        openWindow();
        const int antes = complaints();
        dialogs().answerInput(QStringLiteral("777001"));
        m_w->ImportarDenuncia1->trigger();
        QCOMPARE(dialogs().messages(), QStringList());
        QVERIFY(editing());
        QCOMPARE(ds().state(), DatasetState::Insert);
        // The window keeps the imported number until confirm, which is when the pending row gets
        // marked.
        QCOMPARE(m_w->numeroImportado(), QStringLiteral("777001"));
        QCOMPARE(ds().text(QStringLiteral("ID")), QStringLiteral("777001"));
        QCOMPARE(ds().text(QStringLiteral("NOME")), QStringLiteral("RÁDIO ESTRELA FM"));
        QCOMPARE(ds().text(QStringLiteral("FREQUÊNCIA")), QStringLiteral("98.7"));
        // "Rua" becomes the street type, and the rest, trimmed, is stored as the address.
        QCOMPARE(ds().text(QStringLiteral("ENDEREÇO")), QStringLiteral("das Flores 12"));
        QCOMPARE(ds().text(QStringLiteral("Bairro")), QStringLiteral("Centro"));
        // Radar note first, then the pending row's note, joined by a newline.
        QCOMPARE(ds().text(QStringLiteral("OBSERVAÇÃO")), QStringLiteral("Obs do radar\nObs da pendente"));
        QCOMPARE(m_w->Data->date(), QDate::currentDate());
        QCOMPARE(ds().value(QStringLiteral("Data")).toDate(), QDate::currentDate());
        QCOMPARE(ds().value(QStringLiteral("LOGRADOURO")),
                 codigoDe(QStringLiteral("Logradouro"), QStringLiteral("Código"), QStringLiteral("NOME"), QStringLiteral("RUA")));
        // The city is matched in upper case without accents, so " São João del Rei" finds SAO JOAO
        // DEL REI.
        const QVariant cid = codigoDe(QStringLiteral("Municípios"), QStringLiteral("CodCid"), QStringLiteral("Município"),
                                      QStringLiteral("SAO JOAO DEL REI"));
        QVERIFY(!cid.isNull());
        QCOMPARE(ds().value(QStringLiteral("CodCid")).toInt(), cid.toInt());
        QCOMPARE(m_w->DBLCid->currentText(), QStringLiteral("SAO JOAO DEL REI"));
        const int regional = scalar(QStringLiteral("SELECT Regional FROM Municípios WHERE CodCid = %1").arg(cid.toInt())).toInt();
        QCOMPARE(m_w->DBLRegional->keyValue().toInt(), regional);
        QCOMPARE(ds().value(QStringLiteral("CodRegional")).toInt(), regional);
        QCOMPARE(ds().value(QStringLiteral("CODRegião")).toInt(), m_w->DBLRegiao->keyValue().toInt());
        QCOMPARE(complaints(), antes); // nothing stored before the user confirms

        // Confirming stores the complaint and marks its pending row, together.
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList());
        QVERIFY(browsing());
        QCOMPARE(complaints(), antes + 1);
        // Read through the stock tool outside the window's connection, so it shows only committed
        // data.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT ENDEREÇO, CodCid, CodRegional FROM DENÚNCIAS WHERE ID = '777001'")),
                 QStringLiteral("das Flores 12|%1|%2").arg(cid.toInt()).arg(regional));
        // Both the complaint row and the pending mark are checked after a single confirm.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT [Status no Focus] FROM Denúncias_Radar_Pendentes "
                                                  "WHERE [Número da Denúncia] = '777001'")),
                 TForm_Cad_Denuncia::marcaRecebida());
        QVERIFY(m_office->logLines().last().contains(QStringLiteral("RECEBIDA")));
        // Cleared after the save, so a later confirm does not mark this pending row again.
        QCOMPARE(m_w->numeroImportado(), QString());
    }

    void importNotFound_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::newRow("absent") << "999999999";
        // abc777 against the stored ABC777 must not match: the number lookup is case-sensitive.
        QTest::newRow("case differs") << "abc777";
        // A quoted number must be compared as text and not widen the query.
        QTest::newRow("quote") << "1' or '1'='1";
    }
    void importNotFound()
    {
        QFETCH(QString, numero);
        addPending(QStringLiteral("ABC777"), QStringLiteral("Rua A 1"), QStringLiteral("Betim"));
        openWindow();
        const qint64 linhas = ds().recordCount();
        dialogs().answerInput(numero);
        m_w->ImportarDenuncia1->trigger();
        // The import's miss message is a different string from the one in receive.
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Esta Denúncia não foi Encontrada.")});
        QVERIFY(browsing());
        QCOMPARE(ds().state(), DatasetState::Browse);
        // A miss must not leave an inserted row in the dataset.
        QCOMPARE(ds().recordCount(), linhas);
    }

    // A city with no match leaves the city, region and regional empty; an
    // address of one word leaves the street type alone.
    void importWithoutCity()
    {
        // One word with no street after it, and a city that is not in Municípios.
        addPending(QStringLiteral("777002"), QStringLiteral("Travessa"), QStringLiteral("Cidade Que Não Existe"));
        openWindow();
        // Calls the import directly, without the prompt, and expects it to report success.
        QVERIFY(m_w->importar(QStringLiteral("777002")));
        QVERIFY(ds().isNull(QStringLiteral("CodCid")));
        QVERIFY(ds().isNull(QStringLiteral("LOGRADOURO")));
        QVERIFY(ds().isNull(QStringLiteral("ENDEREÇO")));
        // No matching city leaves the lookup with no selection rather than the first entry.
        QCOMPARE(m_w->DBLCid->currentIndex(), -1);
    }

    // After an import, Cancel drops the new complaint and the pending row stays as it was.
    void importThenCancel()
    {
        addPending(QStringLiteral("777003"), QStringLiteral("Rua B 2"), QStringLiteral("Betim"));
        openWindow();
        const int antes = complaints();
        QVERIFY(m_w->importar(QStringLiteral("777003")));
        QTest::mouseClick(m_w->B_Cancel, Qt::LeftButton);
        QVERIFY(browsing());
        QCOMPARE(complaints(), antes);
        // Cancel leaves the pending row marked as it was.
        QCOMPARE(status(QStringLiteral("777003")), QStringLiteral("PENDENTE"));
        // A complaint typed afterwards marks nothing.
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        m_w->DBENome->setText(QStringLiteral("OUTRA"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(complaints(), antes + 1);
        QCOMPARE(status(QStringLiteral("777003")), QStringLiteral("PENDENTE"));
    }

    // Either the complaint exists and its pending row is marked, or nothing changed.
    void importIsOneTransaction_data()
    {
        QTest::addColumn<bool>("markFails");
        QTest::newRow("marking refused") << true;
        QTest::newRow("complaint refused") << false;
    }
    void importIsOneTransaction()
    {
        QFETCH(bool, markFails);
        // A frequency longer than the complaint's column holds makes its insert fail.
        addPending(QStringLiteral("777004"), QStringLiteral("Rua C 3"), QStringLiteral("Betim"),
                   markFails ? QStringLiteral("98.7") : QString(40, QLatin1Char('9')));
        // The trigger makes every update of the pending table fail, so only the marking step
        // breaks.
        if (markFails)
            QVERIFY(!m_office->sqlite3(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON Denúncias_Radar_Pendentes "
                                                      "BEGIN SELECT RAISE(ABORT, 'recusada'); END; SELECT 1;"))
                         .isNull());
        openWindow();
        const int antes = complaints();
        QVERIFY(m_w->importar(QStringLiteral("777004")));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        // Either failure rolls back both steps and shows the same message.
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Erro ao Gravar na Base de Dados")});
        QCOMPARE(complaints(), antes);
        QCOMPARE(status(QStringLiteral("777004")), QStringLiteral("PENDENTE"));
        // The new complaint stays in insert mode, so the user can correct it and confirm again.
        QCOMPARE(ds().state(), DatasetState::Insert); // the typed complaint stays pending
    }

    // A city picked while editing stores its region and regional with it.
    void cityPickStoresCodes()
    {
        openWindow();
        const int codigo = ds().value(QStringLiteral("Código")).toInt();
        // Both codes are cleared first, so any value read back later can only come from the city
        // pick.
        exec(QStringLiteral("UPDATE DENÚNCIAS SET CodRegional = Null, CODRegião = Null WHERE Código = %1").arg(codigo));
        // Reloads the dataset so the window sees the cleared codes before editing starts.
        ds().requery();
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        const int i = m_w->DBLCid->findText(QStringLiteral("IPATINGA"));
        QVERIFY(i >= 0);
        m_w->DBLCid->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, which the window's pick handler is tied
        // to.
        emit m_w->DBLCid->activated(i);
        const QVariant cid = codigoDe(QStringLiteral("Municípios"), QStringLiteral("CodCid"), QStringLiteral("Município"),
                                      QStringLiteral("IPATINGA"));
        const QVariant regiao = codigoDe(QStringLiteral("Região"), QStringLiteral("Código"), QStringLiteral("Cidade"),
                                         QStringLiteral("IPATINGA"));
        // IPATINGA needs a region row for this test to prove anything.
        QVERIFY(!regiao.isNull());
        QCOMPARE(m_w->DBLRegiao->keyValue().toInt(), regiao.toInt());
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        // The tool prints the three columns separated by '|', in the order selected.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT CodCid, CodRegional, CODRegião FROM DENÚNCIAS WHERE Código = %1").arg(codigo)),
                 QStringLiteral("%1|%2|%3")
                     .arg(cid.toInt())
                     .arg(scalar(QStringLiteral("SELECT Regional FROM Municípios WHERE CodCid = %1").arg(cid.toInt())).toInt())
                     .arg(regiao.toInt()));
    }

    // "Filtrar" opens the search window in mode "DEN"; the region stored with
    // a picked city is what its region criterion finds.
    void filterByRegion()
    {
        TFrmLoc::instalar();
        openWindow();
        const int codigo = ds().value(QStringLiteral("Código")).toInt();
        exec(QStringLiteral("UPDATE DENÚNCIAS SET CodRegional = Null, CODRegião = Null WHERE Código = %1").arg(codigo));
        ds().requery();
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        const int i = m_w->DBLCid->findText(QStringLiteral("IPATINGA"));
        m_w->DBLCid->setCurrentIndex(i);
        emit m_w->DBLCid->activated(i);
        // The region the pick produced is the key the search will filter on.
        const QVariant regiao = m_w->DBLRegiao->keyValue();
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);

        QString titulo;
        // The click below opens the search window modally and blocks; this zero-delay timer runs
        // inside that modal loop.
        QTimer::singleShot(0, [&] {
            auto* loc = qobject_cast<TFrmLoc*>(QApplication::activeModalWidget());
            // Without a modal window the lambda does nothing, titulo stays empty, and the title
            // check below fails.
            if (!loc)
                return;
            titulo = loc->windowTitle();
            loc->CB9->setChecked(true);
            loc->DBC_9->setKeyValue(regiao);
            loc->btnLocClick();
            // Closed here only when the search did not close it, so the click can return.
            if (loc->isVisible())
                loc->close();
        });
        QTest::mouseClick(m_w->BtnFiltrar, Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Filtrar Denúncias"));
        QVERIFY(m_w->filtroAtivo);
        // The filter must narrow the list but still hold the edited complaint.
        QVERIFY(ds().recordCount() < complaints());
        QVERIFY(ds().locate(QStringLiteral("Código"), codigo));
        // The tag set to 1 marks the filter as active on the button.
        QCOMPARE(m_w->BtnFiltrar->property("tag").toInt(), 1);
        // "Fechar Pesquisa" goes back to the whole list on the same complaint.
        QTest::mouseClick(m_w->BtnFechar, Qt::LeftButton);
        QVERIFY(!m_w->filtroAtivo);
        QCOMPARE(ds().recordCount(), qint64(complaints()));
        QCOMPARE(ds().value(QStringLiteral("Código")).toInt(), codigo);
    }

    // The date picker writes its date into `Data`; a new complaint gets today.
    void datePickerWritesData()
    {
        openWindow();
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        // Insert sets the change tag to 1.
        QCOMPARE(m_w->tagAlt(), 1);
        QCOMPARE(m_w->Data->date(), QDate::currentDate());
        m_w->DBENome->setFocus();
        QTest::keyClicks(m_w->DBENome, "RADIO NOVA");
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        // Only the first ten characters are compared, so a time part in the stored value does not
        // matter.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT Data FROM DENÚNCIAS WHERE NOME = 'RADIO NOVA'")).left(10),
                 QDate::currentDate().toString(Qt::ISODate));

        // A date typed in the picker of a complaint being changed.
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        m_w->Data->setFocus();
        // Focus is awaited, so the picker is the focused control when its date is set.
        QTRY_VERIFY(m_w->Data->hasFocus());
        m_w->Data->setDate(QDate(2024, 3, 5));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList());
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT Data FROM DENÚNCIAS WHERE NOME = 'RADIO NOVA'")).left(10),
                 QStringLiteral("2024-03-05"));
    }

    void deletion_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("wrong") << "senha" << false;
        // Only this row expects the deletion to go through.
        QTest::newRow("lower case") << "kt47pw" << true;
    }
    void deletion()
    {
        QFETCH(QString, password);
        QFETCH(bool, deleted);
        openWindow();
        const int antes = complaints();
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        // Delete only arms the deletion; the password is asked for on confirm.
        QCOMPARE(m_w->tagDel(), 1);
        dialogs().answerInput(password);
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        // The confirm asks for the authorisation password through an input prompt.
        QCOMPARE(dialogs().interactions(Kind::Input).first().text, QStringLiteral("Entre com a Senha de Autorização."));
        QCOMPARE(dialogs().messages(),
                 deleted ? QStringList() : QStringList{QStringLiteral("Você não tem Autorização para REGISTROS")});
        // A wrong password keeps the row and shows the refusal message.
        QCOMPARE(complaints(), deleted ? antes - 1 : antes);
        QVERIFY(browsing());
        QTest::mouseClick(m_w->BtnRefreh, Qt::LeftButton);
        // Refresh resets the delete tag to 0.
        QCOMPARE(m_w->tagDel(), 0);
    }

    // "Montar Missão": the selected complaints in the order of selection, one
    // line each, null fields left out, the action by its name; then the mission
    // saved and opened again.
    void buildMission()
    {
        // A complaint with some fields null.
        exec(QStringLiteral("INSERT INTO DENÚNCIAS (Protocolo, NOME, AÇÃO, ENDEREÇO) VALUES ('P-1', 'RADIO SEM DADOS', 2, 'Rua X')"));
        openWindow();
        // The complaint inserted above is expected to be the last record, so its row index is the
        // count minus 1.
        const qint64 ultima = ds().recordCount();
        ds().setRecNo(2);
        const QString segunda = m_w->linhaMissao();
        m_w->Pag_Control->setCurrentIndex(1);
        QItemSelectionModel* sel = m_w->DBGLista->selectionModel();
        // Selected last row first, then row index 1, to show that lines follow the order of
        // selection, not row order.
        sel->select(m_w->DBGLista->model()->index(int(ultima - 1), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(m_w->DBGLista->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(m_w->BtnMontar, Qt::LeftButton);
        QCOMPARE(m_w->Pag_Control->currentWidget(), m_w->TabSheet1);
        const QString nomeAcao = scalar(QStringLiteral("SELECT NOME FROM AÇÃO WHERE Código = 2")).toString();
        // The highest code is taken as the complaint inserted at the start of this test.
        const int codigo = scalar(QStringLiteral("SELECT Max(Código) FROM DENÚNCIAS")).toInt();
        const QStringList linhas = m_w->Missao->toPlainText().split(QLatin1Char('\n'));
        // The title line plus one line for each selected complaint.
        QCOMPARE(linhas.size(), 3);
        // Null fields are left out and the action appears by its name from AÇÃO, not by code 2.
        QCOMPARE(linhas[1], QStringLiteral("%1, P-1, RADIO SEM DADOS, Rua X, %2").arg(codigo).arg(nomeAcao));
        QCOMPARE(linhas[2], segunda);
        // No empty slot is left where a field was null.
        QVERIFY(!segunda.contains(QStringLiteral(", ,")));
        QVERIFY(m_w->Missao->isModified());
        // Panel 1 of the status bar shows the modified flag in words.
        QCOMPARE(m_w->StatusBar->panel(1)->text(), QStringLiteral("Modificado"));
        m_w->grab().save(QStringLiteral("/tmp/wf12-missao.png"));

        // Saved, cleared, opened again: the same text, the first line still bold.
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("missao.rtf"));
        dialogs().answerSaveFile(arquivo);
        QTest::mouseClick(m_w->findChild<QToolButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
        QVERIFY(!m_w->Missao->isModified());
        // A save sets the file name and clears the modified flag.
        QCOMPARE(m_w->ArquivoMissao->fileName(), arquivo);
        const QString texto = m_w->Missao->toPlainText();
        // ToolButton1 empties the editor.
        QTest::mouseClick(m_w->findChild<QToolButton*>(QStringLiteral("ToolButton1")), Qt::LeftButton);
        QCOMPARE(m_w->Missao->toPlainText(), QString());
        dialogs().answerOpenFile(arquivo);
        QTest::mouseClick(m_w->findChild<QToolButton*>(QStringLiteral("OpenButton")), Qt::LeftButton);
        QCOMPARE(m_w->Missao->toPlainText(), texto);
        // The bold of the first line survives the save and load.
        QCOMPARE(m_w->Missao->document()->firstBlock().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        QVERIFY(!m_w->Missao->isModified());
    }

    void buildMissionWithoutSelection()
    {
        openWindow();
        m_w->Pag_Control->setCurrentIndex(1);
        m_w->DBGLista->clearSelection();
        const QString antes = m_w->Missao->toPlainText();
        QTest::mouseClick(m_w->BtnMontar, Qt::LeftButton);
        // With nothing selected, the click goes back to page 0 and leaves the mission text as it
        // was.
        QCOMPARE(m_w->Pag_Control->currentIndex(), 0);
        QCOMPARE(m_w->Missao->toPlainText(), antes);
    }

    // "Im&primir" prints only from the mission page.
    void printFromMenu()
    {
        openWindow();
        m_w->Imprimir1->trigger();
        // From a page other than the mission, the print action opens no preview.
        QCOMPARE(dialogs().interactions(Kind::PrintPreview).size(), 0);
        m_w->Pag_Control->setCurrentWidget(m_w->TabSheet1);
        m_w->Imprimir1->trigger();
        QCOMPARE(dialogs().interactions(Kind::PrintPreview).size(), 1);
        // The preview takes the mission heading as its title.
        QCOMPARE(dialogs().interactions(Kind::PrintPreview).first().title, QStringLiteral("Preparação de Missao"));
    }

    // A mission file that cannot be read: a message naming it, the text kept and still modified.
    void missionFileErrors()
    {
        openWindow();
        m_w->Pag_Control->setCurrentWidget(m_w->TabSheet1);
        m_w->Missao->moveCursor(QTextCursor::End);
        m_w->Missao->insertPlainText(QStringLiteral("\nequipe A"));
        const QString texto = m_w->Missao->toPlainText();
        QTemporaryDir dir;
        const QString ruim = dir.filePath(QStringLiteral("nao_rtf.rtf"));
        QFile f(ruim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("texto qualquer");
        f.close();
        // A question the open may ask is answered No.
        dialogs().answerQuestion(DialogService::No);
        dialogs().answerOpenFile(ruim);
        QTest::mouseClick(m_w->findChild<QToolButton*>(QStringLiteral("OpenButton")), Qt::LeftButton);
        QCOMPARE(dialogs().messages().size(), 1);
        // The message names the file with the platform's native separators.
        QVERIFY(dialogs().messages().first().contains(QDir::toNativeSeparators(ruim)));
        // A failed load keeps the typed text and leaves it marked modified.
        QCOMPARE(m_w->Missao->toPlainText(), texto);
        QVERIFY(m_w->Missao->isModified());

        // Writing into a folder that is not there.
        dialogs().clear();
        dialogs().answerSaveFile(dir.filePath(QStringLiteral("sem/pasta.rtf")));
        QTest::mouseClick(m_w->findChild<QToolButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
        QCOMPARE(dialogs().messages().size(), 1);
        QVERIFY(dialogs().messages().first().contains(QStringLiteral("pasta.rtf")));
        // A failed save leaves the file name Untitled and the text still marked modified.
        QCOMPARE(m_w->ArquivoMissao->fileName(), QStringLiteral("Untitled"));
        QVERIFY(m_w->Missao->isModified());
    }

    // Enter in the mission editor starts a new paragraph; in a field it moves on.
    void enterInTheEditor()
    {
        openWindow();
        m_w->Pag_Control->setCurrentWidget(m_w->TabSheet1);
        m_w->Missao->setFocus();
        QTRY_VERIFY(m_w->Missao->hasFocus());
        const int blocos = m_w->Missao->document()->blockCount();
        QTest::keyClick(m_w->Missao, Qt::Key_Return);
        // Return adds exactly one block and keeps focus in the editor.
        QCOMPARE(m_w->Missao->document()->blockCount(), blocos + 1);
        QVERIFY(m_w->Missao->hasFocus());
    }
};

// Builds a QApplication for the widget tests and runs every private slot in this class.
QTEST_MAIN(TestDenuncias)
#include "tst_denuncias.moc"
