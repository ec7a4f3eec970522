// Registry window: the related-record grids of the page "Histórico", their
// date popup, the prior-inspection date and the inspected entities that
// resemble the case.

#include "registry/TFrm_Cad_Cla.h"

#include "registry/TFrm_His_Data.h"
#include "dataui/dataaware/DBGrid.h"

#include "core/AppContext.h"
#include "core/UFunction.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace ulvex {

namespace {

// The date column of each grid, by grid number.
QString colunaData(int grade)
{
    // Maps a grid number (1 to 7, the same numbering as grade and datasetDaGrade) to the field
    // that holds that grid's date. Any other number gives an empty name.
    switch (grade) {
    case 1:
        return QStringLiteral("Data de Fiscalização");
    case 2:
        return QStringLiteral("Data de Nova Denúncia");
    case 3:
        return QStringLiteral("Data Ofício DPF");
    case 4:
        return QStringLiteral("Data Ofício à Emissora");
    case 5:
        return QStringLiteral("Data Ofício ao Reclamante");
    case 6:
        return QStringLiteral("Data Representação");
    case 7:
        return QStringLiteral("Data da Vistoria Prévia");
    default:
        return {};
    }
}

// Reads only the first ten characters after trimming, in the form dd/MM/yyyy. So "05/03/2006
// 00:00:00" gives 5 March 2006. Text that does not fit that form gives an invalid QDate, which
// callers take as "not a date".
QDate leData(const QString& texto)
{
    return QDate::fromString(texto.trimmed().left(10), QStringLiteral("dd/MM/yyyy"));
}

// Room for the three group boxes of the page "Histórico".
constexpr int kLarguraHistorico = 780;

// A column drawn at the right of its cells, with the grid's row colouring.
class DataADireita : public RowColourDelegate {
public:
    explicit DataADireita(DBGrid* grid) : RowColourDelegate(grid) {}

protected:
    // The base class runs first so the row colouring is kept. Only the alignment is changed after
    // it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        RowColourDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

} // namespace

// Grid numbers 1 to 7 are the index shared by gradeAtiva, datasetDaGrade and colunaData. Any other
// number gives nullptr.
DBGrid* TFrm_Cad_Cla::grade(int numero) const
{
    switch (numero) {
    case 1:
        return DBFiscal;
    case 2:
        return DBNovaD;
    case 3:
        return DBODPF;
    case 4:
        return DBOEmissora;
    case 5:
        return DBOreclama;
    case 6:
        return DBRepresenta;
    case 7:
        return DBVistoPrevia;
    default:
        return nullptr;
    }
}

// Uses the same numbering as grade. Gives nullptr when there is no data module or the number is
// out of range, and every caller checks for that.
Dataset* TFrm_Cad_Cla::datasetDaGrade(int numero) const
{
    if (!m_dm)
        return nullptr;
    switch (numero) {
    case 1:
        return m_dm->QFiscal;
    case 2:
        return m_dm->QNova_D;
    case 3:
        return m_dm->QOFDPF;
    case 4:
        return m_dm->QEmissora;
    case 5:
        return m_dm->QReclama;
    case 6:
        return m_dm->QRepresenta;
    case 7:
        return m_dm->QVistoPre;
    default:
        return nullptr;
    }
}

void TFrm_Cad_Cla::instalaGrades()
{
    // Seven narrow grids side by side: a size smaller than the window's font.
    QFont fonte = DBFiscal->font();
    // pointSizeF is negative for a font set in pixels, so the font is made smaller only when it is
    // sized in points.
    if (fonte.pointSizeF() > 0)
        fonte.setPointSizeF(fonte.pointSizeF() - 1);
    const QFontMetrics fm(fonte);
    for (int n = 1; n <= 7; ++n) {
        grade(n)->setFont(fonte);
        // Row height is the font's line height plus 6 pixels of padding.
        grade(n)->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    }
    // Widths from that font: a date and a letter number ("0000/2006") show
    // whole; the last column of each grid takes what is left.
    const int larguraData = fm.horizontalAdvance(QStringLiteral("00/00/0000")) + 10;
    const int larguraOficio = fm.horizontalAdvance(QStringLiteral("0000/0000")) + 10;
    // The representation date column is at least as wide as its own caption, which is longer than
    // a date.
    const int larguraRepresentacao = qMax(larguraData, fm.horizontalAdvance(QStringLiteral("Representação")) + 10);
    // No date column is narrower than a date. For example, if larguraData is 70, largura(60) gives
    // 70 and largura(76) gives 76.
    auto largura = [larguraData](int w) { return qMax(w, larguraData); };
    DBFiscal->setColumns({{QStringLiteral("Data de Fiscalização"), QStringLiteral("Fiscalização"), largura(76), true},
                          {QStringLiteral("Resultado"), {}, 120, true}});
    DBNovaD->setColumns({{QStringLiteral("ID"), {}, -1, false},
                         {QStringLiteral("Data de Nova Denúncia"), QStringLiteral("Denúncia"), largura(60), true},
                         {QStringLiteral("Data Ofício de Finalização"), QStringLiteral("Of. Finalização"),
                          largura(fm.horizontalAdvance(QStringLiteral("Of. Finalização")) + 10), true},
                         {QStringLiteral("Nun Ofício"), QStringLiteral("N° do Ofício"), larguraOficio, true}});
    DBODPF->setColumns({{QStringLiteral("Data Ofício DPF"), QStringLiteral("DPF"), larguraData, true},
                        {QStringLiteral("Nun Ofício"), QStringLiteral("Ofício"), larguraOficio, true}});
    DBOEmissora->setColumns({{QStringLiteral("Data Ofício à Emissora"), QStringLiteral("Emissora"), larguraData, true},
                             {QStringLiteral("Nun Ofício"), QStringLiteral("Ofício"), larguraOficio, true}});
    DBOreclama->setColumns({{QStringLiteral("Data Ofício ao Reclamante"), QStringLiteral("Reclamante"), larguraData, true},
                            {QStringLiteral("Nun Ofício"), QStringLiteral("Ofício"), larguraOficio, true}});
    DBRepresenta->setColumns({{QStringLiteral("Data Representação"), QStringLiteral("Representação"),
                               larguraRepresentacao, true},
                              {QStringLiteral("Nun Ofício"), QStringLiteral("Ofício"), larguraOficio, true},
                              {QStringLiteral("Pasta"), {}, -1, false}});
    DBVistoPrevia->setColumns({{QStringLiteral("Data da Vistoria Prévia"), QStringLiteral("Data Vistoria"),
                                largura(69), true},
                               {QStringLiteral("Situação"), {}, 90, true}});
    // The dates of the complaints and of the prior inspections at the right of their cells.
    for (const auto& [g, campo] : {std::pair{DBNovaD, QStringLiteral("Data de Nova Denúncia")},
                                   std::pair{DBNovaD, QStringLiteral("Data Ofício de Finalização")},
                                   std::pair{DBVistoPrevia, QStringLiteral("Data da Vistoria Prévia")}})
        g->setItemDelegateForColumn(g->datasetModel()->columnOf(campo), new DataADireita(g));

    // The group boxes as wide as their grids: two small letter grids side by
    // side in "Ofícios", a date and a state in "Vistorías Prévias"; the
    // inspections take the rest of the page's width.
    const int borda = 2 * DBODPF->frameWidth();
    const int moldura = 18; // the group box's frame and its layout's margins
    // The width of one small letter grid. All four small grids use the representation width for
    // their date column, so the two columns of grids line up.
    const int pequena = larguraRepresentacao + larguraOficio + borda;
    // Two small grids, plus the 4-pixel spacing of the grid layout built in criaPaginaHistorico,
    // plus the group box frame.
    GBOficio->resize(2 * pequena + 4 + moldura, GBOficio->height());
    // A date column plus the 90-pixel "Situação" column.
    GBVistoria->resize(largura(69) + 90 + borda + moldura, GBVistoria->height());
    // The inspections box is never narrower than its own two columns. Otherwise it takes what is
    // left of kLarguraHistorico: with "Ofícios" at 400 and "Vistorías Prévias" at 200, it gets at
    // least 180.
    GBFinal->resize(qMax(largura(76) + 120 + borda + moldura,
                         kLarguraHistorico - GBOficio->width() - GBVistoria->width()),
                    GBFinal->height());

    for (int n = 1; n <= 7; ++n) {
        DBGrid* g = grade(n);
        // The last column absorbs any width the set column widths leave over.
        g->horizontalHeader()->setStretchLastSection(true);
        g->installEventFilter(this);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // A click makes this grid the target of the date popup's actions.
        connect(g, &DBGrid::clicked, this, [this, n] { gradeEntrou(n); });
        // The popup works on the grid it was opened on, at the cell under the pointer.
        connect(g, &DBGrid::customContextMenuRequested, this, [this, g, n](const QPoint& pos) {
            // A right click outside any cell keeps the current cell and still opens the popup.
            const QModelIndex idx = g->indexAt(pos);
            if (idx.isValid())
                g->setCurrentIndex(idx);
            gradeEntrou(n);
            Menudata->exec(g->viewport()->mapToGlobal(pos));
        });
    }
    // Both popup actions act on gradeAtiva, which was set by the click or by the popup request.
    connect(InserirData1, &QAction::triggered, this, &TFrm_Cad_Cla::InserirDataClick);
    connect(AlterarData1, &QAction::triggered, this, &TFrm_Cad_Cla::AlterarDataClick);
}

// Passing false detaches all seven grids. Passing true attaches each one to its own data set.
void TFrm_Cad_Cla::ligaGrades(bool ligar)
{
    // The grids follow their data sets only while their page shows, so that
    // showing a case does not lay out seven hidden grids.
    for (int n = 1; n <= 7; ++n) {
        Dataset* ds = ligar ? datasetDaGrade(n) : nullptr;
        // The data set is only reassigned when it differs, so a grid that is already attached is
        // not reset.
        if (grade(n)->dataset() != ds)
            grade(n)->setDataset(ds);
    }
}

void TFrm_Cad_Cla::gradeEntrou(int numero)
{
    gradeAtiva = numero;
    // Only grid 2 records its row's ID, and only when its data set has a row. Other grids leave
    // idDenuncia as it was.
    if (numero == 2 && m_dm && m_dm->QNova_D->isOpen() && !m_dm->QNova_D->isEmpty())
        idDenuncia = m_dm->QNova_D->text(QStringLiteral("ID"));
}

void TFrm_Cad_Cla::carregaHistorico()
{
    if (!m_dm)
        return;
    // The folder of the current case, which is the parameter every grid query filters on.
    const QString pasta = sql::displayText(valorDoCaso(QStringLiteral("Pasta")));
    // The seven grids are read when their page is shown, not for every case
    // passed by on another page.
    m_gradesPendentes = Pag_Control->currentWidget() != Pag_His;
    // On the "Histórico" page the grids are read at once. On any other page they stay pending
    // until carregaGrades runs.
    if (!m_gradesPendentes)
        carregaGrades();
    // A negative m_contadorCaso leaves the title blank. Otherwise the title shows station,
    // frequency and folder.
    if (m_contadorCaso >= 0)
        LNome->setText(sql::displayText(valorDoCaso(QStringLiteral("Emissora"))) + QStringLiteral(" ")
                       + sql::displayText(valorDoCaso(QStringLiteral("Freq/Canal"))) + QStringLiteral(" MHz")
                       + QStringLiteral(" Pasta: ") + pasta);
    else
        LNome->clear();
}

void TFrm_Cad_Cla::carregaGrades()
{
    // The pending flag is cleared first; mostraDataVistoria relies on it to choose where to read
    // the date.
    m_gradesPendentes = false;
    for (int n : {1, 2, 3, 4, 5, 6, 7})
        reabreGrade(n);
}

void TFrm_Cad_Cla::reabreGrade(int numero)
{
    Dataset* ds = datasetDaGrade(numero);
    if (!ds)
        return;
    // The parameter is set before the close and open, so the reopened query filters on the current
    // folder.
    ds->setParam(QStringLiteral("pasta"), sql::displayText(valorDoCaso(QStringLiteral("Pasta"))));
    ds->close();
    ds->open();
}

void TFrm_Cad_Cla::atualizaDataVistoria()
{
    // Runs only when there is a data module and a case is shown.
    if (m_dm && m_contadorCaso >= 0)
        Dt_Vis->setDate(m_dm->Data_Vistoria(sql::displayText(valorDoCaso(QStringLiteral("Pasta")))));
}

void TFrm_Cad_Cla::mostraDataVistoria()
{
    // The earliest prior inspection in white, or today in black when there is
    // none (what the data module's Data_Vistoria gives): from the grid when it
    // was just read, in date order, else read alone.
    Dataset* ds = m_dm ? m_dm->QVistoPre : nullptr;
    // The date field can come back as a QDateTime or as a QDate, and both are reduced to a day.
    auto comoDia = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    };
    QDate dia;
    // While the grids are pending, one MIN query takes the place of reading the whole grid.
    if (m_dm && m_dm->database() && m_gradesPendentes) {
        // The grid is not read: the earliest date alone.
        sql::ResultSet rs;
        if (!m_dm->database()->query(QStringLiteral("SELECT Min([Data da Vistoria Prévia]) FROM "
                                                    "[Clan_Vistorias Prévias] WHERE Pasta = :pasta"),
                                     {{QStringLiteral("pasta"), sql::displayText(valorDoCaso(QStringLiteral("Pasta")))}},
                                     &rs)) {
            // If the query fails, the date falls back to what the data module gives.
            atualizaDataVistoria();
            return;
        }
        // No row, or a null minimum, leaves dia invalid, which leads to today in black below.
        dia = rs.isEmpty() ? QDate() : comoDia(rs.value(0, 0));
    } else if (!ds || !ds->isOpen()) {
        atualizaDataVistoria();
        return;
    } else {
        const int coluna = ds->fieldIndex(QStringLiteral("Data da Vistoria Prévia"));
        // Takes the first row with a valid date. That is the earliest date only because the grid
        // is read in date order.
        for (qint64 r = 0; r < ds->recordCount() && !dia.isValid(); ++r)
            dia = comoDia(ds->valueAt(r, coluna));
    }
    if (dia.isValid()) {
        corDataVistoria(QColor(Qt::white));
        Dt_Vis->setDate(dia);
    } else {
        corDataVistoria(QColor(Qt::black));
        Dt_Vis->setDate(QDate::currentDate());
    }
}

