/*
 * Holds the panel colour table and loads every setting from the store into the context's Config.
 * Carrega_Config reads each value twice: once straight from the store, only to learn its status,
 * and once through UFunction's Ler_Registro or Ler_Registro_Int for the value itself. Failures are
 * only gathered while reading, so every field is still assigned. Then a single message box is
 * shown and false returned.
 */
#include "core/Config.h"

#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"

namespace ulvex {

int Config::colour(const QString& name) const
{
    // Names are upper-cased on both set and get, so lookups ignore case; a missing colour yields
    // 101, the same default as Config's integer fields.
    return m_colours.value(name.toUpper(), 101);
}

void Config::setColour(const QString& name, int value)
{
    m_colours.insert(name.toUpper(), value);
}

QStringList Config::colourNames()
{
    return {
        QStringLiteral("FormPrin_Painel_Prin"),
        QStringLiteral("Painel_Prin"),
        QStringLiteral("Frm_Cad_Cla_Painel_Dados"),
        QStringLiteral("Frm_Cad_Cid_Painel_Dados"),
        QStringLiteral("FormRel_Painel1"),
        QStringLiteral("FormRel_Painel2"),
        QStringLiteral("Frm_Config_Painel"),
        QStringLiteral("FrmLoc_Painel"),
        QStringLiteral("Frm_Sobre_Painel_Sobre"),
        QStringLiteral("Frm_His_Data_Painel_His"),
        QStringLiteral("Form_Cad_Pavd_Painel_Dados"),
        QStringLiteral("Frm_Xls_Painel_Dados"),
        QStringLiteral("Frm_Xls_Painel_Conf"),
        QStringLiteral("Form_Cad_Fiscalizada_Painel_Dados"),
        QStringLiteral("Form_Cad_Fiscalizada_Painel_Nav"),
        QStringLiteral("Form_Cad_Fiscalizada_Painel_Conf"),
        QStringLiteral("Form_Cad_Denuncia_Painel_Dados"),
        QStringLiteral("Form_Cad_Denuncia_Painel_Nav"),
        QStringLiteral("Form_Cad_Denuncia_Painel_Conf"),
        QStringLiteral("Form_Cad_Func_Painel_Dados"),
        QStringLiteral("Frm_Cad_Radar_Painel_Dados"),
    };
}

namespace {

// The "\r" shows as a line break in the message box.
const QString kErroLeitura = QStringLiteral("Houver um Erro na Leitura do Registro ")
    + QStringLiteral("\r") + QStringLiteral(" Execute o ULVEX.REG novamente");

bool isFailure(SettingsStore::Status s)
{
    // Only these two statuses make loading fail; any other status read back still counts as
    // success.
    return s == SettingsStore::Status::Unreadable || s == SettingsStore::Status::WrongKind;
}

} // namespace

bool Carrega_Config(AppContext& ctx)
{
    const QString chave = QString::fromLatin1(kChave);
    const SettingsStore& store = ctx.store();
    const UFunction& fn = ctx.fn();
    Config& c = ctx.config();
    bool failed = false;

    auto text = [&](const char* name) {
        const QString n = QString::fromLatin1(name);
        // Once failed is true the short-circuit skips the status check, but the value is still
        // read and returned.
        failed = failed || isFailure(store.readText(chave, n, nullptr));
        return fn.Ler_Registro(chave, n);
    };
    auto integer = [&](const QString& n) {
        failed = failed || isFailure(store.readInt(chave, n, nullptr));
        return fn.Ler_Registro_Int(chave, n);
    };

    c.Banco = text("Banco");
    c.CUser = text("CUser");
    c.Log = text("Log");
    c.Img = text("Img");
    c.URL = text("URL");
    c.Pesquisa = text("Pesquisa");
    c.PesquisaExata = text("PesquisaExata");
    c.DM_Mostra_SQL = integer(QStringLiteral("DM_Mostra_SQL"));
    c.DM_Grava_Arq_SQL = integer(QStringLiteral("DM_Grava_Arq_SQL"));
    c.RelCol = integer(QStringLiteral("RelCol"));
    c.RelCor = integer(QStringLiteral("RelCor"));
    // Each colour is read under its own name as the key, then kept under the upper-cased name.
    for (const QString& name : Config::colourNames())
        c.setColour(name, integer(name));

    if (failed) {
        ctx.dialogs().message(ctx.mainWindow(), QString::fromLatin1(kTituloAplicacao),
                              kErroLeitura);
        return false;
    }
    return true;
}

} // namespace ulvex
