/*
 * Fills a database with a made-up, reproducible regional office of radio-inspection records.
 * DemoOffice::fill checks the options, then a Generator writes everything in one write
 * transaction: reference rows, cities, staff, cases with their event rows, inspected entities,
 * complaints, pending radar complaints and PAVD rows, in that order. Later steps draw on what
 * earlier ones leave behind: m_staff for inspectors, m_cases for rows linked to a case, the region
 * maps for complaint codes, and the last complaint number for pending rows. Each step seeds its
 * own Rng from the options' seed, so the same options give the same rows. Progress is reported
 * every 2000 rows against a total fixed in the constructor.
 */
#include "data/core/DemoOffice.h"

#include "data/core/Schema.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <memory>
#include <vector>

namespace ulvex {

namespace {

// Small deterministic generator (splitmix64): the same seed gives the same
// office on every machine and library version.
class Rng {
public:
    // Two Rng objects built with the same seed produce the same sequence of values.
    explicit Rng(quint64 seed) : m_state(seed) {}
    // Each call advances the state by a fixed step, with 64-bit wraparound, and scrambles it into
    // the result. The whole stream depends only on the seed.
    quint64 next()
    {
        // The state moves by addition alone; the shifts and multiplications that follow only mix
        // the output.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    // lo .. hi, both included
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Compares one draw in 0..99 with percent, so chance(45) is true for 45 of the 100 values,
    // chance(0) never and chance(100) always. A draw is consumed in every case.
    bool chance(int percent) { return below(100) < percent; }
    // Precondition: the list is not empty. below(0) returns index 0, which an empty list does not
    // have.
    template <typename T> const T& pick(const QList<T>& list) { return list[below(int(list.size()))]; }
    // Index chosen with the given weights.
    int weighted(const QList<int>& weights)
    {
        // Example: weights {45, 25, 20, 10} give a total of 100. A draw of 60 is not below 45,
        // leaving 15, which is below 25, so index 1 is returned. A zero weight is never chosen.
        // When every weight is 0, the loop falls through to the last index.
        int total = 0;
        for (int w : weights)
            total += w;
        int r = below(total);
        for (int i = 0; i < weights.size(); ++i) {
            if (r < weights[i])
                return i;
            r -= weights[i];
        }
        return int(weights.size()) - 1;
    }

private:
    // The whole generator state, so copying an Rng copies its future stream.
    quint64 m_state;
};

// Dates are stored as day/month/year text with zero padding, for example 05/03 followed by a
// four-digit year. dmyShort keeps only the last two year digits.
QString dmy(const QDate& d)
{
    return QString::asprintf("%02d/%02d/%04d", d.day(), d.month(), d.year());
}
QString dmyShort(const QDate& d)
{
    return QString::asprintf("%02d/%02d/%02d", d.day(), d.month(), d.year() % 100);
}
// An invalid date becomes NULL, which is how open leave dates and missing closing dates are
// written.
QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(dmy(d)) : QVariant(); }
// Consumes exactly count draws, one per digit, so the callers' later draws depend on count.
QString digits(Rng& rng, int count)
{
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i)
        s.append(QLatin1Char(char('0' + rng.below(10))));
    return s;
}

// Folds accented letters to their base letter (for city names as the
// office's tables keep them: upper case, no accents).
QString plain(const QString& s)
{
    // Form D splits an accented letter into its base letter and a combining mark. Dropping the
    // non-spacing marks leaves the base, so Ribeirão becomes Ribeirao. Case is left alone and
    // callers change it.
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out;
}

// Check digits of a CPF (11 digits) or CNPJ (14 digits) from its base.
QString withCheckDigits(const QString& base, bool cnpj)
{
    // Each round sums digits times weights over the string as it stands, so the second round
    // includes the first check digit. A remainder below 2 gives 0, otherwise 11 minus the
    // remainder: a sum of 101 gives remainder 2 and digit 9.
    QString s = base;
    for (int round = 0; round < 2; ++round) {
        int sum = 0;
        const int n = int(s.size());
        for (int i = 0; i < n; ++i) {
            const int d = s[i].digitValue();
            // With cnpj false and a 9-digit base, the weights run 10 down to 2, then 11 down to 2.
            // With cnpj true and a 12-digit base, they run 5,4,3,2,9,…,2, then 6,5,4,3,2,9,…,2.
            // Example: n 12, i 0 gives 11 % 8 + 2 = 5.
            const int weight = cnpj ? ((n - i + 1 - 2) % 8) + 2 : n + 1 - i;
            sum += d * weight;
        }
        const int r = sum % 11;
        s.append(QLatin1Char(char('0' + (r < 2 ? 0 : 11 - r))));
    }
    return s;
}

// A city is known inside the generator by its position in kCities. Its Municípios code is that
// position plus one, and weight feeds pickCity.
struct City {
    const char* name;     // as written in addresses
    int regional;         // code in `Regionais`
    const char* dpf;      // federal-police regional office
    const char* area;     // `Localidade`: the state's region
    int ddd;              // telephone area code
    int cep;              // first three digits of the postal codes
    int weight;           // share of the cases
};

// Order matters here. Codes follow position, employees() places staff only in the first 14 entries
// and favours index 0, and pending rows from other states take entry 0's area code.
const City kCities[] = {
    {"Belo Horizonte", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 301, 30},
    {"Contagem", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 321, 8},
    {"Betim", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 326, 6},
    {"Santa Luzia", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 330, 4},
    {"Ribeirão das Neves", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 338, 5},
    {"Ibirité", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 323, 3},
    {"Sabará", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 345, 3},
    {"Vespasiano", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 332, 3},
    {"Nova Lima", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 340, 2},
    {"Lagoa Santa", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 334, 2},
    {"Sete Lagoas", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 357, 4},
    {"Itabira", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 359, 2},
    {"Ouro Preto", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 354, 2},
    {"Conselheiro Lafaiete", 2, "SR/DPF/MG", "Metropolitana de Belo Horizonte", 31, 364, 2},
    {"Curvelo", 2, "SR/DPF/MG", "Central Mineira", 38, 357, 1},
    {"Juiz de Fora", 3, "DPF/JFA/MG", "Zona da Mata", 32, 360, 8},
    {"Barbacena", 3, "DPF/JFA/MG", "Campo das Vertentes", 32, 362, 3},
    {"Muriaé", 3, "DPF/JFA/MG", "Zona da Mata", 32, 368, 2},
    {"Ubá", 3, "DPF/JFA/MG", "Zona da Mata", 32, 365, 2},
    {"Cataguases", 3, "DPF/JFA/MG", "Zona da Mata", 32, 367, 1},
    {"Viçosa", 3, "DPF/JFA/MG", "Zona da Mata", 31, 365, 2},
    {"Leopoldina", 3, "DPF/JFA/MG", "Zona da Mata", 32, 367, 1},
    {"São João del Rei", 3, "DPF/JFA/MG", "Campo das Vertentes", 32, 363, 2},
    {"Uberlândia", 4, "DPF/UDI/MG", "Triângulo Mineiro/Alto Paranaíba", 34, 384, 8},
    {"Uberaba", 4, "DPF/URA/MG", "Triângulo Mineiro/Alto Paranaíba", 34, 380, 4},
    {"Araguari", 4, "DPF/UDI/MG", "Triângulo Mineiro/Alto Paranaíba", 34, 384, 2},
    {"Ituiutaba", 4, "DPF/UDI/MG", "Triângulo Mineiro/Alto Paranaíba", 34, 383, 1},
    {"Patos de Minas", 4, "DPF/UDI/MG", "Triângulo Mineiro/Alto Paranaíba", 34, 387, 2},
    {"Araxá", 4, "DPF/URA/MG", "Triângulo Mineiro/Alto Paranaíba", 34, 381, 1},
    {"Patrocínio", 4, "DPF/UDI/MG", "Triângulo Mineiro/Alto Paranaíba", 34, 387, 1},
    {"Montes Claros", 5, "DPF/MOC/MG", "Norte de Minas", 38, 394, 6},
    {"Janaúba", 5, "DPF/MOC/MG", "Norte de Minas", 38, 394, 1},
    {"Januária", 5, "DPF/MOC/MG", "Norte de Minas", 38, 394, 1},
    {"Pirapora", 5, "DPF/MOC/MG", "Norte de Minas", 38, 392, 1},
    {"Bocaiúva", 5, "DPF/MOC/MG", "Norte de Minas", 38, 393, 1},
    {"Unaí", 5, "DPF/MOC/MG", "Noroeste de Minas", 38, 386, 1},
    {"Paracatu", 5, "DPF/MOC/MG", "Noroeste de Minas", 38, 386, 1},
    {"Diamantina", 5, "DPF/MOC/MG", "Jequitinhonha", 38, 391, 1},
    {"Araçuaí", 5, "DPF/MOC/MG", "Jequitinhonha", 33, 396, 1},
    {"Governador Valadares", 6, "DPF/GVS/MG", "Vale do Rio Doce", 33, 350, 5},
    {"Ipatinga", 6, "DPF/IPN/MG", "Vale do Rio Doce", 31, 351, 4},
    {"Coronel Fabriciano", 6, "DPF/IPN/MG", "Vale do Rio Doce", 31, 351, 2},
    {"Timóteo", 6, "DPF/IPN/MG", "Vale do Rio Doce", 31, 351, 1},
    {"Caratinga", 6, "DPF/GVS/MG", "Vale do Rio Doce", 33, 353, 2},
    {"Teófilo Otoni", 6, "DPF/GVS/MG", "Vale do Mucuri", 33, 398, 3},
    {"Manhuaçu", 6, "DPF/GVS/MG", "Zona da Mata", 33, 369, 2},
    {"Aimorés", 6, "DPF/GVS/MG", "Vale do Rio Doce", 33, 352, 1},
    {"Nanuque", 6, "DPF/GVS/MG", "Vale do Mucuri", 33, 398, 1},
    {"Almenara", 6, "DPF/GVS/MG", "Jequitinhonha", 33, 399, 1},
    {"Varginha", 7, "DPF/VAG/MG", "Sul/Sudoeste de Minas", 35, 371, 3},
    {"Pouso Alegre", 7, "DPF/VAG/MG", "Sul/Sudoeste de Minas", 35, 375, 3},
    {"Poços de Caldas", 7, "DPF/VAG/MG", "Sul/Sudoeste de Minas", 35, 377, 3},
    {"Lavras", 7, "DPF/VAG/MG", "Campo das Vertentes", 35, 372, 2},
    {"Três Corações", 7, "DPF/VAG/MG", "Sul/Sudoeste de Minas", 35, 374, 2},
    {"Itajubá", 7, "DPF/VAG/MG", "Sul/Sudoeste de Minas", 35, 375, 2},
    {"Passos", 7, "DPF/VAG/MG", "Sul/Sudoeste de Minas", 35, 379, 2},
    {"Alfenas", 7, "DPF/VAG/MG", "Sul/Sudoeste de Minas", 35, 371, 2},
    {"São Sebastião do Paraíso", 7, "DPF/VAG/MG", "Sul/Sudoeste de Minas", 35, 379, 1},
    {"Guaxupé", 7, "DPF/VAG/MG", "Sul/Sudoeste de Minas", 35, 378, 1},
    {"Divinópolis", 8, "DPF/DVS/MG", "Oeste de Minas", 37, 355, 4},
    {"Itaúna", 8, "DPF/DVS/MG", "Oeste de Minas", 37, 356, 2},
    {"Formiga", 8, "DPF/DVS/MG", "Oeste de Minas", 37, 355, 1},
    {"Pará de Minas", 8, "DPF/DVS/MG", "Metropolitana de Belo Horizonte", 37, 356, 1},
    {"Bom Despacho", 8, "DPF/DVS/MG", "Central Mineira", 37, 356, 1},
};
// Derived from the array, so adding a city updates the loops and the row total on its own.
constexpr int kCityCount = int(sizeof(kCities) / sizeof(kCities[0]));

// Regional offices after the "Não Definido" row (codes 2, 3, ...).
const char* const kRegionals[] = {
    "Belo Horizonte", "Juiz de Fora", "Uberlândia", "Montes Claros",
    "Governador Valadares", "Varginha", "Divinópolis",
};

// Regions of the cities that have one of their own (the others are "Interior").
struct Region {
    // Region label written to Região; it also replaces INTERIOR in regionName for that city.
    const char* region;
    // Must match a kCities name byte for byte; references() searches for it with qstrcmp.
    const char* city;
};
// Codes are given from 2 in this order. The same code is stored per city for complaints'
// CODRegião.
const Region kRegions[] = {
    {"CAPITAL", "Belo Horizonte"},      {"METROPOLITANA", "Contagem"},
    {"METROPOLITANA", "Betim"},         {"METROPOLITANA", "Santa Luzia"},
    {"METROPOLITANA", "Ribeirão das Neves"}, {"METROPOLITANA", "Ibirité"},
    {"METROPOLITANA", "Sabará"},        {"METROPOLITANA", "Vespasiano"},
    {"METROPOLITANA", "Nova Lima"},     {"METROPOLITANA", "Lagoa Santa"},
    {"VALE DO AÇO", "Ipatinga"},        {"VALE DO AÇO", "Coronel Fabriciano"},
    {"VALE DO AÇO", "Timóteo"},
};

// Literals are decoded as UTF-8 so that accented words keep their letters.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out.append(QString::fromUtf8(s));
    return out;
}

