#pragma once

// File copy window "Copiar Arquivos": source and destination drive and
// folder, the source files narrowed by extension, block copy with progress,
// Abort/Retry/Ignore on every error, and the choices saved to an INI file.
// Each file is written under a temporary name in the destination and
// renamed when complete.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFile;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace ulvex {

class AppContext;

// A drive list and its folder list: the mounted file systems, and the chosen
// folder with its ancestors and sub-folders.
class FolderPicker : public QObject {
    Q_OBJECT
public:
    FolderPicker(QComboBox* drives, QListWidget* folders, QLabel* path, QObject* parent);
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    // Root of the file system the folder is on.
    QString drive() const;

signals:
    void folderChanged(const QString& folder);

private:
    void fillDrives();
    void fillFolders();

    QComboBox* m_drives;
    QListWidget* m_folders;
    QLabel* m_path;
    QString m_folder;
};

class TForm_Copy_Arq : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Copy_Arq(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm_Copy_Arq() override;

    static constexpr int kBlock = 32768;

    FolderPicker& source() { return *m_source; }
    FolderPicker& destination() { return *m_destination; }
    // Sorted extensions of the source folder ("   " for none).
    const QStringList& extensions() const { return m_extensions; }
    // "*.ext;" for every ticked extension.
    QString mask() const { return m_mask; }

    void CopyFilesClick();
    void ButtonMkDirClick();
    void SaveINIClick();

private:
    void buildExtensionBoxes();
    void recomputeMask();
    void refreshDestination();
    void updateFreeSpace();
    bool copyOne(const QString& name, bool* abortRun);

    AppContext& m_ctx;
    FolderPicker* m_source = nullptr;
    FolderPicker* m_destination = nullptr;
    QListWidget* m_sourceFiles = nullptr;
    QListWidget* m_destinationFiles = nullptr;
    QScrollArea* m_includeExtBox = nullptr;
    QWidget* m_extInner = nullptr;
    QList<QCheckBox*> m_extBoxes;
    QRadioButton* m_overwrite = nullptr;
    QRadioButton* m_ask = nullptr;
    QLabel* m_fileCount = nullptr;
    QLabel* m_filesLength = nullptr;
    QLabel* m_freeLabel = nullptr;
    QLabel* m_copyingFileLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QStringList m_extensions;
    QString m_mask;
};

} // namespace ulvex
