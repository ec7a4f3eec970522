/*
 * Maps reads and writes of keys and values onto one registry-export file through the reg
 * functions. Each read parses the whole file without locking and reports Missing, WrongKind or
 * Unreadable through Status. Each change goes through modify, which locks a separate .lock file,
 * reloads the store, lets a lambda edit the Document and replaces the file whole with QSaveFile.
 * Imports parse their data first, rename Wow6432Node paths, then merge through the same modify
 * path with reg::apply.
 */
#include "core/SettingsStore.h"

#include "core/FileLock.h"
#include "core/RegFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ulvex {

// An empty path means defaultPath, resolved once here.
SettingsStore::SettingsStore(const QString& path) : m_path(path.isEmpty() ? defaultPath() : path) {}

QString SettingsStore::defaultPath()
{
    // A non-empty ULVEX_SETTINGS wins over the per-user config folder.
    const QString env = qEnvironmentVariable("ULVEX_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/ulvex/ulvex.reg");
}

bool SettingsStore::exists() const
{
    // A directory at the path counts as no store.
    return QFileInfo(m_path).isFile();
}

SettingsStore::Status SettingsStore::load(reg::Document* doc) const
{
    QFile f(m_path);
    // A missing file gives Missing with an empty doc and leaves lastError alone; the error text is
    // set only for Unreadable.
    if (!f.exists()) {
        *doc = reg::Document();
        return Status::Missing;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("cannot read %1: %2").arg(m_path, f.errorString());
        return Status::Unreadable;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_lastError = QStringLiteral("cannot read %1: %2").arg(m_path, f.errorString());
        return Status::Unreadable;
    }
    // An empty file is an empty store (one just created to name the store).
    if (bytes.trimmed().isEmpty()) {
        *doc = reg::Document();
        return Status::Ok;
    }
    QString error;
    // Parse errors already name the store path and the line.
    auto parsed = reg::parse(reg::decode(bytes), m_path, &error);
    if (!parsed) {
        m_lastError = error;
        return Status::Unreadable;
    }
    *doc = std::move(*parsed);
    return Status::Ok;
}

SettingsStore::Status SettingsStore::read(const QString& key, const QString& name, bool integer,
                                          reg::Value* out) const
{
    reg::Document doc;
    const Status s = load(&doc);
    if (s != Status::Ok)
        return s;
    const reg::Key* k = doc.findKey(key);
    const reg::Value* v = k ? reg::findValue(*k, name) : nullptr;
    if (!v)
        return Status::Missing;
    // The kind must match the reader: readInt on a text value gives WrongKind, with no conversion.
    if (v->isInteger != integer)
        return Status::WrongKind;
    *out = *v;
    return Status::Ok;
}

SettingsStore::Status SettingsStore::readText(const QString& key, const QString& name,
                                              QString* text) const
{
    reg::Value v;
    const Status s = read(key, name, false, &v);
    if (s == Status::Ok && text)
        *text = v.text;
    return s;
}

SettingsStore::Status SettingsStore::readInt(const QString& key, const QString& name,
                                             qint32* value) const
{
    reg::Value v;
    const Status s = read(key, name, true, &v);
    if (s == Status::Ok && value)
        *value = v.integer;
    return s;
}

template <typename Fn> bool SettingsStore::modify(Fn&& change)
{
    const QFileInfo info(m_path);
    // The folder is created first, since the lock file and QSaveFile's temporary file both live
    // beside the store.
    if (!QDir().mkpath(info.absolutePath())) {
        m_lastError = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    // Read, change and replace under one lock, so that two writers at once do
    // not lose each other's values. Readers need no lock: the file is only
    // ever replaced whole.
    FileLock lock(m_path + QStringLiteral(".lock"));
    // The lock is on a separate file because the store is replaced by a new file on commit, and a
    // lock held on the old file would not cover the new one. After a timeout, lock.error() carries
    // the timeout message.
    if (!lock.locked()) {
        m_lastError = QStringLiteral("Não foi possível gravar as configurações: %1.").arg(lock.error());
        return false;
    }
    reg::Document doc;
    // Missing is accepted here: the change starts from an empty document and the write creates the
    // file.
    if (load(&doc) == Status::Unreadable)
        return false; // never overwrite a store that could not be read
    // A false return from the change leaves the file untouched. Every lambda in this file returns
    // true, so each call rewrites the file even when nothing changed, for example removeValue on
    // an unknown key.
    if (!change(doc))
        return false;
    // Unbuffered, so that a short write (disk full, size limit) is seen here:
    // a buffered QSaveFile can commit a cut-off file without reporting it.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_lastError = QStringLiteral("cannot write %1: %2").arg(m_path, out.errorString());
        return false;
    }
    const QByteArray bytes = reg::write(doc);
    // Both the count that write returns and the file's size must equal the encoded length before
    // the commit.
    if (out.write(bytes) != bytes.size() || out.size() != bytes.size()) {
        m_lastError = QStringLiteral("cannot write %1: the write was cut off").arg(m_path);
        // After cancelling, the old store file stays in place when out is destroyed.
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        m_lastError = QStringLiteral("cannot write %1: %2").arg(m_path, out.errorString());
        return false;
    }
    return true;
}

