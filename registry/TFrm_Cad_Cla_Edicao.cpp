// Registry window: new case, change, confirmation, cancel and deletion.

#include "registry/TFrm_Cad_Cla.h"

#include "dataui/dataaware/DBControls.h"

#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/UFunction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <functional>
#include <optional>

namespace ulvex {

namespace {

const QString kTituloCaixa = QString::fromLatin1(kTituloAplicacao);

QString hoje()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

void corta(QLineEdit* e, int maximo)
{
    if (e->text().size() > maximo)
        e->setText(e->text().left(maximo));
}

// An empty field takes its default, a filled one is cut to its size.
void padraoOuCorta(QLineEdit* e, const QString& padrao, int maximo)
{
    if (e->text().isEmpty())
        e->setText(padrao);
    else
        corta(e, maximo);
}

} // namespace

QString TFrm_Cad_Cla::tipoSelecionado() const
{
    switch (tip->currentIndex()) {
    case 0:
        return QStringLiteral("R");
    case 1:
        return QStringLiteral("C");
    case 2:
        return QStringLiteral("I");
    default:
        return QStringLiteral("O");
    }
}

DadosClandestina TFrm_Cad_Cla::dadosDoCaso() const
{
    DadosClandestina d;
    if (Dt_Ini->date() != Dt_Ini->minimumDate())
        d.dataAbertura = Dt_Ini->date();
    d.lacre = E_Lacre->text();
    d.criterio = CBcrit->currentText();
    d.emissora = E_Nome->text();
    d.frequencia = E_Freq->text();
    d.potencia = E_Pot->text();
    d.endereco = E_End->text();
    d.cep = E_Cep->text();
    d.bairro = E_Bairro->text();
    d.fone = E_Fone->text();
    d.tipo = tip->currentIndex();
    d.acaoJudicial = AJ->isChecked();
    d.lacrada = Lac->isChecked();
    d.historico = MHis->toPlainText();
    d.movimentadoPara = E_Mov->text();
    d.situacao = Sit->currentIndex();
    // A city and a manufacturer are written with their code only when one is
    // chosen, the name and the code both from the choice.
    if (DBL_Cid->currentIndex() >= 0) {
        d.cidade = DBL_Cid->currentText();
        d.codCid = sql::displayText(DBL_Cid->keyValue());
    }
    if (DBLFab->currentIndex() >= 0) {
        d.fabricante = DBLFab->currentText();
        d.codFab = sql::displayText(DBLFab->keyValue());
    } else {
        d.fabricante = E_Fab->text(); // "SEM IDENTIFICAÇÃO" unless typed otherwise
    }
    return d;
}

// ==================================================================== new case

void TFrm_Cad_Cla::B_InsClick()
{
    usar("Ampuleta");
    BtnRefrehClick();

    Lac->setChecked(false);
    if (CBcrit->count() > 3)
        CBcrit->setCurrentIndex(3);
    Sit->setCurrentIndex(0);
    corDataVistoria(QColor(Qt::black));
    // A new case starts without a premises type, legal action, city or
    // manufacturer: nothing of the case shown before is carried into it.
    tip->setCurrentIndex(-1);
    AJ->setChecked(false);

    B_Conf->setProperty("tag", int(Inclusao));
    limpaCampos();
    // The dates after the fields are cleared (the pickers with them).
    Dt_Ini->setDate(QDate::currentDate());
    Dt_Vis->setDate(QDate::currentDate());

    layoutEdicao();
    DBL_Cid->setCurrentIndex(-1);
    DBLFab->setCurrentIndex(-1);

    L_Cod->clear();
    L_pasta->clear();
    E_Nome->setFocus();
    filtroAtivo = false;
    sqlFiltro.clear();

    QString usuario = m_ctx.fn().Usuario_Atual();
    while (!usuario.isEmpty() && usuario.at(0).isSpace())
        usuario.remove(0, 1);
    E_Mov->setText(usuario + QStringLiteral(" / Criado em: ") + hoje());
    usar("Normal");
}

// ==================================================================== change

void TFrm_Cad_Cla::B_AltClick()
{
    if (!m_dm || !sincronizaCaso())
        return;
    for (const QWidget* w : {static_cast<QWidget*>(Sit), static_cast<QWidget*>(AJ),
                             static_cast<QWidget*>(Lac), static_cast<QWidget*>(Dt_Vis),
                             static_cast<QWidget*>(tip)})
        desmarca(w);
    camposAlterados.clear();
    valoresAlterados.clear();
    B_Conf->setProperty("tag", int(Alteracao));

    SharedFields& s = m_ctx.shared();
    s.Pasta_Atual = m_dm->QUlvex->text(QStringLiteral("Pasta"));
    s.Relocalizar_Pasta = true;

    layoutEdicao();
    filtroAtivo = false;
    sqlFiltro.clear();

    const bool carregando = m_carregando;
    m_carregando = true;
    // The lists were read again: the case's city is chosen in them again.
    DBL_Cid->setKeyValue(valorDoCaso(QStringLiteral("CodCid")));
    // The manufacturer list on the first name that starts as the one shown.
    Dataset* fab = m_dm->QFab;
    LocateOptions inicio;
    inicio.partialKey = true;
    inicio.caseInsensitive = true;
    if (fab->isOpen() && !E_Fab->text().isEmpty()
        && fab->locate(QStringLiteral("Fabricante"), E_Fab->text(), inicio))
        DBLFab->setKeyValue(fab->value(QStringLiteral("CodFab")));
    else
        DBLFab->setCurrentIndex(-1); // no manufacturer of that name: nothing chosen
    // The city list on the city shown.
    if (m_dm->QCid->isOpen() && !DBL_Cid->currentText().isEmpty())
        m_dm->QCid->locate(QStringLiteral("Município"), DBL_Cid->currentText(), inicio);
    selecionaCriterio(valorDoCaso(QStringLiteral("Critérios")));
    m_carregando = carregando;
    // The criterion chosen now is the starting point of the change.
    m_exibido.insert(CBcrit, CBcrit->currentIndex());
    E_Nome->setFocus();
}

void TFrm_Cad_Cla::montaAlteracoes()
{
    camposAlterados.clear();
    valoresAlterados.clear();
    // Each control with the column it writes and the value it writes; a
    // value of nothing writes nothing (a list without a choice, a criterion
    // without its code). A control that writes two columns has two rows.
    using Valor = std::function<std::optional<QString>()>;
    struct Coluna {
        const QWidget* controle;
        const char* coluna;
        Valor valor;
    };
    auto texto = [](const QLineEdit* e) -> Valor { return [e] { return e->text(); }; };
    auto marca = [](const QCheckBox* b) -> Valor {
        return [b] { return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    };
    auto chave = [](const DBLookupComboBox* l) -> Valor {
        return [l]() -> std::optional<QString> {
            if (l->currentIndex() < 0)
                return std::nullopt;
            return sql::displayText(l->keyValue());
        };
    };
    auto nome = [](const DBLookupComboBox* l) -> Valor {
        return [l]() -> std::optional<QString> {
            if (l->currentIndex() < 0)
                return std::nullopt;
            return l->currentText();
        };
    };
    const Valor historico = [this] { return MHis->toPlainText(); };
    const Coluna colunas[] = {
        {E_Nome, "Emissora", texto(E_Nome)},
        {E_Freq, "[Freq/Canal]", texto(E_Freq)},
        {E_Pot, "[Potência]", texto(E_Pot)},
        {E_End, "[Endereço]", texto(E_End)},
        {E_Bairro, "Bairro", texto(E_Bairro)},
        {E_Cep, "CEP", texto(E_Cep)},
        {E_Fone, "Fone", texto(E_Fone)},
        {E_Lacre, "[Nº de Lacre]", texto(E_Lacre)},
        {E_Mov, "[Movimentado Para]", [this] { return E_Mov->text().left(29); }},
        {MHis, "MHis", historico},
        {MHis, "[Histórico]", historico},
        // The numeric codes are written only with a choice in their list.
        {DBL_Cid, "CodCid", chave(DBL_Cid)},
        {DBL_Cid, "Cidade", nome(DBL_Cid)},
        {DBLFab, "CodFab", chave(DBLFab)},
        {DBLFab, "Fabricante", nome(DBLFab)},
        {Sit, "Situacao", [this] { return QString::number(Sit->currentIndex()); }},
        {tip, "Tipo", [this] { return tipoSelecionado(); }},
        {AJ, "[Ação Judicial]", marca(AJ)},
        {CBcrit, "[Critérios]",
         [this]() -> std::optional<QString> {
             const QString codigo = codigoCriterio(CBcrit->currentText());
             if (codigo.isEmpty())
                 return std::nullopt;
             return codigo;
         }},
        {Lac, "Deslacre", marca(Lac)},
        // A changed opening date is written too, so that a change the user made is not lost.
        {Dt_Ini, "[Data de Abertura]",
         [this] {
             return Dt_Ini->date() == Dt_Ini->minimumDate() ? QString()
                                                             : Dt_Ini->date().toString(QStringLiteral("dd/MM/yyyy"));
         }},
    };
    for (const Coluna& c : colunas) {
        if (!alterado(c.controle))
            continue;
        if (const std::optional<QString> v = c.valor()) {
            camposAlterados << QString::fromUtf8(c.coluna);
            valoresAlterados << *v;
        }
    }
}

// ==================================================================== confirmation

bool TFrm_Cad_Cla::confirmaCampos()
{
    auto falha = [this](const QString& mensagem, QWidget* foco) {
        m_ctx.fn().Mensagem(mensagem);
        foco->setFocus();
        usar("Normal");
        return false;
    };
    // 1.
    if (E_Lacre->text().isEmpty())
        E_Lacre->setText(QStringLiteral("000000"));
    corta(E_Lacre, 255);
    // 2.
    if (E_Nome->text().isEmpty())
        return falha(QStringLiteral("O Nome da Emissora deve ser Informado"), E_Nome);
    E_Nome->setText(E_Nome->text().toUpper().left(255));
    // 3.
    if (E_Freq->text().isEmpty())
        E_Freq->setText(QStringLiteral("87,1"));
    corta(E_Pot, 50);
    corta(E_Bairro, 255);
    // 4.
    if (E_End->text().isEmpty())
        return falha(QStringLiteral("O Endereço deve ser Informado"), E_End);
    // 5.
    corta(E_Freq, 5);
    padraoOuCorta(E_Fone, QStringLiteral("(00)0000-0000"), 25);
    padraoOuCorta(E_Cep, QStringLiteral("00.000-000"), 15);
    // 6.
    if (E_Mov->text().isEmpty())
        return falha(QStringLiteral("A Pasta deve estar em algum lugar ou com ALGUEM"), E_Mov);
    corta(E_Mov, 30);
    // 7.
    padraoOuCorta(E_Fab, QStringLiteral("SEM IDENTIFICAÇÃO"), 100);
    // 8.
    if (MHis->toPlainText().isEmpty())
        MHis->setPlainText(QStringLiteral("Criada ou Alterada em: ") + hoje() + QStringLiteral(" Por ")
                           + m_ctx.fn().Usuario_Atual().toUpper());
    return true;
}

void TFrm_Cad_Cla::B_ConfClick()
{
    if (!m_dm)
        return;
    // The control being left by this click normalises and marks itself first.
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        if (w->parentWidget() == GB_DE || w == MHis) {
            saiuDoControle(w);
            break;
        }
    }
    usar("Ampuleta");
    if (!confirmaCampos())
        return;

    if (modo() == Inclusao) {
        // A case the database refuses stays in the window as typed; the data
        // module has shown its message.
        qint64 novo = -1;
        if (!m_dm->Insere_Clandestina(QString::fromLatin1(kTabela), L_pasta->text(), dadosDoCaso(), &novo)) {
            // Numbering the folder moved the list: the new case still has no code.
            L_Cod->clear();
            L_pasta->clear();
            usar("Normal");
            return;
        }
        layoutNavegacao();
        B_Conf->setProperty("tag", int(Navegacao));
        usar("Normal");
        aposConfirmar(novo);
        return;
    }
    if (modo() == Alteracao) {
        montaAlteracoes();
        usar("Sql");
        const bool ok = m_dm->Altera_Registro(QString::fromLatin1(kTabela), QStringLiteral("Contador"),
                                              camposAlterados, valoresAlterados, L_Cod->text());
        if (!ok) {
            // The data module has cancelled the entry.
            m_ctx.fn().Mensagem(
                QStringLiteral("Não Foi possível Fazer a alteração solicitada tente novamente"));
            usar("Normal");
            return;
        }
        layoutNavegacao();
        B_Conf->setProperty("tag", int(Navegacao));
        usar("Normal");
        aposConfirmar(m_contadorCaso);
    }
}

void TFrm_Cad_Cla::aposConfirmar(qint64 contador)
{
    SharedFields& s = m_ctx.shared();
    usar("Sql");
    E_Cid->show();
    reabreCadastro();
    semFiltro();
    // By `Contador`: another case may carry the same folder number.
    if (!localizaContador(contador))
        localizaPasta(s.Pasta_Atual);
    s.Relocalizar_Pasta = false;
    limpaCampos();
    carregaPasta();
    layoutNavegacao();
    zeraAlteracoes();
    usar("Normal");
}

// ==================================================================== cancel

void TFrm_Cad_Cla::B_CancelClick()
{
    zeraAlteracoes();
    B_Conf->setProperty("tag", int(Navegacao));
    limpaCampos();

    SharedFields& s = m_ctx.shared();
    const qint64 caso = m_contadorCaso;
    reabreCadastro();
    if (s.Relocalizar_Pasta) {
        // Back on the case that was being changed, by its `Contador`.
        if (!localizaContador(caso))
            localizaPasta(s.Pasta_Atual);
        s.Relocalizar_Pasta = false;
    }
    carregaPasta();

    layoutNavegacao();
    semFiltro();
    usar("Normal");
}

// ==================================================================== deletion

void TFrm_Cad_Cla::B_DelClick()
{
    if (!m_dm || !sincronizaCaso())
        return;
    const SessionCheck sessao(m_ctx);
    const QString resposta = m_ctx.dialogs().input(this, QStringLiteral("Senha"),
                                                   QStringLiteral("Entre com a Senha de Autorização."),
                                                   QString());
    if (!sessao.valid())
        return; // a log-off closed the box
    if (resposta.toUpper() != QLatin1String("KT47PW")) {
        m_ctx.fn().Mensagem(QStringLiteral("Você não tem Altorização para DELETAR PASTAS"));
        return;
    }
    excluiPasta();
    layoutNavegacao();
}

void TFrm_Cad_Cla::excluiPasta()
{
    Dataset* q = m_dm->QUlvex;
    contadorSalvo = q->value(QStringLiteral("Contador")).toLongLong();
    const SessionCheck sessao(m_ctx);
    const DialogService::Button resposta = m_ctx.dialogs().question(
        this, kTituloCaixa, QStringLiteral("Confima Exclusão desta Cadastro ?"),
        DialogService::Yes | DialogService::No, DialogService::Yes, DialogService::No);
    if (resposta != DialogService::Yes || !sessao.valid()) {
        usar("Normal");
        return;
    }
    usar("Sql");
    const QString pasta = L_pasta->text();
    const QString codigo = L_Cod->text();
    if (!pasta.isEmpty()) {
        // The child rows and the case go together or not at all; the log
        // lists the deletions only once they are committed.
        bool ok = m_dm->iniciaTransacao().ok();
        if (ok) {
            static const char16_t* const filhas[] = {u"Clan_Fiscalização", u"Clan_Novas Denúncias",
                                                     u"Clan_Ofícios à DPF", u"Clan_Ofícios ao Reclamante"};
            for (const char16_t* f : filhas) {
                const QString tabela = QString::fromUtf16(f);
                const QString existe = m_dm->Busca_Campo(QStringLiteral("[") + tabela + QStringLiteral("]"),
                                                         QStringLiteral("Pasta"), pasta,
                                                         QStringLiteral("Pasta"));
                if (!existe.isEmpty() && !m_dm->Apaga_Registros(tabela, QStringLiteral("Pasta"), pasta)) {
                    ok = false;
                    break;
                }
            }
            if (ok)
                ok = m_dm->Apaga_Registros(QString::fromLatin1(kTabela), QStringLiteral("Contador"), codigo);
            if (ok)
                ok = m_dm->confirmaTransacao().ok();
            if (!ok)
                m_dm->desfazTransacao(QStringLiteral("exclusão da pasta %1").arg(pasta));
        }
        if (ok) {
            m_ctx.fn().Mensagem(QStringLiteral("Deletado Com Sucesso"));
            contadorSalvo -= 1;
        } else {
            m_ctx.fn().Mensagem(QStringLiteral("Não Foi Possível Deletar este Registro"));
        }
    }
    reabreCadastro();
    if (!localizaContador(contadorSalvo) && q->isOpen())
        q->first();
    semFiltro();
    limpaCampos();
    carregaPasta();
    usar("Normal");
}

} // namespace ulvex