// Word pools used by Rng::pick. A repeated entry raises its share: Rua fills 6 of the 12
// streetTypes slots, so half of all streets are Rua. Changing an entry or the order of a list
// changes every generated row that picks from it.
struct Pools {
    QStringList firstMale = list({"JOSÉ", "JOÃO", "ANTÔNIO", "FRANCISCO", "CARLOS", "PAULO", "PEDRO",
                                  "LUCAS", "LUIZ", "MARCOS", "RAFAEL", "DANIEL", "MARCELO", "BRUNO",
                                  "EDUARDO", "FELIPE", "RODRIGO", "SEBASTIÃO", "GERALDO", "WELLINGTON",
                                  "ADEMIR", "RONALDO", "FÁBIO", "SÉRGIO", "VALDIR", "JOAQUIM"});
    QStringList firstFemale = list({"MARIA", "ANA", "FRANCISCA", "ANTÔNIA", "ADRIANA", "JULIANA",
                                    "MÁRCIA", "FERNANDA", "PATRÍCIA", "ALINE", "SANDRA", "CAMILA",
                                    "AMANDA", "BRUNA", "JÉSSICA", "LETÍCIA", "SÔNIA", "ROSÂNGELA",
                                    "CLÁUDIA", "LÚCIA", "VÂNIA", "CRISTINA", "DÉBORA", "ELIANE"});
    QStringList surnames = list({"SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES",
                                 "PEREIRA", "LIMA", "GOMES", "COSTA", "RIBEIRO", "MARTINS", "CARVALHO",
                                 "ALMEIDA", "LOPES", "SOARES", "FERNANDES", "VIEIRA", "BARBOSA", "ROCHA",
                                 "DIAS", "NASCIMENTO", "ANDRADE", "MOREIRA", "NUNES", "MARQUES",
                                 "MACHADO", "MENDES", "FREITAS", "CARDOSO", "RAMOS", "GONÇALVES",
                                 "SANTANA", "TEIXEIRA", "ARAÚJO", "CASTRO", "PINTO", "CAMPOS", "REZENDE",
                                 "GUIMARÃES", "DRUMMOND", "ASSUNÇÃO", "CONCEIÇÃO", "BRANDÃO"});
    QStringList streets = list({"das Flores", "Sete de Setembro", "Tiradentes", "Dom Pedro II",
                                "São Paulo", "Rio de Janeiro", "Santos Dumont", "Getúlio Vargas",
                                "Juscelino Kubitschek", "Afonso Pena", "Amazonas", "Padre Eustáquio",
                                "Floriano Peixoto", "Barão do Rio Branco", "Marechal Deodoro",
                                "Quinze de Novembro", "Treze de Maio", "das Acácias", "dos Ipês",
                                "Santa Rita", "São José", "Cristiano Machado", "Antônio Carlos",
                                "João Pinheiro", "dos Inconfidentes", "Minas Gerais", "Goiás", "Bahia",
                                "Espírito Santo", "José Bonifácio", "Rui Barbosa", "Castro Alves",
                                "Olegário Maciel", "Benjamin Constant", "Coronel Fulgêncio",
                                "Doutor Lund", "Nossa Senhora de Fátima", "das Palmeiras",
                                "Paraopeba", "do Contorno", "Itamarati", "Caetés", "Guarani",
                                "Tupinambás", "Pium-í", "Silva Jardim", "Raul Soares", "Governador Valadares"});
    // complaints() upper-cases the first word of a street built from this list and looks it up in
    // Schema::streetTypes. A word not found there gives type code 0.
    QStringList streetTypes = list({"Rua", "Rua", "Rua", "Rua", "Rua", "Rua", "Avenida", "Avenida",
                                    "Avenida", "Praça", "Travessa", "Alameda"});
    QStringList districts = list({"Centro", "Santa Efigênia", "Jardim América", "Vila Nova",
                                  "São Benedito", "Nossa Senhora Aparecida", "Santa Mônica",
                                  "Industrial", "Bom Jesus", "Cidade Nova", "Eldorado", "Planalto",
                                  "Santa Cruz", "São Cristóvão", "Boa Vista", "Vila Rica",
                                  "Jardim Primavera", "Esplanada", "Alto dos Pinheiros",
                                  "Novo Horizonte", "Santa Tereza", "Floresta", "Lagoinha",
                                  "Concórdia", "Jardim Industrial", "Petrolândia", "São Geraldo",
                                  "Vila Esperança", "Morro Alto", "Bela Vista"});
    QStringList stationWords = list({"NOVA ERA", "LIBERDADE", "ALIANÇA", "PROGRESSO", "ESPERANÇA",
                                     "CIDADE", "VALE VERDE", "SERRA AZUL", "ALTERNATIVA", "POPULAR",
                                     "INTEGRAÇÃO", "TROPICAL", "ESTRELA", "SOL NASCENTE", "AMIGOS",
                                     "MELODIA", "BOAS NOVAS", "PAZ E VIDA", "MARANATA", "SHALOM",
                                     "EBENÉZER", "ALELUIA", "GOSPEL", "VIDA NOVA", "MISSÃO DE FÉ",
                                     "CANAÇÃ", "JOVEM", "ACONCHEGO", "SERTANEJA", "MIX", "ONDA SUL",
                                     "VOZ DO POVO", "COMUNIDADE", "SANTA CRUZ", "SÃO JOSÉ",
                                     "MONTANHESA", "UIRAPURU", "SABIÁ", "RECANTO", "PRIMAVERA"});
    // An empty prefix drawn together with an empty suffix is corrected in stationName.
    QStringList stationPrefix = list({"RADIO ", "RÁDIO ", "RADIO COM. ", "", "WEB RADIO "});
    QStringList stationSuffix = list({" FM", " FM", "", " FM STEREO", " 98"});
    QStringList activities = list({"RELIGIOSA", "COMERCIAL", "COMUNITÁRIA", "POLÍTICA", "EDUCATIVA",
                                   "RELIGIOSA", "COMERCIAL"});
    QStringList services = list({"RADIODIFUSÃO SONORA EM FM", "RADIODIFUSÃO COMUNITÁRIA",
                                 "RADIODIFUSÃO SONORA EM OM", "RADIODIFUSÃO DE SONS E IMAGENS",
                                 "SERVIÇO LIMITADO PRIVADO", "RADIODIFUSÃO SONORA EM FM"});
    QStringList movedTo = list({"ARQUIVO", "FISCALIZAÇÃO", "SETOR JURÍDICO", "PROCURADORIA",
                                "GERÊNCIA", "PROTOCOLO", "ARQUIVO GERAL", "DPF"});
    QStringList origins = list({"RADAR", "OUVIDORIA", "E-MAIL", "TELEFONE", "OFÍCIO", "BALCÃO",
                                "MINISTÉRIO PÚBLICO", "POLÍCIA FEDERAL", "RADAR"});
    QStringList destinations = list({"FISCALIZAÇÃO", "FISCALIZAÇÃO", "ARQUIVO", "GERÊNCIA",
                                     "ESCRITÓRIO REGIONAL", "SETOR JURÍDICO"});
    // NORMAL takes 3 of the 5 slots, so 60% of complaints.
    QStringList priorities = list({"NORMAL", "NORMAL", "NORMAL", "ALTA", "BAIXA"});
    QStringList reasons = list({"Estação clandestina de radiodifusão",
                                "Interferência em serviço de telecomunicações",
                                "Rádio sem autorização no bairro",
                                "Interferência na recepção de TV",
                                "Interferência em frequência aeronáutica",
                                "Transmissão irregular em FM"});
    QStringList radarStatus = list({"PENDENTE", "EM ANÁLISE", "AGUARDANDO FISCALIZAÇÃO", "PENDENTE"});
    QStringList forwarding = list({"Fiscalização", "Gerência Regional", "Arquivo", "Fiscalização"});
    // Each phrase starts and ends with a space because entity() appends a date right after it.
    QStringList obsPhrases = list({" LACRADO em ", " QUALIFICADO em ", " DESATIVADO em ",
                                   " NÃO LOCALIZADO em ", " APREENDIDO em ", " FOI COMUNICADO em ",
                                   " Executado MBA em "});
    QStringList obsOpenings = list({"Estação em funcionamento no momento da fiscalização.",
                                    "Responsável ausente; atendido por funcionário.",
                                    "Equipamento instalado em residência nos fundos do lote.",
                                    "Antena em torre metálica de aproximadamente 15 metros.",
                                    "Transmissor sem identificação de fabricante.",
                                    "Entidade informou ter pedido de outorga em andamento."});
    QStringList places = list({"Zona urbana", "Zona urbana", "Zona rural", "Alto do morro, próximo à caixa d'água",
                               "Torre no quintal da residência", "Prédio comercial, terraço",
                               "Anexo de templo religioso", "Sítio na saída da cidade"});
    // Each entry is a city and a state joined by '|'; pending() splits them there.
    QStringList otherStates = list({"Vitória|ES", "Goiânia|GO", "Rio de Janeiro|RJ", "Salvador|BA",
                                    "Campinas|SP", "Brasília|DF"});
};

