#pragma once

// File-based stand-in for the machine-wide settings key (the registry under
// HKEY_LOCAL_MACHINE). Key paths and value names match without regard to
// letter case; the spelling first written is kept. Values are texts or 32-bit
// integers. The file is a registry export (version 5.00, UTF-8), rewritten
// atomically under a lock file on every change, so concurrent writers do not
// lose each other's values and a cut-off write leaves the old file intact.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ulvex {

namespace reg {
struct Document;
struct Value;
}

class SettingsStore {
public:
    enum class Status {
        Ok,
        Missing,    // no such key or value (or no store file yet)
        WrongKind,  // the value is of the other kind
        Unreadable, // the file cannot be read or is not a valid store
    };

    // `path` empty: defaultPath().
    explicit SettingsStore(const QString& path = QString());

    // $ULVEX_SETTINGS, else <user config folder>/ulvex/ulvex.reg.
    static QString defaultPath();

    const QString& path() const { return m_path; }
    // Whether the store file exists (first start lays one down).
    bool exists() const;

    Status readText(const QString& key, const QString& name, QString* text) const;
    Status readInt(const QString& key, const QString& name, qint32* value) const;

    // Writers create the key when missing. They return false and set
    // lastError() on failure; the old file is then left as it was.
    bool writeText(const QString& key, const QString& name, const QString& text);
    bool writeInt(const QString& key, const QString& name, qint32 value);
    // One change that creates the key and writes the text and/or the integer
    // given (both: the integer is what stays, as after two writes in a row).
    bool writeValue(const QString& key, const QString& name, const std::optional<QString>& text,
                    std::optional<qint32> integer);
    bool createKey(const QString& key);
    bool removeValue(const QString& key, const QString& name);

    // Loads a registry-export file into the store (values it names are
    // overwritten, as an import does). Errors name the file and the line;
    // nothing is changed when the file has any error. Keys exported from the
    // 32-bit view of a 64-bit Windows (Software\Wow6432Node\...) are taken
    // as the keys they stand for.
    bool importReg(const QString& file);
    bool importRegData(const QByteArray& data, const QString& fileName, bool keepExisting = false);

    // Imports the shipped initial values (:/ulvex/ULVEX.REG), adding only the
    // values the store does not hold yet.
    bool layDownDefaults();
    static QByteArray defaultsData();

    // Key paths and their value names, spelled as stored.
    QStringList keys() const;
    QStringList valueNames(const QString& key) const;

    const QString& lastError() const { return m_lastError; }

private:
    // Reads the file into `doc`; Missing when there is no file yet.
    Status load(reg::Document* doc) const;
    // One value of the kind asked for (integer or text).
    Status read(const QString& key, const QString& name, bool integer, reg::Value* out) const;
    template <typename Fn> bool modify(Fn&& change);

    QString m_path;
    mutable QString m_lastError;
};

} // namespace ulvex
