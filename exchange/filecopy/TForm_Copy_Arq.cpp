/*
 * Copies the selected files of one folder into another from a two-sided dialog. Each side has a
 * FolderPicker that turns a drive combo, an indented folder list and a path label into one current
 * canonical folder and emits folderChanged. A source change rebuilds the extension checkboxes,
 * which rebuild the mask and the source file list; a destination change refreshes its file list
 * and free space. The copy walks the selected source items through copyOne, which writes a hidden
 * partial file, asks Abort/Retry/Ignore on each error and gives the file its real name only when
 * every block was written.
 */
#include "exchange/filecopy/TForm_Copy_Arq.h"

#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "core/Windows1252.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace ulvex {

namespace {

const QString kTitle = QStringLiteral("Ulvex");

// File systems that hold no user files.
bool pseudoFileSystem(const QByteArray& type)
{
    // Matched by exact type name as QStorageInfo reports it; a volume of any other type stays in
    // the drive combo.
    static const QSet<QByteArray> pseudo = {"proc",     "sysfs",     "cgroup",  "cgroup2",     "devpts",
                                            "mqueue",   "debugfs",   "securityfs", "pstore",   "bpf",
                                            "tracefs",  "hugetlbfs", "configfs", "fusectl",    "autofs",
                                            "binfmt_misc", "nsfs",   "devtmpfs", "efivarfs", "rpc_pipefs"};
    return pseudo.contains(type);
}

// Extension without the dot, at most four characters; three blanks when none.
QString extensionOf(const QString& fileName)
{
    // dot <= 0 covers both a name with no dot and a name whose only dot leads it, such as
    // ".profile", which therefore gets the three-blank extension. "a.tar.gz" gives "gz",
    // "data.xlsx1" gives "xlsx", and "a." gives three blanks.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QStringLiteral("   ");
    const QString ext = fileName.mid(dot + 1).left(4);
    return ext.isEmpty() ? QStringLiteral("   ") : ext;
}

QString withSeparator(const QString& folder)
{
    // Lets a file name be appended directly; "/" stays "/" and "/home" becomes "/home/".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Sorted by name ignoring case, so both file lists and the extension scan see files in the same
// order.
QFileInfoList filesOf(const QString& folder)
{
    // Broken links are listed too: they are files the user sees and cannot read.
    return QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name | QDir::IgnoreCase);
}

} // namespace

// ------------------------------------------------------------------ FolderPicker

FolderPicker::FolderPicker(QComboBox* drives, QListWidget* folders, QLabel* path, QObject* parent)
    : QObject(parent), m_drives(drives), m_folders(folders), m_path(path)
{
    // Filled before the signals are connected; setFolder then selects the entry whose data is the
    // folder's root.
    fillDrives();
    // Only a different root navigates, so choosing the drive already shown keeps the current
    // folder instead of jumping to its root.
    connect(m_drives, &QComboBox::activated, this, [this](int index) {
        const QString root = m_drives->itemData(index).toString();
        if (!root.isEmpty() && drive() != root)
            setFolder(root);
    });
    // Every list item carries its full path in UserRole, so ancestors, the current folder and
    // sub-folders all navigate the same way.
    connect(m_folders, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        setFolder(item->data(Qt::UserRole).toString());
    });
    // A double-click that also activates the item gives a second setFolder with the same path,
    // which the same-folder check turns into nothing.
    connect(m_folders, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        setFolder(item->data(Qt::UserRole).toString());
    });
}

void FolderPicker::fillDrives()
{
    m_drives->clear();
    // Sorted by root path so the combo order does not depend on the mount table's order.
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo& v : volumes) {
        if (!v.isValid() || !v.isReady() || pseudoFileSystem(v.fileSystemType()))
            continue;
        // Shown as "root [name]" when the volume has a name; the data is always the bare root path
        // that findData looks for.
        const QString label = v.name().isEmpty() ? v.rootPath()
                                                 : QStringLiteral("%1 [%2]").arg(v.rootPath(), v.name());
        m_drives->addItem(label, v.rootPath());
    }
}