// Weight i belongs to Schema::outcomes()[i]. Indices 0, 2, 4, 5 and 6 are also read directly in
// cases(), so that list needs at least 7 entries.
const QList<int> kOutcomeWeights = {30, 10, 8, 15, 10, 20, 7};
// Child kinds: novas denúncias, ofícios à emissora, à DPF, ao reclamante,
// fiscalização, representação, vistoria prévia.
const QList<int> kChildWeights = {20, 12, 12, 10, 30, 6, 10};
// The order of the values matches kChildWeights and both switches in cases(). ChildKinds is the
// count, 7, and the first 7 event rows overall are given one of each kind.
enum ChildKind { NovaDenuncia, OficioEmissora, OficioDpf, OficioReclamante, Fiscalizacao,
                 Representacao, VistoriaPrevia, ChildKinds };

// Prepared insert of one table: one statement text, parameters re-bound per row.
class Inserter {
public:
    // Builds the statement once with :v0, :v1, … placeholders. m_params keeps their names, and
    // only the values change on each insert. m_db is a reference, so the database must outlive the
    // Inserter.
    Inserter(sql::Database& db, const QString& table, const QStringList& columns) : m_db(db)
    {
        QStringList names, marks;
        for (int i = 0; i < columns.size(); ++i) {
            names.append(sql::bracket(columns[i]));
            const QString p = QStringLiteral("v%1").arg(i);
            marks.append(QLatin1Char(':') + p);
            m_params.append({p, QVariant()});
        }
        m_statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(sql::bracket(table), names.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", ")));
    }
    // Values beyond the column count are ignored, and missing trailing values are bound as NULL.
    sql::Status insert(const QVariantList& values)
    {
        for (int i = 0; i < m_params.size(); ++i)
            m_params[i].value = i < values.size() ? values[i] : QVariant();
        return m_db.execute(m_statement, m_params);
    }

private:
    sql::Database& m_db;
    QString m_statement;
    sql::Params m_params;
};

// Kept for every written case so that entities, complaints and pending rows linked to it repeat
// its address, station and frequency. outcome and inspected come from the case's last inspection
// by date.
struct CaseInfo {
    QString pasta;
    QDate opened;
    QString station;
    QString street;     // street type and name, as written ("Rua das Flores")
    QString number;
    QString district;
    int city = 0;       // index into kCities
    QString freq;
    QString outcome;    // last inspection outcome, empty when none
    QDate inspected;
};

// code is the 1-based position, which is both FISCAL.CODIGO and the FISCAL value in complaints. An
// invalid leave means still in service.
struct Employee {
    int code = 0;
    QString name;
    QString login;
    QDate start;
    QDate leave;
};

class Generator {
public:
    // The lambda keeps an option that is 0 or more and derives a negative one from the case count.
    // Example, cases 1000: employees clamp(40, 8, 40) is 40, entities 750, complaints 600, pending
    // 50, pavd 40. With cases 0 the minimums give 8, 20, 15, 10 and 8.
    Generator(sql::Database& db, const DemoOptions& o) : m_db(db), m_o(o)
    {
        m_end = QDate(o.lastYear, 12, 10);
        for (const City& c : kCities)
            m_cityNames.push_back(plain(QString::fromUtf8(c.name)).toUpper());
        const auto proportional = [&](int value, int percent, int minimum, int maximum) {
            if (value >= 0)
                return value;
            return std::clamp(int(qint64(o.cases) * percent / 100), minimum, maximum);
        };
        // At least one employee always exists because inspector() indexes m_staff with no empty
        // check.
        m_employees = std::max(1, proportional(o.employees, 4, 8, 40));
        m_entities = proportional(o.entities, 75, 20, 1000000);
        m_complaints = proportional(o.complaints, 60, 15, 1000000);
        m_pending = proportional(o.pending, 5, 10, 100000);
        m_pavd = proportional(o.pavd, 4, 8, 100000);
        // Counts exactly the rows that call tick(). The children term is exact because cases()
        // balances the per-case counts to that total. Reference rows and yearly entity copies are
        // not counted.
        m_total = qint64(kCityCount) + m_employees + o.cases + qint64(o.cases) * o.childrenPerCase
            + m_entities + m_complaints + m_pending + m_pavd;
    }

