// Feeds arbitrary statements to the tokenizer and translator, and arbitrary
// bytes to the LIKE matcher, the collations and the date reader. Nothing may
// crash, hang or read out of bounds; errors are fine.

#include "sqlengine/Database.h"
#include "sqlengine/TextFold.h"
#include "sqlengine/Translator.h"
#include "sqlengine/Values.h"

#include <cstddef>
#include <cstdint>

using namespace ulvex::sql;

namespace {

ColumnInfo col(const char* name, FieldType type, int width = 0)
{
    ColumnInfo c;
    c.name = QString::fromUtf8(name);
    c.type = type;
    c.width = width;
    return c;
}

const Catalog& catalog()
{
    static const Catalog c = [] {
        Catalog cat;
        TableInfo cad;
        cad.name = QStringLiteral("Cadastro de Clandestinas");
        cad.columns = {col("Contador", FieldType::AutoNumber), col("Pasta", FieldType::Text, 15),
                       col("Data de Abertura", FieldType::DateTime), col("Emissora", FieldType::Text, 25),
                       col("Ação Judicial", FieldType::YesNo), col("Histórico", FieldType::Memo),
                       col("CodCid", FieldType::Integer), col("Potência", FieldType::Double)};
        TableInfo fis;
        fis.name = QStringLiteral("Clan_Fiscalização");
        fis.columns = {col("Pasta", FieldType::Text, 255), col("Data de Fiscalização", FieldType::DateTime),
                       col("Resultado", FieldType::Text, 255)};
        TableInfo a;
        a.name = QStringLiteral("Clan_Ofícios á Emissora");
        a.columns = {col("Pasta", FieldType::Text, 255), col("Data Ofício à Emissora", FieldType::DateTime)};
        cat.tables = {cad, fis, a};
        return cat;
    }();
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static const CatalogIndex index(catalog());
    const auto* chars = reinterpret_cast<const char*>(data);
    const QString statement = QString::fromUtf8(chars, qsizetype(size));
    const Params params{{QStringLiteral("pasta"), QStringLiteral("1/2006")},
                        {QStringLiteral("Datai"), QStringLiteral("01/01/2006")},
                        {QStringLiteral("nome"), QStringLiteral("joão")}};
    Translation t;
    if (translate(statement, params, index, &t)) {
        QVariantList binds;
        bindValues(t, params, &binds);
    }

    // The same bytes as a LIKE pattern and value, and as collation input.
    const size_t half = size / 2;
    text::LikePattern like(chars, half, size % 3 == 0 ? U'\\' : 0);
    if (like.valid())
        like.matches(chars + half, size - half);
    text::compareSort(chars, half, chars + half, size - half);
    text::compareCi(chars, half, chars + half, size - half);
    values::parseDate(statement, values::DateOrder::DayMonthYear);
    values::parseNumber(statement, false);
    return 0;
}
