// The file copy window: extension boxes and mask, block copy, the questions
// on every error, no partial file under a real name, the INI file.

#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "exchange/filecopy/TForm_Copy_Arq.h"
#include "tests/support/OfficeFixture.h"
#include "tests/support/ScriptedDialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace ulvex;

namespace {

// Builds deterministic bytes where each byte is (i*31+7) mod 251. For example, i=0 gives 7, i=1
// gives 38 and i=8 gives 255 mod 251 = 4. Since 251 is prime and 31 is not a multiple of it, the
// pattern repeats only every 251 bytes. A block written at the wrong offset therefore changes the
// content.
QByteArray pattern(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + 7) % 251);
    return b;
}

// Returns true only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing copy fails the content
// comparison instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are built in declaration order. dir comes first so the settings file and both folders
// lie under it. store and dialogs come before ctx, which takes their addresses. w is declared last
// and is destroyed first, before the context it uses.
struct Fixture {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("ulvex.reg")};
    ScriptedDialogService dialogs;
    AppContext ctx{&store, &dialogs};
    QString src = dir.filePath("origem");
    QString dst = dir.filePath("destino");
    std::unique_ptr<TForm_Copy_Arq> w;

    // Both folders exist before any test writes into them.
    Fixture()
    {
        QDir().mkpath(src);
        QDir().mkpath(dst);
    }
    // The window is built only here, after the test has written its files. Setting the folders
    // after show() makes the lists read what is already on disk.
    void open()
    {
        w = std::make_unique<TForm_Copy_Arq>(ctx);
        w->show();
        w->source().setFolder(src);
        w->destination().setFolder(dst);
    }
    // Returns the widget by its object name. A renamed widget gives null here.
    QListWidget* sourceFiles() const { return w->findChild<QListWidget*>("SourceFiles"); }
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < sourceFiles()->count(); ++i)
            names << sourceFiles()->item(i)->text();
        return names;
    }
    // Clears the selection, then selects each listed item whose text is in names. Names that are
    // not listed are ignored.
    void select(const QStringList& names)
    {
        sourceFiles()->clearSelection();
        for (int i = 0; i < sourceFiles()->count(); ++i)
            if (names.contains(sourceFiles()->item(i)->text()))
                sourceFiles()->item(i)->setSelected(true);
    }
    QStringList destinationEntries() const
    {
        // Hidden and system files are included, so a leftover temporary file from a copy would
        // show up too.
        return QDir(dst).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

} // namespace

class TestFileCopy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::quietOffscreen(); }
    void extensionBoxesAndMask();
    void blockCopyKeepsContentAndTime_data();
    void blockCopyKeepsContentAndTime();
    void sameFolderIsRefused();
    void unreadableFileIgnoreAndAbort();
    void readErrorMidFileLeavesNoPartialFile();
    void overwriteQuestionAndAll();
    void iniWrittenAndReadBack();
    void sourceDriveFollowsTheFolder();
    void render();
};

void TestFileCopy::extensionBoxesAndMask()
{
    Fixture f;
    // The box for semext shows three spaces. foto.jpeg1 gives the box "jpeg", so only four
    // characters count. pacote.tar.gz gives only its last suffix, "gz".
    for (const char* name : {"a.txt", "b.txt", "foto.jpeg1", "semext", "pacote.tar.gz"})
        QVERIFY(writeFile(f.src + "/" + name, "x"));
    QDir().mkpath(f.src + "/pasta.dir"); // folders give no box
    f.open();
    // Boxes are sorted by text, and the mask joins each box as "*.ext;". Both keep the same order.
    QCOMPARE(f.w->extensions(), (QStringList{"   ", "gz", "jpeg", "txt"}));
    QCOMPARE(f.w->mask(), QStringLiteral("*.   ;*.gz;*.jpeg;*.txt;"));
    QCOMPARE(f.listed().size(), 5);
    QCOMPARE(f.w->findChild<QLabel*>("FIleCount")->text(), QStringLiteral("Number of files: 5"));

    auto* boxes = f.w->findChild<QWidget*>("IncludeExtBox");
    QList<QCheckBox*> checks = boxes->findChildren<QCheckBox*>();
    QCOMPARE(checks.size(), 4);
    QCOMPARE(checks[0]->text(), QStringLiteral("   "));
    // The second box's position, size and font are fixed values, so the layout of stacked boxes is
    // checked exactly.
    QCOMPARE(checks[1]->geometry(), QRect(4, 21, 50, 17));
    QCOMPARE(checks[1]->font().pointSize(), 8);

    f.w->findChild<QCheckBox*>("Ext_txt")->click();
    // Unchecking Ext_txt removes "*.txt;" from the mask. The list then drops a.txt and b.txt,
    // while foto.jpeg1 stays under the jpeg box.
    QCOMPARE(f.w->mask(), QStringLiteral("*.   ;*.gz;*.jpeg;"));
    QCOMPARE(f.listed(), (QStringList{"foto.jpeg1", "pacote.tar.gz", "semext"}));
    QCOMPARE(f.w->findChild<QLabel*>("FIleCount")->text(), QStringLiteral("Number of files: 3"));
}