QString FolderPicker::drive() const
{
    // The root of the volume holding the current folder, used both to select the combo entry and
    // in the saved INI.
    return QStorageInfo(m_folder).rootPath();
}

void FolderPicker::setFolder(const QString& folder)
{
    // canonicalPath is empty for a folder that does not exist, so such a path is ignored; it also
    // resolves links and "..", which makes the equality checks here and in CopyFilesClick compare
    // real folders.
    const QString clean = QDir(folder).canonicalPath();
    if (clean.isEmpty() || clean == m_folder)
        return;
    m_folder = clean;
    // A folder on a volume left out of the combo finds no entry, and the combo then keeps its
    // previous selection.
    const int index = m_drives->findData(drive());
    if (index >= 0)
        m_drives->setCurrentIndex(index);
    m_path->setText(m_folder);
    fillFolders();
    emit folderChanged(m_folder);
}

void FolderPicker::fillFolders()
{
    m_folders->clear();
    // The folder's ancestors from the root, then the folder, then its
    // sub-folders, indented like a tree.
    QStringList chain;
    // Walks up with cdUp, prepending, until the root; for /home/user/docs the chain is "/",
    // "/home", "/home/user", "/home/user/docs".
    for (QDir d(m_folder);; ) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        // The root is shown by its full path, every other entry by its last component only.
        const QString name = QDir(p).isRoot() ? p : QFileInfo(p).fileName();
        // Two spaces per level: in the example above the four ancestors get 0, 2, 4 and 6 spaces
        // and every sub-folder gets 8.
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, m_folders);
        item->setData(Qt::UserRole, p);
        if (p == m_folder)
            m_folders->setCurrentItem(item);
        ++depth;
    }
    // Without QDir::Hidden, hidden sub-folders are not listed.
    const QStringList subs = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + s, m_folders);
        item->setData(Qt::UserRole, withSeparator(m_folder) + s);
    }
}

// ------------------------------------------------------------------ window

