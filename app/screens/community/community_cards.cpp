/*
 * Turns the JSON payload of a board event into the texts and rows its card shows. Values are
 * checked for presence and type before they are read, so a missing or odd one ends as empty text,
 * no vote or no percentage. The vote index in the payload steers the poll functions: it decides
 * whether options can be tapped, whether percentages and the count line appear, and where
 * ordered() places the poll.
 */
#include "screens/community/community_cards.h"

#include "utils/json_util.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace community_cards {

namespace {

// None for a missing key, a value that is not a string, and a parent that is not an object, as an
// entry of a places array may be.
std::optional<QString> textAt(const OrderedJson &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QDate> parseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Ten characters is the length of a plain date such as 2025-03-09. It is read as a day without
    // a time, so no zone conversion can shift it; if it is invalid, the date-time formats below
    // still get their try.
    if (trimmed.size() == 10) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        if (day.isValid())
            return day;
    }
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    // A zone designator is read in UTC; a bare time is taken as written.
    if (moment.timeSpec() != Qt::LocalTime)
        moment = moment.toUTC();
    // For example, 2025-03-09T23:30:00-02:00 is 01:30 UTC on the following day and gives 10 March,
    // while the same text without the offset gives 9 March.
    return moment.date();
}

// Returns a reference, so the empty fallback is static and the caller must keep the poll alive
// while using the result.
const OrderedJson &options(const CommunityEvent &poll)
{
    static const OrderedJson none = OrderedJson::array();
    const auto it = poll.payload.find("options");
    return it != poll.payload.end() && it->is_array() ? *it : none;
}

// Checks the type but not the range: an index beyond the options still counts as a vote. Code that
// looks up an option with it has to test the bounds itself.
std::optional<qint64> yourVote(const CommunityEvent &poll)
{
    const auto it = poll.payload.find("your_vote");
    if (it == poll.payload.end() || !json_util::isInteger(*it))
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace

// Text that does not parse comes back unchanged. A date loses its year: 2025-03-09 becomes "9
// March", with the month in English whatever the system's language is.
QString readableDate(const QString &text)
{
    const auto day = parseDate(text);
    if (!day)
        return text;
    return QStringLiteral("%1 %2").arg(day->day()).arg(QLocale(QLocale::English).monthName(day->month()));
}

QString payloadText(const CommunityEvent &event, const char *key)
{
    return textAt(event.payload, key).value_or(QString());
}

QString summaryTitle(const CommunityEvent &event)
{
    // The title goes before the question, and one made only of spaces counts as missing.
    for (const char *key : {"title", "question"}) {
        const QString text = payloadText(event, key).trimmed();
        if (!text.isEmpty())
            return text;
    }
    if (event.kind == QLatin1String("poll"))
        return QStringLiteral("This week's question");
    if (event.kind == QLatin1String("local_partners"))
        return QStringLiteral("Places near you");
    return QStringLiteral("Update");
}

std::optional<QString> summaryDetail(const CommunityEvent &event)
{
    if (event.kind != QLatin1String("poll"))
        return std::nullopt;
    QStringList parts;
    const auto vote = yourVote(event);
    const auto it = event.payload.find("options");
    // The bounds are tested before at(), which throws past the end. With three options a vote of 2
    // is shown, while a vote of 3 adds no part here although pollVoted() is true.
    if (vote && it != event.payload.end() && it->is_array() && *vote >= 0 && *vote < qint64(it->size())) {
        const auto &option = it->at(size_t(*vote));
        parts << QStringLiteral("You said ")
                     + (option.is_string() ? QString::fromStdString(option.get<std::string>()) : QString());
    }
    const QString next = payloadText(event, "next_poll_on");
    if (!next.trimmed().isEmpty())
        parts << QStringLiteral("Next question ") + readableDate(next);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

bool pollVoted(const CommunityEvent &poll)
{
    return yourVote(poll).has_value();
}

QString pollQuestion(const CommunityEvent &poll)
{
    return payloadText(poll, "question");
}

QList<PollOption> pollOptions(const CommunityEvent &poll, bool voting)
{
    const auto vote = yourVote(poll);
    std::optional<OrderedJson> counts;
    qint64 total = 0;
    const auto results = poll.payload.find("results");
    if (results != poll.payload.end() && results->is_object()) {
        const auto c = results->find("counts");
        if (c != results->end() && c->is_array())
            counts = *c;
        const auto t = results->find("total");
        if (t != results->end() && json_util::isInteger(*t))
            total = t->get<qint64>();
    }
    QList<PollOption> rows;
    const OrderedJson &list = options(poll);
    for (size_t i = 0; i < list.size(); ++i) {
        PollOption row;
        row.label = list.at(i).is_string() ? QString::fromStdString(list.at(i).get<std::string>()) : QString();
        row.selected = vote && *vote == qint64(i);
        // A percentage needs a vote, an integer count at this index and a total above zero, which
        // also rules out dividing by zero. Counts of 1 and 2 with a total of 3 give 33 and 67.
        // Each option is rounded on its own, so three counts of 1 give 33 each and add up to 99.
        if (vote && counts && i < counts->size() && total > 0 && json_util::isInteger(counts->at(i))) {
            const double share = double(counts->at(i).get<qint64>()) * 100.0 / double(total);
            row.percent = int(std::round(share)); // halves away from zero
        }
        // voting locks the options while a vote is in flight, when the payload may not hold
        // your_vote yet.
        row.tappable = !vote && !voting;
        rows << row;
    }
    return rows;
}

// Empty until the player has voted, so the turnout is not shown beforehand. A missing or
// non-integer total counts as 0 and reads "0 people so far".
QString pollCountLine(const CommunityEvent &poll)
{
    if (!pollVoted(poll))
        return {};
    qint64 total = 0;
    const auto results = poll.payload.find("results");
    if (results != poll.payload.end() && results->is_object()) {
        const auto t = results->find("total");
        if (t != results->end() && json_util::isInteger(*t))
            total = t->get<qint64>();
    }
    return total == 1 ? QStringLiteral("1 person so far") : QStringLiteral("%1 people so far").arg(total);
}

QString announcementLabel(const QString &kind)
{
    if (kind == QLatin1String("challenge"))
        return QStringLiteral("TRY THIS");
    if (kind == QLatin1String("milestone"))
        return QStringLiteral("MILESTONE");
    return QStringLiteral("FROM TAMSEL");
}

// Without a valid start date there is no line at all, but an end date that does not parse appears
// as written, because readableDate returns it unchanged. A start of 2025-03-09 and an end of
// 2025-03-12 give "9 March to 12 March".
QString announcementDateLine(const CommunityEvent &event)
{
    if (!parseDate(event.startsOn))
        return {};
    if (!event.endsOn)
        return QStringLiteral("Posted ") + readableDate(event.startsOn);
    return readableDate(event.startsOn) + QStringLiteral(" to ") + readableDate(*event.endsOn);
}

QString partnerKindLabel(const OrderedJson &place)
{
    const auto kind = textAt(place, "kind");
    if (!kind)
        return {};
    static const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("restaurant"), QStringLiteral("Restaurant")}, {QStringLiteral("cafe"), QStringLiteral("Cafe")},
        {QStringLiteral("shop"), QStringLiteral("Shop")},           {QStringLiteral("bakery"), QStringLiteral("Bakery")},
        {QStringLiteral("market"), QStringLiteral("Market")}};
    for (const auto &[key, label] : labels) {
        if (*kind == key)
            return label;
    }
    // A kind outside the table is shown as it came, so a new one needs no change here to appear.
    return *kind;
}

