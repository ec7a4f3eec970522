/*
 * Holds the main menu as a static table and turns it, on first use, into the MenuItemDef list
 * shared by the rights tools and the main window.
 */
#include "access/core/MainMenu.h"

namespace ulvex {

namespace {

// char16_t literals are UTF-16 by the language, so the accented captions reach QString::fromUtf16
// unchanged. Each pointer is null-terminated, which is how fromUtf16 finds the end without a
// length.
struct Raw {
    const char16_t* name;
    const char16_t* caption;
    const char16_t* parent;
};

// Entries are in menu order, and each parent names an earlier entry, so a builder walking the list
// meets a submenu before its items. An empty parent puts the item at the top level, which holds
// seven items here. Names are unique, which enclosingItems relies on when it maps each name to one
// parent.
const Raw kMainMenu[] = {
    {u"Cadastro1", u"&Cadastro", u""},
    {u"CadastrodeClandestinasSQL1", u"C&landestinas", u"Cadastro1"},
    {u"Cad_Fiscal", u"&Fiscalizações", u"Cadastro1"},
    {u"Pavd", u"&PAVDs", u"Cadastro1"},
    {u"DennciasPendentesRADAR1", u"&Denúncias", u"Cadastro1"},
    {u"ratamentodeDenncias2", u"Cadastro eTratamento de Denúncias", u"DennciasPendentesRADAR1"},
    {u"DennciasaReceber1", u"Denúncias a Receber no Radar", u"DennciasPendentesRADAR1"},
    {u"ImportarTabelasExcel1", u"Importar &Tabelas Excel", u"Cadastro1"},
    {u"Cidades1", u"C&idades", u"Cadastro1"},
    {u"Funcionrios1", u"F&uncionários", u"Cadastro1"},
    {u"ImPressos1", u"Im&Pressos", u"Cadastro1"},
    {u"Envelopes1", u"Envelopes", u"ImPressos1"},
    {u"CapasdePastas1", u"Capas de Pastas", u"ImPressos1"},
    {u"Sair1", u"&Sair", u"Cadastro1"},
    {u"ratamentodeDenncias1", u"&Relatórios", u""},
    {u"ImpressodeEtiquetaparaPastas1", u"Etiqueta para Pastas", u"ratamentodeDenncias1"},
    {u"Geral1", u"Lista Geral", u"ratamentodeDenncias1"},
    {u"Apreendidas1", u"Apreendidas", u"ratamentodeDenncias1"},
    {u"Lacradas1", u"Lacradas", u"ratamentodeDenncias1"},
    {u"Qualificadas1", u"Qualificadas", u"ratamentodeDenncias1"},
    {u"Desativadas1", u"Desativadas", u"ratamentodeDenncias1"},
    {u"Fiscalizadas1", u"Local Fechado", u"ratamentodeDenncias1"},
    {u"NoLocalizado1", u"Não Localizado", u"ratamentodeDenncias1"},
    {u"AmparadoJudicialmente1", u"Amparado Judicialmente", u"ratamentodeDenncias1"},
    {u"GernciaArquivos1", u"Gerenciar &Arquivos", u""},
    {u"CriarTabela1", u"Manutenção de Tabela", u"GernciaArquivos1"},
    {u"UlvexExplorer1", u"Ulvex Explorer", u"GernciaArquivos1"},
    {u"LimparTabela1", u"Limpar Tabela", u"GernciaArquivos1"},
    {u"Configurao1", u"Con&figuração", u""},
    {u"Opes1", u"Opções", u"Configurao1"},
    {u"Update1", u"Update", u"Configurao1"},
    {u"Segurana1", u"&Segurança", u""},
    {u"ControledeUsurios1", u"Cadastro de Usuários", u"Segurana1"},
    {u"PerfildeUsurios1", u"Perfil de Usuários", u"Segurana1"},
    {u"LogDoSistema1", u"Log Do Sistema", u"Segurana1"},
    {u"rocarSenha1", u"Trocar Senha", u"Segurana1"},
    {u"FazerLogoff1", u"Fazer Logoff", u"Segurana1"},
    {u"Sobre1", u"S&obre", u""},
    {u"Ajuda1", u"Ajuda", u"Sobre1"},
    {u"Sobre2", u"Sobre", u"Sobre1"},
    {u"Sair2", u"&Sair", u""},
};

} // namespace

const QList<MenuItemDef>& mainMenuDefinition()
{
    // A function-local static is built once, even under concurrent first calls as C++11 requires.
    // The returned reference stays valid for the rest of the program.
    static const QList<MenuItemDef> items = [] {
        QList<MenuItemDef> out;
        for (const Raw& r : kMainMenu)
            out.append({QString::fromUtf16(r.name), QString::fromUtf16(r.caption),
                        QString::fromUtf16(r.parent)});
        return out;
    }();
    return items;
}

} // namespace ulvex
