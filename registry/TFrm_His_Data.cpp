/*
 * A fixed-size modal dialog that adds a dated row to, or changes the date of a row in, one of
 * seven history tables of the case held by the owning TFrm_Cad_Cla, chosen by its gradeAtiva (1 to
 * 7) and by whether modoData is "INSERIR". prepara() titles, shows and hides the widgets for that
 * grid and fills them from the chosen row. BtnOkClick() runs prepara() if needed, asks the
 * question built by pergunta(), and on Yes with a valid session executes the statement built by
 * comando(). Both builders read the same widgets and registry fields, so they rely on what
 * prepara() left set. Once prepared, OK always reopens the grid concerned and accepts, while
 * Cancel rejects.
 */
#include "registry/TFrm_His_Data.h"

#include "registry/TFrm_Cad_Cla.h"

#include "access/core/UserControl.h"
#include "widgets/PanelColor.h"
#include "dataui/dataaware/DBGrid.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/DialogService.h"
#include "core/UFunction.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// Colour of the OK/Cancel strip, passed through colorFromBgr like the configured data-panel
// colour, but fixed here rather than read from configuration.
constexpr qint32 kCorConf = 0xF0CAA6;

// Field names the registry form reports in celulaCampo for the clicked cell of grid 2; they decide
// which of the two grid-2 change layouts prepara(), pergunta() and comando() use.
const QString kFinalizacao = QStringLiteral("Data Ofício de Finalização");
const QString kDenuncia = QStringLiteral("Data de Nova Denúncia");

// Every user text and date that reaches the SQL built in comando() goes through this wrapper
// around sql::quote.
QString q(const QString& valor)
{
    return sql::quote(valor);
}