QList<PartnerPlace> partnerPlaces(const CommunityEvent &event)
{
    QList<PartnerPlace> rows;
    const auto places = event.payload.find("places");
    if (places == event.payload.end() || !places->is_array())
        return rows;
    for (const auto &place : *places) {
        PartnerPlace row;
        row.name = textAt(place, "name").value_or(QString());
        // An entry that is not an object still yields a row, with empty texts and allVegan false.
        // Only a JSON boolean sets the flag; the string "true" does not.
        const auto vegan = place.is_object() ? place.find("fully_plant_based") : place.end();
        row.allVegan = place.is_object() && vegan != place.end() && vegan->is_boolean() && vegan->get<bool>();
        row.line = partnerKindLabel(place);
        const QString address = textAt(place, "address").value_or(QString());
        if (!address.isEmpty())
            row.line += QStringLiteral(" · ") + address;
        row.blurb = textAt(place, "blurb").value_or(QString());
        rows << row;
    }
    return rows;
}

QString partnersTitle(const CommunityEvent &event)
{
    const QString city = payloadText(event, "city_label");
    return city.isEmpty() ? QStringLiteral("Near you") : QStringLiteral("In ") + city;
}

// The first match wins, so the order matters: unsupported goes before degraded, and degraded
// before allHidden. A board that failed to load is thus not reported as all caught up.
EmptyBoard emptyBoard(bool degraded, bool allHidden, bool unsupported)
{
    if (unsupported)
        return {QStringLiteral("system_update"), QStringLiteral("Update to see this"),
                QStringLiteral("There's something here, but this version of the app doesn't know how to show it yet.")};
    if (degraded)
        return {QStringLiteral("cloud_off"), QStringLiteral("Not right now"),
                QStringLiteral("We couldn't load the board. Try again in a moment.")};
    if (allHidden)
        return {QStringLiteral("check_circle_outline"), QStringLiteral("You’re all caught up"),
                QStringLiteral("New polls and announcements will appear here.")};
    return {QStringLiteral("groups"), QStringLiteral("A quiet moment on the board"),
            QStringLiteral("No poll or update is live right now. There is still a Daily to explore.")};
}

EmptyBoard serverlessBoard()
{
    return {QStringLiteral("cloud_off"), QStringLiteral("Not available here"),
            QStringLiteral("The community board needs a connection to the game server, and this version of Tamsel "
                           "isn’t connected to one.")};
}

// Unanswered polls come first, then the other items, then answered polls, each group in the order
// it arrived. An answered poll A, an announcement B and an open poll C come out as C, B, A.
// Dismissed ids have no effect on polls and partner cards.
QList<CommunityEvent> ordered(const QList<CommunityEvent> &events, const QSet<QString> &dismissed)
{
    QList<CommunityEvent> open;
    QList<CommunityEvent> others;
    QList<CommunityEvent> voted;
    for (const CommunityEvent &event : events) {
        const bool poll = event.kind == QLatin1String("poll");
        if (!poll && event.kind != QLatin1String("local_partners") && dismissed.contains(event.eventId))
            continue;
        if (poll && !pollVoted(event))
            open << event;
        else if (poll)
            voted << event;
        else
            others << event;
    }
    return open + others + voted;
}

} // namespace community_cards
