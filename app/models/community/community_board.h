#pragma once

#include "utils/json_util.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One accepted item of the community board. Its payload is its own copy and
// has passed the rules of its kind.
struct CommunityEvent {
    QString kind;
    QString eventId; // as received: not trimmed, never blank
    QString startsOn; // empty unless the item's "starts_on" was a string
    std::optional<QString> endsOn;
    OrderedJson payload = OrderedJson::object();

    // None for anything that breaks a rule.
    static std::optional<CommunityEvent> tryParse(const Json &value);

private:
    static bool _validPayload(const QString &kind, const OrderedJson &payload);
};

// The result of one successful board request.
struct EventsSnapshot {
    QList<CommunityEvent> events;
    int rejected = 0;
    bool pollUnavailable = false;
    bool partnersAvailable = false;

    bool isEmpty() const { return events.isEmpty(); }
};

// The optional button of an announcement-type card: a route in the app or an
// https link, never both.
struct CommunityAction {
    QString label;
    std::optional<QString> route; // "/daily" or "/"
    std::optional<QUrl> url;

    static std::optional<CommunityAction> tryParse(const Json &value);
    static std::optional<CommunityAction> tryParse(const OrderedJson &value);
};