bool SettingsStore::writeText(const QString& key, const QString& name, const QString& text)
{
    return writeValue(key, name, text, std::nullopt);
}

bool SettingsStore::writeInt(const QString& key, const QString& name, qint32 value)
{
    return writeValue(key, name, std::nullopt, value);
}

bool SettingsStore::writeValue(const QString& key, const QString& name,
                               const std::optional<QString>& text, std::optional<qint32> integer)
{
    if (reg::normalizePath(key).isEmpty()) {
        m_lastError = QStringLiteral("empty key path");
        return false;
    }
    // The value is built in a separate Document and merged with apply, so an existing value of the
    // same name keeps its spelling and takes the new kind and content. When both are given, only
    // the integer is added; when neither is, the key is only created.
    return modify([&](reg::Document& doc) {
        reg::Document change;
        reg::Key& k = change.ensureKey(key);
        reg::Value v;
        v.name = name;
        if (integer) {
            v.isInteger = true;
            v.integer = *integer;
            k.values.append(v);
        } else if (text) {
            v.text = *text;
            k.values.append(v);
        }
        reg::apply(doc, change);
        return true;
    });
}

bool SettingsStore::createKey(const QString& key)
{
    if (reg::normalizePath(key).isEmpty()) {
        m_lastError = QStringLiteral("empty key path");
        return false;
    }
    return modify([&](reg::Document& doc) {
        // ensureKey leaves an existing key untouched, so creating a key twice changes nothing,
        // though the file is still rewritten.
        doc.ensureKey(key);
        return true;
    });
}

bool SettingsStore::removeValue(const QString& key, const QString& name)
{
    return modify([&](reg::Document& doc) {
        if (reg::Key* k = doc.findKey(key)) {
            // Removes every value of that name, whatever its case; a missing key is not an error.
            k->values.removeIf(
                [&](const reg::Value& v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
        }
        return true;
    });
}

bool SettingsStore::importReg(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("cannot read %1: %2").arg(file, f.errorString());
        return false;
    }
    return importRegData(f.readAll(), file);
}

bool SettingsStore::importRegData(const QByteArray& data, const QString& fileName,
                                  bool keepExisting)
{
    QString error;
    // Parsing comes before the lock, so a file with any error returns here and the store is left
    // unchanged.
    auto changes = reg::parse(reg::decode(data), fileName, &error);
    if (!changes) {
        m_lastError = error;
        return false;
    }
    // "Software\Wow6432Node\Ulvex" -> "Software\Ulvex".
    const QString wow = QStringLiteral("Software\\Wow6432Node\\");
    for (reg::Key& k : changes->keys) {
        if (k.path.startsWith(wow, Qt::CaseInsensitive))
            k.path = k.path.left(8) + k.path.mid(wow.size() - 1);
    }
    return modify([&](reg::Document& doc) {
        reg::apply(doc, *changes, keepExisting);
        return true;
    });
}

QByteArray SettingsStore::defaultsData()
{
    // Reads from the Qt resource system. An empty result stands for failure, and layDownDefaults
    // treats it that way.
    QFile f(QStringLiteral(":/ulvex/ULVEX.REG"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool SettingsStore::layDownDefaults()
{
    const QByteArray data = defaultsData();
    if (data.isEmpty()) {
        m_lastError = QStringLiteral("the built-in ULVEX.REG is missing");
        return false;
    }
    // With keepExisting set, only the keys and values the store lacks are added, and removals in
    // the defaults are ignored.
    return importRegData(data, QStringLiteral("ULVEX.REG"), true);
}

QStringList SettingsStore::keys() const
{
    reg::Document doc;
    // The status is ignored: a missing or unreadable store leaves doc empty and gives an empty
    // list.
    load(&doc);
    QStringList out;
    for (const reg::Key& k : doc.keys)
        out.append(k.path);
    return out;
}

QStringList SettingsStore::valueNames(const QString& key) const
{
    reg::Document doc;
    load(&doc);
    QStringList out;
    if (const reg::Key* k = doc.findKey(key)) {
        for (const reg::Value& v : k->values)
            out.append(v.name);
    }
    return out;
}

} // namespace ulvex
