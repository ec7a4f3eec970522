// The complaints window: receiving a complaint and importing one from the
// pending central complaints.

#include "workflows/TForm_Cad_Denuncia.h"

#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"

#include <QTabWidget>

namespace ulvex {

namespace {

// The pending table, used in the UPDATE that marks a row as received.
const QString kPendentes = QStringLiteral("Denúncias_Radar_Pendentes");
// The pending table's number column, used both to find the row and in the WHERE of the mark.
const QString kNumero = QStringLiteral("Número da Denúncia");

// Asks for a complaint's number; empty when the answer is the default.
QString pedeNumero(AppContext& ctx, QWidget* parent)
{
    const QString padrao = QStringLiteral("Denúncia a Ser Procurada");
    const QString resposta = ctx.dialogs().input(parent, QStringLiteral("Localizar"),
                                                 QStringLiteral("Entre com o número da Denúncia."), padrao);
    // An answer left at the default gives an empty string, and the callers treat an empty string
    // as no request.
    return resposta == padrao ? QString() : resposta;
}

// Text compared without accents and without regard to case.
QString semAcento(const QString& texto)
{
    // Accents are removed before case-folding, so "São" and "sao" give the same text.
    return UFunction::Tira_Acento(texto).toCaseFolded();
}

} // namespace

void TForm_Cad_Denuncia::ReceberDenunciaClick()
{
    const QString numero = pedeNumero(context(), this);
    TDM1* dm = context().dm();
    if (numero.isEmpty() || !dm || !dataset())
        return;
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    if (dm->Procura_Registros(tabela(), QStringLiteral("todos"), dataset(), nullptr, numero)) {
        modoEdicao();
        dataset()->first();
        dataset()->edit();
        Pag_Control->setCurrentIndex(0);
        if (!DBENome->text().isEmpty()) {
            DBENome->setFocus();
            DBENome->selectAll();
        }
    } else {
        // The cursor is restored before the message appears, and again below for both outcomes.
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        context().fn().Mensagem(QStringLiteral("Esta Denúnciia não foi Encontrada."));
    }
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    // The region display and counter are refreshed whether or not the search found a complaint.
    mostraRegiao();
    atualizarContador();
}

void TForm_Cad_Denuncia::ImportarDenunciaClick()
{
    const QString numero = pedeNumero(context(), this);
    if (!numero.isEmpty())
        importar(numero);
}

bool TForm_Cad_Denuncia::importar(const QString& numero)
{
    TDM1* dm = context().dm();
    Dataset* ds = dataset();
    if (!dm || !ds)
        return false;
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    Dataset* radar = dm->DsRadar;
    // The pending table is opened on all its rows only when it is closed, so an open DsRadar keeps
    // whatever command it has.
    if (!radar->isOpen()) {
        radar->setCommandText(QStringLiteral("select * from Denúncias_Radar_Pendentes"));
        radar->open();
    }
    // The pending row whose number is exactly the one given (a row without
    // a number has none to match).
    if (numero.isEmpty() || !radar->isOpen() || !radar->locate(kNumero, numero)) {
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        context().fn().Mensagem(QStringLiteral("Esta Denúncia não foi Encontrada."));
        return false;
    }
    if (!ds->isOpen())
        ds->open();
    modoEdicao();
    Pag_Control->setCurrentIndex(0);
    // A failed insert shows no message and sets no post wrapper.
    if (!ds->insert()) {
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        return false;
    }
    dataDeHoje();
    // Pending fields are read as text here, while the setValue calls copy the values as they are.
    auto pendente = [radar](const char* campo) { return radar->text(QString::fromUtf8(campo)); };
    ds->setValue(QStringLiteral("ID"), radar->value(kNumero));
    ds->setValue(QStringLiteral("NOME"), radar->value(QStringLiteral("Nome do Reclamado")));
    ds->setValue(QStringLiteral("FREQUÊNCIA"), radar->value(QStringLiteral("Frequência do Reclamado")));
    ds->setValue(QStringLiteral("Bairro"), radar->value(QStringLiteral("Bairro do Reclamado")));

    // The address after its first word; the first word names the street type.
    QString endereco = pendente("Endereço do Reclamado");
    // Leading spaces are stripped so the first word is the street type. For "  Rua das Flores",
    // the type is "Rua" and it is looked up in Ds_Logradouro's NOME.
    while (!endereco.isEmpty() && endereco.front().isSpace())
        endereco.remove(0, 1);
    ds->setText(QStringLiteral("ENDEREÇO"), UFunction::Resto_Texto(endereco));
    const QString tipo = UFunction::Primeira_Palavra(endereco).trimmed();
    Dataset* logradouro = dm->Ds_Logradouro;
    if (!logradouro->isOpen())
        logradouro->open();
    // LOGRADOURO is set only when the type is found, and is otherwise left as the insert left it.
    if (!tipo.isEmpty()
        && logradouro->locate(QStringLiteral("NOME"), tipo, LocateOptions{true, true}))
        ds->setValue(QStringLiteral("LOGRADOURO"), logradouro->value(QStringLiteral("Código")));

    // The two notes are always joined with a newline, even when one of them is empty.
    ds->setValue(QStringLiteral("OBSERVAÇÃO"),
                 pendente("Obs No Radar") + QLatin1Char('\n') + pendente("OBSERVAÇÃO"));

    // The city: the first of the cities (by name) that starts with the
    // pending complaint's city, compared without accents or case.
    dm->Abre_Municipios();
    QString cidade = pendente("Cidade do Reclamado");
    while (!cidade.isEmpty() && cidade.front().isSpace())
        cidade.remove(0, 1);
    const QString procurada = semAcento(cidade.trimmed());
    if (!procurada.isEmpty()) {
        Dataset* cid = dm->QCid;
        const int colNome = cid->fieldIndex(QStringLiteral("Município"));
        const int colCod = cid->fieldIndex(QStringLiteral("CodCid"));
        const qint64 n = cid->recordCount();
        for (qint64 r = 0; r < n; ++r) {
            // Rows are checked in order, and the first city name that starts with the wanted text
            // wins. For example, "santo" matches whichever comes first of "Santo André" and
            // "Santos".
            if (semAcento(cid->valueAt(r, colNome).toString()).startsWith(procurada)) {
                ds->setValue(QStringLiteral("CodCid"), cid->valueAt(r, colCod));
                break;
            }
        }
    }
    mostraRegiao();
    gravaRegiao();
    // The post wrapper is set last, only once the new row has been fully filled.
    marcaImportacao(numero);
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    return true;
}

void TForm_Cad_Denuncia::marcaImportacao(const QString& numero)
{
    Dataset* ds = dataset();
    if (!ds)
        return;
    m_importado = numero;
    // Saving the new complaint and marking its pending row happen together:
    // either both are done or neither.
    ds->setPostWrapper([this, ds, numero](const std::function<sql::Status()>& grava) {
        sql::Database* db = ds->database();
        if (!db)
            return grava();
        sql::WriteTransaction tx(*db);
        if (!tx.status())
            return tx.status();
        const QString marca = QStringLiteral("UPDATE [") + kPendentes + QStringLiteral("] SET [Status no Focus] = ")
                              + sql::quote(marcaRecebida()) + QStringLiteral(" WHERE [") + kNumero
                              + QStringLiteral("] = ") + sql::quote(numero);
        // The mark is written before the save. If either step fails, its status is returned before
        // the commit.
        sql::Status st = db->execute(marca);
        if (!st)
            return st;
        st = grava();
        if (!st)
            return st;
        st = tx.commit();
        if (!st)
            return st;
        // The log entry and the clearing happen only after a successful commit. The clearing stops
        // later saves of the row from marking the pending row again.
        context().fn().Grava_Log(marca, context().fn().Usuario_Atual());
        limpaImportacao();
        return st;
    });
}

void TForm_Cad_Denuncia::limpaImportacao()
{
    m_importado.clear();
    // An empty wrapper leaves saves to the pattern alone.
    if (Dataset* ds = dataset())
        ds->setPostWrapper({});
}

} // namespace ulvex
