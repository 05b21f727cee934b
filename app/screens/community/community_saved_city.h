#pragma once

#include <QPointer>
#include <QString>

#include <optional>

class EventsService;

// The city the board's partner places are chosen by, sent with the board's
// request and kept on this device only.
class CommunitySavedCity {
public:
    // `events` is null in a build without the board: there is no city.
    explicit CommunitySavedCity(EventsService *events);

    // Takes the stored city; passes storage failures on.
    void read();
    const std::optional<QString> &city() const { return m_city; }
    // Stores the trimmed text; an empty one forgets the city (and the
    // country with it). False in a build without the board. Storage
    // failures pass on.
    bool save(const QString &text);

private:
    QPointer<EventsService> m_events;
    std::optional<QString> m_city;
};
