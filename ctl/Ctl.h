#pragma once

// ulvexctl, the command-line companion: a table of commands, each a name
// (one or more words, such as "init" or "user add"), a synopsis, a one-line
// summary and a handler. Each group of commands lives in its own source file
// and is added to the table in Commands.cpp.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

class QCommandLineParser;

namespace ulvex {
class SettingsStore;
}

namespace ulvex::ctl {

// Exit statuses.
enum Exit { Ok = 0, Failed = 1, Usage = 2 };

// UTF-8 text to a stream.
class Output {
public:
    explicit Output(FILE* file) : m_file(file) {}
    Output& operator<<(const QString& text);
    Output& operator<<(const char* text);
    void flush();
    bool isTerminal() const;

private:
    FILE* m_file;
};

class Context {
public:
    Context(Output& out, Output& err, QString settingsPath = {});
    ~Context();
    Output& out() { return m_out; }
    Output& err() { return m_err; }
    // The settings store (ULVEX_SETTINGS or the default, unless --settings was given).
    SettingsStore& store();

private:
    Output& m_out;
    Output& m_err;
    QString m_settingsPath;
    std::unique_ptr<SettingsStore> m_store;
};

struct Command {
    QString name;     // words of the command: "init", "user add"
    QString synopsis; // arguments after the name
    QString summary;  // one line for the command list
    QString details;  // further lines for "help NAME" (may be empty)
    // Arguments after the command's words; returns the exit status.
    std::function<int(Context&, const QStringList&)> run;
};

using CommandTable = QList<Command>;

// Every command, in the order "help" lists them.
const CommandTable& commands();

// Runs ulvexctl with its arguments (without the program name).
int run(const QStringList& arguments, Output& out, Output& err);

// Parses a command's own arguments with `parser` (options declared by the
// caller); on an error prints it with the command's usage and returns false.
bool parseArguments(QCommandLineParser& parser, const QStringList& arguments, Context& ctx,
                    const QString& commandName);

// Prints `message`, then the usage of the command; returns Usage.
int reportUsage(Context& ctx, const QString& commandName, const QString& message);

// The main database a command works on: `given` (its --db or --main), or the
// settings' Banco. Prints why (or puts it in `why`) and returns false when there
// is none.
bool mainDatabasePath(Context& ctx, const QString& given, QString* path,
                      const QString& option = QStringLiteral("--db"), QString* why = nullptr);

// Usage text of one command, and of the whole program.
QString usage(const Command& command);
QString programUsage();

// Command groups (one source file each).
void addInitCommands(CommandTable& table);
void addSqlCommands(CommandTable& table);
void addSettingsCommands(CommandTable& table);
void addUserCommands(CommandTable& table);
void addLogCommands(CommandTable& table);
void addBackupCommands(CommandTable& table);
void addBarcodeCommands(CommandTable& table);
void addReportCommands(CommandTable& table);
void addLabelCommands(CommandTable& table);
void addImportCommands(CommandTable& table);
void addExportCommands(CommandTable& table);
void addCopyDbCommands(CommandTable& table);

} // namespace ulvex::ctl
