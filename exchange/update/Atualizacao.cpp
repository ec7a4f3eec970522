/*
 * Holds the self-update helpers and the blocking downloader. splitVersion and compareVersions turn
 * version texts into four numbers and compare them in order. normalizeBaseAddress, unitFor and
 * progressText shape what the update window shows, and sha256Of hashes a downloaded archive.
 * Download::fetch streams one GET reply into a QSaveFile while a local event loop runs, emitting
 * started once and progress per chunk. It commits the file only when the reply ended without
 * error, abort or write failure. abort, called from a slot during that loop, ends the reply
 * through `m_reply`.
 */
#include "exchange/update/Atualizacao.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace ulvex::atualizacao {

bool splitVersion(const QString& text, std::array<quint32, 4>* parts, QString* error)
{
    // After trimming, each part must read as an unsigned integer no larger than 65535. So " 7 "
    // gives 7, while "", "x" and "70000" fail with the text put in `error`, which may be null.
    auto number = [&](const QString& piece, quint32* out) {
        bool ok = false;
        const uint v = piece.trimmed().toUInt(&ok);
        if (!ok || v > 65535) {
            if (error)
                *error = QStringLiteral("'%1' não é um valor inteiro válido.").arg(piece);
            return false;
        }
        *out = v;
        return true;
    };
    *parts = {0, 0, 0, 0};
    // Up to three parts before a "."; whatever follows the last "." found is
    // the fourth.
    QString rest = text.trimmed();
    for (size_t i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            break;
        if (!number(rest.left(dot), &(*parts)[i]))
            return false;
        rest = rest.mid(dot + 1);
    }
    // The last piece is always parsed, so an empty text, or one ending in ".", fails.
    return number(rest, &(*parts)[3]);
}

int compareVersions(const std::array<quint32, 4>& a, const std::array<quint32, 4>& b)
{
    for (size_t i = 0; i < 4; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

QString normalizeBaseAddress(const QString& typed)
{
    // Lower case applies to the whole address, path included.
    QString a = typed.trimmed().toLower();
    if (a.isEmpty())
        return a;
    if (!a.startsWith(QLatin1String("http://")) && !a.startsWith(QLatin1String("https://")))
        a.prepend(QLatin1String("http://"));
    if (!a.endsWith(QLatin1Char('/')))
        a.append(QLatin1Char('/'));
    return a;
}

Unit unitFor(qint64 total)
{
    // Under 1024 bytes the unit is bytes; from 1024 to 1048575 it is KB; from 1048576 up it is MB.
    if (total < 1024)
        return {QStringLiteral("bytes"), 1};
    if (total > 1048575)
        return {QStringLiteral("MB"), 1048576};
    return {QStringLiteral("KB"), 1024};
}

QString progressText(qint64 count, qint64 total)
{
    const Unit u = unitFor(total);
    if (u.divisor == 1)
        return QStringLiteral("%1 %2 de %3 %2").arg(count).arg(u.name).arg(total);
    // The default locale supplies the decimal separator. For example, 512000 of 2097152 bytes
    // gives "0.49 MB de 2.00 MB", or the same with commas in a locale that uses them.
    const QLocale locale;
    auto fmt = [&](qint64 v) { return locale.toString(double(v) / double(u.divisor), 'f', 2); };
    return QStringLiteral("%1 %2 de %3 %2").arg(fmt(count), u.name, fmt(total));
}

QString sha256Of(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The whole file is read through the hash; a read error gives an empty text rather than a
    // partial digest.
    if (!hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

Download::Download(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_manager->setCookieJar(new QNetworkCookieJar(m_manager));
    // Redirects are followed, except those from HTTPS to HTTP.
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

Download::~Download() = default;

void Download::abort()
{
    m_aborted = true;
    if (m_reply)
        m_reply->abort();
}

namespace {

QString networkError(QNetworkReply* reply)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("O servidor recusou a conexão.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Servidor não encontrado.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Tempo esgotado na conexão com o servidor.");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Transferência cancelada.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("O servidor fechou a conexão antes do fim da transferência.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Falha na conexão segura com o servidor.");
    default:
        break;
    }
    const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (http != 0)
        return QStringLiteral("O servidor respondeu com o erro HTTP %1.").arg(http);
    return QStringLiteral("Erro na transferência (código %1).").arg(int(reply->error()));
}

} // namespace

bool Download::fetch(const QUrl& url, const QString& localFile, QString* error)
{
    // QSaveFile writes to a temporary file; only commit puts it under `localFile`, and
    // cancelWriting discards it. `error` is written without a null check, so it must not be null.
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(localFile, file.errorString());
        return false;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    // A zero transfer timeout turns the timer off, so a stalled server is waited on until an abort
    // or a network error.
    request.setTransferTimeout(0);
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    bool announced = false;
    bool writeFailed = false;
    // Each chunk goes to the file as it arrives. A short write is only noted here; it decides the
    // result after the loop.
    QObject::connect(reply, &QNetworkReply::readyRead, this, [&] {
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size())
            writeFailed = true;
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, this, [&](qint64 received, qint64 total) {
        // When no total is known (0, or -1 for a reply of unknown length), neither started nor
        // progress is ever emitted.
        if (total <= 0)
            return;
        if (!announced) {
            announced = true;
            emit started(total);
        }
        emit progress(received, total);
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that already finished would leave exec waiting for a finished signal that has
    // already come.
    if (!reply->isFinished())
        loop.exec();
    // Data still unread after the last readyRead is written too.
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (!rest.isEmpty() && file.write(rest) != rest.size())
        writeFailed = true;

    const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = reply->error() == QNetworkReply::NoError && !m_aborted;
    if (!ok) {
        // A 404, whether seen as the error code or as the status, gets the not-found text with the
        // full URL.
        if (reply->error() == QNetworkReply::ContentNotFoundError || http == 404)
            *error = QStringLiteral("O arquivo \"%1\" não foi encontrado no servidor remoto.")
                         .arg(url.toString());
        else
            *error = m_aborted ? QStringLiteral("Transferência cancelada.") : networkError(reply);
    } else if (writeFailed || !file.commit()) {
        ok = false;
        *error = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(localFile, file.errorString());
    }
    if (!ok)
        file.cancelWriting();
    reply->deleteLater();
    // Cleared now, so a later abort only sets the flag and touches no reply.
    m_reply = nullptr;
    return ok;
}

} // namespace ulvex::atualizacao
