#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class SnackBarQueue;

// The tab's messages at the bottom. "Update hidden" stays, with its Undo,
// until the player acts on it or the next message replaces it; the others
// last four seconds.
class CommunityMessages : public QObject {
    Q_OBJECT
public:
    explicit CommunityMessages(SnackBarQueue *queue, QObject *parent = nullptr);

    // "Update hidden"; its Undo reports undoHide(id).
    void hidden(const QString &id);
    void show(const QString &text);

signals:
    void undoHide(const QString &id);

private:
    void _show(const QString &text, const QString &action, int durationMs);

    QPointer<SnackBarQueue> m_queue;
    // The item the showing "Update hidden" undoes.
    QString m_lastHidden;
};
