#pragma once

// The file dialog the file-selector and share plug-ins show: Qt Quick's own,
// made in the application's QML engine and shown over its window, so the
// program needs no widgets. A desktop theme with a native dialog gets that
// one instead.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>

class PluginRegistrar;

struct FileDialogRequest {
    // Tests find the dialog by this name.
    QString objectName;
    bool save = false;
    // "Label (*.a *.b)"; empty shows every file.
    QString nameFilter;
    // Where it opens; empty for the user's home.
    QString folder;
    // The name a save dialog offers.
    QString suggestedName;
};

// What a plug-in keeps from its registrar to show dialogs later.
struct FileDialogHost {
    QPointer<QQmlEngine> engine;
    QPointer<QQuickWindow> window;

    static FileDialogHost of(const PluginRegistrar &registrar);
    // Throws the channel's "unavailable" error when there is no window to
    // show a dialog over.
    void requireAvailable() const;
};

// Shows a modal dialog over the host's window and answers the chosen path,
// or an empty one when the user dismissed it (or the window went first).
QCoro::Task<QString> AskForFile(FileDialogHost host, FileDialogRequest request);

// Marks a plug-in's dialog as open for as long as it lives.
class BusyFlag {
public:
    explicit BusyFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;

private:
    bool &m_flag;
};

// Relays the QML dialog's outcome as a signal a coroutine can await.
class FileDialogOutcome : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void answered(bool accepted);
public Q_SLOTS:
    void accept() { Q_EMIT answered(true); }
    void reject() { Q_EMIT answered(false); }
};