// Used only for the #...# literals that match the old date in WHERE clauses, month first: day 5 of
// month 3 becomes 03/05 followed by the year.
QString mesDiaAno(const QDate& d)
{
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

// Day-first text used for new values, confirmation questions and the pickers: the same day 5 of
// month 3 gives 05/03 followed by the year.
QString diaMesAno(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Parses only the first ten characters after trimming, so text holding a date followed by a time
// still yields the date; anything not in dd/MM/yyyy gives an invalid QDate, which some callers
// replace with today.
QDate leData(const QString& texto)
{
    return QDate::fromString(texto.trimmed().left(10), QStringLiteral("dd/MM/yyyy"));
}

// Guards row keys that comando() puts into SQL without quotes: empty text fails, as does any
// non-digit character, so " 42" fails unless trimmed first while "42" passes.
bool soDigitos(const QString& t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

} // namespace

// Builds every widget once at fixed positions inside a fixed 503 by 242 window; most start hidden
// and prepara() decides which to show. DBResultado and Data1 share the origin (200, 28), and grids
// 1, 2 and 7 in prepara() show at most one of them.
TFrm_His_Data::TFrm_His_Data(AppContext& ctx, TFrm_Cad_Cla& registro, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_registro(registro)
{
    setObjectName(QStringLiteral("Frm_His_Data"));
    setWindowTitle(QString::fromUtf8(kCaptionPadrao));
    // CustomizeWindowHint with only the title hint leaves no close button in the title bar, so the
    // dialog is ended through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(503, 242);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Painel_Dados = new QWidget(this);
    Painel_Dados->setObjectName(QStringLiteral("Painel_Dados"));
    setPanelColor(Painel_Dados,
                  colorFromBgr(ctx.config().colour(QStringLiteral("Frm_His_Data_Painel_His"))));
    // Stretch factor 1 gives the data panel all the height left over from the 40-pixel
    // confirmation strip.
    root->addWidget(Painel_Dados, 1);

    LData = new QLabel(QStringLiteral("Data:"), Painel_Dados);
    LData->setObjectName(QStringLiteral("LData"));
    LData->setGeometry(16, 10, 320, 16);
    Data = new QDateEdit(Painel_Dados);
    Data->setObjectName(QStringLiteral("Data"));
    Data->setGeometry(16, 28, 120, 24);
    LResut = new QLabel(QStringLiteral("Resultado"), Painel_Dados);
    LResut->setObjectName(QStringLiteral("LResut"));
    LResut->setGeometry(200, 10, 290, 16);
    DBResultado = new DBGrid(Painel_Dados);
    DBResultado->setObjectName(QStringLiteral("DBResultado"));
    DBResultado->setReadOnly(true);
    DBResultado->setGeometry(200, 28, 288, 112);
    DBResultado->horizontalHeader()->setStretchLastSection(true);
    // The result grid is bound to QResult only when a data module exists; without one it stays
    // empty and resultado() returns an empty string.
    if (ctx.dm()) {
        DBResultado->setDataset(ctx.dm()->QResult);
        DBResultado->setColumns({{QStringLiteral("Codigo"), {}, -1, false},
                                 {QStringLiteral("Resultado"), {}, 260, true}});
    }
    DBResultado->hide();
    Data1 = new QDateEdit(Painel_Dados);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->setGeometry(200, 28, 120, 24);
    Data1->hide();
    // Both pickers show day-first dates, matching the text dataDe() produces, and start at today;
    // prepara() resets them again each time it runs.
    for (QDateEdit* d : {Data, Data1}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setDate(QDate::currentDate());
    }
    // Bold red label used by the grid-2 change layouts to show the stored complaint date; hidden
    // until prepara() gives it text.
    LD = new QLabel(Painel_Dados);
    LD->setObjectName(QStringLiteral("LD"));
    QFont f = LD->font();
    f.setBold(true);
    f.setPixelSize(13);
    LD->setFont(f);
    QPalette pal = LD->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    LD->setPalette(pal);
    LD->setGeometry(16, 92, 300, 20);
    LD->hide();
    CBDenuncia = new QCheckBox(QStringLiteral("Data da Denúncia"), Painel_Dados);
    CBDenuncia->setObjectName(QStringLiteral("CBDenuncia"));
    CBDenuncia->setGeometry(16, 60, 170, 22);
    CBDenuncia->hide();
    CBFinal = new QCheckBox(QStringLiteral("Data da Finalização"), Painel_Dados);
    CBFinal->setObjectName(QStringLiteral("CBFinal"));
    CBFinal->setGeometry(200, 60, 170, 22);
    CBFinal->hide();
    Label1 = new QLabel(QStringLiteral("Número do Ofício"), Painel_Dados);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 146, 176, 16);
    E_Oficio = new QLineEdit(Painel_Dados);
    E_Oficio->setObjectName(QStringLiteral("E_Oficio"));
    E_Oficio->setMaxLength(30); // as the letter-number columns hold
    E_Oficio->setGeometry(16, 164, 176, 24);

    Painel_Conf = new QWidget(this);
    Painel_Conf->setObjectName(QStringLiteral("Painel_Conf"));
    setPanelColor(Painel_Conf, colorFromBgr(kCorConf));
    Painel_Conf->setFixedHeight(40);
    auto* conf = new QHBoxLayout(Painel_Conf);
    conf->setContentsMargins(8, 6, 8, 6);
    BtnOk = new QPushButton(QStringLiteral("OK"), Painel_Conf);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), Painel_Conf);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Buttons inside a QDialog are auto-default, so turning that off keeps Enter in a field from
    // pressing OK or Cancel.
    for (QPushButton* b : {BtnOk, BtnCancel}) {
        b->setAutoDefault(false);
        b->setFixedWidth(90);
    }
    conf->addStretch();
    conf->addWidget(BtnOk);
    conf->addSpacing(40);
    conf->addWidget(BtnCancel);
    conf->addStretch();
    root->addWidget(Painel_Conf);

    // OK goes through BtnOkClick, which chooses between accept and reject; Cancel rejects at once
    // without touching the database.
    connect(BtnOk, &QPushButton::clicked, this, &TFrm_His_Data::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(Data, Data1);
    setTabOrder(Data1, E_Oficio);
    setTabOrder(E_Oficio, BtnOk);
    setTabOrder(BtnOk, BtnCancel);
    attachRights(ctx, this, QStringLiteral("Frm_His_Data"), naDisabled);
}

TFrm_His_Data::~TFrm_His_Data() = default;

// Case key of the registry form's current record as display text; comando() quotes it as the Pasta
// value or filter of every statement.
QString TFrm_His_Data::pasta() const
{
    return sql::displayText(m_registro.valorDoCaso(QStringLiteral("Pasta")));
}

QString TFrm_His_Data::dataDe(const QDateEdit* picker) const
{
    return diaMesAno(picker->date());
}

// Resultado of the current row of QResult, the dataset behind DBResultado; empty when there is no
// data module or the query is closed or has no rows, and the grid 1 and 7 statements then store an
// empty quoted value.
QString TFrm_His_Data::resultado() const
{
    TDM1* dm = m_ctx.dm();
    if (!dm || !dm->QResult->isOpen() || dm->QResult->isEmpty())
        return {};
    return dm->QResult->text(QStringLiteral("Resultado"));
}

// True when the grid-2 cell being changed is the finalization date rather than the complaint date.
bool TFrm_His_Data::variacaoFinalizacao() const
{
    return m_registro.celulaCampo == kFinalizacao;
}

// Sets up the widgets for the active grid and mode; returns false, leaving m_preparado unset, for
// a grid outside 1 to 7 or for a grid-2 complaint-date change with no date to change.
bool TFrm_His_Data::prepara()
{
    const int grade = m_registro.gradeAtiva;
    const bool inserir = m_registro.modoData == QLatin1String("INSERIR");
    TDM1* dm = m_ctx.dm();
    // Opens QResult lazily, only for the grids whose statements read resultado(), that is 1 and 7.
    auto abreResultado = [dm] {
        if (dm && !dm->QResult->isOpen())
            dm->QResult->open();
    };
    auto mostra = [](std::initializer_list<QWidget*> ws, bool visivel) {
        for (QWidget* w : ws)
            w->setVisible(visivel);
    };

    // Common part.
    for (QDateEdit* d : {Data, Data1}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
    }
    // Ticks and the red label are cleared on each call so nothing from an earlier setup survives
    // into this one.
    CBDenuncia->setChecked(false);
    CBFinal->setChecked(false);
    LD->hide();

    switch (grade) {
    case 1:
        abreResultado();
        setWindowTitle(QStringLiteral("Cadastro de Data de Fiscalização."));
        LData->setText(QStringLiteral("Data da Fiscalização"));
        LResut->setText(QStringLiteral("Resultado da Fiscalização"));
        if (inserir) {
            mostra({LData, LResut, DBResultado, Data}, true);
            Data1->hide();
        } else {
            mostra({LData, DBResultado}, true);
            mostra({LResut, Data1}, false);
            // In change mode the picker starts at the stored date of the row being changed, parsed
            // from the registry form's text.
            Data->setDate(leData(m_registro.dataAntigaTexto));
            // The inspection keeps its outcome unless another is chosen.
            if (dm && dm->QResult->isOpen())
                dm->QResult->locate(QStringLiteral("Resultado"), valorDaLinha(QStringLiteral("Resultado")));
        }
        break;
    case 2:
        if (inserir) {
            LData->setText(QStringLiteral("Data da Denúncia"));
            LResut->setText(QStringLiteral("Data da Finalização"));
            mostra({LData, LResut, CBDenuncia, CBFinal, Data, Data1}, true);
            DBResultado->hide();
            setWindowTitle(QStringLiteral("Cadastro de Data de Nova Denúncia Alteração."));
            const QDate celula = leData(m_registro.celulaTexto);
            // A new complaint's finalization picker defaults to the clicked cell's date when that
            // parses, otherwise to today.
            Data1->setDate(celula.isValid() ? celula : QDate::currentDate());
        } else if (variacaoFinalizacao()) {
            setWindowTitle(QStringLiteral("Alteração de Data de Nova Denúncia."));
            LResut->setText(QStringLiteral("Data da Finalização"));
            LResut->show();
            LData->hide();
            mostra({CBFinal, Data1}, true);
            // Keeps the finalization tick box in line with the Data1 picker's column.
            CBFinal->move(Data1->x(), CBFinal->y());
            mostra({CBDenuncia, Data, DBResultado}, false);
            const QDate fim = leData(m_registro.finalizacaoData);
            Data1->setDate(fim.isValid() ? fim : QDate::currentDate());
            LD->setText(QStringLiteral("Denunciado em: ") + m_registro.denunciaData);
            LD->show();
        } else {
            setWindowTitle(QStringLiteral("Alteração de Data de Nova Denúncia."));
            LData->setText(QStringLiteral("Data da Denúncia"));
            LData->show();
            LResut->hide();
            mostra({CBDenuncia, Data}, true);
            mostra({CBFinal, Data1, DBResultado}, false);
            // A complaint date can be changed only from a clicked cell of that column holding
            // text; otherwise the user is told and prepara() fails, so BtnOkClick rejects.
            if (m_registro.celulaCampo == kDenuncia && !m_registro.celulaTexto.isEmpty()) {
                LD->setText(QStringLiteral("Denunciado em: ") + m_registro.celulaTexto);
                LD->show();
                Data->setDate(leData(m_registro.celulaTexto));
            } else {
                m_ctx.fn().Mensagem(QStringLiteral("Não é possível alterar uma data que não existe"));
                return false;
            }
        }
        break;
    case 3:
        setWindowTitle(inserir ? QStringLiteral("Cadastro de Ofícios à DPF. (Incluir Data)")
                               : QStringLiteral("Cadastro de Ofícios à DPF. (Alterar Data)"));
        LData->setText(QStringLiteral("Data de Envio de Ofícios a DPF"));
        LData->show();
        mostra({LResut, DBResultado}, false);
        break;
    case 4:
        // The same texts whether a letter is added or its date changed.
        setWindowTitle(inserir ? QStringLiteral("Cadastro de Ofícios à Emissora. (Inserir Data)")
                               : QStringLiteral("Cadastro de Ofícios à Emissora. (Alterar Data)"));
        LData->setText(QStringLiteral("Data de Envio de Ofícios a Emissora"));
        LData->show();
        mostra({LResut, DBResultado}, false);
        break;
    case 5:
        setWindowTitle(inserir ? QStringLiteral("Cadastro de Ofícios ao Reclamante. (Inserir Data)")
                               : QStringLiteral("Cadastro de Ofícios ao Reclamante. (Alterar Data)"));
        LData->setText(QStringLiteral("Data de Envio de Ofícios ao Reclamante"));
        LData->show();
        mostra({LResut, DBResultado}, false);
        break;
    case 6:
        setWindowTitle(inserir ? QStringLiteral("Cadastro de Data de Representação. (Inserir Data)")
                               : QStringLiteral("Cadastro de Data de Representação. (Alterar Data)"));
        LData->setText(QStringLiteral("Data da Representação"));
        LData->show();
        mostra({LResut, DBResultado}, false);
        break;
    case 7:
        setWindowTitle(inserir ? QStringLiteral("Cadastro de Data de Vistoria Prévia. (Inserir Data)")
                               : QStringLiteral("Cadastro de Data de Vistoria Prévia. (Alterar Data)"));
        abreResultado();
        mostra({DBResultado, Data, LData, LResut}, true);
        Data1->hide();
        LData->setText(QStringLiteral("Data da Vistoria"));
        LResut->setText(QStringLiteral("Data Vistoria Prévia e Situação"));
        break;
    default:
        // Grids outside 1 to 7 have no table here.
        return false;
    }
    // A letter whose date is changed keeps its number unless another is typed.
    if (!inserir && grade >= 3 && grade <= 6)
        E_Oficio->setText(valorDaLinha(QStringLiteral("Nun Ofício")));
    // Set only on success, so BtnOkClick runs prepara() itself if the dialog was shown without it.
    m_preparado = true;
    return true;
}

// Reads a field of the current row in the active grid's dataset; empty when the registry form has
// no dataset for that grid or it is closed or empty.
QString TFrm_His_Data::valorDaLinha(const QString& campo) const
{
    Dataset* ds = m_registro.datasetDaGrade(m_registro.gradeAtiva);
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return {};
    return ds->text(campo);
}

// Builds the Yes/No question for OK; an empty result means no question is asked and nothing runs.
// For grid-2 changes it is empty when the tick box for the date being changed is off, which turns
// OK into a plain close.
QString TFrm_His_Data::pergunta() const
{
    const int grade = m_registro.gradeAtiva;
    const bool inserir = m_registro.modoData == QLatin1String("INSERIR");
    const QString nova = dataDe(Data);
    // The stored old date in day-first form, used by grids 3 to 7; grids 1 and 2 show the old date
    // as the registry form's own text instead.
    const QString antiga = diaMesAno(m_registro.dataAntiga);
    switch (grade) {
    case 1:
        return inserir ? QStringLiteral("Confima Inclusão desta DATA: ") + nova + QStringLiteral("?")
                       : QStringLiteral("Confima Alteração Desta DATA: ") + m_registro.dataAntigaTexto
                             + QStringLiteral(" por ") + nova + QStringLiteral("?");
    case 2:
        if (inserir)
            return QStringLiteral("Confima Inclusão desta DATA de DENÚNCIA: ") + nova + QStringLiteral("?");
        if (variacaoFinalizacao()) {
            if (!CBFinal->isChecked())
                return {};
            // A finalization cell with no stored date is worded as an insertion, while comando()
            // still issues an UPDATE of that complaint row.
            if (m_registro.finalizacaoData.isEmpty())
                return QStringLiteral("Inserir Data: ") + dataDe(Data1);
            return QStringLiteral("Confima Alteração da DATA: ") + m_registro.finalizacaoData
                   + QStringLiteral(" por ") + dataDe(Data1) + QStringLiteral("?");
        }
        if (!CBDenuncia->isChecked())
            return {};
        return QStringLiteral("Confima Alteração da DATA: ") + m_registro.dataAntigaTexto
               + QStringLiteral(" por ") + nova + QStringLiteral("?");
    case 3:
        return inserir ? QStringLiteral("Confima Inclusão desta DATA?")
                       : QStringLiteral("Confima Alteração desta DATA:") + antiga + QStringLiteral(" por ")
                             + nova + QStringLiteral(" ?");
    case 4:
    case 5:
    case 6:
    case 7:
        return inserir ? QStringLiteral("Confima Inclusão desta DATA?")
                       : QStringLiteral("Confima Alteração desta DATA: ") + antiga + QStringLiteral(" por")
                             + nova + QStringLiteral(" ?");
    default:
        return {};
    }
}

// Builds the single SQL statement for the active grid and mode from the widgets and the registry
// form; an empty string means nothing is to run. New dates go in as quoted day-first text, while
// the old date in WHERE clauses is a #month/day/year# literal.
QString TFrm_His_Data::comando() const
{
    const int grade = m_registro.gradeAtiva;
    const bool inserir = m_registro.modoData == QLatin1String("INSERIR");
    const QString p = q(pasta());
    const QString nova = q(dataDe(Data));
    const QString oficio = q(E_Oficio->text());
    const QString antiga = QStringLiteral("#") + mesDiaAno(m_registro.dataAntiga) + QStringLiteral("#");
    // Date-changing statements need the date being changed and change only
    // the row chosen, by its key: other rows of the case may carry the same date.
    if (!inserir && grade != 2
        && (!m_registro.dataAntiga.isValid() || !soDigitos(m_registro.idLinha.trimmed())))
        return {};
    // Adds the row-key filter: idLinha " 42 " with table [Clan_Representação] gives " and
    // [Clan_Representação].ID = 42"; the guard above has already checked that the trimmed key is
    // all digits.
    auto daLinha = [this](const QString& tabela) {
        return QStringLiteral(" and ") + tabela + QStringLiteral(".ID = ") + m_registro.idLinha.trimmed();
    };

    switch (grade) {
    case 1:
        // Grid-1 inserts also store the chosen result and the letter number typed in E_Oficio.
        if (inserir)
            return QStringLiteral("insert into [Clan_Fiscalização](Pasta, [Data de Fiscalização],Resultado, "
                                  "[Nun Ofício]) values(")
                   + p + QStringLiteral(", ") + nova + QStringLiteral(",") + q(resultado()) + QStringLiteral(" ,")
                   + oficio + QStringLiteral(")");
        // A changed inspection gets its new date and the result now current in QResult, where
        // prepara() placed the row's old result.
        return QStringLiteral("UPDATE [Clan_Fiscalização]SET [Data de Fiscalização] = ") + nova
               + QStringLiteral(", Resultado = ") + q(resultado())
               + QStringLiteral(" WHERE [Clan_Fiscalização].pasta = ") + p
               + QStringLiteral(" and [Clan_Fiscalização].[Data de Fiscalização] = ") + antiga
               + daLinha(QStringLiteral("[Clan_Fiscalização]"));
    case 2: {
        if (inserir) {
            // Without the complaint tick no insert is built, and BtnOkClick shows no message for
            // an insert that does not run.
            if (!CBDenuncia->isChecked())
                return {};
            // With the finalization tick as well, both dates go into one new row; otherwise the
            // finalization column is left out.
            if (CBFinal->isChecked())
                return QStringLiteral("insert into [Clan_Novas Denúncias](Pasta, [Data de Nova Denúncia],[Data "
                                      "Ofício de Finalização],[Nun Ofício]) values(")
                       + p + QStringLiteral(", ") + nova + QStringLiteral(", ") + q(dataDe(Data1))
                       + QStringLiteral(", ") + oficio + QStringLiteral(" )");
            return QStringLiteral("insert into [Clan_Novas Denúncias](Pasta, [Data de Nova Denúncia],[Nun "
                                  "Ofício]) values(")
                   + p + QStringLiteral(", ") + nova + QStringLiteral(",") + oficio + QStringLiteral(")");
        }
        // Grid-2 changes key on idDenuncia rather than idLinha and filter by ID alone, which is
        // why the guard before the switch skips grid 2.
        const QString id = m_registro.idDenuncia.trimmed();
        if (!soDigitos(id))
            return {};
        if (variacaoFinalizacao()) {
            if (!CBFinal->isChecked())
                return {};
            return QStringLiteral("UPDATE [Clan_Novas Denúncias] SET  [Data Ofício de Finalização] = ")
                   + q(dataDe(Data1)) + QStringLiteral(" Where [Clan_Novas Denúncias].ID = ") + id;
        }
        // A complaint-date change needs its tick and a valid stored old date, though only the new
        // date and the key reach the statement.
        if (!CBDenuncia->isChecked() || !m_registro.dataAntiga.isValid())
            return {};
        return QStringLiteral("UPDATE [Clan_Novas Denúncias] SET  [Data de Nova Denúncia] = ") + nova
               + QStringLiteral(" Where [Clan_Novas Denúncias].ID = ") + id;
    }
    case 3:
        if (inserir)
            return QStringLiteral("insert into [Clan_Ofícios à DPF](Pasta, [Data Ofício DPF], [Nun Ofício]) values(")
                   + p + QStringLiteral(", ") + nova + QStringLiteral(", ") + oficio + QStringLiteral(")");
        // Changes to letter rows in grids 3 to 6 rewrite both date and number, matching on case,
        // old date and row key together.
        return QStringLiteral("UPDATE [Clan_Ofícios à DPF] SET  [Data Ofício DPF] = ") + nova
               + QStringLiteral(", [Nun Ofício] = ") + oficio
               + QStringLiteral(" Where [Clan_Ofícios à DPF].Pasta = ") + p
               + QStringLiteral(" and [Clan_Ofícios à DPF].[Data Ofício DPF] = ") + antiga
               + daLinha(QStringLiteral("[Clan_Ofícios à DPF]"));
    case 4:
        if (inserir)
            return QStringLiteral("insert into [Clan_Ofícios á Emissora](Pasta, [Data Ofício à Emissora],[Nun "
                                  "Ofício]) values(")
                   + p + QStringLiteral(", ") + nova + QStringLiteral(",") + oficio + QStringLiteral(")");
        return QStringLiteral("UPDATE [Clan_Ofícios á Emissora] SET  [Data Ofício à Emissora] = ") + nova
               + QStringLiteral(", [Nun Ofício] = ") + oficio
               + QStringLiteral(" Where [Clan_Ofícios á Emissora].Pasta = ") + p
               + QStringLiteral(" and [Clan_Ofícios á Emissora].[Data Ofício à Emissora] = ") + antiga
               + daLinha(QStringLiteral("[Clan_Ofícios á Emissora]"));
    case 5:
        if (inserir)
            return QStringLiteral("insert into [Clan_Ofícios ao Reclamante](Pasta, [Data Ofício ao "
                                  "Reclamante],[Nun Ofício]) values(")
                   + p + QStringLiteral(", ") + nova + QStringLiteral(",") + oficio + QStringLiteral(")");
        return QStringLiteral("UPDATE [Clan_Ofícios ao Reclamante] SET  [Data Ofício ao Reclamante] = ") + nova
               + QStringLiteral(", [Nun Ofício] = ") + oficio
               + QStringLiteral(" Where [Clan_Ofícios ao Reclamante].Pasta = ") + p
               + QStringLiteral(" and [Clan_Ofícios ao Reclamante].[Data Ofício ao Reclamante] = ") + antiga
               + daLinha(QStringLiteral("[Clan_Ofícios ao Reclamante]"));
    case 6:
        if (inserir)
            return QStringLiteral("insert into [Clan_Representação](Pasta, [Data Representação],[Nun Ofício]) "
                                  "values(")
                   + p + QStringLiteral(", ") + nova + QStringLiteral(",") + oficio + QStringLiteral(")");
        return QStringLiteral("UPDATE [Clan_Representação] SET  [Data Representação] = ") + nova
               + QStringLiteral(", [Nun Ofício] = ") + oficio
               + QStringLiteral(" Where [Clan_Representação].Pasta = ") + p
               + QStringLiteral(" and [Clan_Representação].[Data Representação] = ") + antiga
               + daLinha(QStringLiteral("[Clan_Representação]"));
    case 7:
        // Grid 7 stores the chosen result under Situação on insert; its change statement updates
        // only the date.
        if (inserir)
            return QStringLiteral("insert into [Clan_Vistorias Prévias](Pasta,[Data da Vistoria Prévia], "
                                  "Situação) values(")
                   + p + QStringLiteral(", ") + nova + QStringLiteral(",") + q(resultado()) + QStringLiteral(" )");
        return QStringLiteral("UPDATE [Clan_Vistorias Prévias] SET  [Data da Vistoria Prévia] = ") + nova
               + QStringLiteral(" Where [Clan_Vistorias Prévias].Pasta = ") + p
               + QStringLiteral(" and [Clan_Vistorias Prévias].[Data da Vistoria Prévia] = ") + antiga
               + daLinha(QStringLiteral("[Clan_Vistorias Prévias]"));
    default:
        return {};
    }
}

// Handles OK: prepares if needed, asks, executes on Yes, then refreshes the registry grid and
// accepts.
void TFrm_His_Data::BtnOkClick()
{
    if (!m_preparado && !prepara()) {
        reject();
        return;
    }
    const int grade = m_registro.gradeAtiva;
    const QString texto = pergunta();
    if (!texto.isEmpty() && m_ctx.dm()) {
        // Constructed before the question; its valid() must be true after a Yes for the statement
        // to run.
        const SessionCheck sessao(m_ctx);
        const DialogService::Button resposta = m_ctx.dialogs().question(
            this, QString::fromLatin1(kTituloAplicacao), texto, DialogService::Yes | DialogService::No,
            DialogService::Yes, DialogService::No);
        const QString sqlText = comando();
        if (resposta == DialogService::Yes && sessao.valid()) {
            qint64 linhas = 0;
            // An empty command is never sent: the && stops before Executa_Sql, leaving ok false;
            // linhas receives the affected row count otherwise.
            const bool ok = !sqlText.isEmpty() && m_ctx.dm()->Executa_Sql(sqlText, false, true, &linhas);
            // A change that finds no row (gone, or changed from another
            // workstation) changed nothing, and says so.
            if (m_registro.modoData == QLatin1String("UPDATE") && (sqlText.isEmpty() || (ok && linhas == 0)))
                m_ctx.fn().Mensagem(QStringLiteral("Nenhuma data foi alterada: a linha escolhida não foi encontrada."));
        }
    }
    // OK always closes, with the grid concerned read again.
    m_registro.reabreGrade(grade);
    // After the reload, grid 7 also has the registry form show the inspection date again.
    if (grade == 7)
        m_registro.mostraDataVistoria();
    accept();
}

} // namespace ulvex
