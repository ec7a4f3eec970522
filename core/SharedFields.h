#pragma once

// Fields the main window holds for the other windows while the program runs.

#include <QString>
#include <QStringList>

namespace ulvex {

struct SharedFields {
    // Context name of the window last shown or activated: "FORMPRIN", "LOC",
    // "CadCla", "FRM_FISCALIZADA", "FRM_ETQ".
    QString Tela_Ativa = QStringLiteral("FORMPRIN");
    // Panel a colour command targets: "CE", "NAV", "CONF".
    QString Painel_Alvo;
    bool Cadastro_Aberto = false;
    bool Ir_Para_Marcador = false;
    QString Pasta_Atual;
    QString Data_Inicial;
    QString Data_Final;
    QString Resultado_Lista;
    QString Tabela_Pesquisa;
    QString Filtro_Pesquisa;
    bool Manter_Pesquisa = false;
    bool Pesquisa_Exata = false;
    bool Sql_Executado = false;
    QString Ordem_Pesquisa;
    bool Relocalizar_Pasta = false;
    QStringList Ultimos_Valores = QStringList(10);
    int Impressora_Atual = -1;
    bool Radar_Aberto = false;
};

} // namespace ulvex
