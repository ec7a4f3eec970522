#pragma once

// Self-update without widgets: the version file's comparison, the base
// address rules, the transfer's progress texts and an HTTP download that
// writes under a temporary name and renames only a complete file.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>

class QNetworkAccessManager;
class QNetworkReply;

namespace ulvex::atualizacao {

// Four numbers of a version text: the text before the first ".", between
// the first and second, between the second and third, and whatever follows
// the last "." found; a part not found is 0 ("1.2" reads as 1.0.0.2). False,
// with `error` set, when a part is not a number.
bool splitVersion(const QString& text, std::array<quint32, 4>* parts, QString* error);
// < 0 when `a` is older than `b`, 0 when equal, > 0 when newer. Both must split.
int compareVersions(const std::array<quint32, 4>& a, const std::array<quint32, 4>& b);

// The base address as typed into the input box: trimmed, lower case, with
// "http://" put in front when it has no scheme ("https://" is kept) and "/"
// at the end. Empty stays empty.
QString normalizeBaseAddress(const QString& typed);

// Unit of a transfer of `total` bytes and its divisor.
struct Unit {
    QString name; // "bytes", "KB" or "MB"
    qint64 divisor = 1;
};
Unit unitFor(qint64 total);
// "C bytes de S bytes", or with two decimals for KB and MB.
QString progressText(qint64 count, qint64 total);

// Hex SHA-256 of a file; empty when it cannot be read.
QString sha256Of(const QString& file);

// One HTTP GET into a local file. The file appears under its name only when
// the transfer completed; a failed or aborted transfer leaves nothing.
class Download : public QObject {
    Q_OBJECT
public:
    explicit Download(QObject* parent = nullptr);
    ~Download() override;

    // Runs the transfer, processing events meanwhile. False with `error` set
    // on failure (the "não foi encontrado no servidor remoto." text when the
    // server has no such file).
    bool fetch(const QUrl& url, const QString& localFile, QString* error);
    // Ends the transfer under way with an error.
    void abort();
    bool aborted() const { return m_aborted; }

signals:
    void started(qint64 total);
    void progress(qint64 count, qint64 total);

private:
    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    bool m_aborted = false;
};

} // namespace ulvex::atualizacao
