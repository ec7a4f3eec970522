#pragma once

// Windows registry-export files ("REGEDIT4" and "Windows Registry Editor
// Version 5.00"): the format of ULVEX.REG and of the settings store's file.
// Only keys under HKEY_LOCAL_MACHINE and the two value kinds the program
// uses (strings and 32-bit integers) are accepted.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ulvex::reg {

struct Value {
    QString name; // empty: the key's default value ("@")
    bool isInteger = false;
    QString text;
    qint32 integer = 0;
    bool remove = false; // "Name"=-
};

struct Key {
    QString path; // below HKEY_LOCAL_MACHINE, components joined by '\'
    bool remove = false; // [-HKEY_LOCAL_MACHINE\...]
    QList<Value> values;
};

struct Document {
    QList<Key> keys;

    // Lookups ignore letter case; paths are compared after normalizePath.
    Key* findKey(const QString& path);
    const Key* findKey(const QString& path) const;
    // Returns the key, adding it (with the spelling given) when missing.
    Key& ensureKey(const QString& path);
    // Removes the key and every key below it.
    void removeKey(const QString& path);
};

Value* findValue(Key& key, const QString& name);
const Value* findValue(const Key& key, const QString& name);

// "\Software\\Ulvex\" -> "Software\Ulvex".
QString normalizePath(const QString& path);
bool samePath(const QString& a, const QString& b);

// Decodes by byte-order mark and header: UTF-16LE with BOM, UTF-8 (with or
// without BOM) for version 5.00, Windows-1252 for REGEDIT4.
QString decode(const QByteArray& bytes);

// Parses the text of an export. On failure returns nullopt and sets `error`
// to "<fileName>:<line>: <what is wrong>".
std::optional<Document> parse(const QString& text, const QString& fileName, QString* error);

// Writes a version 5.00 export, UTF-8 without BOM, LF line ends.
QByteArray write(const Document& doc);

} // namespace ulvex::reg

namespace ulvex::reg {

// Merges `changes` into `target` as an import does: keys created, values
// set or removed, key removals honoured. With `keepExisting`, values that
// already exist in `target` are left as they are.
void apply(Document& target, const Document& changes, bool keepExisting = false);

} // namespace ulvex::reg
