#pragma once

// The common routines shared by every window.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ulvex {

class AppContext;
class SettingsStore;
class DialogService;

// The settings key every value lives under.
inline constexpr const char* kChave = "Software\\Ulvex";
// The application title, title of every message box.
inline constexpr const char* kTituloAplicacao = "Ulvex";

class UFunction {
public:
    explicit UFunction(AppContext& ctx);

    // Settings store.
    QString Ler_Registro(const QString& chave, const QString& nome) const;
    int Ler_Registro_Int(const QString& chave, const QString& nome) const;
    // Raises UlvexError("Não Foi Possivel Gravar a chave " + nome + " no Registro.") on failure.
    bool Grava_Registro(const QString& chave, const QString& nome, const QString& texto,
                        int inteiro) const;

    // Whole-application cursor by name: "Ampuleta", "Sql", "Link", "Nao", "Normal".
    static void Muda_Cursor(const QString& nome);
    // Modal message box titled with the application title.
    void Mensagem(const QString& texto) const;
    // "Reg " + current record number + "/" + record count.
    static QString Conta_Registros(qint64 recNo, qint64 recordCount);
    // Folder of the program file, with a trailing separator.
    static QString Dir_Aplicacao();
    // The user's data folder of the program (~/.local/share/ulvex/), with a
    // trailing separator: the first start's office and the SQL log by default.
    static QString Dir_Dados_Usuario();
    QString Usuario_Atual() const;
    static QString Ler_Ini(const QString& secao, const QString& chave, const QString& arquivo);
    // Appends one line to the SQL log file. A file that cannot be written is
    // said once per run; the statements go on being run.
    void Grava_Log(const QString& sql, const QString& usuario) const;
    // Raises UlvexError("Não Foi Possivel Criar o Diretório: " + caminho) on failure.
    static void Cria_Diretorio(const QString& caminho);
    static QString Versao_Arquivo(const QString& arquivo);
    static QString Padrao_Pesquisa(const QString& texto);
    static QString Tira_Acento(const QString& texto);
    static QString Primeira_Palavra(const QString& texto);
    static QString Resto_Texto(const QString& texto);

    // The SQL log file's path for a given `Log` setting: the setting's text +
    // "UlvexLog.log", or Log_Ulvex/UlvexLog.Log in the user's data folder for "vazio".
    static QString logFilePath(const QString& logSetting);
    static QString logFolderDefault();
    // One log line as written: user, date, time and statement, Windows-1252,
    // ended CR LF; line breaks inside are written \n and \r, a backslash \\.
    static QByteArray logLine(const QString& sql, const QString& usuario, const QDateTime& when);
    // How long a log line waits for another writer's lock before it is
    // written without it, marked with kUnlockedMark at its end.
    static constexpr int kLogLockTimeoutMs = 1000;
    static constexpr const char* kUnlockedMark = "   -- [gravada sem a trava do arquivo]";
    // Appends bytes to a file under an advisory lock; when the lock is not
    // had within the timeout, appends them anyway, marked. False on failure.
    static bool appendLocked(const QString& path, const QByteArray& bytes,
                             int lockTimeoutMs = kLogLockTimeoutMs);

private:
    AppContext& m_ctx;
    mutable bool m_logAvisado = false; // the unwritable log was said
};

// Error raised by the routines that raise (settings writer, folder creation).
class UlvexError {
public:
    explicit UlvexError(QString message) : m_message(std::move(message)) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace ulvex