    // The step order matters. references() fills the region maps, employees() fills m_staff before
    // cases() picks clerks, cases() fills m_cases for the later steps, and complaints() sets the
    // number pending() continues from. The first failing step ends the chain without a commit.
    sql::Status run(DemoCounts* counts)
    {
        sql::WriteTransaction tx(m_db);
        if (!tx.status())
            return tx.status();
        sql::Status s;
        if (!(s = references()) || !(s = cities()) || !(s = employees()) || !(s = cases())
            || !(s = entities()) || !(s = complaints()) || !(s = pending()) || !(s = pavd()))
            return s;
        s = tx.commit();
        if (s && counts)
            *counts = m_counts;
        // A final call reports completion, since tick() only reports on multiples of 2000.
        if (s && m_o.progress)
            m_o.progress(m_total, m_total);
        return s;
    }

private:
    // m_done counts across all steps, so the report interval does not restart per table.
    void tick()
    {
        if (++m_done % 2000 == 0 && m_o.progress)
            m_o.progress(m_done, m_total);
    }

    // Holds the upper-case, unaccented form that the tables store, not the written form in
    // kCities.
    const QString& cityName(int i) const { return m_cityNames[size_t(i)]; }
    int cityCode(int i) const { return i + 1; }
    // `Região` code of a city: its own row, or the "Interior" row (code 1).
    int regionCode(int city) const { return m_regionOf.value(city, 1); }
    QString regionName(int city) const
    {
        return m_regionNames.value(city, QStringLiteral("INTERIOR"));
    }
    // The first name is female 45% of the time. The two surnames are drawn independently and can
    // be the same.
    QString person(Rng& rng) const
    {
        const bool female = rng.chance(45);
        QString first = female ? rng.pick(m_p.firstFemale) : rng.pick(m_p.firstMale);
        return first + QLatin1Char(' ') + rng.pick(m_p.surnames) + QLatin1Char(' ')
            + rng.pick(m_p.surnames);
    }
    // Only the area code depends on the city. Landlines take a prefix in 2000–3999; mobiles add a
    // 9 before a prefix in 8000–9999; four random digits end the number.
    QString phone(Rng& rng, int city, bool mobile = false) const
    {
        const int ddd = kCities[city].ddd;
        if (mobile)
            return QStringLiteral("(%1)9%2-%3").arg(ddd).arg(rng.range(8000, 9999)).arg(digits(rng, 4));
        return QStringLiteral("(%1)%2-%3").arg(ddd).arg(rng.range(2000, 3999)).arg(digits(rng, 4));
    }
    // The city's three-digit prefix plus two random digits makes five. Example: prefix 301, digits
    // 45, tail 678 gives 30.145-678.
    QString cep(Rng& rng, int city) const
    {
        const QString base = QString::number(kCities[city].cep) + digits(rng, 2);
        return base.left(2) + QLatin1Char('.') + base.mid(2, 3) + QLatin1Char('-') + digits(rng, 3);
    }
    // The weight list is rebuilt on every call from kCities, so one draw picks a city in
    // proportion to its weight.
    int pickCity(Rng& rng) const
    {
        QList<int> w;
        for (const City& c : kCities)
            w.append(c.weight);
        return rng.weighted(w);
    }
    QString frequency(Rng& rng) const
    {
        // FM channels: 87,5 to 107,9 MHz in odd tenths.
        const int tenths = 875 + 2 * rng.below(103);
        // 875 plus an even step of up to 204 tenths gives 875..1079. Example: a draw of 3 gives
        // 881, written 88,1.
        return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
    }
    QString stationName(Rng& rng) const
    {
        const QString prefix = rng.pick(m_p.stationPrefix);
        const QString word = rng.pick(m_p.stationWords);
        QString suffix = rng.pick(m_p.stationSuffix);
        // Without this, an empty prefix and suffix would leave a bare word as the station name.
        if (prefix.isEmpty() && suffix.isEmpty())
            suffix = QStringLiteral(" FM");
        return prefix + word + suffix;
    }
    // An inspector in service on `date` (any, when none was).
    const Employee& inspector(Rng& rng, const QDate& date) const
    {
        // An employee counts as active when they started on or before the date and have no leave
        // or left on or after it. The reference points into m_staff, which does not change after
        // employees(), so it stays valid.
        std::vector<const Employee*> active;
        for (const Employee& e : m_staff)
            if (e.start <= date && (!e.leave.isValid() || e.leave >= date))
                active.push_back(&e);
        if (active.empty())
            return m_staff[size_t(rng.below(int(m_staff.size())))];
        return *active[size_t(rng.below(int(active.size())))];
    }
    QString letterNumber(Rng& rng, const QDate& d) const
    {
        // The number is zero-padded to four digits (1–1999), followed by the year of the date and
        // a fixed office suffix.
        return QStringLiteral("%1/%2-ER04").arg(rng.range(1, 1999), 4, 10, QLatin1Char('0')).arg(d.year());
    }
    QDate dateBetween(Rng& rng, const QDate& from, const QDate& to) const
    {
        // Both ends are included. Example: a span of 10 days draws 0..10. When from is not before
        // to, from itself is returned.
        const qint64 span = from.daysTo(to);
        return span <= 0 ? from : from.addDays(rng.below(int(span) + 1));
    }

    sql::Status references()
    {
        Inserter regional(m_db, QStringLiteral("Regionais"),
                          {QStringLiteral("Cod da Regional"), QStringLiteral("Regional")});
        // Regional codes start at 2 and follow kRegionals order.
        int code = 2;
        for (const char* r : kRegionals) {
            sql::Status s = regional.insert({QString::number(code++), QString::fromUtf8(r)});
            if (!s)
                return s;
        }
        Inserter region(m_db, QStringLiteral("Região"),
                        {QStringLiteral("Código"), QStringLiteral("REGIÃO"), QStringLiteral("Cidade")});
        code = 2;
        for (const Region& r : kRegions) {
            int city = -1;
            // Keeps the last matching index. The assertion only checks in debug builds.
            for (int i = 0; i < kCityCount; ++i)
                if (qstrcmp(kCities[i].name, r.city) == 0)
                    city = i;
            Q_ASSERT(city >= 0);
            // These two maps are what regionCode and regionName read later.
            m_regionOf.insert(city, code);
            m_regionNames.insert(city, QString::fromUtf8(r.region));
            sql::Status s = region.insert({QString::number(code++), QString::fromUtf8(r.region), cityName(city)});
            if (!s)
                return s;
        }
        return {};
    }

    sql::Status cities()
    {
        Inserter ins(m_db, QStringLiteral("Municípios"),
                     {QStringLiteral("CodCid"), QStringLiteral("Município"), QStringLiteral("Localidade"),
                      QStringLiteral("Regional"), QStringLiteral("Regional DPF")});
        for (int i = 0; i < kCityCount; ++i) {
            // The Regional column takes the city's own regional code, not a position in
            // kRegionals.
            sql::Status s = ins.insert({QString::number(cityCode(i)), cityName(i),
                                        QString::fromUtf8(kCities[i].area),
                                        QString::number(kCities[i].regional),
                                        QString::fromUtf8(kCities[i].dpf)});
            if (!s)
                return s;
            ++m_counts.cities;
            tick();
        }
        return {};
    }

    sql::Status employees()
    {
        // Every step xors the seed with its own constant, so each table draws from a separate
        // stream, and changing one step's draws does not shift another's.
        Rng rng(m_o.seed ^ 0x46495343414cull);
        Inserter ins(m_db, QStringLiteral("FISCAL"),
                     {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CREDENCIAL"),
                      QStringLiteral("FONE"), QStringLiteral("EMAIL"), QStringLiteral("INICIO"),
                      QStringLiteral("SAIDA"), QStringLiteral("RUA"), QStringLiteral("NUM"),
                      QStringLiteral("COMPL"), QStringLiteral("BAIRRO"), QStringLiteral("CIDADE"),
                      QStringLiteral("CEP"), QStringLiteral("FONER"), QStringLiteral("FONEC")});
        QSet<QString> used;
        for (int i = 0; i < m_employees; ++i) {
            QString name;
            // Names are drawn again until unused, so every FISCAL.NOME is distinct.
            do {
                name = person(rng);
            } while (used.contains(name));
            used.insert(name);
            const QStringList parts = name.split(QLatin1Char(' '));
            // Login is the first letter of the first name plus the last surname, without accents,
            // upper-cased. Example: JOSÉ SILVA COSTA gives JCOSTA.
            const QString login = plain(parts.first().left(1) + parts.last()).toUpper();
            // 70% of staff live in the first listed city; the rest in one of the first 14 entries.
            const int city = rng.chance(70) ? 0 : rng.below(14);
            // Most of the team was there from the start of the register.
            const QDate start = rng.chance(70) ? dateBetween(rng, QDate(1994, 1, 1), QDate(m_o.firstYear, 1, 1))
                                               : dateBetween(rng, QDate(m_o.firstYear, 1, 1), QDate(m_o.lastYear - 1, 6, 30));
            // A leave falls at least three years after the start. When that bound is already past
            // m_end, dateBetween returns the bound itself.
            const QDate leave = rng.chance(15) ? dateBetween(rng, start.addYears(3), m_end) : QDate();
            m_staff.push_back({i + 1, name, login, start, leave});
            const QString email = plain(parts.first() + QLatin1Char('.') + parts.last()).toLower()
                + QStringLiteral("@er04.fiscaliza.example");
            // The values follow the column list above. In a braced list the initialisers are
            // evaluated left to right, so the order of rng draws, and with it the output, is
            // fixed.
            sql::Status s = ins.insert({
                QString::number(i + 1), name,
                QStringLiteral("AF %1").arg(rng.range(1000, 9999)),
                phone(rng, 0), email, dateValue(start), dateValue(leave),
                rng.pick(m_p.streetTypes) + QLatin1Char(' ') + rng.pick(m_p.streets),
                QString::number(rng.range(10, 2500)),
                rng.chance(50) ? QStringLiteral("Apto %1").arg(rng.range(1, 12) * 100 + rng.range(1, 4)) : QString(),
                rng.pick(m_p.districts), QString::number(cityCode(city)), cep(rng, city),
                phone(rng, city), phone(rng, city, true),
            });
            if (!s)
                return s;
            ++m_counts.employees;
            tick();
        }
        return {};
    }

