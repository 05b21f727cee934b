#pragma once

#include <QPointer>
#include <QSet>
#include <QString>

class EventsService;

// The board items the player hid or folded: kept here for the cards and
// stored through the events service. A change shows at once; a storage
// failure prints one debug line.
class CommunityBoardMarks {
public:
    // `events` is null in a build without the board: nothing is stored.
    explicit CommunityBoardMarks(EventsService *events);

    // Takes the stored sets; passes storage failures on.
    void read();

    const QSet<QString> &hidden() const { return m_hidden; }
    const QSet<QString> &collapsed() const { return m_collapsed; }

    void setCollapsed(const QString &id, bool collapsed);
    // True when the store took it; the item stays hidden either way.
    bool hide(const QString &id);
    void unhide(const QString &id);
    // Shows every hidden item again. The first storage failure stops it
    // with nothing changed here: false.
    bool restoreAll();

private:
    QPointer<EventsService> m_events;
    QSet<QString> m_hidden;
    QSet<QString> m_collapsed;
};