void TestFileCopy::blockCopyKeepsContentAndTime_data()
{
    QTest::addColumn<int>("size");
    // The rows cover three cases: a size that is not a whole number of blocks, an exact multiple
    // of kBlock, and an empty file.
    QTest::newRow("larger than a block") << 100000;
    QTest::newRow("exact multiple of a block") << 2 * TForm_Copy_Arq::kBlock;
    QTest::newRow("empty") << 0;
}

void TestFileCopy::blockCopyKeepsContentAndTime()
{
    QFETCH(int, size);
    Fixture f;
    const QByteArray content = pattern(size);
    QVERIFY(writeFile(f.src + "/banco.db", content));
    // The time is set three days back, so a copy stamped with the current time would fail the
    // comparison below.
    const QDateTime when = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(f.src + "/banco.db");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    f.open();
    f.select({"banco.db"});
    f.w->CopyFilesClick();
    QCOMPARE(readFile(f.dst + "/banco.db"), content);
    // Times are compared to the second, so finer precision lost on the way does not matter.
    QCOMPARE(QFileInfo(f.dst + "/banco.db").lastModified().toSecsSinceEpoch(), when.toSecsSinceEpoch());
    // Only the copied name may appear in the destination, with no temporary file beside it.
    QCOMPARE(f.destinationEntries(), QStringList{"banco.db"});
    QVERIFY(f.dialogs.interactions().isEmpty());
    // The destination list is refreshed after the copy.
    QCOMPARE(f.w->findChild<QListWidget*>("DestinationFiles")->count(), 1);
}

void TestFileCopy::sameFolderIsRefused()
{
    Fixture f;
    QVERIFY(writeFile(f.src + "/a.txt", "x"));
    f.open();
    // The destination is pointed at the source folder after open(), so the refusal is tested
    // against the source folder itself.
    f.w->destination().setFolder(f.src);
    f.select({"a.txt"});
    const QDateTime before = QFileInfo(f.src + "/a.txt").lastModified();
    f.w->CopyFilesClick();
    QCOMPARE(f.dialogs.messages(), QStringList{"You cannot copy to the same directory!"});
    QCOMPARE(QDir(f.src).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
    // The unchanged modification time shows the file was not rewritten.
    QCOMPARE(QFileInfo(f.src + "/a.txt").lastModified(), before);
}

// A file that cannot be opened (a link to nothing): Ignore goes on to the
// next file, Abort ends the run.
void TestFileCopy::unreadableFileIgnoreAndAbort()
{
    // Each answer gets a new fixture, so the second pass does not see the first pass's copy.
    for (const auto answer : {DialogService::Ignore, DialogService::Abort}) {
        Fixture f;
        QVERIFY(writeFile(f.src + "/b.txt", "bom"));
        // a.txt is a link to a file that does not exist. It is listed, but it cannot be opened.
        QVERIFY(QFile::link(f.dir.filePath("nao-existe"), f.src + "/a.txt"));
        f.open();
        QCOMPARE(f.listed(), (QStringList{"a.txt", "b.txt"}));
        f.select({"a.txt", "b.txt"});
        f.dialogs.answerQuestion(answer);
        f.w->CopyFilesClick();
        const auto asked = f.dialogs.interactions(ScriptedDialogService::Kind::Question);
        QCOMPARE(asked.size(), 1);
        // The file name follows the text after a carriage return.
        QCOMPARE(asked.first().text, QStringLiteral("Error reading file\ra.txt"));
        QCOMPARE(asked.first().buttons,
                 DialogService::Buttons(DialogService::Abort | DialogService::Retry | DialogService::Ignore));
        if (answer == DialogService::Ignore)
            QCOMPARE(f.destinationEntries(), QStringList{"b.txt"});
        else
            QVERIFY(f.destinationEntries().isEmpty());
    }
}

// A read that fails after the file opened: the file being written never
// takes the real name, and nothing is left behind.
void TestFileCopy::readErrorMidFileLeavesNoPartialFile()
{
    if (!QFileInfo::exists("/proc/self/mem"))
        QSKIP("no /proc/self/mem to read from");
    Fixture f;
    // Opening this link succeeds, but reading from its start fails. That gives a read error after
    // the open.
    QVERIFY(QFile::link("/proc/self/mem", f.src + "/memoria.bin"));
    f.open();
    f.select({"memoria.bin"});
    // The answers are used in order: Retry for the first question and Abort for the second. So
    // exactly two questions are expected.
    f.dialogs.answerQuestion(DialogService::Retry);
    f.dialogs.answerQuestion(DialogService::Abort);
    f.w->CopyFilesClick();
    const auto asked = f.dialogs.interactions(ScriptedDialogService::Kind::Question);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.last().text, QStringLiteral("Error reading file\rmemoria.bin"));
    // On failure, the leftover names are shown in the message.
    QVERIFY2(f.destinationEntries().isEmpty(), qPrintable(f.destinationEntries().join(',')));
}

