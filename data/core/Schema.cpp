/*
 * Defines the database layout: the tables with their column types in the dialect, their indexes
 * and the fixed reference rows, each built once into a static list that lookups return pointers
 * into. `create` fills a new database inside one write transaction, running every table and index
 * statement and then inserting the reference rows. `addChildRowKeys` and `addMissingIndexes` bring
 * an existing database up to the layout. Each of them checks first without a transaction, so
 * nothing is locked when nothing is missing, and checks again after taking the write transaction.
 * Every schema-changing step returns at its first failing statement without committing.
 */
#include "data/core/Schema.h"

namespace ulvex {

namespace {

// Column types in the dialect. Text without a declared width of its own is
// 255 wide: the program cuts some values shorter before writing, but other
// writers (grids, the SQL console) do not.
QString text(int width) { return QStringLiteral("TEXT(%1)").arg(width); }
// Example: text() gives TEXT(255) and text(30) gives TEXT(30); the width is written into the type
// as given, with no range check.
QString text() { return text(255); }
QString memo() { return QStringLiteral("MEMO"); }
QString integer() { return QStringLiteral("INTEGER"); }
// counter() is a self-numbering key, while key() below is a primary key whose values the inserter
// supplies, as the reference rows do for Critérios and Situacao.
QString counter() { return QStringLiteral("COUNTER PRIMARY KEY"); }
QString key() { return QStringLiteral("INTEGER PRIMARY KEY"); }
QString date() { return QStringLiteral("DATETIME"); }
QString yesNo() { return QStringLiteral("YESNO"); }

using Column = Schema::Column;
using Index = Schema::Index;
using Table = Schema::Table;

// Shared by Entidades Fiscalizadas and every yearly table from yearlyEntityTables, so a change
// here changes the layout of all of them in databases created afterwards.
QList<Column> entityColumns()
{
    return {
        {QStringLiteral("Código"), counter()},
        {QStringLiteral("Data"), date()},
        {QStringLiteral("NOME DA ENTIDADE"), text(250)},
        {QStringLiteral("CPF_CNPJ DA ENTIDADE"), text(16)},
        {QStringLiteral("ENDEREÇO"), text(250)},
        {QStringLiteral("CIDADE"), text(250)},
        {QStringLiteral("FREQUÊNCIA"), text(250)},
        {QStringLiteral("SERVIÇO"), text(250)},
        {QStringLiteral("POTÊNCIA"), text(250)},
        {QStringLiteral("ATIVIDADE"), text(250)},
        {QStringLiteral("MISSÃO"), text(250)},
        {QStringLiteral("FISCAIS"), text(250)},
        {QStringLiteral("REPRESENTANTE"), text(250)},
        {QStringLiteral("CPF REPRESENTANTE"), text(12)},
        {QStringLiteral("ENDEREÇO REPRESENTANTE"), text(250)},
        {QStringLiteral("OBSERVAÇÃO"), memo()},
        {QStringLiteral("DENÚNCIA/OFÍCIO"), text(250)},
        {QStringLiteral("PASTA ULVEX"), text(250)},
        {QStringLiteral("REGIÃO"), text(50)},
        {QStringLiteral("I_AERONALTICA"), text(3)},
        {QStringLiteral("FISCAL A"), text(100)},
        {QStringLiteral("FISCAL B"), text(100)},
    };
}

// A case child table: `Pasta` first, then its own columns, and the key `ID`
// that names one row (last, where the table does not place it itself);
// looked up by folder and read in date order.
Table childTable(const QString& name, const QString& indexName, QList<Column> after,
                 const QString& dateColumn, int pastaWidth = 255)
{
    Table t;
    t.name = name;
    t.columns.append({QStringLiteral("Pasta"), text(pastaWidth)});
    t.columns.append(after);
    // A table whose own columns already include the row key keeps it where it listed it, so the
    // key is not added twice; otherwise the key is appended last as a counter.
    if (!t.column(QString::fromLatin1(Schema::kChaveLinha)))
        t.columns.append({QString::fromLatin1(Schema::kChaveLinha), counter()});
    // Example: for Clan_Ofícios à DPF the index is (Pasta, Data Ofício DPF), so one folder's rows
    // come back in date order.
    t.indexes.append({indexName, {QStringLiteral("Pasta"), dateColumn}});
    return t;
}

// The column type in the dialect for a column of an existing table.
QString typeOf(const sql::ColumnInfo& c)
{
    // Used only for stored columns that match no schema column, so the rebuilt table keeps them
    // with an equivalent type.
    switch (c.type) {
    case sql::FieldType::Text:
        // A width of 0 or less means none was recorded, which gives plain TEXT rather than the 255
        // default.
        return c.width > 0 ? text(c.width) : QStringLiteral("TEXT");
    case sql::FieldType::Memo:
        return memo();
    case sql::FieldType::Integer:
        return integer();
    // A counting column the schema does not know becomes a plain INTEGER. It keeps the values it
    // had, and the new row key becomes the table's counter.
    case sql::FieldType::AutoNumber:
        return integer();
    case sql::FieldType::Double:
        return QStringLiteral("DOUBLE");
    case sql::FieldType::DateTime:
        return date();
    case sql::FieldType::YesNo:
        return yesNo();
    case sql::FieldType::Unknown:
        break;
    }
    // Unknown, and any value outside the listed cases, falls back to TEXT(255).
    return text();
}

// Rebuilds a child table with its row key: every column it has keeps its
// values, the rows get keys in the order they are stored.
sql::Status addRowKey(sql::Database& db, const Table& schema, const sql::TableInfo& existing)
{
    const QString key = QString::fromLatin1(Schema::kChaveLinha);
    QStringList defs, cols;
    // Every stored column is kept in its stored order and under its stored name. Its type comes
    // from a schema column that matches case-insensitively, otherwise from typeOf. Example: a
    // stored nun ofício in Clan_Representação gets TEXT(30).
    for (const sql::ColumnInfo& c : existing.columns) {
        const Column* known = nullptr;
        for (const Column& s : schema.columns)
            if (s.name.compare(c.name, Qt::CaseInsensitive) == 0)
                known = &s;
        defs << sql::bracket(c.name) + QLatin1Char(' ') + (known ? known->type : typeOf(c));
        cols << sql::bracket(c.name);
    }
    // The key goes last as a counter. cols leaves it out, so the first copy lets the counter
    // number the rows.
    defs << sql::bracket(key) + QLatin1Char(' ') + counter();
    const QString nome = sql::bracket(existing.name);
    const QString copia = sql::bracket(QStringLiteral("Ulvex_Copia_Chave"));
    const QString lista = cols.join(QStringLiteral(", "));
    const QString definicao = defs.join(QStringLiteral(", "));
    // The rows go through a copy table. The first INSERT numbers them in the copy. The original is
    // then dropped and recreated under its own name with the key, and the second INSERT writes
    // those numbers back explicitly, so the keys given in the copy are the ones kept.
    QStringList steps = {
        QStringLiteral("CREATE TABLE %1 (%2)").arg(copia, definicao),
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(copia, lista, nome),
        QStringLiteral("DROP TABLE %1").arg(nome),
        QStringLiteral("CREATE TABLE %1 (%2)").arg(nome, definicao),
        QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %2, %3 FROM %4")
            .arg(nome, lista, sql::bracket(key), copia),
        QStringLiteral("DROP TABLE %1").arg(copia),
    };
    // The table's indexes are taken from the schema, not from the stored table, and are created on
    // the rebuilt table after the rows are back.
    for (const Index& ix : schema.indexes) {
        QStringList ixCols;
        for (const QString& c : ix.columns)
            ixCols << sql::bracket(c);
        steps << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(sql::bracket(ix.name), nome, ixCols.join(QStringLiteral(", ")));
    }
    // The statements run in order, and the first failure is returned at once, with the remaining
    // steps not run; the caller then returns without committing.
    for (const QString& statement : steps) {
        const sql::Status s = db.execute(statement);
        if (!s)
            return s;
    }
    return {};
}

// Called once, from tables(); the order of the tables here is the order of createStatements and of
// create.
QList<Table> buildTables()
{
    QList<Table> all;

    all.append({QStringLiteral("Cadastro de Clandestinas"),
                {
                    {QStringLiteral("Contador"), counter()},
                    {QStringLiteral("Pasta"), text()},
                    {QStringLiteral("Data de Abertura"), date()},
                    {QStringLiteral("Nº de Lacre"), text()},
                    {QStringLiteral("Critérios"), integer()},
                    {QStringLiteral("Emissora"), text()},
                    {QStringLiteral("Freq/Canal"), text()},
                    {QStringLiteral("Potência"), text()},
                    {QStringLiteral("Endereço"), text()},
                    {QStringLiteral("Cep"), text()},
                    {QStringLiteral("Bairro"), text()},
                    {QStringLiteral("Fone"), text()},
                    {QStringLiteral("Tipo"), text(1)},
                    {QStringLiteral("Cidade"), text()},
                    {QStringLiteral("Ação Judicial"), yesNo()},
                    {QStringLiteral("Deslacre"), yesNo()},
                    {QStringLiteral("Histórico"), memo()},
                    {QStringLiteral("Movimentado Para"), text()},
                    {QStringLiteral("Fabricante"), text()},
                    {QStringLiteral("CodCid"), integer()},
                    {QStringLiteral("Mhis"), memo()},
                    {QStringLiteral("Situacao"), integer()},
                    {QStringLiteral("CodFab"), integer()},
                },
                {
                    {QStringLiteral("ix_cadastro_pasta"), {QStringLiteral("Pasta")}},
                    {QStringLiteral("ix_cadastro_emissora"), {QStringLiteral("Emissora")}},
                    {QStringLiteral("ix_cadastro_codcid"), {QStringLiteral("CodCid")}},
                    // A case's place in the list is counted in it: a range of
                    // small index rows instead of the cases' own rows.
                    {QStringLiteral("ix_cadastro_contador"), {QStringLiteral("Contador")}},
                }});

    // This table names its own ID counter second after Pasta; childTable appends the row key only
    // when no column already carries its name.
    all.append(childTable(QStringLiteral("Clan_Novas Denúncias"), QStringLiteral("ix_novas_pasta"),
                          {
                              {QStringLiteral("ID"), counter()},
                              {QStringLiteral("Data de Nova Denúncia"), date()},
                              {QStringLiteral("Data Ofício de Finalização"), date()},
                              {QStringLiteral("Nun Ofício"), text(30)},
                          },
                          QStringLiteral("Data de Nova Denúncia")));
    all.append(childTable(QStringLiteral("Clan_Ofícios á Emissora"),
                          QStringLiteral("ix_oficio_emissora_pasta"),
                          {
                              {QStringLiteral("Data Ofício à Emissora"), date()},
                              {QStringLiteral("Nun Ofício"), text()},
                          },
                          QStringLiteral("Data Ofício à Emissora")));
    all.append(childTable(QStringLiteral("Clan_Ofícios à DPF"), QStringLiteral("ix_oficio_dpf_pasta"),
                          {
                              {QStringLiteral("Data Ofício DPF"), date()},
                              {QStringLiteral("Nun Ofício"), text()},
                          },
                          QStringLiteral("Data Ofício DPF")));
    all.append(childTable(QStringLiteral("Clan_Ofícios ao Reclamante"),
                          QStringLiteral("ix_oficio_reclamante_pasta"),
                          {
                              {QStringLiteral("Data Ofício ao Reclamante"), date()},
                              {QStringLiteral("Nun Ofício"), text()},
                          },
                          QStringLiteral("Data Ofício ao Reclamante")));
    // The extra outcome index is added through all.last() right after this append, so no other
    // table may be appended between the two.
    all.append(childTable(QStringLiteral("Clan_Fiscalização"), QStringLiteral("ix_fiscalizacao_pasta"),
                          {
                              {QStringLiteral("Data de Fiscalização"), date()},
                              {QStringLiteral("Resultado"), text()},
                              {QStringLiteral("Nun Ofício"), text()},
                          },
                          QStringLiteral("Data de Fiscalização")));
    // Outcome lists select by outcome and period.
    all.last().indexes.append({QStringLiteral("ix_fiscalizacao_resultado"),
                               {QStringLiteral("Resultado"), QStringLiteral("Data de Fiscalização")}});
    // The trailing 10 makes Pasta ten wide here, the only child table whose Pasta is not 255.
    all.append(childTable(QStringLiteral("Clan_Representação"),
                          QStringLiteral("ix_representacao_pasta"),
                          {
                              {QStringLiteral("Data Representação"), date()},
                              {QStringLiteral("Nun Ofício"), text(30)},
                          },
                          QStringLiteral("Data Representação"), 10));
    all.append(childTable(QStringLiteral("Clan_Vistorias Prévias"),
                          QStringLiteral("ix_vistorias_pasta"),
                          {
                              {QStringLiteral("Data da Vistoria Prévia"), date()},
                              {QStringLiteral("Situação"), text()},
                          },
                          QStringLiteral("Data da Vistoria Prévia")));

    // Created with no index; its codes and values come from outcomes(), starting at 1.
    all.append({QStringLiteral("Clan_Resultado"),
                {
                    {QStringLiteral("Codigo"), counter()},
                    {QStringLiteral("Resultado"), text()},
                },
                {}});

    // No reference rows are built for Municípios, so create leaves it empty.
    all.append({QStringLiteral("Municípios"),
                {
                    {QStringLiteral("CodCid"), counter()},
                    {QStringLiteral("Município"), text()},
                    {QStringLiteral("Localidade"), text()},
                    {QStringLiteral("Regional"), integer()},
                    {QStringLiteral("Regional DPF"), text()},
                },
                {{QStringLiteral("ix_municipios_municipio"), {QStringLiteral("Município")}}}});
    all.append({QStringLiteral("Fabricante"),
                {
                    {QStringLiteral("CodFab"), counter()},
                    {QStringLiteral("Fabricante"), text()},
                },
                {}});
    // Critérios and Situacao use key(), not counter(): buildReferenceRows gives their codes
    // explicitly, starting at 0.
    all.append({QStringLiteral("Critérios"),
                {
                    {QStringLiteral("Critérios"), key()},
                    {QStringLiteral("Definição"), text()},
                },
                {{QStringLiteral("ix_criterios_definicao"), {QStringLiteral("Definição")}}}});
    all.append({QStringLiteral("Situacao"),
                {
                    {QStringLiteral("Codigo"), key()},
                    {QStringLiteral("Descricao"), text(50)},
                },
                {}});
    all.append({QStringLiteral("Regionais"),
                {
                    {QStringLiteral("Cod da Regional"), counter()},
                    {QStringLiteral("Regional"), text()},
                },
                {}});
    // `REGIÃO` is copied into the inspected entities' `REGIÃO` (text 50).
    all.append({QStringLiteral("Região"),
                {
                    {QStringLiteral("Código"), counter()},
                    {QStringLiteral("REGIÃO"), text(50)},
                    {QStringLiteral("Cidade"), text()},
                },
                {{QStringLiteral("ix_regiao_cidade"), {QStringLiteral("Cidade")}}}});
    // AÇÃO and Logradouro below are filled from actions() and streetTypes(), with codes starting
    // at 1.
    all.append({QStringLiteral("AÇÃO"),
                {
                    {QStringLiteral("Código"), counter()},
                    {QStringLiteral("NOME"), text()},
                },
                {}});
    all.append({QStringLiteral("Logradouro"),
                {
                    {QStringLiteral("Código"), counter()},
                    {QStringLiteral("NOME"), text()},
                },
                {}});

    // CIDADE is an INTEGER here, unlike the TEXT(250) CIDADE of the entity tables.
    all.append({QStringLiteral("FISCAL"),
                {
                    {QStringLiteral("CODIGO"), counter()},
                    {QStringLiteral("NOME"), text(150)},
                    {QStringLiteral("CREDENCIAL"), text(50)},
                    {QStringLiteral("FONE"), text(50)},
                    {QStringLiteral("EMAIL"), text(150)},
                    {QStringLiteral("INICIO"), date()},
                    {QStringLiteral("SAIDA"), date()},
                    {QStringLiteral("RUA"), text(250)},
                    {QStringLiteral("NUM"), text(10)},
                    {QStringLiteral("COMPL"), text(50)},
                    {QStringLiteral("BAIRRO"), text(150)},
                    {QStringLiteral("CIDADE"), integer()},
                    {QStringLiteral("CEP"), text(10)},
                    {QStringLiteral("FONER"), text(15)},
                    {QStringLiteral("FONEC"), text(15)},
                },
                {{QStringLiteral("ix_fiscal_nome"), {QStringLiteral("NOME")}}}});

    // The main entity table gets three indexes; the yearly tables below get only the folder index.
    all.append({QStringLiteral("Entidades Fiscalizadas"),
                entityColumns(),
                {
                    {QStringLiteral("ix_entidades_pasta"), {QStringLiteral("PASTA ULVEX")}},
                    {QStringLiteral("ix_entidades_data"), {QStringLiteral("Data")}},
                    {QStringLiteral("ix_entidades_nome"), {QStringLiteral("NOME DA ENTIDADE")}},
                }});
    const QStringList yearly = Schema::yearlyEntityTables();
    for (int i = 0; i < yearly.size(); ++i) {
        // right(4) takes the year from the name. Example: Entidades Interrompidas - 2002 gives
        // 2002 and the index ix_entidades_2002_pasta. Index names must differ across the whole
        // database, since addMissingIndexes compares them without regard to table.
        const QString suffix = yearly[i].right(4);
        all.append({yearly[i],
                    entityColumns(),
                    {{QStringLiteral("ix_entidades_%1_pasta").arg(suffix),
                      {QStringLiteral("PASTA ULVEX")}}}});
    }

    // No indexes and no reference rows, so create leaves this table empty.
    all.append({QStringLiteral("Controle PAVDs_RD"),
                {
                    {QStringLiteral("Código"), counter()},
                    {QStringLiteral("DATA SOLICITAÇÃO"), date()},
                    {QStringLiteral("NOME DA ENTIDADE"), text(250)},
                    {QStringLiteral("ENDEREÇO"), text(250)},
                    {QStringLiteral("CEP"), text(250)},
                    {QStringLiteral("CIDADE"), text(250)},
                    {QStringLiteral("FREQUÊNCIA"), text(250)},
                    {QStringLiteral("LOCALIZAÇÃO"), text(250)},
                    {QStringLiteral("PAVD"), text(250)},
                    {QStringLiteral("DATA DENÚNCIA"), date()},
                    {QStringLiteral("N SICAP"), text(250)},
                    {QStringLiteral("N OFÍCIO AO DENUNCIADO"), text(250)},
                    {QStringLiteral("DENÚNCIA"), text(250)},
                    {QStringLiteral("OBSERVAÇÃO"), memo()},
                },
                {}});

    {
        // Built in its own block because its trailing columns come from a character array rather
        // than an initializer list.
        Table radar;
        radar.name = QStringLiteral("Denúncias_Radar_Pendentes");
        radar.columns = {
            {QStringLiteral("Número da Denúncia"), text(50)},
            {QStringLiteral("Data"), date()},
            {QStringLiteral("Hora"), date()},
            {QStringLiteral("Motivo"), text(250)},
            {QStringLiteral("Status no Focus"), text(250)},
            {QStringLiteral("Denúncia Relacionada"), text(250)},
            {QStringLiteral("Pasta ULVEX"), text(250)},
            {QStringLiteral("Encaminhamento"), text(250)},
            {QStringLiteral("OBSERVAÇÃO"), memo()},
            {QStringLiteral("Obs No Radar"), memo()},
        };
        // Nineteen names, each appended as TEXT(250) after the ten columns above and in this
        // order. The literals hold accented UTF-8 text, so fromUtf8 is needed to keep them intact.
        const char* const tail[] = {
            "Nome do Reclamado",      "Frequência do Reclamado", "Endereço do Reclamado",
            "Bairro do Reclamado",    "Cidade do Reclamado",     "Distrito do Reclamado",
            "CEP do Reclamado",       "Região",                  "Estado do Reclamado",
            "Telefone do Reclamado",  "Nome do Reclamante",      "Endereço do Reclamante",
            "Bairro do Reclamante",   "Cidade do Reclamante",    "Estado do Reclamante",
            "CEP do Reclamante",      "Telefone do Reclamante",  "Fax do Reclamante",
            "E-mail do Reclamante",
        };
        for (const char* name : tail)
            radar.columns.append({QString::fromUtf8(name), text(250)});
        // Assigned after all columns exist; both indexes are on text columns declared above.
        radar.indexes = {
            {QStringLiteral("ix_radar_numero"), {QStringLiteral("Número da Denúncia")}},
            {QStringLiteral("ix_radar_pasta"), {QStringLiteral("Pasta ULVEX")}},
        };
        all.append(radar);
    }

    // Here ID is an ordinary TEXT(150) column indexed by ix_denuncias_id, while Código is the
    // table's counter.
    all.append({QStringLiteral("DENÚNCIAS"),
                {
                    {QStringLiteral("Código"), counter()},
                    {QStringLiteral("Protocolo"), text(30)},
                    {QStringLiteral("Data"), date()},
                    {QStringLiteral("ID"), text(150)},
                    {QStringLiteral("ANO"), text(4)},
                    {QStringLiteral("NOME"), text(250)},
                    {QStringLiteral("FREQUÊNCIA"), text(25)},
                    {QStringLiteral("LOGRADOURO"), integer()},
                    {QStringLiteral("ENDEREÇO"), text(250)},
                    {QStringLiteral("CIDADE"), text(250)},
                    {QStringLiteral("AÇÃO"), integer()},
                    {QStringLiteral("Data_Ação"), date()},
                    {QStringLiteral("DESTINO"), text(250)},
                    {QStringLiteral("ORIGEM"), text(250)},
                    {QStringLiteral("FISCAL"), integer()},
                    {QStringLiteral("OBSERVAÇÃO"), memo()},
                    {QStringLiteral("CodCid"), integer()},
                    {QStringLiteral("CodRegional"), integer()},
                    {QStringLiteral("CODRegião"), integer()},
                    {QStringLiteral("Bairro"), text(250)},
                    {QStringLiteral("UNIDADE"), text(5)},
                    {QStringLiteral("PRIORIDADE"), text(10)},
                },
                {
                    {QStringLiteral("ix_denuncias_id"), {QStringLiteral("ID")}},
                    {QStringLiteral("ix_denuncias_data"), {QStringLiteral("Data")}},
                }});

    return all;
}

// Rows that create inserts into a new database. Each row names its columns and gives the code
// explicitly, even where that column is a counter.
QList<Schema::Row> buildReferenceRows()
{
    QList<Schema::Row> rows;
    auto add = [&rows](const QString& table, const QStringList& columns, const QStringList& values) {
        rows.append({table, columns, values});
    };
    // Codes start at 1. Example: LACRADO gets Codigo 1 and AMPARADO JUDICIALMENTE gets 7.
    const QStringList& outcomes = Schema::outcomes();
    for (int i = 0; i < outcomes.size(); ++i)
        add(QStringLiteral("Clan_Resultado"), {QStringLiteral("Codigo"), QStringLiteral("Resultado")},
            {QString::number(i + 1), outcomes[i]});
    // Codes start at 0: Ativada is 0 and Desativada is 2.
    const QStringList& states = Schema::stationStates();
    for (int i = 0; i < states.size(); ++i)
        add(QStringLiteral("Situacao"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
            {QString::number(i), states[i]});
    // Codes start at 0, so each code equals the item's position in criteria(), as that list's
    // comment requires.
    const QStringList& criteria = Schema::criteria();
    for (int i = 0; i < criteria.size(); ++i)
        add(QStringLiteral("Critérios"), {QStringLiteral("Critérios"), QStringLiteral("Definição")},
            {QString::number(i), criteria[i]});
    // Manufacturer, street type and action codes all start at 1, the position plus one.
    const QStringList& makers = Schema::manufacturers();
    for (int i = 0; i < makers.size(); ++i)
        add(QStringLiteral("Fabricante"), {QStringLiteral("CodFab"), QStringLiteral("Fabricante")},
            {QString::number(i + 1), makers[i]});
    const QStringList& streets = Schema::streetTypes();
    for (int i = 0; i < streets.size(); ++i)
        add(QStringLiteral("Logradouro"), {QStringLiteral("Código"), QStringLiteral("NOME")},
            {QString::number(i + 1), streets[i]});
    const QStringList& actions = Schema::actions();
    for (int i = 0; i < actions.size(); ++i)
        add(QStringLiteral("AÇÃO"), {QStringLiteral("Código"), QStringLiteral("NOME")},
            {QString::number(i + 1), actions[i]});
    // One fixed row each for Regionais and Região, both with code 1.
    add(QStringLiteral("Regionais"), {QStringLiteral("Cod da Regional"), QStringLiteral("Regional")},
        {QStringLiteral("1"), QStringLiteral("Não Definido")});
    add(QStringLiteral("Região"),
        {QStringLiteral("Código"), QStringLiteral("REGIÃO"), QStringLiteral("Cidade")},
        {QStringLiteral("1"), QStringLiteral("INTERIOR"), QStringLiteral("Interior")});
    return rows;
}

// Adds every index name in the database, case-folded, to out without clearing what out already
// holds. The query depends on the dialect. A failed query returns its status before anything is
// added.
sql::Status indexNames(sql::Database& db, QSet<QString>* out)
{
    sql::ResultSet rs;
    const sql::Status st =
        db.dialect() == sql::Dialect::PostgreSql
            ? db.query(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"), &rs)
            : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"), &rs);
    if (!st)
        return st;
    // Folding the case makes ix_Cadastro_Pasta and ix_cadastro_pasta count as the same name,
    // matching the folded schema names in addMissingIndexes.
    for (int r = 0; r < rs.rowCount(); ++r)
        out->insert(rs.value(r, 0).toString().toCaseFolded());
    return {};
}

// Example: ix_novas_pasta gives CREATE INDEX on Clan_Novas Denúncias over (Pasta, Data de Nova
// Denúncia), with every name bracketed so that spaces and accents pass.
QString createIndexStatement(const Schema::Table& t, const Schema::Index& ix)
{
    QStringList cols;
    for (const QString& c : ix.columns)
        cols.append(sql::bracket(c));
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(sql::bracket(ix.name), sql::bracket(t.name), cols.join(QStringLiteral(", ")));
}


} // namespace

// Exact, case-sensitive match, returning a pointer into columns or nullptr. childTable relies on
// it before the row key is appended.
const Schema::Column* Schema::Table::column(const QString& columnName) const
{
    for (const Column& c : columns)
        if (c.name == columnName)
            return &c;
    return nullptr;
}

QStringList Schema::Table::columnNames() const
{
    QStringList names;
    for (const Column& c : columns)
        names.append(c.name);
    return names;
}

// Built on the first call and kept for the program's life, so pointers from table() and column()
// into it stay usable. C++ runs that first initialisation only once, even with concurrent callers.
const QList<Schema::Table>& Schema::tables()
{
    static const QList<Table> all = buildTables();
    return all;
}

// Linear scan with an exact, case-sensitive name match; returns nullptr for an unknown name.
const Schema::Table* Schema::table(const QString& name)
{
    for (const Table& t : tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

// Returns a new list on each call. buildTables reads the last four characters of each name as the
// year, so every name must end in its year.
QStringList Schema::yearlyEntityTables()
{
    return {
        QStringLiteral("Entidades Interrompidas - 2002"), QStringLiteral("Entidades Fiscalizadas - 2003"),
        QStringLiteral("Entidades Fiscalizadas - 2004"), QStringLiteral("Entidades Fiscalizadas - 2005"),
        QStringLiteral("Entidades Fiscalizadas - 2006"),
    };
}

// Each table's CREATE TABLE is followed by its own indexes, in tables() order, so a table always
// precedes its indexes when create runs them.
QStringList Schema::createStatements()
{
    QStringList out;
    for (const Table& t : tables()) {
        QStringList defs;
        for (const Column& c : t.columns)
            defs.append(sql::bracket(c.name) + QLatin1Char(' ') + c.type);
        out.append(QStringLiteral("CREATE TABLE %1 (%2)").arg(sql::bracket(t.name), defs.join(QStringLiteral(", "))));
        for (const Index& ix : t.indexes)
            out.append(createIndexStatement(t, ix));
    }
    return out;
}

// The seven tables built with childTable; addChildRowKeys checks only these for the row key.
const QStringList& Schema::caseChildTables()
{
    static const QStringList list = {
        QStringLiteral("Clan_Fiscalização"),     QStringLiteral("Clan_Novas Denúncias"),
        QStringLiteral("Clan_Ofícios à DPF"),    QStringLiteral("Clan_Ofícios ao Reclamante"),
        QStringLiteral("Clan_Ofícios á Emissora"), QStringLiteral("Clan_Representação"),
        QStringLiteral("Clan_Vistorias Prévias"),
    };
    return list;
}

sql::Status Schema::addChildRowKeys(sql::Database& db)
{
    const QString key = QString::fromLatin1(kChaveLinha);
    // Lists the child tables that exist but lack the key column. A child table absent from the
    // catalog is skipped, not reported.
    auto semChave = [&db, &key] {
        QStringList faltam;
        for (const QString& name : caseChildTables()) {
            const sql::TableInfo* t = db.catalog().table(name);
            if (t && t->columnIndex(key) < 0)
                faltam << name;
        }
        return faltam;
    };
    // When every child table already has its key, returns success without taking the write
    // transaction.
    if (semChave().isEmpty())
        return {};
    sql::WriteTransaction tx(db);
    if (!tx.status())
        return tx.status();
    // Another workstation may have done it while this one waited for the write.
    db.refreshCatalog();
    // The list is taken again after the refresh, so a table keyed in the meantime is left as it
    // is.
    for (const QString& name : semChave()) {
        // Copied by value, so the rebuild works from the columns as they stood before it ran.
        const sql::TableInfo existing = *db.catalog().table(name);
        // Schema::table matches names exactly, so a catalog name that matches no schema name
        // returns an error and nothing is committed.
        const Table* schema = table(existing.name);
        const sql::Status s = schema ? addRowKey(db, *schema, existing)
                                     : sql::Status::error(QStringLiteral("Tabela desconhecida: ") + name);
        if (!s)
            return s;
    }
    // Committed only after every listed table has been rebuilt, so all of them get their keys in
    // the same transaction.
    return tx.commit();
}


sql::Status Schema::addMissingIndexes(sql::Database& db)
{
    // Fills out with the schema indexes of existing tables whose names the database lacks,
    // comparing case-folded names. Tables not in the catalog are skipped. The pointers refer into
    // the static tables() list, so they outlive the call.
    auto faltam = [&db](QList<QPair<const Table*, const Index*>>* out) -> sql::Status {
        QSet<QString> existentes;
        if (const sql::Status st = indexNames(db, &existentes); !st)
            return st;
        for (const Table& t : tables()) {
            if (!db.catalog().table(t.name))
                continue;
            for (const Index& ix : t.indexes)
                if (!existentes.contains(ix.name.toCaseFolded()))
                    out->append({&t, &ix});
        }
        return {};
    };
    QList<QPair<const Table*, const Index*>> lista;
    // A failed query returns its error; an empty list returns success without taking the write
    // transaction.
    if (const sql::Status st = faltam(&lista); !st || lista.isEmpty())
        return st;
    sql::WriteTransaction tx(db);
    if (!tx.status())
        return tx.status();
    // Another workstation may have made them while this one waited for the write.
    lista.clear();
    // The second pass sees indexes made meanwhile, so none is created twice.
    if (const sql::Status st = faltam(&lista); !st)
        return st;
    // Stops at the first failing CREATE INDEX and returns without committing.
    for (const auto& [t, ix] : lista)
        if (const sql::Status s = db.execute(createIndexStatement(*t, *ix)); !s)
            return s;
    return tx.commit();
}

// Built on the first call and kept, like tables().
const QList<Schema::Row>& Schema::referenceRows()
{
    static const QList<Row> rows = buildReferenceRows();
    return rows;
}

// Builds a new database in one write transaction: all tables and indexes first, then the reference
// rows, so every insert finds its table. Any failure returns before the commit.
sql::Status Schema::create(sql::Database& db)
{
    sql::WriteTransaction tx(db);
    if (!tx.status())
        return tx.status();
    for (const QString& statement : createStatements()) {
        sql::Status s = db.execute(statement);
        if (!s)
            return s;
    }
    for (const Row& row : referenceRows()) {
        QStringList names, values;
        for (const QString& c : row.columns)
            names.append(sql::bracket(c));
        // Every value, codes included, is passed through sql::quote before it goes into the
        // INSERT.
        for (const QString& v : row.values)
            values.append(sql::quote(v));
        sql::Status s = db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(sql::bracket(row.table), names.join(QStringLiteral(", ")),
                                            values.join(QStringLiteral(", "))));
        if (!s)
            return s;
    }
    return tx.commit();
}

// An outcome's position plus one is its Codigo in Clan_Resultado.
const QStringList& Schema::outcomes()
{
    static const QStringList list = {
        QStringLiteral("LACRADO"),       QStringLiteral("APREENDIDA"),
        QStringLiteral("IMPEDIDO DE VISTORIAR"), QStringLiteral("DESATIVADO"),
        QStringLiteral("LOCAL FECHADO"), QStringLiteral("NÃO LOCALIZADO"),
        QStringLiteral("AMPARADO JUDICIALMENTE"),
    };
    return list;
}

// A state's position is its Codigo in Situacao, counting from 0.
const QStringList& Schema::stationStates()
{
    static const QStringList list = {QStringLiteral("Ativada"), QStringLiteral("Fora do Ar"),
                                     QStringLiteral("Desativada")};
    return list;
}

// A street type's position plus one is its Código in Logradouro.
const QStringList& Schema::streetTypes()
{
    static const QStringList list = {
        QStringLiteral("RUA"),     QStringLiteral("AVENIDA"), QStringLiteral("PRAÇA"),
        QStringLiteral("TRAVESSA"), QStringLiteral("ALAMEDA"), QStringLiteral("RODOVIA"),
        QStringLiteral("ESTRADA"), QStringLiteral("BECO"),    QStringLiteral("VIELA"),
        QStringLiteral("LARGO"),   QStringLiteral("VIA"),     QStringLiteral("QUADRA"),
    };
    return list;
}

const QStringList& Schema::criteria()
{
    // Kept in the order the registry lists them (by definition), so that a
    // code is also the item's index in that list.
    static const QStringList list = {
        QStringLiteral("AÇÃO PROGRAMADA"),
        QStringLiteral("DEMANDA DA POLÍCIA FEDERAL"),
        QStringLiteral("DEMANDA DO MINISTÉRIO PÚBLICO"),
        QStringLiteral("DENÚNCIA"),
        QStringLiteral("INTERFERÊNCIA EM AERONAVEGAÇÃO"),
        QStringLiteral("INTERFERÊNCIA EM SERVIÇO AUTORIZADO"),
        QStringLiteral("MONITORAGEM"),
        QStringLiteral("REINCIDÊNCIA"),
    };
    return list;
}

// An action's position plus one is its Código in AÇÃO.
const QStringList& Schema::actions()
{
    static const QStringList list = {
        QStringLiteral("FISCALIZADA"),         QStringLiteral("AGUARDANDO FISCALIZAÇÃO"),
        QStringLiteral("EM ANÁLISE"),          QStringLiteral("ENCAMINHADA"),
        QStringLiteral("ARQUIVADA"),           QStringLiteral("NÃO LOCALIZADA"),
    };
    return list;
}

// A manufacturer's position plus one is its CodFab in Fabricante.
const QStringList& Schema::manufacturers()
{
    static const QStringList list = {
        QStringLiteral("SEM IDENTIFICAÇÃO"),  QStringLiteral("FABRICAÇÃO CASEIRA"),
        QStringLiteral("IMPORTADO SEM MARCA"), QStringLiteral("RADIOTRON"),
        QStringLiteral("TRANSTEL"),           QStringLiteral("SINTONIA TRANSMISSORES"),
        QStringLiteral("ONDA VIVA ELETRÔNICA"), QStringLiteral("VHF SISTEMAS"),
        QStringLiteral("BRASITEL"),           QStringLiteral("MINASFONE"),
    };
    return list;
}

} // namespace ulvex
