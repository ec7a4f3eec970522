#pragma once

// Update window "Verificar Atualizações do Sistema": checks the base address
// for a newer version, downloads the archive with its progress, and hands
// the new program to the installer `ulvex-update` beside the program.

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ulvex {

class AppContext;
class PictureBox;

namespace atualizacao {
class Download;
}

class TFrmAtualizar : public QDialog {
    Q_OBJECT
public:
    // `produto` is the program name ("Ulvex"), `pasta` the program's folder
    // with its trailing separator.
    TFrmAtualizar(AppContext& ctx, const QString& produto, const QString& pasta, QWidget* parent = nullptr);
    ~TFrmAtualizar() override;

    // The temporary folder (default: the system's), the running program's
    // file, how the installer is started and how the program ends.
    void setTempFolder(const QString& folder) { m_temp = folder; }
    void setProgramFile(const QString& file) { m_programFile = file; }
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
    void setInstallerStarter(Starter starter) { m_starter = std::move(starter); }
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }

    // The base address this window fetches from.
    const QString& baseAddress() const { return m_base; }

    void btnIniciarClick();
    void btnAbortarClick();
    // Asks for the base address and stores it in `URL`; returns what was stored
    // (empty when nothing was).
    QString btnConfigurarClick();

    bool busy() const { return m_busy; }

signals:
    // Every status text the window shows, in order (for the status bar).
    void statusChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setStatus(const QString& text);
    bool download(const QString& remote, const QString& local, QString* error);
    bool compareAndUpdate(const QString& versionFile, QString* error);
    bool install(const QString& archive, QString* error);
    void resetIdle();
    QString tempFolder() const;

    AppContext& m_ctx;
    QString m_produto;
    QString m_pasta;
    QString m_base;
    QString m_temp;
    QString m_programFile;
    Starter m_starter;
    std::function<void()> m_terminate;
    atualizacao::Download* m_download = nullptr;
    bool m_busy = false;

    PictureBox* m_im = nullptr;
    QLabel* m_lbUrl = nullptr;
    QPushButton* m_iniciar = nullptr;
    QPushButton* m_abortar = nullptr;
    QPushButton* m_configurar = nullptr;
    QPushButton* m_fechar = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_gauge = nullptr;
};

} // namespace ulvex