// Records the selected cell of a grid for the date dialog. With alterar set, it also checks that
// the cell holds a date that can be changed and stores it as the old date.
bool TFrm_Cad_Cla::capturaCelula(int numero, bool alterar)
{
    DBGrid* g = grade(numero);
    Dataset* ds = datasetDaGrade(numero);
    // Values from an earlier capture are cleared, so nothing carries over from another grid.
    celulaCampo.clear();
    celulaTexto.clear();
    denunciaData.clear();
    finalizacaoData.clear();
    if (!g || !ds)
        return false;
    const bool temLinha = ds->isOpen() && !ds->isEmpty();
    const QModelIndex idx = g->currentIndex();
    idLinha.clear();
    if (temLinha && idx.isValid()) {
        celulaCampo = g->fieldAt(idx.column());
        celulaTexto = sql::displayText(ds->value(celulaCampo));
        // Grid 2 keeps its row in idDenuncia, not in idLinha.
        if (numero != 2)
            idLinha = ds->text(QStringLiteral("ID"));
    }
    // For grid 2, both of its dates are taken from the current row, whichever cell is selected.
    if (numero == 2 && temLinha) {
        idDenuncia = ds->text(QStringLiteral("ID"));
        denunciaData = ds->text(QStringLiteral("Data de Nova Denúncia"));
        finalizacaoData = ds->text(QStringLiteral("Data Ofício de Finalização"));
    }
    // Inserting needs no date in the cell. Once the grid and data set exist, capture always
    // succeeds.
    if (!alterar)
        return true;

    const QString mensagemResultado = QStringLiteral("Você deve selecionar a DATA e não o RESULTADO");
    switch (numero) {
    case 1:
    // In grids 1 and 7 only the date column can be changed. Any other cell, such as "Resultado" or
    // "Situação", shows a message and is refused.
    case 7: {
        // Only a date cell can be changed.
        const QDate d = celulaCampo == colunaData(numero) ? leData(celulaTexto) : QDate();
        if (!d.isValid()) {
            m_ctx.fn().Mensagem(mensagemResultado);
            return false;
        }
        dataAntigaTexto = celulaTexto;
        dataAntiga = d;
        return true;
    }
    case 2:
        // Grid 2 never refuses. The old date is taken only from a non-empty complaint date cell;
        // otherwise dataAntiga and dataAntigaTexto are left as they were.
        if (celulaCampo == colunaData(2) && !celulaTexto.isEmpty()) {
            dataAntigaTexto = celulaTexto;
            dataAntiga = leData(celulaTexto);
        }
        return true;
    case 3:
    case 4:
    case 5:
    case 6: {
        // In grids 3 to 6 whatever cell is selected must read as a date. A letter number such as
        // "0012/2006" fails and is quoted in the message.
        const QDate d = leData(celulaTexto);
        if (!d.isValid()) {
            m_ctx.fn().Mensagem(QStringLiteral("'") + celulaTexto
                                + QStringLiteral("' não é uma data válida"));
            return false;
        }
        dataAntigaTexto = celulaTexto;
        dataAntiga = d;
        return true;
    }
    default:
        return false;
    }
}