    // Number of cases opened in each year: more in the middle years.
    QList<int> casesPerYear() const
    {
        // The weight w is 0.6 + 6.4·x(1−x)·(0.8 + 0.05·((7i) mod 5)), which peaks in the middle
        // years. Counts are then shared out by largest remainder so they add up to exactly cases.
        // Example: 3 years, 10 cases: weights 0.6, 2.04, 0.6 give 1.85, 6.30, 1.85. The whole
        // parts 1, 6, 1 leave 2, which go to the two .85 remainders (ties keep year order), giving
        // 2, 6, 2.
        const int years = m_o.lastYear - m_o.firstYear + 1;
        QList<double> weight;
        double sum = 0;
        for (int i = 0; i < years; ++i) {
            const double x = years == 1 ? 0.5 : double(i) / (years - 1);
            const double w = 0.6 + 1.6 * x * (1.0 - x) * 4.0 * (0.8 + 0.2 * ((i * 7) % 5) / 4.0);
            weight.append(w);
            sum += w;
        }
        QList<int> counts;
        QList<QPair<double, int>> remainders;
        int given = 0;
        for (int i = 0; i < years; ++i) {
            const double exact = m_o.cases * weight[i] / sum;
            counts.append(int(exact));
            given += int(exact);
            remainders.append({exact - int(exact), i});
        }
        std::stable_sort(remainders.begin(), remainders.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        // The loop adds at most years−1 cases, so the wrap with k % years is only a guard.
        for (int k = 0; given < m_o.cases; ++k, ++given)
            ++counts[remainders[k % years].second];
        return counts;
    }

    sql::Status cases()
    {
        Rng rng(m_o.seed ^ 0x434153455300ull);
        // Child counts come from their own stream and are drawn before any case, so they do not
        // depend on what the cases draw.
        Rng childRng(m_o.seed ^ 0x4348494c4400ull);
        Inserter ins(m_db, QStringLiteral("Cadastro de Clandestinas"),
                     {QStringLiteral("Pasta"), QStringLiteral("Data de Abertura"), QStringLiteral("Nº de Lacre"),
                      QStringLiteral("Critérios"), QStringLiteral("Emissora"), QStringLiteral("Freq/Canal"),
                      QStringLiteral("Potência"), QStringLiteral("Endereço"), QStringLiteral("Cep"),
                      QStringLiteral("Bairro"), QStringLiteral("Fone"), QStringLiteral("Tipo"),
                      QStringLiteral("Cidade"), QStringLiteral("Ação Judicial"), QStringLiteral("Deslacre"),
                      QStringLiteral("Histórico"), QStringLiteral("Movimentado Para"),
                      QStringLiteral("Fabricante"), QStringLiteral("CodCid"), QStringLiteral("Mhis"),
                      QStringLiteral("Situacao"), QStringLiteral("CodFab")});
        Inserter novas(m_db, QStringLiteral("Clan_Novas Denúncias"),
                       {QStringLiteral("Pasta"), QStringLiteral("Data de Nova Denúncia"),
                        QStringLiteral("Data Ofício de Finalização"), QStringLiteral("Nun Ofício")});
        Inserter emissora(m_db, QStringLiteral("Clan_Ofícios á Emissora"),
                          {QStringLiteral("Pasta"), QStringLiteral("Data Ofício à Emissora"),
                           QStringLiteral("Nun Ofício")});
        Inserter dpf(m_db, QStringLiteral("Clan_Ofícios à DPF"),
                     {QStringLiteral("Pasta"), QStringLiteral("Data Ofício DPF"), QStringLiteral("Nun Ofício")});
        Inserter reclamante(m_db, QStringLiteral("Clan_Ofícios ao Reclamante"),
                            {QStringLiteral("Pasta"), QStringLiteral("Data Ofício ao Reclamante"),
                             QStringLiteral("Nun Ofício")});
        Inserter fiscal(m_db, QStringLiteral("Clan_Fiscalização"),
                        {QStringLiteral("Pasta"), QStringLiteral("Data de Fiscalização"),
                         QStringLiteral("Resultado"), QStringLiteral("Nun Ofício")});
        Inserter repr(m_db, QStringLiteral("Clan_Representação"),
                      {QStringLiteral("Pasta"), QStringLiteral("Data Representação"), QStringLiteral("Nun Ofício")});
        Inserter vist(m_db, QStringLiteral("Clan_Vistorias Prévias"),
                      {QStringLiteral("Pasta"), QStringLiteral("Data da Vistoria Prévia"),
                       QStringLiteral("Situação")});

        // Child rows per case: about the average each, exactly the total overall.
        const int k = m_o.childrenPerCase;
        // Each case first draws 0..2k, averaging k. Random single steps then move the total to
        // exactly cases·k; a decrement that lands on a case already at 0 does nothing and the loop
        // draws again. Example: k 2, three cases drawing 4, 0 and 1 sum to 5, so one random case
        // gets +1 to reach 6.
        std::vector<int> children(static_cast<size_t>(m_o.cases));
        qint64 sum = 0;
        for (int& c : children) {
            c = k <= 0 ? 0 : childRng.range(0, 2 * k);
            sum += c;
        }
        for (qint64 diff = qint64(m_o.cases) * k - sum; diff != 0 && m_o.cases > 0;) {
            int& c = children[size_t(childRng.below(m_o.cases))];
            if (diff > 0) {
                ++c;
                --diff;
            } else if (c > 0) {
                --c;
                ++diff;
            }
        }

        const QStringList& outcomes = Schema::outcomes();
        const QStringList& makers = Schema::manufacturers();
        const QList<int> perYear = casesPerYear();
        qint64 childIndex = 0;
        int caseIndex = 0;
        m_cases.reserve(m_o.cases);
        // Folder numbers restart at 1 each year and follow opening order, because the day offsets
        // are sorted first.
        for (int y = 0; y < perYear.size(); ++y) {
            const int year = m_o.firstYear + y;
            const QDate first(year, 1, 5);
            // The last year closes earlier than the others, leaving room before m_end for the
            // events that follow.
            const QDate last = year == m_o.lastYear ? QDate(year, 11, 30) : QDate(year, 12, 20);
            std::vector<int> offsets(static_cast<size_t>(perYear[y]));
            for (int& o : offsets)
                o = rng.below(int(first.daysTo(last)) + 1);
            std::sort(offsets.begin(), offsets.end());
            for (int n = 0; n < perYear[y]; ++n, ++caseIndex) {
                CaseInfo c;
                c.pasta = QStringLiteral("%1/%2").arg(n + 1).arg(year);
                c.opened = first.addDays(offsets[size_t(n)]);
                // Cut to 25 characters, and the same text is reused by linked rows.
                c.station = stationName(rng).left(25);
                c.city = pickCity(rng);
                c.street = rng.pick(m_p.streetTypes) + QLatin1Char(' ') + rng.pick(m_p.streets);
                c.number = QString::number(rng.range(1, 3200));
                c.district = rng.pick(m_p.districts);
                c.freq = rng.chance(8) ? QStringLiteral("87,1") : frequency(rng);
                const Employee& clerk = inspector(rng, c.opened);

                // The case's events, in date order.
                struct Event {
                    int kind;
                    QDate date;
                    QDate closing;
                    QString text;
                    QString letter;
                };
                std::vector<Event> events;
                for (int e = 0; e < children[size_t(caseIndex)]; ++e, ++childIndex) {
                    Event ev;
                    // childIndex counts across all cases, so the first 7 event rows take each kind
                    // once. This gives every child table a row whenever the total is at least 7.
                    ev.kind = childIndex < ChildKinds ? int(childIndex) : rng.weighted(kChildWeights);
                    // Events fall between the opening and 900 days later, capped at m_end.
                    ev.date = dateBetween(rng, c.opened, std::min(c.opened.addDays(900), m_end));
                    if (ev.kind == Fiscalizacao || ev.kind == VistoriaPrevia)
                        ev.text = outcomes[rng.weighted(kOutcomeWeights)];
                    if (ev.kind == NovaDenuncia && rng.chance(50))
                        ev.closing = dateBetween(rng, ev.date, std::min(ev.date.addDays(120), m_end));
                    // Every kind gets a letter number except previous inspections. A new complaint
                    // gets one only when closed or on a 30% draw.
                    if (ev.kind != VistoriaPrevia && (ev.kind != NovaDenuncia || ev.closing.isValid()
                                                      || rng.chance(30)))
                        ev.letter = letterNumber(rng, ev.date);
                    events.push_back(ev);
                }
                // The stable sort keeps generation order for events on the same day, so history
                // lines and child rows come out in the same order.
                std::stable_sort(events.begin(), events.end(),
                                 [](const Event& a, const Event& b) { return a.date < b.date; });

                // The clerk active on the opening date signs the first history line with their
                // login.
                QString history = QStringLiteral("Criada ou Alterada em: %1 Por %2").arg(dmy(c.opened), clerk.login);
                bool sealed = false;
                for (const Event& ev : events) {
                    QString line;
                    switch (ev.kind) {
                    case NovaDenuncia:
                        line = QStringLiteral("Nova denúncia recebida");
                        break;
                    case OficioEmissora:
                        line = QStringLiteral("Ofício %1 enviado à emissora").arg(ev.letter);
                        break;
                    case OficioDpf:
                        line = QStringLiteral("Ofício %1 enviado à DPF").arg(ev.letter);
                        break;
                    case OficioReclamante:
                        line = QStringLiteral("Ofício %1 enviado ao reclamante").arg(ev.letter);
                        break;
                    case Fiscalizacao:
                        line = QStringLiteral("Fiscalização: %1").arg(ev.text);
                        c.outcome = ev.text;
                        c.inspected = ev.date;
                        // The case counts as sealed if any inspection gave outcomes[0]. c.outcome
                        // ends as the result of the last inspection by date.
                        sealed = sealed || ev.text == outcomes[0];
                        break;
                    case Representacao:
                        line = QStringLiteral("Representação %1").arg(ev.letter);
                        break;
                    case VistoriaPrevia:
                        line = QStringLiteral("Vistoria prévia: %1").arg(ev.text);
                        break;
                    }
                    history += QStringLiteral("\n%1 - %2.").arg(dmy(ev.date), line);
                }

                // The || short-circuits, so the 2% draw is only taken when the last outcome is not
                // outcomes[6].
                const bool courtAction = c.outcome == outcomes[6] || rng.chance(2);
                QVariant state;
                // 5% of cases get a NULL state. Otherwise the state is 0 with no inspection or an
                // outcome of index 5, 2 or 6; 1 for index 4; and 2 for any other outcome.
                if (!rng.chance(5)) {
                    if (c.outcome.isEmpty() || c.outcome == outcomes[5] || c.outcome == outcomes[2]
                        || c.outcome == outcomes[6])
                        state = QStringLiteral("0");
                    else if (c.outcome == outcomes[4])
                        state = QStringLiteral("1");
                    else
                        state = QStringLiteral("2");
                }
                // Half the cases use maker index 0. CodFab stores the index plus one alongside the
                // name.
                const int maker = rng.chance(50) ? 0 : rng.below(int(makers.size()));
                const bool knownCity = !rng.chance(4);
                // An unsealed case keeps six zeros. A sealed one gets a six-digit number, and in
                // 20% of cases a second one after a slash.
                QString seal = QStringLiteral("000000");
                if (sealed) {
                    seal = QString::asprintf("%06d", rng.range(1000, 99999));
                    if (rng.chance(20))
                        seal += QString::asprintf("/%06d", rng.range(1000, 99999));
                }
                // The folder is marked as moved on its last event date, or on its opening date
                // when it has no events.
                const QDate moved = events.empty() ? c.opened : events.back().date;
                QString mov = rng.pick(m_p.movedTo);
                // When the short date is added, the destination is cut to 22 characters first.
                if (rng.chance(60))
                    mov = mov.left(22) + QLatin1Char(' ') + dmyShort(moved);
                const char* const types[] = {"R", "C", "I", "O"};
                const QVariant tipo = rng.chance(3) ? QVariant() : QVariant(QString::fromLatin1(types[rng.weighted({45, 25, 20, 10})]));
                const QString power = rng.chance(15) ? QString()
                                                     : rng.pick(QStringList{QStringLiteral("25"), QStringLiteral("50"),
                                                                            QStringLiteral("100"), QStringLiteral("150"),
                                                                            QStringLiteral("300"), QStringLiteral("1000")});
                // && binds before ?:, so only cases from the first two years can get a NULL Mhis,
                // on a 50% draw. Later cases always carry the history.
                const QVariant mhis = c.opened.year() < m_o.firstYear + 2 && rng.chance(50) ? QVariant()
                                                                                             : QVariant(history);
                // The values follow the column list of ins. Criterion is Schema::kDefaultCriterion
                // 70% of the time, otherwise any index in Schema::criteria().
                sql::Status s = ins.insert({
                    c.pasta, dmy(c.opened), seal,
                    QString::number(rng.chance(70) ? Schema::kDefaultCriterion
                                                   : rng.below(int(Schema::criteria().size()))),
                    c.station, c.freq, power.isEmpty() ? QVariant() : QVariant(power),
                    c.street + QStringLiteral(", ") + c.number,
                    rng.chance(15) ? QStringLiteral("00.000-000") : cep(rng, c.city),
                    c.district,
                    rng.chance(20) ? QStringLiteral("(00)0000-0000") : phone(rng, c.city, rng.chance(40)),
                    tipo, cityName(c.city), courtAction ? QStringLiteral("1") : QStringLiteral("0"),
                    sealed ? QStringLiteral("1") : QStringLiteral("0"), history, mov,
                    makers[maker], knownCity ? QVariant(QString::number(cityCode(c.city))) : QVariant(), mhis,
                    state, QString::number(maker + 1),
                });
                if (!s)
                    return s;
                ++m_counts.cases;
                tick();

                // Child rows are written after their case row under the same folder number; the
                // kind decides which table receives each one.
                for (const Event& ev : events) {
                    const QVariant letter = ev.letter.isEmpty() ? QVariant() : QVariant(ev.letter);
                    switch (ev.kind) {
                    case NovaDenuncia:
                        s = novas.insert({c.pasta, dmy(ev.date), dateValue(ev.closing), letter});
                        break;
                    case OficioEmissora:
                        s = emissora.insert({c.pasta, dmy(ev.date), letter});
                        break;
                    case OficioDpf:
                        s = dpf.insert({c.pasta, dmy(ev.date), letter});
                        break;
                    case OficioReclamante:
                        s = reclamante.insert({c.pasta, dmy(ev.date), letter});
                        break;
                    case Fiscalizacao:
                        s = fiscal.insert({c.pasta, dmy(ev.date), ev.text, letter});
                        break;
                    case Representacao:
                        s = repr.insert({c.pasta, dmy(ev.date), letter});
                        break;
                    case VistoriaPrevia:
                        s = vist.insert({c.pasta, dmy(ev.date), ev.text});
                        break;
                    }
                    if (!s)
                        return s;
                    ++m_counts.childRows;
                    tick();
                }
                // Pushed only here and reserved ahead of the loop. Later steps keep plain pointers
                // and indices into m_cases, which hold because the vector no longer changes after
                // cases().
                m_cases.push_back(std::move(c));
            }
        }
        return {};
    }

    QStringList entityColumns() const
    {
        // Every column but the first. The yearly tables are written with this same list, so they
        // need the same column names.
        return Schema::table(QStringLiteral("Entidades Fiscalizadas"))->columnNames().mid(1);
    }

    // One inspected entity, with or without a case of its own.
    QVariantList entity(Rng& rng, const QDate& date, const CaseInfo* c)
    {
        // With a case, the place, station name, frequency and folder come from it; without one
        // they are drawn fresh.
        const int city = c ? c->city : pickCity(rng);
        const QString street = c ? c->street + QStringLiteral(", ") + c->number
                                 : rng.pick(m_p.streetTypes) + QLatin1Char(' ') + rng.pick(m_p.streets)
                + QStringLiteral(", ") + QString::number(rng.range(1, 3200));
        const QString district = c ? c->district : rng.pick(m_p.districts);
        QString name = c ? c->station : stationName(rng);
        if (!c && rng.chance(30))
            name = QStringLiteral("ASSOCIAÇÃO COMUNITÁRIA ") + rng.pick(m_p.stationWords);
        const bool company = rng.chance(55);
        // A company document is 8 random digits plus 0001 plus 2 check digits, 14 in all. A
        // person's is 9 digits plus 2, 11 in all.
        const QString doc = company ? withCheckDigits(digits(rng, 8) + QStringLiteral("0001"), true)
                                    : withCheckDigits(digits(rng, 9), false);
        const Employee& a = inspector(rng, date);
        const Employee& b = inspector(rng, date);
        // The two picks are compared by address. Drawing the same employee twice gives a
        // single-inspector row with a NULL second name.
        const bool pair = &a != &b;
        QString obs;
        // A 60% opening and an 85% dated phrase, joined by a comma when both occur. With neither,
        // the column is NULL.
        if (rng.chance(60))
            obs = rng.pick(m_p.obsOpenings);
        if (rng.chance(85)) {
            if (!obs.isEmpty())
                obs += QLatin1Char(',');
            obs += rng.pick(m_p.obsPhrases) + dmy(date);
        }
        const QString representative = person(rng);
        // The order must match entityColumns(), since Inserter binds by position.
        return {
            dmy(date),
            name,
            doc,
            rng.chance(50) ? street + QStringLiteral(", Bairro: ") + district : street,
            cityName(city),
            c ? c->freq : frequency(rng),
            rng.pick(m_p.services),
            rng.chance(20) ? QStringLiteral("NV") : QStringLiteral("%1 W").arg(rng.pick(QList<int>{10, 25, 50, 100, 250, 500})),
            rng.pick(m_p.activities),
            QStringLiteral("M-%1/%2").arg(rng.range(1, 120), 3, 10, QLatin1Char('0')).arg(date.year()),
            pair ? a.name + QStringLiteral(", ") + b.name : a.name,
            representative,
            withCheckDigits(digits(rng, 9), false),
            rng.pick(m_p.streetTypes) + QLatin1Char(' ') + rng.pick(m_p.streets) + QStringLiteral(", ")
                + QString::number(rng.range(1, 3200)),
            obs.isEmpty() ? QVariant() : QVariant(obs),
            rng.chance(70) ? QVariant(QStringLiteral("%1.%2").arg(rng.range(10, 9999)).arg(date.year())) : QVariant(),
            c ? QVariant(c->pasta) : QVariant(),
            regionName(city),
            rng.chance(10) ? QStringLiteral("SIM") : QStringLiteral("NÃO"),
            a.name,
            pair ? QVariant(b.name) : QVariant(),
        };
    }

    sql::Status entities()
    {
        Rng rng(m_o.seed ^ 0x454e544944ull);
        const QStringList columns = entityColumns();
        Inserter ins(m_db, QStringLiteral("Entidades Fiscalizadas"), columns);
        // Inserters are owned by the vector and looked up by year in the map, which holds raw
        // pointers. The year is the last four characters of the table name.
        QMap<int, Inserter*> yearly;
        std::vector<std::unique_ptr<Inserter>> owners;
        for (const QString& t : Schema::yearlyEntityTables()) {
            owners.push_back(std::make_unique<Inserter>(m_db, t, columns));
            yearly.insert(t.right(4).toInt(), owners.back().get());
        }

        QSet<int> filled;
        // Interrupted in 2002, before the register: the old yearly table only.
        const int early = std::max(3, m_entities / 100);
        for (int i = 0; i < early && yearly.contains(2002); ++i) {
            const QDate d = dateBetween(rng, QDate(2002, 2, 1), QDate(2002, 12, 15));
            sql::Status s = yearly[2002]->insert(entity(rng, d, nullptr));
            if (!s)
                return s;
            ++m_counts.yearlyEntities;
            filled.insert(2002);
        }

        struct Planned {
            QDate date;
            int caseIndex;
        };
        // 45% of planned rows are tied to a random case and dated at its inspection, or within 400
        // days of its opening. The rest are spread from firstYear to m_end. The plan is sorted by
        // date so rows are written in date order.
        std::vector<Planned> plan(static_cast<size_t>(m_entities));
        const QDate from(m_o.firstYear, 1, 10);
        for (Planned& p : plan) {
            p.caseIndex = -1;
            if (!m_cases.empty() && rng.chance(45)) {
                p.caseIndex = rng.below(int(m_cases.size()));
                const CaseInfo& c = m_cases[size_t(p.caseIndex)];
                p.date = c.inspected.isValid() ? c.inspected
                                               : dateBetween(rng, c.opened, std::min(c.opened.addDays(400), m_end));
            } else {
                p.date = dateBetween(rng, from, m_end);
            }
        }
        std::stable_sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.date < b.date; });
        for (const Planned& p : plan) {
            const QVariantList row = entity(rng, p.date, p.caseIndex >= 0 ? &m_cases[size_t(p.caseIndex)] : nullptr);
            sql::Status s = ins.insert(row);
            if (!s)
                return s;
            ++m_counts.entities;
            tick();
            // A row whose year has a yearly table is written there as well, with the same values.
            if (Inserter* y = yearly.value(p.date.year())) {
                if (!(s = y->insert(row)))
                    return s;
                ++m_counts.yearlyEntities;
                filled.insert(p.date.year());
            }
        }
        // Every yearly table keeps a few rows of its own year.
        for (auto it = yearly.cbegin(); it != yearly.cend(); ++it) {
            // filled lists every year that received a row, so only yearly tables left empty get
            // three rows dated in their own year.
            for (int i = 0; i < 3 && !filled.contains(it.key()); ++i) {
                const QDate d = dateBetween(rng, QDate(it.key(), 2, 1), QDate(it.key(), 12, 15));
                sql::Status s = it.value()->insert(entity(rng, d, nullptr));
                if (!s)
                    return s;
                ++m_counts.yearlyEntities;
            }
        }
        return {};
    }

    sql::Status complaints()
    {
        Rng rng(m_o.seed ^ 0x44454e554e43ull);
        Inserter ins(m_db, QStringLiteral("DENÚNCIAS"),
                     {QStringLiteral("Protocolo"), QStringLiteral("Data"), QStringLiteral("ID"),
                      QStringLiteral("ANO"), QStringLiteral("NOME"), QStringLiteral("FREQUÊNCIA"),
                      QStringLiteral("LOGRADOURO"), QStringLiteral("ENDEREÇO"), QStringLiteral("CIDADE"),
                      QStringLiteral("AÇÃO"), QStringLiteral("Data_Ação"), QStringLiteral("DESTINO"),
                      QStringLiteral("ORIGEM"), QStringLiteral("FISCAL"), QStringLiteral("OBSERVAÇÃO"),
                      QStringLiteral("CodCid"), QStringLiteral("CodRegional"), QStringLiteral("CODRegião"),
                      QStringLiteral("Bairro"), QStringLiteral("UNIDADE"), QStringLiteral("PRIORIDADE")});
        // The dates are sorted before numbering, and each ID rises by 1 to 40, so IDs grow with
        // the date.
        std::vector<QDate> dates(static_cast<size_t>(m_complaints));
        for (QDate& d : dates)
            d = dateBetween(rng, QDate(m_o.firstYear, 1, 10), m_end);
        std::sort(dates.begin(), dates.end());
        const QStringList& streetTypes = Schema::streetTypes();
        int number = 10000;
        for (const QDate& d : dates) {
            number += rng.range(1, 40);
            // 35% of complaints reuse a case's city, street, number, district, station and
            // frequency.
            const CaseInfo* c = !m_cases.empty() && rng.chance(35) ? &m_cases[size_t(rng.below(int(m_cases.size())))] : nullptr;
            const int city = c ? c->city : pickCity(rng);
            const QString street = c ? c->street : rng.pick(m_p.streetTypes) + QLatin1Char(' ') + rng.pick(m_p.streets);
            // Example: Rua das Flores gives RUA, whose position in Schema::streetTypes plus one is
            // the code; a word not found gives 0.
            const int typeCode = int(streetTypes.indexOf(street.section(QLatin1Char(' '), 0, 0).toUpper())) + 1;
            // The type word is dropped from the street. Example: Rua das Flores with number 120
            // gives das Flores, 120.
            const QString address = street.section(QLatin1Char(' '), 1) + QStringLiteral(", ")
                + (c ? c->number : QString::number(rng.range(1, 3200)));
            // Complaints more than 180 days before m_end mostly get action index 0; recent ones
            // mostly index 1 or 2. Index 1 never gets an action date, and the stored action is the
            // index plus one.
            const bool old = d.daysTo(m_end) > 180;
            const int action = old ? rng.weighted({55, 5, 5, 10, 20, 5}) : rng.weighted({15, 45, 25, 10, 0, 5});
            const QDate actionDate = action == 1 ? QDate() : dateBetween(rng, d, std::min(d.addDays(150), m_end));
            const char* const units[] = {"MHz", "KHz", "GHz"};
            QString obs;
            if (rng.chance(60))
                obs = rng.pick(m_p.reasons) + QStringLiteral(". Denunciante relata funcionamento ")
                    + rng.pick(QStringList{QStringLiteral("diário"), QStringLiteral("nos fins de semana"),
                                           QStringLiteral("no período noturno")})
                    + QLatin1Char('.');
            sql::Status s = ins.insert({
                QStringLiteral("53504.%1/%2").arg(rng.range(1, 99999), 6, 10, QLatin1Char('0')).arg(d.year()),
                dmy(d),
                QString::number(number),
                QString::number(d.year() % 10),
                c ? c->station : stationName(rng),
                c ? c->freq : frequency(rng),
                QString::number(typeCode),
                address,
                cityName(city),
                QString::number(action + 1),
                dateValue(actionDate),
                rng.pick(m_p.destinations),
                rng.pick(m_p.origins),
                QString::number(inspector(rng, d).code),
                obs.isEmpty() ? QVariant() : QVariant(obs),
                QString::number(cityCode(city)),
                QString::number(kCities[city].regional),
                QString::number(regionCode(city)),
                c ? c->district : rng.pick(m_p.districts),
                QString::fromLatin1(units[rng.weighted({94, 5, 1})]),
                rng.pick(m_p.priorities),
            });
            if (!s)
                return s;
            ++m_counts.complaints;
            tick();
        }
        // pending() continues numbering 500 above this value.
        m_lastComplaintNumber = number;
        return {};
    }

    sql::Status pending()
    {
        Rng rng(m_o.seed ^ 0x52414441ull);
        // All columns of the table, the first included, unlike entities and PAVD rows.
        QStringList columns = Schema::table(QStringLiteral("Denúncias_Radar_Pendentes"))->columnNames();
        Inserter ins(m_db, QStringLiteral("Denúncias_Radar_Pendentes"), columns);
        int number = m_lastComplaintNumber + 500;
        const QDate from = m_end.addDays(-300);
        for (int i = 0; i < m_pending; ++i) {
            number += rng.range(1, 30);
            const QDate d = dateBetween(rng, from, m_end);
            const QTime t(rng.range(7, 21), rng.below(60), rng.below(60));
            QString cityText, state = QStringLiteral("MG");
            int city = -1;
            // 6% come from another state. They have no city index, CEP or region, and their phone
            // borrows the first city's area code.
            if (rng.chance(6)) {
                const QStringList other = rng.pick(m_p.otherStates).split(QLatin1Char('|'));
                cityText = other[0];
                state = other[1];
            } else {
                city = pickCity(rng);
                cityText = QString::fromUtf8(kCities[city].name);
                // The raw kCities name is used here, accents kept, and upper-cased 30% of the
                // time, unlike the unaccented form of cityName.
                if (rng.chance(30))
                    cityText = cityText.toUpper();
            }
            const int phoneCity = city >= 0 ? city : 0;
            const QString accused = stationName(rng);
            const QString street = rng.pick(m_p.streetTypes) + QLatin1Char(' ') + rng.pick(m_p.streets)
                + QLatin1Char(' ') + QString::number(rng.range(1, 3200));
            const QString complainant = person(rng);
            const QStringList names = complainant.split(QLatin1Char(' '));
            QVariantList row = {
                QString::number(number),
                dmy(d),
                t.toString(QStringLiteral("hh:mm:ss")), // a time of day alone
                rng.pick(m_p.reasons),
                rng.pick(m_p.radarStatus),
                rng.chance(15) ? QVariant(QString::number(number - rng.range(100, 5000))) : QVariant(),
                QVariant(),
                rng.pick(m_p.forwarding),
                rng.chance(40) ? QVariant(QStringLiteral("Aguardando envio de equipe.")) : QVariant(),
                rng.chance(70) ? QVariant(rng.pick(m_p.reasons) + QStringLiteral(" na frequência ") + frequency(rng) + QStringLiteral(" MHz."))
                               : QVariant(),
                accused,
                frequency(rng),
                street,
                rng.pick(m_p.districts),
                cityText,
                QVariant(),
                city >= 0 ? cep(rng, city).remove(QLatin1Char('.')) : QString(),
                city >= 0 ? regionName(city) : QString(),
                state,
                QVariant(),
                complainant,
                rng.pick(m_p.streetTypes) + QLatin1Char(' ') + rng.pick(m_p.streets) + QStringLiteral(", ")
                    + QString::number(rng.range(1, 3200)),
                rng.pick(m_p.districts),
                cityText,
                state,
                city >= 0 ? cep(rng, city).remove(QLatin1Char('.')) : QString(),
                phone(rng, phoneCity, rng.chance(60)),
                QVariant(),
                rng.chance(60) ? QVariant(plain(names.first() + QLatin1Char('.') + names.last()).toLower()
                                          + QStringLiteral("@correio.example"))
                               : QVariant(),
            };
            // Some already point at the case they belong to.
            if (!m_cases.empty() && rng.chance(20))
                row[6] = m_cases[size_t(rng.below(int(m_cases.size())))].pasta;
            sql::Status s = ins.insert(row);
            if (!s)
                return s;
            ++m_counts.pending;
            tick();
        }
        return {};
    }

    sql::Status pavd()
    {
        Rng rng(m_o.seed ^ 0x50415644ull);
        QStringList columns = Schema::table(QStringLiteral("Controle PAVDs_RD"))->columnNames().mid(1);
        Inserter ins(m_db, QStringLiteral("Controle PAVDs_RD"), columns);
        std::vector<QDate> dates(static_cast<size_t>(m_pavd));
        for (QDate& d : dates)
            d = dateBetween(rng, QDate(std::max(m_o.firstYear, m_o.lastYear - 12), 1, 10), m_end);
        std::sort(dates.begin(), dates.end());
        int seq = 0;
        int lastYear = 0;
        for (const QDate& d : dates) {
            // The dates are sorted, so the sequence restarts at 1 when the year changes. The third
            // PAVD of a year is numbered 003 with that year.
            seq = d.year() == lastYear ? seq + 1 : 1;
            lastYear = d.year();
            const int city = pickCity(rng);
            // The complaint falls 5 to 120 days before the PAVD date and supplies the protocol's
            // year.
            const QDate complaint = d.addDays(-rng.range(5, 120));
            sql::Status s = ins.insert({
                dmy(d),
                stationName(rng),
                rng.pick(m_p.streetTypes) + QLatin1Char(' ') + rng.pick(m_p.streets) + QStringLiteral(", ")
                    + QString::number(rng.range(1, 3200)),
                cep(rng, city),
                cityName(city),
                frequency(rng) + QStringLiteral(" MHz"),
                rng.pick(m_p.places),
                QStringLiteral("PAVD %1/%2").arg(seq, 3, 10, QLatin1Char('0')).arg(d.year()),
                dmy(complaint),
                QStringLiteral("53504.%1/%2").arg(rng.range(1, 99999), 6, 10, QLatin1Char('0')).arg(complaint.year()),
                rng.chance(60) ? QVariant(letterNumber(rng, d)) : QVariant(),
                QString::number(rng.range(10000, 99999)),
                rng.chance(50) ? QVariant(QStringLiteral("Solicitado apoio da DPF para a diligência.")) : QVariant(),
            });
            if (!s)
                return s;
            ++m_counts.pavd;
            tick();
        }
        return {};
    }

    sql::Database& m_db;
    const DemoOptions& m_o;
    Pools m_p;
    QDate m_end;
    int m_employees = 0;
    int m_entities = 0;
    int m_complaints = 0;
    int m_pending = 0;
    int m_pavd = 0;
    int m_lastComplaintNumber = 10000;
    qint64 m_total = 0;
    qint64 m_done = 0;
    DemoCounts m_counts;
    std::vector<Employee> m_staff;
    std::vector<CaseInfo> m_cases;
    std::vector<QString> m_cityNames;
    QHash<int, int> m_regionOf;
    QHash<int, QString> m_regionNames;
};

} // namespace

