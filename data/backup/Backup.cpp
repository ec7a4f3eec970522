/*
 * Takes, checks, lists and finds office backups. take builds each backup in a hidden work folder:
 * each source is copied through the engine's backupTo, its rows are counted into a manifest, and
 * the manifest is written. checkCopies then reads the copies back, and only after that is the
 * folder renamed to its final name and old backups pruned. verify runs readManifest, checkDigests
 * and checkCopies in that order. list judges each folder from its manifest and digests alone, and
 * newest reads manifests only.
 */
#include "data/backup/Backup.h"

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "core/Version.h"
#include "sqlengine/PgArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace ulvex::backup {

using sql::Status;

namespace {

// Every backup folder name starts with this prefix; list and newest recognise backups by it.
const QString kPrefix = QStringLiteral("ulvex-");
// Suffix of the work folder while a backup is built; with a leading dot its full name is
// ".ulvex-<stamp>.parcial".
const QString kPartial = QStringLiteral(".parcial");

// Hex SHA-256 of the file's whole contents, read through the device; returns an empty string when
// the file can't be opened or read.
QString sha256Of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// Pushes a file's data, or a folder's entries, to disk with fsync; failures to open or sync are
// ignored.
void syncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A source holding "://" is treated as a server address; anything else is a file path.
bool isAddress(const QString& path)
{
    return path.contains(QLatin1String("://"));
}

// Rows of every table of the database.
Status countRows(sql::Database& db, QHash<QString, qint64>* rows)
{
    // Cleared first so a table absent from this database leaves no stale count; the first failing
    // count stops the loop with the table's name in the error.
    rows->clear();
    for (const sql::TableInfo& t : db.catalog().tables) {
        sql::ResultSet rs;
        const Status s = db.query(QStringLiteral("SELECT Count(*) FROM ") + sql::bracket(t.name), &rs);
        if (!s)
            return Status::error(QStringLiteral("Não foi possível contar os registros de %1: %2").arg(t.name, s.message()));
        rows->insert(t.name, rs.value(0, 0).toLongLong());
    }
    return {};
}

// Opens an existing database only; nothing is created when the path is missing.
std::unique_ptr<sql::Database> openFile(const QString& path, bool readOnly, Status* status)
{
    sql::OpenOptions o;
    o.create = false;
    o.readOnly = readOnly;
    return sql::Database::open(path, o, status);
}

// Table names are sorted case-insensitively so the manifest's order is stable; counts and sizes go
// out as JSON numbers (doubles), which hold integers exactly up to 2^53.
QJsonObject toJson(const Manifest& m)
{
    QJsonArray files;
    for (const Manifest::File& f : m.files) {
        QJsonObject rows;
        QStringList names = f.rows.keys();
        names.sort(Qt::CaseInsensitive);
        for (const QString& n : names)
            rows.insert(n, double(f.rows.value(n)));
        files.append(QJsonObject{{QStringLiteral("arquivo"), f.name},
                                 {QStringLiteral("origem"), f.source},
                                 {QStringLiteral("sha256"), f.sha256},
                                 {QStringLiteral("tamanho"), double(f.size)},
                                 {QStringLiteral("registros"), rows}});
    }
    return {{QStringLiteral("programa"), QStringLiteral("Ulvex")},
            {QStringLiteral("versao"), m.version},
            {QStringLiteral("data"), m.taken.toString(Qt::ISODateWithMs)},
            {QStringLiteral("arquivos"), files}};
}

Status readManifest(const QString& folder, Manifest* m)
{
    // A missing or unreadable manifest makes the whole folder unusable as a backup.
    QFile f(QDir(folder).filePath(QString::fromLatin1(kManifest)));
    if (!f.open(QIODevice::ReadOnly))
        return Status::error(QStringLiteral("A cópia %1 não tem manifesto.").arg(folder));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    const QJsonObject o = doc.object();
    const QJsonArray files = o.value(QStringLiteral("arquivos")).toArray();
    // A failed parse gives an empty object and so an empty "arquivos" array; both cases are
    // reported as a damaged manifest.
    if (err.error != QJsonParseError::NoError || files.isEmpty())
        return Status::error(QStringLiteral("O manifesto da cópia %1 está danificado.").arg(folder));
    m->version = o.value(QStringLiteral("versao")).toString();
    m->taken = QDateTime::fromString(o.value(QStringLiteral("data")).toString(), Qt::ISODateWithMs);
    m->files.clear();
    for (const QJsonValue& v : files) {
        const QJsonObject fo = v.toObject();
        Manifest::File file;
        file.name = fo.value(QStringLiteral("arquivo")).toString();
        file.source = fo.value(QStringLiteral("origem")).toString();
        file.sha256 = fo.value(QStringLiteral("sha256")).toString();
        // A missing size or count reads as -1, which no real file size matches, so checkDigests
        // rejects it.
        file.size = qint64(fo.value(QStringLiteral("tamanho")).toDouble(-1));
        const QJsonObject rows = fo.value(QStringLiteral("registros")).toObject();
        for (auto it = rows.begin(); it != rows.end(); ++it)
            file.rows.insert(it.key(), qint64(it.value().toDouble(-1)));
        // Only the two known names: a manifest never points outside its folder.
        if (file.name != QLatin1String(kMainFile) && file.name != QLatin1String(kUsersFile)
            && file.name != QLatin1String(kMainArchive) && file.name != QLatin1String(kUsersArchive))
            return Status::error(QStringLiteral("O manifesto da cópia %1 está danificado.").arg(folder));
        m->files.append(file);
    }
    return {};
}

// Size and digest of each file against the manifest.
Status checkDigests(const QString& folder, const Manifest& m)
{
    // The size is compared first, so a truncated file fails without being hashed; digests compare
    // case-insensitively, and the first mismatch is returned.
    for (const Manifest::File& f : m.files) {
        const QString path = QDir(folder).filePath(f.name);
        const QFileInfo info(path);
        if (!info.isFile())
            return Status::error(QStringLiteral("Falta o arquivo %1 na cópia %2.").arg(f.name, folder));
        if (info.size() != f.size || sha256Of(path).compare(f.sha256, Qt::CaseInsensitive) != 0)
            return Status::error(QStringLiteral("O arquivo %1 da cópia %2 está danificado: o resumo não confere com o manifesto.")
                                     .arg(f.name, folder));
    }
    return {};
}

// Declared here because take calls it before its definition further down.
Status checkCopies(const QString& folder, const Manifest& m);

bool isArchive(const QString& name)
{
    return name == QLatin1String(kMainArchive) || name == QLatin1String(kUsersArchive);
}

// The rows read from a copy against its manifest.
Status compareRows(const Manifest::File& f, const QHash<QString, qint64>& rows)
{
    // When the maps differ, the first table whose count differs is reported, with -1 for a table
    // missing from the copy. If every manifest table matches, the copy holds extra tables:
    // manifest {A:5} against copy {A:5, B:2} gives the general message.
    if (rows == f.rows)
        return {};
    for (auto it = f.rows.begin(); it != f.rows.end(); ++it) {
        if (rows.value(it.key(), -1) != it.value())
            return Status::error(QStringLiteral("%1: a tabela %2 tem %3 registros e o manifesto diz %4.")
                                     .arg(f.name, it.key())
                                     .arg(rows.value(it.key(), -1))
                                     .arg(it.value()));
    }
    return Status::error(QStringLiteral("%1: as tabelas não conferem com o manifesto.").arg(f.name));
}

QString stamp(const QDateTime& when)
{
    // Date and time with the time's digits run together, so the name carries no characters that
    // are awkward in a folder name.
    return when.toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
}

} // namespace

