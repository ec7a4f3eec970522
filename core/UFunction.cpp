/*
 * Implements UFunction's shared helpers over an AppContext: settings reads and writes, the
 * application-wide cursor, message boxes, INI lookup, the SQL log, folder creation, version lookup
 * in a program file, and small text transforms. Most helpers are static; only settings, messages,
 * the current user and the log go through the context. A log entry travels from Grava_Log through
 * logFilePath and logLine to appendLocked. m_logAvisado, the only mutable state, makes a failing
 * log reported once per object. Settings reads return fixed fallback values instead of failing,
 * while settings writes and folder creation throw UlvexError.
 */
#include "core/UFunction.h"

#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/FileLock.h"
#include "core/SettingsStore.h"
#include "core/Windows1252.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ulvex {

UFunction::UFunction(AppContext& ctx) : m_ctx(ctx) {}

// ---------------------------------------------------------------- settings

QString UFunction::Ler_Registro(const QString& chave, const QString& nome) const
{
    QString text;
    // A missing value reads as an empty string. A value of the wrong kind, or an unreadable one,
    // reads as "vazio", the same text logFilePath and Grava_Log treat as unset.
    switch (m_ctx.store().readText(chave, nome, &text)) {
    case SettingsStore::Status::Ok:
        return text;
    case SettingsStore::Status::Missing:
        return QString();
    case SettingsStore::Status::WrongKind:
    case SettingsStore::Status::Unreadable:
        break;
    }
    return QStringLiteral("vazio");
}

int UFunction::Ler_Registro_Int(const QString& chave, const QString& nome) const
{
    qint32 value = 0;
    // Any status other than Ok, a missing value included, yields 101, so a stored 101 cannot be
    // told apart from a failed read.
    if (m_ctx.store().readInt(chave, nome, &value) == SettingsStore::Status::Ok)
        return value;
    return 101;
}

bool UFunction::Grava_Registro(const QString& chave, const QString& nome, const QString& texto,
                               int inteiro) const
{
    std::optional<QString> text;
    // An empty texto and an inteiro of -1 both mean "no value" and are passed as empty optionals:
    // ("", 5) writes only the integer.
    if (!texto.isEmpty())
        text = texto;
    std::optional<qint32> integer;
    if (inteiro != -1)
        integer = inteiro;
    if (!m_ctx.store().writeValue(chave, nome, text, integer)) {
        throw UlvexError(QStringLiteral("Não Foi Possivel Gravar a chave ") + nome
                         + QStringLiteral(" no Registro."));
    }
    return true;
}

// ---------------------------------------------------------------- cursor, messages

