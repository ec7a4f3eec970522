// The settings store: case of keys and names, value kinds, missing and
// unreadable readings, atomic writes, registry-export import, two writers.

#include "core/RegFormat.h"
#include "core/SettingsStore.h"
#include "core/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ulvex::SettingsStore;
using Status = SettingsStore::Status;

// Exercises SettingsStore, a file-backed store kept in the registry-export text format. Keys and
// value names match without regard to case, the first spelling written is kept, and values are
// either text or 32-bit integers. Reads report Ok, Missing, WrongKind or Unreadable, and writes
// are checked to be all-or-nothing under a file-size limit, a read-only folder and a lock held
// elsewhere. importReg and importRegData accept REGEDIT4 and version 5 exports in several
// encodings and reject malformed ones with file:line errors. Registering Status as a metatype lets
// it serve as a data column.
Q_DECLARE_METATYPE(SettingsStore::Status)

namespace {

// The key most tests write. On disk it appears under HKEY_LOCAL_MACHINE, as
// storeFileIsARegistryExport shows.
const QString kKey = QStringLiteral("Software\\Ulvex");

// Returns the file's bytes, or an empty array when the file cannot be opened, so a missing file
// compares equal to an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces any earlier content. The size comparison catches a short write.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The WriteBom flag makes the output start with the byte-order mark FF FE, followed by the text in
// little-endian UTF-16.
QByteArray utf16leWithBom(const QString& text)
{
    QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return enc(text);
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private:
    // Created once per test object and shared by all tests. Files that a test leaves besides
    // ulvex.reg, such as the lock, "ro" and "arquivo", stay until the object is destroyed.
    QTemporaryDir m_dir;
    // Builds a path inside the shared folder. The default name is the main store; other names give
    // side paths next to it.
    QString storePath(const QString& name = QStringLiteral("ulvex.reg")) const
    {
        return m_dir.filePath(name);
    }

private slots:
    // Runs before every test function and every data row, deleting the store so each starts with
    // no file.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(storePath());
    }

    void defaultPathFromEnvironment()
    {
        // ULVEX_SETTINGS overrides both defaultPath and the path of a default-constructed store.
        // It is unset before the fallback check so later tests see the default path.
        qputenv("ULVEX_SETTINGS", "/tmp/elsewhere/ulvex.reg");
        QCOMPARE(SettingsStore::defaultPath(), QStringLiteral("/tmp/elsewhere/ulvex.reg"));
        QCOMPARE(SettingsStore().path(), QStringLiteral("/tmp/elsewhere/ulvex.reg"));
        qunsetenv("ULVEX_SETTINGS");
        QVERIFY(SettingsStore::defaultPath().endsWith(QStringLiteral("/ulvex/ulvex.reg")));
    }

    // Each row writes with one spelling and reads with another. The accented row shows case
    // folding covers ç/Ç and ã/Ã. The last row shows leading, trailing and doubled backslashes are
    // ignored, so "\Software\Ulvex\" and "Software\\Ulvex" name one key.
    void caseOfKeysAndNames_data()
    {
        QTest::addColumn<QString>("writeKey");
        QTest::addColumn<QString>("writeName");
        QTest::addColumn<QString>("readKey");
        QTest::addColumn<QString>("readName");
        QTest::newRow("same") << "Software\\Ulvex" << "Banco" << "Software\\Ulvex" << "Banco";
        QTest::newRow("key lower") << "Software\\Ulvex" << "Banco" << "Software\\ulvex" << "Banco";
        QTest::newRow("key upper") << "Software\\ulvex" << "Log" << "SOFTWARE\\ULVEX" << "Log";
        QTest::newRow("name mixed") << "Software\\Ulvex" << "Form_Cad_Pavd_Painel_Dados"
                                    << "Software\\Ulvex" << "Form_Cad_PAVD_Painel_Dados";
        QTest::newRow("accented name") << "Software\\Ulvex" << "Configuração"
                                       << "Software\\Ulvex" << "CONFIGURAÇÃO";
        QTest::newRow("separators") << "\\Software\\Ulvex\\" << "Img" << "Software\\\\Ulvex" << "Img";
    }
    void caseOfKeysAndNames()
    {
        QFETCH(QString, writeKey);
        QFETCH(QString, writeName);
        QFETCH(QString, readKey);
        QFETCH(QString, readName);
        SettingsStore store(storePath());
        // On failure, lastError is printed to show why the write was refused.
        QVERIFY2(store.writeText(writeKey, writeName, QStringLiteral("valor")), qPrintable(store.lastError()));
        QString text;
        QCOMPARE(store.readText(readKey, readName, &text), Status::Ok);
        QCOMPARE(text, QStringLiteral("valor"));
        // A second write through the other spelling replaces the one value.
        QVERIFY(store.writeText(readKey, readName, QStringLiteral("outro")));
        // One key and one value after writing through both spellings proves they resolve to the
        // same entry.
        QCOMPARE(store.keys().size(), 1);
        QCOMPARE(store.valueNames(writeKey).size(), 1);
        QCOMPARE(store.readText(writeKey, writeName, &text), Status::Ok);
        QCOMPARE(text, QStringLiteral("outro"));
    }