QString defaultFolder(const SettingsStore& store)
{
    // BackupPasta wins unless it is blank or "vazio"; otherwise "backups" beside Banco is used,
    // and an empty result means no folder when Banco is unset or a server address.
    const QString key = QString::fromLatin1(kChave);
    QString folder;
    store.readText(key, QStringLiteral("BackupPasta"), &folder);
    folder = folder.trimmed();
    if (!folder.isEmpty() && folder != QLatin1String("vazio"))
        return folder;
    QString banco;
    store.readText(key, QStringLiteral("Banco"), &banco);
    if (banco.trimmed().isEmpty() || isAddress(banco))
        return {};
    return QFileInfo(banco).absoluteDir().filePath(QStringLiteral("backups"));
}

Status take(const Options& options, QString* folderOut)
{
    auto report = [&](const QString& stage, double fraction) {
        if (options.progress)
            options.progress(stage, fraction);
    };
    if (options.destination.trimmed().isEmpty())
        return Status::error(QStringLiteral("Nenhuma pasta de cópias de segurança foi indicada."));
    // Server addresses skip the file check; they are only reached when opened below.
    for (const QString& source : {options.main, options.users}) {
        if (!isAddress(source) && !QFileInfo(source).isFile())
            return Status::error(QStringLiteral("O banco de dados %1 não existe.").arg(source));
    }
    const QDir destination(options.destination);
    if (!QDir().mkpath(destination.absolutePath()))
        return Status::error(QStringLiteral("Não foi possível criar a pasta de cópias de segurança %1.")
                                 .arg(destination.absolutePath()));
    // One time serves both the folder name and the manifest's "data".
    const QDateTime taken = QDateTime::currentDateTime();
    QString name = kPrefix + stamp(taken);
    // Steps past both a finished and an unfinished folder of the same name: if ulvex-<stamp>
    // exists, ulvex-<stamp>-2 is tried, then -3, and so on.
    for (int n = 2; destination.exists(name) || destination.exists(QLatin1Char('.') + name + kPartial); ++n)
        name = kPrefix + stamp(taken) + QStringLiteral("-%1").arg(n);
    // Built under a hidden name; it takes its real name once checked.
    const QString work = destination.filePath(QLatin1Char('.') + name + kPartial);
    if (!QDir().mkdir(work))
        return Status::error(QStringLiteral("Não é possível gravar na pasta de cópias de segurança %1.")
                                 .arg(destination.absolutePath()));
    // Every failure after this point removes the work folder, so a failed run leaves neither a
    // final nor an unfinished folder.
    auto fail = [&](const Status& s) {
        QDir(work).removeRecursively();
        return s;
    };

    Manifest manifest;
    manifest.version = QString::fromLatin1(programVersion());
    manifest.taken = taken;
    // A server database is copied as a .dump archive and a file as a .db copy; the names chosen
    // here are the only ones readManifest accepts.
    const QList<std::pair<QString, const char*>> sources = {
        {options.main, isAddress(options.main) ? kMainArchive : kMainFile},
        {options.users, isAddress(options.users) ? kUsersArchive : kUsersFile}};
    int index = 0;
    for (const auto& [source, fileName] : sources) {
        Manifest::File file;
        file.name = QString::fromLatin1(fileName);
        file.source = isAddress(source) ? source : QFileInfo(source).absoluteFilePath();
        const QString copy = QDir(work).filePath(file.name);
        Status s;
        std::unique_ptr<sql::Database> db = openFile(source, false, &s);
        if (!db)
            return fail(s);
        const QString stage = QStringLiteral("Copiando %1").arg(isAddress(source) ? source : QFileInfo(source).fileName());
        bool held = false;
        s = db->backupTo(
            copy,
            [&](qint64 done, qint64 total) {
                // Each of the two sources fills half the bar: the second source half done gives (1
                // + 0.5) / 2 = 0.75.
                report(stage, (index + (total > 0 ? double(done) / double(total) : 0.0)) / 2.0);
            },
            [&] { return countRows(*db, &file.rows); }, &held);
        if (!s)
            return fail(s);
        // The source is closed before the copy is reopened, synced and hashed.
        db.reset();
        if (!held) {
            // No snapshot to count in: the copy's own rows go to the manifest.
            std::unique_ptr<sql::Database> c = openFile(copy, true, &s);
            if (!c || !(s = countRows(*c, &file.rows)))
                return fail(s);
        }
        // Synced before the size and digest are read, so the manifest describes the bytes that
        // reached disk.
        syncPath(copy, false);
        file.size = QFileInfo(copy).size();
        file.sha256 = sha256Of(copy);
        manifest.files.append(file);
        ++index;
    }
    {
        // QSaveFile writes to a temporary file and replaces the target only on commit; a short
        // write or a failed commit fails the whole backup.
        QSaveFile out(QDir(work).filePath(QString::fromLatin1(kManifest)));
        const QByteArray bytes = QJsonDocument(toJson(manifest)).toJson();
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return fail(Status::error(QStringLiteral("Não foi possível gravar o manifesto em %1: %2")
                                          .arg(work, out.errorString())));
    }
    // Progress reaches 1.0 before the read-back check, which reports no fraction of its own.
    report(QStringLiteral("Verificando a cópia"), 1.0);
    // The digests were just taken from these files: the check reads them back
    // through the engine.
    if (const Status s = checkCopies(work, manifest); !s)
        return fail(Status::error(QStringLiteral("A cópia de segurança não passou na verificação: %1").arg(s.message())));
    // The rename is what makes the backup count; until then list shows it as "incompleta".
    const QString final = destination.filePath(name);
    if (!QDir().rename(work, final))
        return fail(Status::error(QStringLiteral("Não foi possível dar nome à cópia %1.").arg(final)));
    // Syncing the destination folder makes the renamed entry durable.
    syncPath(destination.absolutePath(), true);
    if (folderOut)
        *folderOut = final;

    // Old backups go only now that the new one checked out.
    if (options.keep > 0) {
        // list is newest first, so the first `keep` non-incomplete folders stay; damaged folders
        // count toward `keep`. With keep 3, the fourth and later ones are removed, and removal
        // failures are ignored.
        const QList<Info> all = list(destination.absolutePath());
        int kept = 0;
        for (const Info& b : all) {
            if (b.state == QLatin1String("incompleta"))
                continue;
            if (++kept > options.keep)
                QDir(b.folder).removeRecursively();
        }
    }
    return {};
}