void UFunction::Muda_Cursor(const QString& nome)
{
    // With no application object, or one without a GUI, there is no cursor to set, so the call
    // does nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    Qt::CursorShape shape;
    if (nome == u"Ampuleta") {
        shape = Qt::WaitCursor;
    } else if (nome == u"Sql") {
        shape = Qt::BusyCursor;
    } else if (nome == u"Link") {
        shape = Qt::PointingHandCursor;
    } else if (nome == u"Nao") {
        shape = Qt::ForbiddenCursor;
    } else if (nome == u"Normal") {
        // Back to each window's own cursor.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    } else {
        // An unknown name leaves the cursor as it is.
        return;
    }
    // The existing override is changed instead of a new one being pushed, so repeated calls keep
    // the stack one level deep.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

void UFunction::Mensagem(const QString& texto) const
{
    m_ctx.dialogs().message(m_ctx.mainWindow(), QString::fromLatin1(kTituloAplicacao), texto);
}

QString UFunction::Conta_Registros(qint64 recNo, qint64 recordCount)
{
    // (3, 120) gives "Reg 3/120".
    return QStringLiteral("Reg ") + QString::number(recNo) + u'/' + QString::number(recordCount);
}

// ---------------------------------------------------------------- files

QString UFunction::Dir_Aplicacao()
{
    QString dir;
    if (QCoreApplication::instance()) {
        dir = QCoreApplication::applicationDirPath();
    } else {
        // Without an application object, the folder comes from the /proc/self/exe link, which
        // exists only on Linux.
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    }
    if (!dir.endsWith(u'/'))
        dir.append(u'/');
    return dir;
}

QString UFunction::Usuario_Atual() const
{
    return m_ctx.usuarioAtual();
}

namespace {

// INI files may come as UTF-8 from newer tools; otherwise they are 8-bit.
QString decodeIni(const QByteArray& bytes)
{
    // With a byte-order mark, the rest is decoded as UTF-8 without checking. Without one, strict
    // UTF-8 is tried, and any error sends the whole file to Windows-1252.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    auto dec = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = dec(bytes);
    return dec.hasError() ? fromWindows1252(bytes) : text;
}

QString unquoted(const QString& value)
{
    // Strips one pair of matching outer quotes of the same kind: "\"a\"" gives a, "\"\"" gives an
    // empty string, and "'a\"" is kept as it is.
    if (value.size() >= 2
        && ((value.startsWith(u'"') && value.endsWith(u'"'))
            || (value.startsWith(u'\'') && value.endsWith(u'\''))))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString UFunction::Ler_Ini(const QString& secao, const QString& chave, const QString& arquivo)
{
    QFile f(arquivo);
    // A missing or unreadable file gives the same empty result as a missing key.
    if (!QFileInfo(arquivo).isFile() || !f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = decodeIni(f.readAll());
    // inSection starts false, so keys before the first header are never matched.
    bool inSection = false;
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Only ';' starts a comment line.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without ']' takes the rest of the line: "[Geral]" has close 6 and gives
            // mid(1, 5) = "Geral", while "[Geral" also gives "Geral".
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Only the first section of that name is searched.
            if (inSection)
                return QString();
            inSection = name.compare(secao.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // Keys match case-insensitively, and the first match wins. The value is everything after
        // the first '=', so "a=b=c" gives "b=c".
        if (line.left(eq).trimmed().compare(chave.trimmed(), Qt::CaseInsensitive) == 0)
            return unquoted(line.mid(eq + 1).trimmed());
    }
    return QString();
}

QString UFunction::Dir_Dados_Usuario()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Used when Qt reports no generic data location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ulvex/");
}

QString UFunction::logFolderDefault()
{
    // In the user's own folder: a folder beside the program is shared by
    // every user of the build, and often read-only.
    return Dir_Dados_Usuario() + QStringLiteral("Log_Ulvex");
}

QString UFunction::logFilePath(const QString& logSetting)
{
    // The setting is a raw prefix with no separator added, so to name a folder it must end in one.
    if (logSetting != u"vazio")
        return logSetting + QStringLiteral("UlvexLog.log");
    return logFolderDefault() + QStringLiteral("/UlvexLog.Log");
}

QByteArray UFunction::logLine(const QString& sql, const QString& usuario, const QDateTime& when)
{
    QString line = usuario + u' ' + when.toString(QStringLiteral("dd/MM/yyyy")) + u' '
        + when.toString(QStringLiteral("hh:mm:ss")) + u' ' + sql;
    // One entry is one line: a line break inside it (a value of a statement,
    // a user name) is written as \n or \r, and a backslash as \\, so that no
    // text can start what looks like an entry of its own.
    line.replace(u'\\', QStringLiteral("\\\\"));
    line.replace(u'\n', QStringLiteral("\\n"));
    line.replace(u'\r', QStringLiteral("\\r"));
    line.append(QStringLiteral("\r\n"));
    // Characters without a Windows-1252 code are written as '?'.
    return toWindows1252(line);
}

bool UFunction::appendLocked(const QString& path, const QByteArray& bytes, int lockTimeoutMs)
{
    FileLock lock(path, true, lockTimeoutMs);
    // Goes on either with the lock held, or after a timeout as long as lock.fd() is a valid
    // descriptor; any other outcome returns false without writing.
    if (!lock.locked() && (!lock.timedOut() || lock.fd() < 0))
        return false;
    QByteArray out;
    // A file whose last line lacks its line end gets one first.
    struct stat st{};
    // pread reads the last byte without moving the file offset. A failed fstat or an empty file
    // adds nothing.
    if (::fstat(lock.fd(), &st) == 0 && st.st_size > 0) {
        char last = 0;
        if (::pread(lock.fd(), &last, 1, st.st_size - 1) == 1 && last != '\n')
            out.append("\r\n");
    }
    if (lock.locked()) {
        out.append(bytes);
    } else {
        // The lock was held too long by another writer: the line is written
        // anyway (appends stay whole) and says it was written without it.
        QByteArray marked = bytes;
        // The mark goes before the line end: "x\r\n" becomes "x" + mark + "\r\n".
        if (marked.endsWith("\r\n"))
            marked.chop(2);
        out.append(marked + kUnlockedMark + "\r\n");
    }
    qsizetype done = 0;
    // write may take fewer bytes than asked, so the loop continues from `done`. EINTR is retried,
    // and any other error returns false, possibly after part of the line was written.
    while (done < out.size()) {
        const ssize_t n = ::write(lock.fd(), out.constData() + done, size_t(out.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

void UFunction::Grava_Log(const QString& sql, const QString& usuario) const
{
    const QString logSetting = m_ctx.config().Log;
    bool gravado = false;
    try {
        // Cria_Diretorio throws when the folder cannot be made. The catch below swallows that,
        // leaving gravado false, so the failure ends in the one-time message.
        if (logSetting == u"vazio")
            Cria_Diretorio(logFolderDefault());
        gravado = appendLocked(logFilePath(logSetting), logLine(sql, usuario, QDateTime::currentDateTime()), kLogLockTimeoutMs);
    } catch (...) {
    }
    // Every other statement goes on; the user hears of the lost log once a run.
    if (!gravado && !m_logAvisado) {
        // m_logAvisado is mutable so that this const method can set it.
        m_logAvisado = true;
        Mensagem(QStringLiteral("Não foi possível gravar o log de SQL em ")
                 + QDir::toNativeSeparators(logFilePath(logSetting)) + QLatin1Char('.') + QLatin1Char('\r')
                 + QStringLiteral("Os comandos continuam sendo executados, mas não ficam registrados no log."));
    }
}

void UFunction::Cria_Diretorio(const QString& caminho)
{
    if (QFileInfo(caminho).isDir())
        return;
    // An empty path, or one that still is not a folder after mkpath, throws.
    if (caminho.isEmpty() || !QDir().mkpath(caminho) || !QFileInfo(caminho).isDir())
        throw UlvexError(QStringLiteral("Não Foi Possivel Criar o Diretório: ") + caminho);
}

QString UFunction::Versao_Arquivo(const QString& arquivo)
{
    QFile f(arquivo);
    // An unopenable or empty file gives an empty string.
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return QString();
    const qint64 size = f.size();
    const uchar* data = f.map(0, size);
    QByteArray copy;
    // When mapping fails, the file is read into `copy`, which has to outlive `all` because `all`
    // points into it.
    if (!data) {
        copy = f.readAll();
        data = reinterpret_cast<const uchar*>(copy.constData());
    }
    const QByteArrayView all(data, size);
    // The marker is "\0ULVEXVERSION:a.b.c.d\0"; the needle is built here so
    // that it never sits in this file's own data by itself.
    QByteArray needle("ULVEXVERSION:");
    needle.prepend('\0');
    qsizetype from = 0;
    while (true) {
        const qsizetype at = all.indexOf(needle, from);
        if (at < 0)
            return QString();
        // Resuming one byte past a rejected candidate lets a later marker still be found.
        from = at + 1;
        const qsizetype start = at + needle.size();
        qsizetype end = start;
        // Looks at most 64 bytes ahead for the closing NUL; with no NUL in that range, or at the
        // end of the file, the candidate is skipped.
        while (end < all.size() && end - start < 64 && all[end] != '\0')
            ++end;
        if (end >= all.size() || all[end] != '\0')
            continue;
        const QString version = QString::fromLatin1(all.sliced(start, end - start));
        const QStringList parts = version.split(u'.');
        bool ok = parts.size() == 4;
        for (const QString& p : parts) {
            bool isNumber = false;
            const uint n = p.toUInt(&isNumber);
            ok = ok && isNumber && n <= 0xFFFF;
        }
        if (ok)
            return version;
    }
}

// ---------------------------------------------------------------- text routines

QString UFunction::Padrao_Pesquisa(const QString& texto)
{
    // Each comma, period and listed accented letter becomes the '%' wildcard: "José" gives "Jos%".
    // Letters not in the list, such as ç or Â, are kept.
    static const QString chars = QStringLiteral(",.ÁÃÄÉÍÓÚÜáãäéíóúü");
    QString out = texto;
    for (QChar& c : out) {
        if (chars.contains(c))
            c = u'%';
    }
    return out;
}

QString UFunction::Tira_Acento(const QString& texto)
{
    QString out = texto;
    for (QChar& c : out) {
        // Uppercase letters in the list become lowercase too, so "Ébano" gives "ebano", while
        // other letters keep their case. Commas and periods become blanks.
        switch (c.unicode()) {
        case u'Á': case u'Ã': case u'Ä': case u'á': case u'ã': case u'ä':
            c = u'a';
            break;
        case u'É': case u'é':
            c = u'e';
            break;
        case u'Í': case u'í':
            c = u'i';
            break;
        case u'Ó': case u'ó':
            c = u'o';
            break;
        case u'Ú': case u'Ü': case u'ú': case u'ü':
            c = u'u';
            break;
        case u',': case u'.':
            c = u' ';
            break;
        default:
            break;
        }
    }
    return out;
}

QString UFunction::Primeira_Palavra(const QString& texto)
{
    // Text without a blank gives an empty string, even when it is a single word. The word keeps
    // its trailing blank: "\tab cd" gives "ab ".
    const qsizetype blank = texto.indexOf(u' ');
    if (blank < 0)
        return QString();
    QString first = texto.left(blank + 1);
    // Leading blanks and control characters are removed.
    qsizetype i = 0;
    while (i < first.size() && first.at(i).unicode() <= u' ')
        ++i;
    return first.mid(i);
}

QString UFunction::Resto_Texto(const QString& texto)
{
    // Everything after the first blank: "ab cd ef" gives "cd ef", and text without a blank gives
    // an empty string.
    const qsizetype blank = texto.indexOf(u' ');
    if (blank < 0)
        return QString();
    return texto.mid(blank + 1);
}

} // namespace ulvex
