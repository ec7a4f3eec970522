/*
 * Defines the controls under rights outside the main menu, and the rules that turn stored rights
 * rows into usable rights. The control table becomes a static list once, and extraRightNames
 * filters it by window. validRights keeps only stored names whose key unseals to the holder number
 * plus the name. computeRights merges the user's valid names with the profile's into one answer
 * per asked name. enclosingItems walks a menu's parent links, so a caller can find every submenu
 * around an item.
 */
#include "access/core/RightsModel.h"

#include "access/core/Seal.h"

#include <QHash>

#include <algorithm>

namespace ulvex {

namespace {

// One row of the control table. The same component name appears on many windows (B_Ins, for one),
// so only window and component together name a control. Several FormPrin rows reuse main-menu item
// names, and a few name items that the main menu table lacks.
struct ExtraRaw {
    const char16_t* form;
    const char16_t* comp;
    const char16_t* caption;
};

// Window controls under rights, window by window, in list order.
const ExtraRaw kExtraRights[] = {
    {u"Frm_Cad_Cla", u"B_Alt", u"Alterar Cadastro de Clandestinas"},
    {u"Frm_Cad_Cla", u"B_Ins", u"Incluir Cadastro de Clandestinas"},
    {u"Frm_Cad_Cla", u"B_Del", u"Deletar Cadastro de Clandestinas"},
    {u"Frm_Cad_Cla", u"Correes1", u"Correções Cadastro de Clandestinas"},
    {u"Form_Cad_Pavd", u"B_Ins", u"Incluir PAVD"},
    {u"Form_Cad_Pavd", u"B_Alt", u"Alterar PAVD"},
    {u"Form_Cad_Pavd", u"B_Del", u"Deletar PAVD"},
    {u"Frm_Config", u"Ed_Log", u"Path do Log"},
    {u"Frm_Config", u"E_Banco", u"Path do Banco"},
    {u"Frm_Config", u"E_Acesso", u"Path Acesso"},
    {u"Frm_Config", u"SPAbrirLog", u"Alterar Log"},
    {u"Frm_Config", u"SPAbrirBD", u"Alterar Banco"},
    {u"Frm_Config", u"SPAbrirCU", u"Alterar Controle de User"},
    {u"Frm_His_Data", u"BtnOk", u"Botão OK Entrada de Data"},
    {u"Frm_Xls", u"BtnGravar", u"Gravar Tabela Importação de Tabelas"},
    {u"Form_Cad_Func", u"B_Alt", u"Alterar Cadastro de Funcionários"},
    {u"Form_Cad_Func", u"B_Del", u"Deletar Cadastro de Funcionários"},
    {u"Form_Cad_Func", u"B_Ins", u"Incluir Cadastro de Funcionários"},
    {u"Form_Cad_Radar", u"B_Ins", u"Incluir Denúncias Radar"},
    {u"Form_Cad_Radar", u"B_Alt", u"Alterar Denúncias Radar"},
    {u"Form_Cad_Radar", u"B_Del", u"Deletar Denúncias Radar"},
    {u"Form_Atu", u"Button1", u"Corrigir Atualização de Tabelas"},
    {u"Form_Cad_E2005", u"B_Ins", u"Incluir Entidades Interrompidas 2005"},
    {u"Form_Cad_E2005", u"B_Alt", u"Alterar Entidades Interrompidas 2005"},
    {u"Form_Cad_E2005", u"B_Del", u"Deletar Entidades Interrompidas 2005"},
    {u"Form_Cad_E2006", u"B_Ins", u"Incluir Entidades Interrompidas 2006"},
    {u"Form_Cad_E2006", u"B_Alt", u"Alterar Entidades Interrompidas 2006"},
    {u"Form_Cad_E2006", u"B_Del", u"Deletar Entidades Interrompidas 2006"},
    {u"Frm_Cad_Cid", u"B_Ins", u"Incluir Cadastro de Cidades"},
    {u"Frm_Cad_Cid", u"B_Alt", u"Alterar Cadastro de Cidades"},
    {u"Frm_Cad_Cid", u"B_Del", u"Deletar Cadastro de Cidades"},
    {u"Form_Cad_Fiscalizada", u"B_Ins", u"Formunlario Fiscalizada Incluir"},
    {u"Form_Cad_Fiscalizada", u"B_Alt", u"Formunlario Fiscalizada Alterar"},
    {u"Form_Cad_Fiscalizada", u"B_Loc", u"Formunlario Fiscalizada Localizar"},
    {u"Form_Cad_Fiscalizada", u"B_Del", u"Formunlario Fiscalizada Deletar"},
    {u"Form_Cad_Fiscalizada", u"B_sai", u"Formunlario Fiscalizada Sair"},
    {u"Form_Cad_Fiscalizada", u"BtnRefreh", u"Formunlario Fiscalizada Refreh"},
    {u"Form_Cad_Fiscalizada", u"BtnFiltrar", u"Formunlario Fiscalizada Filtrar"},
    {u"Form_Cad_Fiscalizada", u"BitBtn1", u"Formunlario Fiscalizada Imprimir"},
    {u"Form_Cad_Fiscalizada", u"BitBtn2", u"Formunlario Fiscalizada Pasta"},
    {u"Form_Cad_Fiscalizada", u"B_Cancel", u"Formunlario Fiscalizada Cancelar"},
    {u"Form_Cad_Fiscalizada", u"B_Conf", u"Formunlario Fiscalizada Confirmar"},
    {u"Form_Cad_Fiscalizada", u"BtnFechar", u"Formunlario Fiscalizada Fechar Pesquisa"},
    {u"Form_Cad_Fiscalizada", u"Lacrado1", u"Formunlario Fiscalizada Item de Menu Lacrado"},
    {u"Form_Cad_Fiscalizada", u"Qualificado1", u"Formunlario Fiscalizada Item de Menu Qualificado"},
    {u"Form_Cad_Fiscalizada", u"Desativado1", u"Formunlario Fiscalizada Item de Menu  Desativado"},
    {u"Form_Cad_Fiscalizada", u"NoLocalizado1", u"Formunlario Fiscalizada Item de Menu  Não Localizado"},
    {u"Form_Cad_Fiscalizada", u"Apreendido1", u"Formunlario Fiscalizada Item de Menu  Apreendido"},
    {u"Form_Cad_Fiscalizada", u"Comunicado1", u"Formunlario Fiscalizada Item de Menu  Comunicado"},
    {u"Form_Cad_Fiscalizada", u"MBA1", u"Formunlario Fiscalizada Item de Menu  MBA"},
    {u"Form_Cad_Fiscalizada", u"Imprimir1", u"Formunlario Fiscalizada Item de Menu  Imprimir"},
    {u"Form_Cad_Fiscalizada", u"SP_F", u"Formunlario Fiscalizada SP_F"},
    {u"Form_Cad_Fiscalizada", u"SP_P", u"Formunlario Fiscalizada SP_P"},
    {u"Form_Cad_Fiscalizada", u"SP_N", u"Formunlario Fiscalizada SP_N"},
    {u"Form_Cad_Fiscalizada", u"SP_L", u"Formunlario Fiscalizada SP_L"},
    {u"Form_Cad_Fiscalizada", u"DBN", u"Formunlario Fiscalizada Navegador"},
    {u"Form_Cad_Fiscalizada", u"Opes1", u"Formunlario Fiscalizada  Item de Menu Opções"},
    {u"Form_Cad_Fiscalizada", u"AtHoje1", u"Formunlario Fiscalizada  Item de Menu Até Hoje"},
    {u"Form_Cad_Fiscalizada", u"Ano20021", u"Formunlario Fiscalizada  Item de Menu Ano 2002"},
    {u"Form_Cad_Fiscalizada", u"Ano20031", u"Formunlario Fiscalizada  Item de Menu Ano 2003"},
    {u"Form_Cad_Fiscalizada", u"Ano20041", u"Formunlario Fiscalizada  Item de Menu Ano 2004"},
    {u"Form_Cad_Fiscalizada", u"Ano20051", u"Formunlario Fiscalizada  Item de Menu Ano 2005"},
    {u"Form_Cad_Fiscalizada", u"Ano20061", u"Formunlario Fiscalizada  Item de Menu Ano 2006"},
    {u"Form_Cad_Fiscalizada", u"Ano20071", u"Formunlario Fiscalizada  Item de Menu Ano 2007"},
    {u"Form_Cad_Fiscalizada", u"Ano20081", u"Formunlario Fiscalizada  Item de Menu Ano 2008"},
    {u"Form_Cad_Fiscalizada", u"Ano20091", u"Formunlario Fiscalizada  Item de Menu Ano 2009"},
    {u"Form_Cad_Fiscalizada", u"Ano20101", u"Formunlario Fiscalizada  Item de Menu Ano 2010"},
    {u"Form_Cad_Fiscalizada", u"Sair1", u"Formunlario Fiscalizada  Item de Menu Sair"},
    {u"Form_Cad_Fiscalizada", u"Pag_Excel", u"Painel Edição no Formato do EXCEL"},
    {u"Form_Cad_Fiscalizada", u"RB_Pesquisa", u"Formunlario Fiscalizada Localizar Dados"},
    {u"FormPrin", u"Sair1", u"FormPrinMenu Sair FormPrin"},
    {u"FormPrin", u"Cad_Fiscal", u"FormPrinMenu Fiscalizações"},
    {u"FormPrin", u"Pavd", u"FormPrinMenu PAVDs"},
    {u"FormPrin", u"DennciasPendentesRADAR1", u"FormPrinMenu Denúncias"},
    {u"FormPrin", u"ratamentodeDenncias2", u"FormPrinMenu Cadastro eTratamento de Denúncias"},
    {u"FormPrin", u"DennciasaReceber1", u"FormPrinMenu Denúncias a Receber no Radar"},
    {u"FormPrin", u"ImportarTabelasExcel1", u"FormPrinMenu Importar Tabelas Excel"},
    {u"FormPrin", u"Cidades1", u"FormPrinMenu Cidades"},
    {u"FormPrin", u"Funcionrios1", u"FormPrinMenu Funcionários"},
    {u"FormPrin", u"Envelopes1", u"FormPrinMenu Envelopes"},
    {u"FormPrin", u"CapasdePastas1", u"FormPrinMenu Capas de Pastas"},
    {u"FormPrin", u"ratamentodeDenncias1", u"FormPrinMenu Tratamento de Denúncias"},
    {u"FormPrin", u"ImpressodeEtiquetaparaPastas1", u"FormPrinMenu Etiqueta para Pastas"},
    {u"FormPrin", u"Geral1", u"FormPrinMenu Lista Geral"},
    {u"FormPrin", u"Apreendidas1", u"FormPrinMenu Apreendidas"},
    {u"FormPrin", u"Lacradas1", u"FormPrinMenu Lacradas"},
    {u"FormPrin", u"Qualificadas1", u"FormPrinMenu Qualificadas"},
    {u"FormPrin", u"Desativadas1", u"FormPrinMenu Desativadas"},
    {u"FormPrin", u"Fiscalizadas1", u"FormPrinMenu Local Fechado"},
    {u"FormPrin", u"NoLocalizado1", u"FormPrinMenu Não Localizado"},
    {u"FormPrin", u"AmparadoJudicialmente1", u"FormPrinMenu Amparado Judicialmente"},
    {u"FormPrin", u"GernciaArquivos1", u"FormPrinMenu Gerenciar Arquivos"},
    {u"FormPrin", u"CriarTabela1", u"FormPrinMenu Manutenção de Tabela"},
    {u"FormPrin", u"UlvexExplorer1", u"FormPrinMenu Ulvex Explorer"},
    {u"FormPrin", u"Configurao1", u"FormPrinMenu Configuração"},
    {u"FormPrin", u"Update1", u"FormPrinMenu Update"},
    {u"FormPrin", u"LimparTabela1", u"FormPrinMenu Limpar Tabela"},
    {u"FormPrin", u"ControledeUsurios1", u"FormPrinMenu Cadastro de Usuários"},
    {u"FormPrin", u"PerfildeUsurios1", u"FormPrinMenu Perfil de Usuários"},
    {u"FormPrin", u"LogDoSistema1", u"FormPrinMenu Log Do Sistema"},
    {u"FormPrin", u"rocarSenha1", u"FormPrinMenu Trocar Senha"},
    {u"FormPrin", u"FazerLogoff1", u"FormPrinMenu Fazer Logoff"},
    {u"FormPrin", u"AlterarCores1", u"FormPrinMenu Cores Painel Dados"},
    {u"FormPrin", u"CoresPainelBotes1", u"FormPrinMenu Cores Painel Botões"},
    {u"FormPrin", u"Fontes1", u"FormPrinMenu Alterar Fontes"},
    {u"FormPrin", u"CadastrodeClandestinasSQL1", u"FormPrinMenu C&landestinas"},
    {u"FormPrin", u"ImPressos1", u"FormPrinMenu Im&Pressos"},
};

// Reads a null-terminated UTF-16 literal from the table.
QString str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

// Built on the first call as a function-local static and kept in table order, which
// extraRightNames preserves. Only the first three fields come from the table; groupName is given
// an empty string.
const QList<ExtraRightItem>& extraRights()
{
    static const QList<ExtraRightItem> items = [] {
        QList<ExtraRightItem> out;
        for (const ExtraRaw& r : kExtraRights)
            out.append({str(r.form), str(r.comp), str(r.caption), QString()});
        return out;
    }();
    return items;
}

// A linear scan on each call. The window name matches in any case, so form_cad_pavd returns B_Ins,
// B_Alt, B_Del in that order. An unknown window returns an empty list.
QStringList extraRightNames(const QString& formName)
{
    QStringList out;
    for (const ExtraRightItem& item : extraRights()) {
        if (item.formName.compare(formName, Qt::CaseInsensitive) == 0)
            out.append(item.compName);
    }
    return out;
}

// Holder 12 with component Pavd needs a key that unseals to 12Pavd. A row copied from another
// holder, or sealed under another encryptKey, unseals to different text and fails.
bool rightKeyValid(int id, const QString& objName, const QString& key, quint16 encryptKey)
{
    return UnsealText(key, encryptKey) == QString::number(id) + objName;
}

// Rows with an empty component name are dropped before the key is checked. A name stored twice
// counts once in the set.
QSet<QString> validRights(int id, const QList<RightRow>& rows, quint16 encryptKey)
{
    QSet<QString> out;
    for (const RightRow& row : rows) {
        if (!row.objName.isEmpty() && rightKeyValid(id, row.objName, row.key, encryptKey))
            out.insert(row.objName);
    }
    return out;
}

// Each asked name gets an entry, false unless granted. Names outside `names` are ignored even when
// held.
QHash<QString, bool> computeRights(const QStringList& names, int userId, const QSet<QString>& user,
                                   int profileId, const QSet<QString>& profile)
{
    QHash<QString, bool> out;
    for (const QString& name : names) {
        bool granted = false;
        // A userId of 0 or below leaves every name false, whatever the profile holds.
        if (userId > 0) {
            granted = user.contains(name);
            // The profile is consulted only for names the user lacks, and only when profileId is
            // positive. With user {A}, profile {B} and profileId 3, both A and B are true; with
            // profileId 0, B is false.
            if (!granted && profileId > 0)
                granted = profile.contains(name);
        }
        // insert() replaces, so a name listed twice in `names` keeps one entry with the same
        // result.
        out.insert(name, granted);
    }
    return out;
}

// Builds a name-to-parent map, then follows it upward from `name`. In the main menu, Envelopes1
// gives ImPressos1 then Cadastro1, stopping at Cadastro1's empty parent. A top-level or unknown
// name gives an empty list, since value() yields an empty string for a missing key.
QStringList enclosingItems(const QList<MenuItemDef>& menu, const QString& name)
{
    QHash<QString, QString> parentOf;
    for (const MenuItemDef& item : menu) {
        // Items with no name are left out of the map. A later item whose name was already seen
        // replaces that name's parent.
        if (!item.name.isEmpty())
            parentOf.insert(item.name, item.parent);
    }
    QStringList out;
    QString current = parentOf.value(name);
    // The contains() test stops the walk at a name already collected, so parent links that form a
    // loop end instead of repeating forever.
    while (!current.isEmpty() && !out.contains(current)) {
        out.append(current);
        current = parentOf.value(current);
    }
    return out;
}

} // namespace ulvex