namespace {

// The engine's integrity check and the rows of each copy against the manifest.
Status checkCopies(const QString& folder, const Manifest& m)
{
    // Archives are checked by reading them whole through sql::archiveRows; database files are
    // opened read-only, run through the integrity check (up to three problems are quoted) and
    // counted. Both kinds are then compared with the manifest's rows.
    for (const Manifest::File& f : m.files) {
        const QString path = QDir(folder).filePath(f.name);
        Status s;
        if (isArchive(f.name)) {
            // An archive reads whole through pg_restore, with the rows of
            // the manifest.
            QHash<QString, qint64> rows;
            if (s = sql::archiveRows(path, &rows); !s)
                return Status::error(QStringLiteral("%1: %2").arg(f.name, s.message()));
            if (Status r = compareRows(f, rows); !r)
                return r;
            continue;
        }
        std::unique_ptr<sql::Database> db = openFile(path, true, &s);
        if (!db)
            return s;
        QStringList problems;
        if (s = db->integrityCheck(&problems); !s)
            return Status::error(QStringLiteral("%1: %2").arg(f.name, s.message()));
        if (!problems.isEmpty())
            return Status::error(QStringLiteral("%1 não passou na verificação de integridade: %2")
                                     .arg(f.name, problems.mid(0, 3).join(QStringLiteral("; "))));
        QHash<QString, qint64> rows;
        if (s = countRows(*db, &rows); !s)
            return s;
        if (Status r = compareRows(f, rows); !r)
            return r;
    }
    return {};
}

} // namespace