void TFrm_Cad_Cla::InserirDataClick()
{
    // A new case has no folder yet: nothing is dated while it is entered.
    if (gradeAtiva < 1 || gradeAtiva > 7 || m_contadorCaso < 0 || modo() == Inclusao)
        return;
    // The result is ignored because capture without alterar only fails when there is no grid or
    // data set.
    capturaCelula(gradeAtiva, false);
    // The mode is set before the dialog is built, and the dialog is given this window.
    modoData = QStringLiteral("INSERIR");
    TFrm_His_Data dialogo(m_ctx, *this, this);
    // The dialog is shown only if prepara succeeds.
    if (dialogo.prepara())
        dialogo.exec();
}

void TFrm_Cad_Cla::AlterarDataClick()
{
    if (gradeAtiva < 1 || gradeAtiva > 7 || m_contadorCaso < 0 || modo() == Inclusao)
        return;
    // A refused capture has already shown its message, so the dialog is not opened.
    if (!capturaCelula(gradeAtiva, true))
        return;
    modoData = QStringLiteral("UPDATE");
    TFrm_His_Data dialogo(m_ctx, *this, this);
    if (dialogo.prepara())
        dialogo.exec();
}

void TFrm_Cad_Cla::historicoFiscalizacoes()
{
    if (!m_dm)
        return;
    const QString endereco = E_End->text();
    // These are parts of the texts, not whole texts. For "Rua das Flores 10", mid(3, 8) gives "das
    // Flor". The name uses five characters from its fourth, and the city five from its second.
    const QString fragEndereco = endereco.mid(3, 8);
    const QString fragNome = E_Nome->text().mid(3, 5);
    const QString fragCidade = E_Cid->currentText().mid(1, 5);
    auto vazio = [](const QString& t) { return t.trimmed().isEmpty(); };
    // Wraps a text in % wildcards and quotes it for a Like match.
    auto contem = [](const QString& t) { return sql::quote(QStringLiteral("%") + t + QStringLiteral("%")); };
    // Each term opens with this parenthesis and closes it after its test.
    const QString ef = QStringLiteral("([Entidades Fiscalizadas]!");
    // An empty term would be Like '%%' and match every entity: it is left out.
    QStringList termos;
    // The folder must match exactly.
    if (!vazio(L_pasta->text()))
        termos << ef + QStringLiteral("[PASTA ULVEX]=") + sql::quote(L_pasta->text()) + QStringLiteral(")");
    if (!vazio(endereco))
        termos << ef + QStringLiteral("[ENDEREÇO]Like ") + contem(endereco) + QStringLiteral(")");
    // Name and address fragments only count together with the city.
    QStringList naCidade;
    if (!vazio(fragNome))
        naCidade << ef + QStringLiteral("[NOME DA ENTIDADE] Like ") + contem(fragNome) + QStringLiteral(")");
    if (!vazio(fragEndereco))
        naCidade << ef + QStringLiteral("[ENDEREÇO]Like ") + contem(fragEndereco) + QStringLiteral(")");
    // The city term is added only when at least one fragment exists, as city AND (name OR
    // address).
    if (!vazio(fragCidade) && !naCidade.isEmpty())
        termos << QStringLiteral("(") + ef + QStringLiteral("[CIDADE]Like ") + contem(fragCidade)
                      + QStringLiteral(") ") + QStringLiteral(" AND(") + naCidade.join(QStringLiteral(" OR "))
                      + QStringLiteral("))");
    Dataset* ds = m_dm->Ds_Fiscalizadas;
    ds->close();
    ds->clearParams();
    // With no terms, the data set is opened on a [Código] Is Null condition in place of a search,
    // and a message says why.
    if (termos.isEmpty()) {
        ds->setCommandText(QStringLiteral("select * from [Entidades Fiscalizadas] where [Código] Is Null"));
        ds->open();
        m_ctx.fn().Mensagem(QStringLiteral("Não há dados desta emissora (pasta, endereço, nome ou cidade) para "
                                           "procurar nas Entidades Fiscalizadas."));
        return;
    }
    // The terms are joined by OR with nested parentheses. A, B and C give ((A OR B) OR C).
    QString condicao = termos.first();
    for (int i = 1; i < termos.size(); ++i)
        condicao = QStringLiteral("(") + condicao + QStringLiteral(" OR ") + termos.at(i) + QStringLiteral(")");
    const QString sqlText = QStringLiteral("select * from [Entidades Fiscalizadas] where ") + condicao
                            + QStringLiteral(" ORDER BY [Código]");
    ds->setCommandText(sqlText);
    const sql::Status st = ds->open();
    // A failed open shows the status message; the data set is left as the open left it.
    if (!st)
        m_ctx.fn().Mensagem(st.message());
}

} // namespace ulvex
