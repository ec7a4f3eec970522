/*
 * Runs the two maintenance commands against the data module in `ctx`. Abre_Editor_Sql reads an
 * optional statement file, drops one trailing line break and hands the text to a modal
 * TForm_Exe_Sql, whose OK sets `Sql_Executado`. LimparTabela asks for a table name and deletes its
 * rows in a transaction: iniciaTransacao opens it, confirmaTransacao commits it, and
 * desfazTransacao undoes it when a step fails.
 */
#include "exchange/maintenance/Manutencao.h"

#include "exchange/maintenance/TForm_Exe_Sql.h"

#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/TextFile.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"

namespace ulvex {

bool Abre_Editor_Sql(AppContext& ctx, QWidget* parent)
{
    const QString arquivo = ctx.dialogs().openFile(parent, QStringLiteral("Abrir"), TForm_Exe_Sql::filtro(),
                                                   UFunction::Dir_Aplicacao());
    QString texto;
    // A cancelled open dialog gives an empty name, so the console opens empty with no file behind
    // it.
    if (!arquivo.isEmpty()) {
        QString erro;
        if (!readTextFile(arquivo, &texto, &erro)) {
            ctx.fn().Mensagem(erro);
            // On a read failure the console is never shown and the flag is returned as it stood.
            return ctx.shared().Sql_Executado;
        }
        // The lines joined by line breaks: no break after the last one.
        if (texto.endsWith(QLatin1Char('\n')))
            texto.chop(1);
    }
    TForm_Exe_Sql console(ctx, parent);
    console.setArquivo(arquivo);
    console.setTexto(texto);
    console.exec();
    return ctx.shared().Sql_Executado;
}

void LimparTabela(AppContext& ctx, QWidget* parent)
{
    const QString padrao = QStringLiteral("Nome Da Tabela");
    const QString nome = ctx.dialogs().input(parent, QStringLiteral("Tabela"),
                                             QStringLiteral("Entre com o Nome da Tabela a ser Limpa."), padrao);
    TDM1* dm = ctx.dm();
    // Leaving the offered text as it is, or having no data module, deletes nothing.
    if (nome == padrao || !dm)
        return;
    // The name stays one bracketed name whatever was typed.
    const QString instrucao = QStringLiteral("Delete * From ") + sql::bracket(nome);
    if (const sql::Status st = dm->iniciaTransacao(); !st) {
        ctx.fn().Mensagem(st.message());
        return;
    }
    // A failed delete undoes the transaction and returns without the success message.
    if (!dm->Executa_Sql(instrucao, false, true)) {
        dm->desfazTransacao(QStringLiteral("limpeza da tabela ") + nome);
        return;
    }
    if (const sql::Status st = dm->confirmaTransacao(); !st) {
        dm->desfazTransacao(QStringLiteral("limpeza da tabela ") + nome);
        ctx.fn().Mensagem(QStringLiteral("Não foi possível limpar a tabela ") + nome + QStringLiteral(":\r")
                          + st.message());
        return;
    }
    ctx.fn().Mensagem(QStringLiteral("Deletado Com Sucesso"));
}

} // namespace ulvex