TForm_Copy_Arq::TForm_Copy_Arq(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form_Copy_Arq"));
    setWindowTitle(QStringLiteral("Copiar Arquivos"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* outer = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    outer->addLayout(sides, 1);

    // Builds one side's group box and picker; the file list comes back through the out-parameter
    // because the picker does not own it.
    auto side = [this](const QString& caption, const QString& prefix, QListWidget** files) {
        auto* box = new QGroupBox(caption, this);
        auto* l = new QVBoxLayout(box);
        auto* drive = new QComboBox(box);
        drive->setObjectName(prefix + QStringLiteral("Drive"));
        auto* path = new QLabel(box);
        path->setObjectName(prefix + QStringLiteral("Path"));
        path->setWordWrap(true);
        auto* folders = new QListWidget(box);
        folders->setObjectName(prefix + QStringLiteral("Directory"));
        *files = new QListWidget(box);
        (*files)->setObjectName(prefix + QStringLiteral("Files"));
        l->addWidget(drive);
        l->addWidget(path);
        l->addWidget(folders, 1);
        l->addWidget(*files, 1);
        return std::pair{box, new FolderPicker(drive, folders, path, this)};
    };
    auto [sourceBox, source] = side(QStringLiteral("Origem"), QStringLiteral("Source"), &m_sourceFiles);
    auto [destBox, destination] = side(QStringLiteral("Destino"), QStringLiteral("Destination"), &m_destinationFiles);
    m_source = source;
    m_destination = destination;
    // The copy works on the selected source items, hence multi-selection; the destination list is
    // only a display.
    m_sourceFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_destinationFiles->setSelectionMode(QAbstractItemView::NoSelection);

    auto* middle = new QVBoxLayout;
    auto* incluir = new QLabel(QStringLiteral("Incluir:"), this);
    m_includeExtBox = new QScrollArea(this);
    m_includeExtBox->setObjectName(QStringLiteral("IncludeExtBox"));
    m_includeExtBox->setFixedWidth(80);
    // Not resizable because buildExtensionBoxes places the checkboxes by hand and sizes the inner
    // widget itself.
    m_includeExtBox->setWidgetResizable(false);
    m_extInner = new QWidget;
    m_includeExtBox->setWidget(m_extInner);
    middle->addWidget(incluir);
    middle->addWidget(m_includeExtBox, 1);
    auto* copy = new QPushButton(QStringLiteral("Cop&iar >>>"), this);
    copy->setObjectName(QStringLiteral("CopyFiles"));
    middle->addWidget(copy);

    sides->addWidget(sourceBox, 3);
    sides->addLayout(middle);
    sides->addWidget(destBox, 3);

    auto* options = new QGroupBox(QStringLiteral("Opções para Sobrescrever"), this);
    options->setObjectName(QStringLiteral("WriteOpt"));
    auto* ol = new QVBoxLayout(options);
    m_overwrite = new QRadioButton(QStringLiteral("Sobrescrever arquivos"), options);
    m_ask = new QRadioButton(QStringLiteral("Perguntar antes de Sobrescrever"), options);
    // Asking is the default; the two radio buttons share a parent, so checking one unchecks the
    // other.
    m_ask->setChecked(true);
    ol->addWidget(m_overwrite);
    ol->addWidget(m_ask);

    auto* info = new QGridLayout;
    m_fileCount = new QLabel(this);
    m_fileCount->setObjectName(QStringLiteral("FIleCount"));
    m_filesLength = new QLabel(this);
    m_filesLength->setObjectName(QStringLiteral("FilesLength"));
    m_freeLabel = new QLabel(this);
    m_freeLabel->setObjectName(QStringLiteral("FreeLabel"));
    m_copyingFileLabel = new QLabel(this);
    m_copyingFileLabel->setObjectName(QStringLiteral("CopyingFileLabel"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    info->addWidget(m_fileCount, 0, 0);
    info->addWidget(m_filesLength, 1, 0);
    info->addWidget(m_freeLabel, 0, 1);
    info->addWidget(m_copyingFileLabel, 1, 1);
    info->addWidget(m_progress, 2, 0, 1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(options);
    bottom->addLayout(info, 1);
    auto* buttons = new QVBoxLayout;
    auto* mkdir = new QPushButton(QStringLiteral("&Criar Dir"), this);
    mkdir->setObjectName(QStringLiteral("ButtonMkDir"));
    auto* saveIni = new QPushButton(QStringLiteral("&Salvar INI..."), this);
    saveIni->setObjectName(QStringLiteral("SaveINI"));
    auto* exit = new QPushButton(QStringLiteral("Sai&r"), this);
    exit->setObjectName(QStringLiteral("ButtonExit"));
    for (QPushButton* b : {mkdir, saveIni, exit})
        buttons->addWidget(b);
    bottom->addLayout(buttons);
    outer->addLayout(bottom);

    connect(copy, &QPushButton::clicked, this, &TForm_Copy_Arq::CopyFilesClick);
    connect(mkdir, &QPushButton::clicked, this, &TForm_Copy_Arq::ButtonMkDirClick);
    connect(saveIni, &QPushButton::clicked, this, &TForm_Copy_Arq::SaveINIClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    // Rebuilding the boxes also recomputes the mask and the source list, so nothing else has to
    // run here.
    connect(m_source, &FolderPicker::folderChanged, this, [this] { buildExtensionBoxes(); });
    connect(m_destination, &FolderPicker::folderChanged, this, [this] {
        refreshDestination();
        updateFreeSpace();
    });

    // Set after the connections so the first fill of every list goes through the same signals;
    // with both sides at the home folder the copy is refused until one side moves.
    m_source->setFolder(QDir::homePath());
    m_destination->setFolder(QDir::homePath());
    resize(860, 560);
}

TForm_Copy_Arq::~TForm_Copy_Arq() = default;

void TForm_Copy_Arq::buildExtensionBoxes()
{
    // Hidden while the old boxes are deleted and the new ones placed, then shown again once sized.
    m_includeExtBox->hide();
    // m_extBoxes holds raw pointers to boxes owned by m_extInner; deleting them and clearing the
    // list must go together.
    qDeleteAll(m_extBoxes);
    m_extBoxes.clear();
    m_extensions.clear();
    // The set only removes duplicates; the order comes from the sort, which respects case, so
    // "TXT" and "txt" get separate boxes.
    QSet<QString> seen;
    for (const QFileInfo& f : filesOf(m_source->folder())) {
        const QString ext = extensionOf(f.fileName());
        if (!seen.contains(ext)) {
            seen.insert(ext);
            m_extensions.append(ext);
        }
    }
    std::sort(m_extensions.begin(), m_extensions.end());
    QFont font(QStringLiteral("Times New Roman"), 8);
    int top = 4;
    for (const QString& ext : m_extensions) {
        auto* box = new QCheckBox(ext, m_extInner);
        // Trimmed so the box for files without an extension is named "Ext_" rather than ending in
        // blanks.
        box->setObjectName(QStringLiteral("Ext_") + ext.trimmed());
        // Boxes are stacked 17 pixels apart from y = 4; three extensions end with top = 55 and an
        // inner widget 59 pixels high.
        box->setGeometry(4, top, 50, 17);
        box->setFont(font);
        box->setChecked(true);
        box->show();
        connect(box, &QCheckBox::clicked, this, &TForm_Copy_Arq::recomputeMask);
        m_extBoxes.append(box);
        top += 17;
    }
    m_extInner->resize(60, top + 4);
    // Each rebuild leaves the box list scrolled to its last extension.
    m_includeExtBox->verticalScrollBar()->setValue(m_includeExtBox->verticalScrollBar()->maximum());
    m_includeExtBox->show();
    // Every new box starts ticked, so the first listing shows all files of the source folder.
    recomputeMask();
}

void TForm_Copy_Arq::recomputeMask()
{
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    QSet<QString> ticked;
    m_mask.clear();
    for (QCheckBox* box : m_extBoxes) {
        if (box->isChecked()) {
            ticked.insert(box->text());
            // Builds "*.txt;*.pdf;" with a trailing semicolon; the mask is only written out by
            // SaveINIClick, while the listing below filters on the ticked set.
            m_mask += QStringLiteral("*.") + box->text() + QLatin1Char(';');
        }
    }
    m_sourceFiles->clear();
    qint64 total = 0;
    // The folder is read again here, so files added since the boxes were built appear if their
    // extension is ticked.
    for (const QFileInfo& f : filesOf(m_source->folder())) {
        if (!ticked.contains(extensionOf(f.fileName())))
            continue;
        m_sourceFiles->addItem(f.fileName());
        // A broken link does not exist as a target, so it is listed but adds nothing to the total
        // size.
        total += f.isSymLink() && !f.exists() ? 0 : f.size();
    }
    m_fileCount->setText(QStringLiteral("Number of files: %1").arg(m_sourceFiles->count()));
    // Integer division: 1500 bytes shows as 1 KB and anything under 1024 bytes as 0.
    m_filesLength->setText(QStringLiteral("Total size: %1 KB").arg(total / 1024));
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

void TForm_Copy_Arq::refreshDestination()
{
    m_destinationFiles->clear();
    for (const QFileInfo& f : filesOf(m_destination->folder())) {
        // Files still being written are not shown.
        if (f.fileName().endsWith(QLatin1String(".ulvex-copia")))
            continue;
        m_destinationFiles->addItem(f.fileName());
    }
}

void TForm_Copy_Arq::updateFreeSpace()
{
    const QStorageInfo storage(m_destination->folder());
    // Bytes available to the current user on the destination volume, truncated to KB like the
    // total size.
    m_freeLabel->setText(QStringLiteral("Free: %1 KB").arg(storage.bytesAvailable() / 1024));
}

void TForm_Copy_Arq::CopyFilesClick()
{
    // Both folders are canonical paths from setFolder, so two spellings of one folder are also
    // refused.
    if (m_source->folder() == m_destination->folder()) {
        m_ctx.dialogs().message(this, kTitle, QStringLiteral("You cannot copy to the same directory!"));
        return;
    }
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    // Progress follows the item's place in the whole list, not among the selected ones: the item
    // at index 5 of 10 shows 50% even if it is the first selected.
    const int listed = m_sourceFiles->count();
    bool abortRun = false;
    // Only an Abort answer when opening or creating a file stops the run; Ignore and any answer
    // after the copy has begun go on with the next file.
    for (int i = 0; i < listed && !abortRun; ++i) {
        QListWidgetItem* item = m_sourceFiles->item(i);
        if (!item->isSelected())
            continue;
        m_progress->setValue(listed > 0 ? qRound(i * 100.0 / listed) : 0);
        m_copyingFileLabel->setText(QStringLiteral("Copying: ") + item->text());
        // The loop blocks the event loop, so the label is painted at once rather than when the
        // loop ends.
        m_copyingFileLabel->repaint();
        // The result is not used; a failed or skipped file only shows as missing from the
        // refreshed destination list.
        copyOne(item->text(), &abortRun);
    }
    m_progress->setValue(0);
    m_copyingFileLabel->clear();
    refreshDestination();
    updateFreeSpace();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

bool TForm_Copy_Arq::copyOne(const QString& name, bool* abortRun)
{
    DialogService& dialogs = m_ctx.dialogs();
    // The same three choices are offered for every open, read, write and create error.
    const auto ari = DialogService::Abort | DialogService::Retry | DialogService::Ignore;
    const QString sourcePath = withSeparator(m_source->folder()) + name;
    const QString targetPath = withSeparator(m_destination->folder()) + name;

    QFile in(sourcePath);
    // Retries until the file opens or the user gives another answer; Ignore skips this file and
    // leaves the run going.
    while (!in.open(QIODevice::ReadOnly)) {
        const auto a = dialogs.question(this, kTitle, QStringLiteral("Error reading file\r") + name, ari,
                                        DialogService::Retry, DialogService::Abort, DialogService::Icon::Error);
        if (a == DialogService::Retry)
            continue;
        *abortRun = a == DialogService::Abort;
        return false;
    }
    // In overwrite mode an existing target is replaced without asking.
    if (m_ask->isChecked() && QFileInfo::exists(targetPath)) {
        const auto a = dialogs.question(this, kTitle,
                                        QStringLiteral("File ") + name + QStringLiteral(" already exits\rOverwrite ?"),
                                        DialogService::Yes | DialogService::No | DialogService::YesToAll,
                                        DialogService::Yes, DialogService::No);
        if (a == DialogService::No)
            return false;
        // Checking this radio button unchecks m_ask, so the rest of the run, and later runs, no
        // longer ask.
        if (a == DialogService::YesToAll)
            m_overwrite->setChecked(true);
    }
    // Written under a temporary name; the real name appears only complete.
    const QString partial = withSeparator(m_destination->folder()) + QLatin1Char('.') + name
        + QStringLiteral(".ulvex-copia");
    // Created in the destination folder so the final rename stays on the same volume; Truncate
    // clears a partial file left from an earlier run.
    QFile out(partial);
    while (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const auto a = dialogs.question(this, kTitle, QStringLiteral("Error creating ") + name, ari,
                                        DialogService::Retry, DialogService::Abort, DialogService::Icon::Error);
        if (a == DialogService::Retry)
            continue;
        *abortRun = a == DialogService::Abort;
        return false;
    }
    QByteArray buffer(kBlock, Qt::Uninitialized);
    bool complete = true;
    for (;;) {
        // Remembered so Retry seeks back and reads the same block again.
        const qint64 at = in.pos();
        const qint64 got = in.read(buffer.data(), kBlock);
        if (got < 0) {
            const auto a = dialogs.question(this, kTitle, QStringLiteral("Error reading file\r") + name, ari,
                                            DialogService::Retry, DialogService::Abort, DialogService::Icon::Error);
            if (a == DialogService::Retry) {
                in.seek(at);
                continue;
            }
            complete = false;
            break; // Abort ends this file; Ignore finds a short block
        }
        // Remembered so a retried write overwrites the failed block instead of appending after it.
        const qint64 outAt = out.pos();
        bool written = false;
        while (!written) {
            written = out.write(buffer.constData(), got) == got;
            if (written)
                break;
            const auto a = dialogs.question(this, kTitle, QStringLiteral("Error writing file\r") + name, ari,
                                            DialogService::Retry, DialogService::Abort, DialogService::Icon::Error);
            // Any answer other than Retry leaves written false, which ends this file as
            // incomplete.
            if (a != DialogService::Retry)
                break;
            out.seek(outAt);
        }
        if (!written) {
            complete = false;
            break;
        }
        // A short block marks the end; a file whose size is an exact multiple of kBlock ends with
        // a read of zero bytes, and writing those zero bytes counts as success.
        if (got < kBlock)
            break;
    }
    // Taken from the source so the copy keeps the source's modification time.
    const QDateTime modified = QFileInfo(sourcePath).lastModified();
    // A failed flush counts as a failed block, since the data may not have reached the partial
    // file.
    complete = complete && out.flush();
    out.close();
    in.close();
    // A file with a failed block never takes the real name.
    if (!complete || (QFile::exists(targetPath) && !QFile::remove(targetPath)) || !QFile::rename(partial, targetPath)) {
        // Every failure path removes the partial file, so none is left in the destination.
        QFile::remove(partial);
        return false;
    }
    QFile done(targetPath);
    // setFileTime needs an open file; if the copy cannot be opened it keeps the time it got when
    // written.
    if (done.open(QIODevice::ReadWrite))
        done.setFileTime(modified, QFileDevice::FileModificationTime);
    // True only when the complete copy carries the real name.
    return true;
}

void TForm_Copy_Arq::ButtonMkDirClick()
{
    QString name;
    // A cancelled dialog and a name of blanks only both do nothing.
    if (!m_ctx.dialogs().inputQuery(this, QStringLiteral("Criar Novo Diretório"),
                                    QStringLiteral("Nome do Novo Diretório:"), &name)
        || name.trimmed().isEmpty())
        return;
    // A relative name is resolved against the destination folder, and mkpath creates every missing
    // level, so "a/b" makes both folders.
    const QString path = QDir(m_destination->folder()).absoluteFilePath(name.trimmed());
    if (!QDir().mkpath(path)) {
        m_ctx.dialogs().message(this, kTitle, QStringLiteral("Error creating directory\r") + name,
                                DialogService::Icon::Error);
        return;
    }
    // Moving into the new folder sends folderChanged, which refreshes the destination list and the
    // free space.
    m_destination->setFolder(path);
}

void TForm_Copy_Arq::SaveINIClick()
{
    const QString file = m_ctx.dialogs().saveFile(this, QStringLiteral("Salvar INI"),
                                                   QStringLiteral("Windows INI file|*.INI"));
    // An empty name means the save dialog was cancelled.
    if (file.isEmpty())
        return;
    // Lines end in CRLF; Overwrite is 0 when overwrite mode is checked and 1 when asking.
    const QString text = QStringLiteral("[Source]\r\nDrive=%1\r\nDirectory=%2\r\n\r\n"
                                        "[Destination]\r\nDrive=%3\r\nDirectory=%4\r\n\r\n"
                                        "[Overwrite options]\r\nOverwrite=%5\r\n\r\n"
                                        "[Include extension]\r\nMask=%6\r\n")
                             .arg(m_source->drive(), m_source->folder(), m_destination->drive(),
                                  m_destination->folder())
                             .arg(m_overwrite->isChecked() ? 0 : 1)
                             .arg(m_mask);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing INI as it was.
    QSaveFile out(file);
    // Encoded as Windows-1252 rather than UTF-8, so folder names are written in that encoding.
    const QByteArray bytes = toWindows1252(text);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        m_ctx.dialogs().message(this, kTitle,
                                QStringLiteral("Não foi possível gravar \"%1\": %2").arg(file, out.errorString()),
                                DialogService::Icon::Error);
}

} // namespace ulvex