void TestFileCopy::overwriteQuestionAndAll()
{
    Fixture f;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        QVERIFY(writeFile(f.src + "/" + name, "novo"));
        QVERIFY(writeFile(f.dst + "/" + name, "velho"));
    }
    f.open();
    f.select({"a.txt", "b.txt", "c.txt"});
    // a.txt gets No and b.txt gets YesToAll. c.txt is then overwritten without a third question.
    f.dialogs.answerQuestion(DialogService::No);
    f.dialogs.answerQuestion(DialogService::YesToAll);
    f.w->CopyFilesClick();
    QCOMPARE(f.dialogs.interactions(ScriptedDialogService::Kind::Question).size(), 2);
    QCOMPARE(f.dialogs.interactions().first().text, QStringLiteral("File a.txt already exits\rOverwrite ?"));
    QCOMPARE(readFile(f.dst + "/a.txt"), QByteArray("velho"));
    QCOMPARE(readFile(f.dst + "/b.txt"), QByteArray("novo"));
    QCOMPARE(readFile(f.dst + "/c.txt"), QByteArray("novo"));
    // "All" holds for later runs too.
    QVERIFY(f.w->findChildren<QRadioButton*>().first()->isChecked());
    f.dialogs.clear();
    // A second run overwrites a.txt, which was kept before, and asks nothing.
    f.w->CopyFilesClick();
    QVERIFY(f.dialogs.interactions().isEmpty());
    QCOMPARE(readFile(f.dst + "/a.txt"), QByteArray("novo"));
}

void TestFileCopy::iniWrittenAndReadBack()
{
    Fixture f;
    QVERIFY(writeFile(f.src + "/a.txt", "x"));
    QVERIFY(writeFile(f.src + "/b.db", "x"));
    f.open();
    // With txt unchecked, only "*.db;" is left for the saved mask.
    f.w->findChild<QCheckBox*>("Ext_txt")->click();
    const QString ini = f.dir.filePath("copia.ini");
    f.dialogs.answerSaveFile(ini);
    f.w->SaveINIClick();
    // The save dialog is given a filter in the pipe form.
    QCOMPARE(f.dialogs.interactions().last().filter, QStringLiteral("Windows INI file|*.INI"));
    // The saved paths are compared in canonical form, so a temporary folder reached through a link
    // still matches.
    const QString src = QDir(f.src).canonicalPath();
    const QString dst = QDir(f.dst).canonicalPath();
    QCOMPARE(UFunction::Ler_Ini("Source", "Directory", ini), src);
    QCOMPARE(UFunction::Ler_Ini("Source", "Drive", ini), f.w->source().drive());
    QCOMPARE(UFunction::Ler_Ini("Destination", "Directory", ini), dst);
    QCOMPARE(UFunction::Ler_Ini("Overwrite options", "Overwrite", ini), QStringLiteral("1"));
    QCOMPARE(UFunction::Ler_Ini("Include extension", "Mask", ini), QStringLiteral("*.db;"));
    // The INI file is written with CRLF line endings.
    QVERIFY(readFile(ini).contains("\r\n"));
}

void TestFileCopy::sourceDriveFollowsTheFolder()
{
    Fixture f;
    f.open();
    auto* drives = f.w->findChild<QComboBox*>("SourceDrive");
    QVERIFY(drives->count() >= 1);
    // The selected drive's data equals the drive of the source folder.
    QCOMPARE(drives->currentData().toString(), f.w->source().drive());
    // Choosing a drive moves the folder list to it.
    const int root = drives->findData(QStringLiteral("/"));
    QVERIFY(root >= 0);
    // The switch is checked only when the source is not already on "/", since choosing the current
    // drive moves nothing.
    if (f.w->source().drive() != QLatin1String("/")) {
        drives->setCurrentIndex(root);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // choice would emit it.
        emit drives->activated(root);
        QCOMPARE(f.w->source().folder(), QStringLiteral("/"));
    }
}

void TestFileCopy::render()
{
    Fixture f;
    for (const char* name : {"ulvex.db", "ulvex-usuarios.db", "leia.txt", "foto.jpg"})
        QVERIFY(writeFile(f.src + "/" + name, pattern(50000)));
    f.open();
    // Screenshots go to ULVEX_SHOTS when it is set, or to ulvex-shots in the temporary folder. The
    // test fails only if the image cannot be saved.
    QString folder = qEnvironmentVariable("ULVEX_SHOTS");
    if (folder.isEmpty())
        folder = QDir::tempPath() + "/ulvex-shots";
    QDir().mkpath(folder);
    QVERIFY(f.w->grab().save(folder + "/copiar-arquivos.png"));
}

QTEST_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