Status verify(const QString& folder, Manifest* manifestOut)
{
    Manifest m;
    // The cheap checks come first: a bad manifest or digest is refused before any copy is opened
    // through the engine.
    if (Status s = readManifest(folder, &m); !s)
        return s;
    if (Status s = checkDigests(folder, m); !s)
        return s;
    if (Status s = checkCopies(folder, m); !s)
        return s;
    // manifestOut is filled only when every check passed.
    if (manifestOut)
        *manifestOut = m;
    return {};
}

QList<Info> list(const QString& destination)
{
    QList<Info> out;
    const QDir dir(destination);
    // Hidden entries are included so unfinished ".ulvex-…parcial" folders are listed too.
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        const QString n = e.fileName();
        const bool partial = n.startsWith(QLatin1Char('.') + kPrefix) && n.endsWith(kPartial);
        if (!n.startsWith(kPrefix) && !partial)
            continue;
        Info info;
        info.folder = e.absoluteFilePath();
        // Size sums only the files directly inside the folder.
        for (const QFileInfo& f : QDir(info.folder).entryInfoList(QDir::Files))
            info.size += f.size();
        Manifest m;
        if (partial) {
            info.state = QStringLiteral("incompleta");
            info.taken = e.lastModified();
        } else if (Status s = readManifest(info.folder, &m); !s) {
            info.state = QStringLiteral("danificada: ") + s.message();
            info.taken = e.lastModified();
        } else {
            info.taken = m.taken;
            // Only the digests are checked here; the engine's integrity and row checks are left to
            // verify.
            const Status d = checkDigests(info.folder, m);
            info.sound = d.ok();
            info.state = d ? QStringLiteral("verificada") : QStringLiteral("danificada: ") + d.message();
        }
        out.append(info);
    }
    // Sorted by time, newest first; take's pruning relies on this order.
    std::sort(out.begin(), out.end(), [](const Info& a, const Info& b) { return a.taken > b.taken; });
    return out;
}

QDateTime newest(const QString& destination)
{
    // From the manifests alone: this runs at every start.
    QDateTime best;
    const QDir dir(destination);
    // The "ulvex-*" pattern without QDir::Hidden leaves out unfinished folders; digests are not
    // checked here.
    for (const QString& n : dir.entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        Manifest m;
        if (readManifest(dir.filePath(n), &m) && m.taken.isValid() && (!best.isValid() || m.taken > best))
            best = m.taken;
    }
    return best;
}

} // namespace ulvex::backup