// Returns an empty string when the options are usable, otherwise the message to show. Negative
// values of the other counts are allowed, because they mean derive from cases.
QString DemoOffice::checkOptions(const DemoOptions& o)
{
    if (o.cases < 0)
        return QStringLiteral("O número de pastas não pode ser negativo.");
    if (o.childrenPerCase < 0)
        return QStringLiteral("O número de registros por pasta não pode ser negativo.");
    if (o.firstYear < 1990 || o.lastYear > 2100 || o.firstYear > o.lastYear)
        return QStringLiteral("Período de anos inválido: %1 a %2.").arg(o.firstYear).arg(o.lastYear);
    // Folder numbers of `Clan_Representação` are at most 10 characters wide.
    const qint64 years = o.lastYear - o.firstYear + 1;
    // The cap is 40000 cases per year: 3 years allow 120000.
    if (qint64(o.cases) > years * 40000)
        return QStringLiteral("Pastas demais para o período: no máximo %1.").arg(years * 40000);
    if (qint64(o.cases) * o.childrenPerCase > 100000000)
        return QStringLiteral("Registros por pasta demais.");
    return {};
}

// Validation runs first so the Generator never starts on bad options. The Generator keeps a
// reference to options, which lives for the whole synchronous call.
sql::Status DemoOffice::fill(sql::Database& db, const DemoOptions& options, DemoCounts* counts)
{
    const QString problem = checkOptions(options);
    if (!problem.isEmpty())
        return sql::Status::error(problem);
    Generator g(db, options);
    return g.run(counts);
}

} // namespace ulvex
