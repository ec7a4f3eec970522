#pragma once

// The main window: background panel and picture, the main menu, the status
// bar, the shared colour and font popup, and the users database connection
// the access layer works on.
//
// Menu commands live in a table keyed by the menu item's objectName, so a
// window plugs into the menu with one line:
//     formPrin.setCommand(QStringLiteral("Cidades1"), [&] { ... });
// Items without a command do nothing.

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QAction;

namespace ulvex {

class AppContext;
class PictureBox;

namespace sql {
class Database;
}

class TFormPrin : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Controle de Emissoras Não Outorgadas.";

    // ---- configuration step
    // Runs the configuration dialog modally over `parent`. Default: the
    // TFrm_Config dialog.
    using ConfigurationStep = std::function<void(QWidget* parent)>;

    explicit TFormPrin(AppContext& ctx, QWidget* parent = nullptr);
    // `configure` is the configuration step from the start, also for the
    // fallback of the creation steps (users database not set).
    TFormPrin(AppContext& ctx, ConfigurationStep configure, QWidget* parent = nullptr);
    ~TFormPrin() override;

    AppContext& context() const { return m_ctx; }

    // ---- menu commands
    using Command = std::function<void()>;
    // Binds a menu (or popup) item, by its objectName, to a command; an empty
    // command unbinds it.
    void setCommand(const QString& itemName, Command command);
    bool hasCommand(const QString& itemName) const;
    // What choosing the item does; false when the item has no command.
    bool runCommand(const QString& itemName);
    // Every item of the main menu `MenuPrin`, at every level, in menu order.
    QList<QAction*> menuItems() const;
    QAction* menuItem(const QString& itemName) const;

    // ---- the shared popup
    QMenu* PM1() const { return m_pm1; }
    // Lets another window show PM1 on a right click in `widget`.
    void sharePopup(QWidget* widget);
    // Recolours the panel(s) of the active context; `painel` is "CE", "NAV"
    // or "CONF". Does nothing when the colour dialog is cancelled.
    void Altera_Cor(const QString& painel);

    // ---- folder cover
    // Called with the folder number typed in the folder-cover box; returns
    // false when the cover could not be built.
    using FolderCoverHandler = std::function<bool(const QString& pasta)>;
    void setFolderCoverHandler(FolderCoverHandler handler);

    void setConfigurationStep(ConfigurationStep step);
    void runConfiguration();

    // ---- users database (the access layer's connection)
    // Builds the users connection from the `CUser` copy; when that fails, runs
    // the configuration step and tries again; when it fails again shows
    // "Erro ao Ler Base de Usuários". Returns whether it is built.
    bool buildUsersConnection();
    // The open users database, opened on first use; null, with the reason in
    // `error`, when it cannot be opened. It runs no configuration step: it is
    // opened for the login, before which no configuration dialog opens.
    sql::Database* usersDatabase(QString* error = nullptr);
    // Closes the users database; the access layer lets go of it first, so
    // nobody holds a closed connection.
    void closeUsersDatabase();
    // Closes it and opens the file the `CUser` copy names now, with the
    // access layer connected again. False (the message shown) when it
    // cannot be opened.
    bool reconnectUsersDatabase();
    QString usersDatabasePath() const { return m_usersPath; }

    // ---- status bar and picture
    // Text of a status panel (0 to 3).
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);
    // Loads a picture file into `IM`; on failure reports it once and keeps the
    // built-in picture. Returns whether it was loaded.
    bool loadPicture(const QString& fileName);
    void useBuiltInPicture();

    static QString Dia_Semana(const QDate& date);
    // Weekday name, a blank and the short date.
    static QString dateText(const QDate& date);
    static QString Ip_Local();
    static QString versionText();

public slots:
    // Status panel 1 from the current user; the access layer calls it after
    // each login.
    void refreshUsuario();

signals:
    // Emitted once, after the window is first shown: the access layer starts
    // here (login, then rights).
    void accessLayerStart();
    // "Fazer Logoff" was chosen.
    void logoffRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenu();
    void buildPopup();
    void buildStatusBar();
    void installDefaultCommands();
    void runShowSteps();
    void capasDePastas();
    void showAbout();
    void chooseFont();
    bool usersPathUsable() const;
    void reportPictureError(const QString& fileName);
    bool carregaFigura(const QString& fileName);
    quint64 m_pedidoFundo = 0; // the latest picture asked for

    AppContext& m_ctx;
    QWidget* m_painel = nullptr;
    PictureBox* m_im = nullptr;
    QMenu* m_pm1 = nullptr;
    QLabel* m_panels[4] = {};
    QHash<QString, Command> m_commands;
    FolderCoverHandler m_folderCover;
    ConfigurationStep m_configure;
    QString m_usersPath;
    std::unique_ptr<sql::Database> m_usersDb;
    bool m_shown = false;
    bool m_pictureErrorShown = false;
};

} // namespace ulvex