    // The second write changes the value (2 is read back), but the key and the name keep the
    // spelling of the first write.
    void firstSpellingIsKept()
    {
        SettingsStore store(storePath());
        QVERIFY(store.writeInt(QStringLiteral("Software\\Ulvex"), QStringLiteral("Form_Cad_Pavd_Painel_Dados"), 1));
        QVERIFY(store.writeInt(QStringLiteral("SOFTWARE\\ulvex"), QStringLiteral("FORM_CAD_PAVD_PAINEL_DADOS"), 2));
        QCOMPARE(store.keys(), QStringList{QStringLiteral("Software\\Ulvex")});
        QCOMPARE(store.valueNames(kKey), QStringList{QStringLiteral("Form_Cad_Pavd_Painel_Dados")});
        qint32 v = 0;
        QCOMPARE(store.readInt(kKey, QStringLiteral("form_cad_pavd_painel_dados"), &v), Status::Ok);
        QCOMPARE(v, 2);
    }

    // Each row names one of the values written below and the status that readText and readInt give
    // for it. Reading text from an integer, or an integer from text, gives WrongKind rather than a
    // conversion. 2147483647 is the largest qint32.
    void kindsAndReadings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Status>("textStatus");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Status>("intStatus");
        QTest::addColumn<int>("value");
        QTest::newRow("text") << "Banco" << Status::Ok << "/dados/ulvex.db" << Status::WrongKind << 0;
        QTest::newRow("empty text") << "Vazia" << Status::Ok << "" << Status::WrongKind << 0;
        QTest::newRow("integer") << "RelCor" << Status::WrongKind << "" << Status::Ok << 1;
        QTest::newRow("negative") << "Menos" << Status::WrongKind << "" << Status::Ok << -1;
        QTest::newRow("largest") << "Maior" << Status::WrongKind << "" << Status::Ok << 2147483647;
        QTest::newRow("missing") << "Nada" << Status::Missing << "" << Status::Missing << 0;
    }
    void kindsAndReadings()
    {
        QFETCH(QString, name);
        QFETCH(Status, textStatus);
        QFETCH(QString, text);
        QFETCH(Status, intStatus);
        QFETCH(int, value);
        SettingsStore store(storePath());
        QVERIFY(store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("/dados/ulvex.db")));
        // An empty QString is stored as empty text, not as a missing value: the "empty text" row
        // reads Ok with "".
        QVERIFY(store.writeText(kKey, QStringLiteral("Vazia"), QString()));
        QVERIFY(store.writeInt(kKey, QStringLiteral("RelCor"), 1));
        QVERIFY(store.writeInt(kKey, QStringLiteral("Menos"), -1));
        QVERIFY(store.writeInt(kKey, QStringLiteral("Maior"), 2147483647));

        // Outputs are compared only when the status is Ok, so nothing is asserted about what a
        // failing read does to them.
        QString t = QStringLiteral("unchanged");
        const Status ts = store.readText(kKey, name, &t);
        QCOMPARE(ts, textStatus);
        if (ts == Status::Ok)
            QCOMPARE(t, text);
        qint32 v = 0;
        const Status is = store.readInt(kKey, name, &v);
        QCOMPARE(is, intStatus);
        if (is == Status::Ok)
            QCOMPARE(v, value);
    }

    // A missing file reads as Missing, not Unreadable, and reads accept a null output pointer.
    // Writing another key creates the file, but kKey stays missing.
    void missingKeyAndMissingFile()
    {
        SettingsStore store(storePath());
        QVERIFY(!store.exists());
        QCOMPARE(store.readText(kKey, QStringLiteral("Banco"), nullptr), Status::Missing);
        QVERIFY(store.writeText(QStringLiteral("Software\\Outra"), QStringLiteral("Banco"), QStringLiteral("x")));
        QVERIFY(store.exists());
        QCOMPARE(store.readText(kKey, QStringLiteral("Banco"), nullptr), Status::Missing);
        QCOMPARE(store.readInt(kKey, QStringLiteral("Banco"), nullptr), Status::Missing);
    }

    // An empty file (made to name the store, say for ULVEX_SETTINGS) is an
    // empty store: nothing in it, and the first write fills it.
    void emptyFileIsAnEmptyStore()
    {
        // A zero-byte file at the store path.
        writeFile(storePath(), QByteArray());
        SettingsStore store(storePath());
        QCOMPARE(store.readText(kKey, QStringLiteral("Banco"), nullptr), Status::Missing);
        QVERIFY(store.keys().isEmpty());
        QVERIFY(store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("x.db")));
        QString banco;
        QCOMPARE(store.readText(kKey, QStringLiteral("Banco"), &banco), Status::Ok);
        QCOMPARE(banco, QStringLiteral("x.db"));
    }

    void unreadableStore_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Both rows make the whole file unreadable, so even a name that is not in it, such as
        // RelCor, reads Unreadable rather than Missing.
        QTest::newRow("garbage") << QByteArray("\x01\x02 not a store");
        QTest::newRow("broken line") << QByteArray("Windows Registry Editor Version 5.00\n\n"
                                                   "[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\n"
                                                   "\"Banco\"=\"sem fim\n");
    }
    void unreadableStore()
    {
        QFETCH(QByteArray, content);
        writeFile(storePath(), content);
        SettingsStore store(storePath());
        QCOMPARE(store.readText(kKey, QStringLiteral("Banco"), nullptr), Status::Unreadable);
        QCOMPARE(store.readInt(kKey, QStringLiteral("RelCor"), nullptr), Status::Unreadable);
        // A store that cannot be read is never overwritten.
        QVERIFY(!store.writeInt(kKey, QStringLiteral("RelCor"), 1));
        QVERIFY(!store.lastError().isEmpty());
        // The file's bytes are exactly what the test wrote, so the refused write touched nothing.
        QCOMPARE(readAll(storePath()), content);
    }

    // A directory at the store path reads as Unreadable and refuses writes.
    void storeIsADirectory()
    {
        QVERIFY(QDir().mkpath(storePath(QStringLiteral("pasta.reg"))));
        SettingsStore store(storePath(QStringLiteral("pasta.reg")));
        QCOMPARE(store.readText(kKey, QStringLiteral("Banco"), nullptr), Status::Unreadable);
        QVERIFY(!store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("x")));
    }

    // Each text holds something the file format must escape or keep: backslashes, quotes,
    // non-ASCII letters and €, CR LF and a bare LF, text that looks like a key line or a dword
    // line, and blanks at both ends.
    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("windows path") << "C:\\Dados\\Ulvex\\";
        QTest::newRow("quotes") << "diz \"olá\" e \\\" fim";
        QTest::newRow("accents") << "Não Outorgadas ÇÃÕ ü €";
        QTest::newRow("line breaks") << "linha 1\r\nlinha 2\nlinha 3";
        QTest::newRow("brackets") << "[HKEY_LOCAL_MACHINE\\x]\n\"a\"=dword:1";
        QTest::newRow("blanks") << "  dois  ";
    }
    void textsRoundTrip()
    {
        QFETCH(QString, text);
        SettingsStore store(storePath());
        QVERIFY(store.writeText(kKey, QStringLiteral("Texto"), text));
        // The Depois value written after the text must still read back as 7, so the escaped text
        // did not spill into the next entry.
        QVERIFY(store.writeInt(kKey, QStringLiteral("Depois"), 7));
        QString back;
        QCOMPARE(store.readText(kKey, QStringLiteral("Texto"), &back), Status::Ok);
        QCOMPARE(back, text);
        qint32 v = 0;
        QCOMPARE(store.readInt(kKey, QStringLiteral("Depois"), &v), Status::Ok);
        QCOMPARE(v, 7);
    }

    void removeValueAndCreateKey()
    {
        SettingsStore store(storePath());
        // createKey makes a key with no values, and keys() lists it.
        QVERIFY(store.createKey(QStringLiteral("Software\\Ulvex\\Vazia")));
        QVERIFY(store.keys().contains(QStringLiteral("Software\\Ulvex\\Vazia")));
        QVERIFY(store.writeInt(kKey, QStringLiteral("X"), 1));
        // removeValue matches the name without regard to case: "x" removes "X".
        QVERIFY(store.removeValue(kKey, QStringLiteral("x")));
        QCOMPARE(store.readInt(kKey, QStringLiteral("X"), nullptr), Status::Missing);
    }

    // The write is cut off by a file-size limit: the old file must stay whole.
    void cutOffWriteKeepsOldFile()
    {
        SettingsStore store(storePath());
        QVERIFY(store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("/dados/ulvex.db")));
        const QByteArray before = readAll(storePath());

        // SIGXFSZ is ignored because its default action ends the process; ignored, a write past
        // the limit simply fails and the store can report it.
        struct rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = old;
        // 64 bytes is less than the header and key line already take, so rewriting the store with
        // a 4000-character value cannot be finished.
        tight.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        const bool written = store.writeText(kKey, QStringLiteral("Grande"), QString(4000, u'x'));
        // The limit and the handler are restored before any check, so a failing QVERIFY cannot
        // leave them in force for later tests.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written);
        QVERIFY(!store.lastError().isEmpty());
        QCOMPARE(readAll(storePath()), before);
        // No temporary file is left beside it.
        const QStringList left = QDir(m_dir.path()).entryList({QStringLiteral("ulvex.reg*")}, QDir::Files);
        QCOMPARE(left, (QStringList{QStringLiteral("ulvex.reg"), QStringLiteral("ulvex.reg.lock")}));
    }

    // A folder the user may not write to: the write fails and the old file
    // stays. The superuser (as CI runs) is not held back by permissions, so
    // then the write is tried by a child process that dropped to "nobody".
    void readOnlyFolderKeepsOldFile()
    {
        const QString folder = m_dir.filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(folder));
        SettingsStore store(folder + QStringLiteral("/ulvex.reg"));
        QVERIFY(store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("a")));
        const QByteArray before = readAll(store.path());
        // Read and search only, for everyone: files in the folder can be opened, but none can be
        // created, removed or renamed.
        const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(folder, readOnly));
        int written = -1;
        // Without root, the owner's missing write permission is enough to make the write fail.
        if (geteuid() != 0) {
            written = store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("b")) ? 1 : 0;
        } else {
            // The temporary folders above must let "nobody" through.
            for (QString up = folder; up != QDir::tempPath() && up.size() > 1; up = QFileInfo(up).absolutePath())
                ::chmod(QFile::encodeName(up).constData(), up == folder ? 0555 : 0755);
            const struct passwd* nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // Supplementary groups and the gid are dropped before the uid, because after
                // setuid the process may no longer change them. Exit code 3 marks this failure.
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                    ::_exit(3);
                SettingsStore asNobody(folder + QStringLiteral("/ulvex.reg"));
                ::_exit(asNobody.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("b")) ? 1 : 0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            written = WEXITSTATUS(status);
            QVERIFY2(written != 3, "could not become nobody");
        }
        // Owner write permission is restored before the checks, so the temporary folder can be
        // removed even if a check fails.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(written, 0);
        QCOMPARE(readAll(store.path()), before);
    }

    // A writer that keeps the store's lock (a hung workstation) makes a write
    // fail after a while with a clear message, instead of waiting forever.
    void lockHeldTooLong()
    {
        SettingsStore store(storePath());
        QVERIFY(store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("a")));
        // The helper is started in hold mode on the lock file for 30 s. Waiting for its "travado"
        // line makes sure the lock is held before the write starts.
        QProcess holder;
        holder.start(QStringLiteral(APPCORE_WRITER),
                     {QStringLiteral("hold"), storePath() + QStringLiteral(".lock"), QStringLiteral("30"), QStringLiteral("-")});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine(), QByteArray("travado\n"));
        // This write must give up with an error while the holder still has the lock.
        const bool written = store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("b"));
        // Ends the holder before the checks, so it does not outlive the test.
        holder.kill();
        holder.waitForFinished();
        QVERIFY(!written);
        QVERIFY2(store.lastError().contains(QStringLiteral("está travado por outro programa")), qPrintable(store.lastError()));
        QString banco;
        // The value written before the hold is still there, so the failed write changed nothing.
        QCOMPARE(store.readText(kKey, QStringLiteral("Banco"), &banco), Status::Ok);
        QCOMPARE(banco, QStringLiteral("a"));
    }

    void unwritableLocation()
    {
        // A file stands where the store's folder should be.
        writeFile(m_dir.filePath(QStringLiteral("arquivo")), "x");
        // The path's parent is a regular file, so no folder can be made for the store and the
        // write fails with an error.
        SettingsStore store(m_dir.filePath(QStringLiteral("arquivo/ulvex.reg")));
        QVERIFY(!store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("a")));
        QVERIFY(!store.lastError().isEmpty());
    }

    void storeFileIsARegistryExport()
    {
        SettingsStore store(storePath());
        QVERIFY(store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("C:\\a \"b\"")));
        QVERIFY(store.writeInt(kKey, QStringLiteral("RelCor"), 0xC0DCC0));
        // The expected bytes spell out the format. There is a version 5 header, a blank line, and
        // keys under HKEY_LOCAL_MACHINE. Text has backslashes doubled and quotes escaped. Integers
        // are written as dword with eight lower-case hex digits (0xC0DCC0 → 00c0dcc0), and lines
        // end in LF.
        QCOMPARE(readAll(storePath()),
                 QByteArray("Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\n"
                            "\"Banco\"=\"C:\\\\a \\\"b\\\"\"\n"
                            "\"RelCor\"=dword:00c0dcc0\n"));
    }

    // The same body is encoded four ways. It contains a ';' comment line, upper-case SOFTWARE,
    // escaped backslashes and quotes, a euro sign, blanks around '=', an '@' default value and a
    // subkey.
    void importBothFormats_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QString body = QStringLiteral(
            "\r\n; comentário\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ulvex]\r\n"
            "\"Banco\"=\"C:\\\\Dados\\\\Ulvex.mdb\"\r\n"
            "\"Nome\"=\"Fiscalização \\\"Norte\\\"\"\r\n"
            "\"Preco\"=\"€ 5\"\r\n"
            "\"Frm_Cad_Cla_Painel_Dados\"=dword:00c0dcc0\r\n"
            "\"Negativo\" = dword:FFFFFFFF\r\n"
            "@=\"padrão\"\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Ulvex\\Sub]\r\n"
            "\"Texto\"=\"a\"\r\n");
        // toWindows1252 turns € and the accented letters into single bytes under the REGEDIT4
        // header.
        QTest::newRow("REGEDIT4 Windows-1252")
            << (QByteArray("REGEDIT4") + ulvex::toWindows1252(body));
        QTest::newRow("version 5 UTF-16LE")
            << utf16leWithBom(QStringLiteral("Windows Registry Editor Version 5.00") + body);
        QTest::newRow("version 5 UTF-8 BOM")
            << (QByteArray("\xEF\xBB\xBF") + QStringLiteral("Windows Registry Editor Version 5.00").toUtf8()
                + body.toUtf8());
        // The same UTF-8 text with bare LF line ends, and no byte-order mark.
        QTest::newRow("version 5 UTF-8 LF")
            << (QStringLiteral("Windows Registry Editor Version 5.00") + body).toUtf8().replace("\r\n", "\n");
    }
    void importBothFormats()
    {
        QFETCH(QByteArray, file);
        const QString regPath = m_dir.filePath(QStringLiteral("import.reg"));
        writeFile(regPath, file);
        SettingsStore store(storePath());
        // The existing lower-case "banco" makes the import's "Banco" update it while keeping the
        // first spelling.
        QVERIFY(store.writeText(kKey, QStringLiteral("banco"), QStringLiteral("antigo")));
        QVERIFY2(store.importReg(regPath), qPrintable(store.lastError()));
        QString t;
        QCOMPARE(store.readText(kKey, QStringLiteral("Banco"), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("C:\\Dados\\Ulvex.mdb"));
        QCOMPARE(store.valueNames(kKey).first(), QStringLiteral("banco")); // first spelling kept
        QCOMPARE(store.readText(kKey, QStringLiteral("Nome"), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("Fiscalização \"Norte\""));
        QCOMPARE(store.readText(kKey, QStringLiteral("preco"), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("€ 5"));
        // An empty name reads the value given as "@" in the file.
        QCOMPARE(store.readText(kKey, QString(), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("padrão"));
        qint32 v = 0;
        QCOMPARE(store.readInt(kKey, QStringLiteral("Frm_Cad_Cla_Painel_Dados"), &v), Status::Ok);
        // 0xC0DCC0 = 192·65536 + 220·256 + 192 = 12639424.
        QCOMPARE(v, 12639424);
        QCOMPARE(store.readInt(kKey, QStringLiteral("Negativo"), &v), Status::Ok);
        // FFFFFFFF taken as a signed 32-bit value is -1.
        QCOMPARE(v, -1);
        // The subkey is found with the key path in lower case.
        QCOMPARE(store.readText(QStringLiteral("software\\ulvex\\sub"), QStringLiteral("texto"), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("a"));
    }

    void importRemovals()
    {
        SettingsStore store(storePath());
        QVERIFY(store.writeText(kKey, QStringLiteral("Apagar"), QStringLiteral("x")));
        QVERIFY(store.writeText(kKey, QStringLiteral("Manter"), QStringLiteral("y")));
        QVERIFY(store.writeText(QStringLiteral("Software\\Ulvex\\Velha\\Funda"), QStringLiteral("z"), QStringLiteral("z")));
        // "apagar"=- removes the value stored as Apagar, matching without case. [-…\Velha] removes
        // that key and everything under it, so Velha\Funda is gone.
        QVERIFY(store.importRegData("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\r\n\"apagar\"=-\r\n"
                                    "\r\n[-HKEY_LOCAL_MACHINE\\Software\\Ulvex\\Velha]\r\n",
                                    QStringLiteral("x.reg")));
        QCOMPARE(store.readText(kKey, QStringLiteral("Apagar"), nullptr), Status::Missing);
        QCOMPARE(store.readText(kKey, QStringLiteral("Manter"), nullptr), Status::Ok);
        QCOMPARE(store.keys(), QStringList{QStringLiteral("Software\\Ulvex")});
    }

    void importFromTheWindows32BitView()
    {
        SettingsStore store(storePath());
        // The WOW6432Node segment is dropped, so the value lands at SOFTWARE\Ulvex. Since the
        // store was empty, the import's spelling is the one kept, and kKey still finds it without
        // regard to case.
        QVERIFY(store.importRegData("Windows Registry Editor Version 5.00\r\n\r\n"
                                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Ulvex]\r\n"
                                    "\"Banco\"=\"C:\\\\Ulvex\\\\Ulvex.mdb\"\r\n",
                                    QStringLiteral("export.reg")));
        QString t;
        QCOMPARE(store.readText(kKey, QStringLiteral("Banco"), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("C:\\Ulvex\\Ulvex.mdb"));
        QCOMPARE(store.keys(), QStringList{QStringLiteral("SOFTWARE\\Ulvex")});
    }

    // giveText and giveInt choose which parts writeValue receives. With both, the integer is what
    // gets stored, so text reads WrongKind; with neither, only the key is created.
    void writeValueInOneChange_data()
    {
        QTest::addColumn<bool>("giveText");
        QTest::addColumn<bool>("giveInt");
        QTest::addColumn<Status>("textStatus");
        QTest::addColumn<Status>("intStatus");
        QTest::newRow("text") << true << false << Status::Ok << Status::WrongKind;
        QTest::newRow("integer") << false << true << Status::WrongKind << Status::Ok;
        QTest::newRow("both") << true << true << Status::WrongKind << Status::Ok;
        QTest::newRow("neither: key only") << false << false << Status::Missing << Status::Missing;
    }
    void writeValueInOneChange()
    {
        QFETCH(bool, giveText);
        QFETCH(bool, giveInt);
        QFETCH(Status, textStatus);
        QFETCH(Status, intStatus);
        SettingsStore store(storePath());
        QVERIFY(store.writeValue(kKey, QStringLiteral("V"), giveText ? std::optional<QString>(QStringLiteral("t")) : std::nullopt,
                                 giveInt ? std::optional<qint32>(5) : std::nullopt));
        QCOMPARE(store.keys(), QStringList{kKey});
        QCOMPARE(store.readText(kKey, QStringLiteral("V"), nullptr), textStatus);
        QCOMPARE(store.readInt(kKey, QStringLiteral("V"), nullptr), intStatus);
    }

    void malformedImport_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("what");
        const QByteArray head = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\r\n\"Ok\"=\"1\"\r\n";
        QTest::newRow("no header") << QByteArray("[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\r\n") << "bad.reg:1:" << "not a registry file";
        QTest::newRow("no equals") << (head + "\"Banco\" \"x\"\r\n") << "bad.reg:5:" << "\"=\"";
        QTest::newRow("bad dword") << (head + "\"Cor\"=dword:xyz\r\n") << "bad.reg:5:" << "hexadecimal";
        QTest::newRow("long dword") << (head + "\"Cor\"=dword:123456789\r\n") << "bad.reg:5:" << "hexadecimal";
        QTest::newRow("open text") << (head + "\"Banco\"=\"sem fim\r\n") << "bad.reg:5:" << "closing quote";
        QTest::newRow("hex value") << (head + "\"Bin\"=hex:01,02\r\n") << "bad.reg:5:" << "not supported";
        QTest::newRow("other hive") << (head + "[HKEY_CURRENT_USER\\Software\\Ulvex]\r\n") << "bad.reg:5:" << "HKEY_LOCAL_MACHINE";
        QTest::newRow("value first") << QByteArray("REGEDIT4\r\n\"Banco\"=\"x\"\r\n") << "bad.reg:2:" << "outside";
        QTest::newRow("trailing text") << (head + "\"Banco\"=\"x\" y\r\n") << "bad.reg:5:" << "after the value";
        QTest::newRow("unclosed key") << (head + "[HKEY_LOCAL_MACHINE\\Software\r\n") << "bad.reg:5:" << "\"]\"";
        QTest::newRow("stray text") << (head + "Banco=x\r\n") << "bad.reg:5:" << "unexpected";
        QTest::newRow("no value") << (head + "\"Banco\"=\r\n") << "bad.reg:5:" << "malformed";
    }
    void malformedImport()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, where);
        QFETCH(QString, what);
        SettingsStore store(storePath());
        QVERIFY(store.writeText(kKey, QStringLiteral("Banco"), QStringLiteral("antigo")));
        const QByteArray before = readAll(storePath());
        // The valid "Ok" line comes before the error, yet the bytes below stay as they were, so an
        // import is applied whole or not at all.
        QVERIFY(!store.importRegData(file, QStringLiteral("bad.reg")));
        QVERIFY2(store.lastError().startsWith(where), qPrintable(store.lastError()));
        QVERIFY2(store.lastError().contains(what), qPrintable(store.lastError()));
        // Nothing of a bad file is taken.
        QCOMPARE(readAll(storePath()), before);
    }

    void importMissingFile()
    {
        SettingsStore store(storePath());
        // The error names the missing file, and no store file is created.
        QVERIFY(!store.importReg(m_dir.filePath(QStringLiteral("nada.reg"))));
        QVERIFY(store.lastError().contains(QStringLiteral("nada.reg")));
        QVERIFY(!store.exists());
    }

    // The shipped file: REGEDIT4, Windows-1252, CR LF, every setting.
    void shippedDefaults()
    {
        // defaultsData must match the resource in the source tree byte for byte.
        const QByteArray shipped = readAll(QStringLiteral(ULVEX_SOURCE_DIR "/resources/ULVEX.REG"));
        QCOMPARE(SettingsStore::defaultsData(), shipped);
        QVERIFY(shipped.startsWith("REGEDIT4\r\n"));
        // Every LF is preceded by CR: the two counts are equal only if there is no bare LF.
        QCOMPARE(shipped.count("\n"), shipped.count("\r\n"));
        // No Banco or CUser entries are shipped, so laying down the defaults never sets them.
        QVERIFY(!shipped.contains("\"Banco\"="));
        QVERIFY(!shipped.contains("\"CUser\"="));

        SettingsStore store(storePath());
        // The value is written with the lower-case name "log". layDownDefaults keeps it, and it is
        // read back under "Log".
        QVERIFY(store.writeText(kKey, QStringLiteral("log"), QStringLiteral("/var/log/ulvex/")));
        QVERIFY2(store.layDownDefaults(), qPrintable(store.lastError()));
        QString t;
        QCOMPARE(store.readText(kKey, QStringLiteral("Log"), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("/var/log/ulvex/")); // what was there is kept
        QCOMPARE(store.readText(kKey, QStringLiteral("Img"), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("vazio"));
        QCOMPARE(store.readText(kKey, QStringLiteral("Pesquisa"), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("0"));
        QCOMPARE(store.readText(kKey, QStringLiteral("PesquisaExata"), &t), Status::Ok);
        QCOMPARE(t, QStringLiteral("0"));
        // No made-up update address: the update window asks for one.
        QCOMPARE(store.readText(kKey, QStringLiteral("URL"), &t), Status::Ok);
        QVERIFY(t.isEmpty());
        QCOMPARE(store.readText(kKey, QStringLiteral("BackupPasta"), &t), Status::Ok);
        QVERIFY(t.isEmpty());
        // Pairs of name and expected integer. Each must read Ok through readInt, so each is stored
        // as a dword, not as text.
        const QList<std::pair<const char*, int>> ints = {
            {"DM_Mostra_SQL", 0}, {"DM_Grava_Arq_SQL", 0}, {"RelCol", 0}, {"RelCor", 1},
            {"EncryptKey", 1979}, {"Painel_Prin", 12104799}, {"FormPrin_Painel_Prin", 101},
            {"Frm_Cad_Cla_Painel_Dados", 12639424}, {"Form_Cad_PAVD_Painel_Dados", 12639424},
            {"Form_Cad_Fiscalizada_Painel_Nav", 15780518}, {"Form_Cad_Denuncia_Painel_Conf", 255},
            {"Frm_Sobre_Painel_Sobre", 15780518},
        };
        for (const auto& [name, expected] : ints) {
            qint32 v = 0;
            QCOMPARE(store.readInt(kKey, QString::fromLatin1(name), &v), Status::Ok);
            QCOMPARE(v, expected);
        }
    }

    // Two helper processes each write 150 integers, A0 to A149 and B0 to B149, to the same store
    // at once. All 300 reading back means neither writer saved a stale copy over the other's
    // values.
    void twoWritersLoseNothing()
    {
        const QString path = storePath();
        QProcess a, b;
        a.start(QStringLiteral(APPCORE_WRITER), {QStringLiteral("store"), path, QStringLiteral("150"), QStringLiteral("A")});
        b.start(QStringLiteral(APPCORE_WRITER), {QStringLiteral("store"), path, QStringLiteral("150"), QStringLiteral("B")});
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        SettingsStore store(path);
        for (const QString& prefix : {QStringLiteral("A"), QStringLiteral("B")}) {
            for (int i = 0; i < 150; ++i) {
                // -5 lies outside 0 to 149, so a read that left v untouched cannot pass as any i.
                qint32 v = -5;
                QCOMPARE(store.readInt(kKey, prefix + QString::number(i), &v), Status::Ok);
                QCOMPARE(v, i);
            }
        }
    }
};

// These tests need no GUI, unlike the dialog tests, which paint with fonts.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
