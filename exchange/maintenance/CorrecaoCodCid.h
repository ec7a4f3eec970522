#pragma once

// The city-code repair: every case of the registry list QUlvex, as the list
// stands, gets the `CodCid` of the city whose `Município` equals its `Cidade`
// (compared as the database compares text: case ignored, accents kept); a
// case whose city name is in no row keeps its code. The updates are
// committed in batches, so a stop or a failure leaves each case either
// repaired or untouched.
//
//     CorrecaoCodCid correcao(dm);
//     const auto r = correcao.executar([](const CorrecaoCodCid::Andamento& a) {
//         ...show a...;
//         return !pararPedido; // false stops after the batch under way
//     });

#include <QString>

#include <functional>

namespace ulvex {

class TDM1;

class CorrecaoCodCid {
public:
    // Cases per transaction, and at most per statement.
    static constexpr int kLote = 10000;
    static constexpr int kPorInstrucao = 2500;

    struct Andamento {
        enum class Fase { Leitura, Gravacao };
        Fase fase = Fase::Leitura;
        qint64 feitos = 0;      // cases read, or handled, so far
        qint64 total = 0;       // cases in the list
        qint64 corrigidos = 0;  // cases whose code was written so far
        qint64 contador = -1;   // `Contador` of the last case handled
        QString cidade;         // its `Cidade`
    };
    // Called between steps; false asks to stop.
    using Passo = std::function<bool(const Andamento&)>;

    struct Resultado {
        qint64 total = 0;
        qint64 corrigidos = 0;  // cases whose code was written
        bool interrompida = false;
        bool falhou = false;
        // A failure the data module has not shown (empty when it has).
        QString erro;
    };

    explicit CorrecaoCodCid(TDM1& dm) : m_dm(dm) {}
    Resultado executar(const Passo& passo);

private:
    TDM1& m_dm;
};

} // namespace ulvex
