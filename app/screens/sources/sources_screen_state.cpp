/*
 * Builds the bibliography page from a JSON asset and opens the links of its rows. load queues a
 * single _load, which reads and parses the asset and passes the entries to group. That filters
 * them, sorts them into strength groups and flattens these into one list of header and entry rows,
 * which the model takes over. open later works from the row's stored link, so the JSON is not
 * needed again.
 */
#include "sources_screen_state.h"

#include "services/shell/user_feedback_launcher.h"
#include "services/storage/asset_store.h"
#include "utils/guarded_start.h"
#include "utils/web_link.h"

#include <QTimer>
#include <QUrl>

#include <array>
#include <utility>

namespace {

// The groups in the order the page lists them.
constexpr std::array<std::pair<const char *, const char *>, 5> kStrengths{{
    {"primary", "Primary research"},
    {"secondary", "Reviews & reference works"},
    {"gov_data", "Government / agency data"},
    {"educational", "Textbooks & reference works"},
    {"tertiary", "Encyclopedic & journalistic"},
}};

// A text field of an entry; a value of another kind counts as absent.
QString text(const OrderedJson &entry, const char *key)
{
    return json_util::optQString(entry, key).value_or(QString());
}

} // namespace

QString SourcesBibliography::strengthTitle(const QString &strength)
{
    // The table is short enough to search in order; a strength it does not list gives an empty
    // title.
    for (const auto &[key, title] : kStrengths) {
        if (strength == QLatin1String(key))
            return QString::fromUtf8(title);
    }
    return {};
}

QString SourcesBibliography::bestUrl(const OrderedJson &entry, const QString &doiResolver)
{
    // The first non-empty field wins: doi, then url, then archive_url. An entry with both a DOI
    // and a url therefore links through the resolver.
    const QString doi = text(entry, "doi");
    if (!doi.isEmpty())
        return web_link::doiAddress(doiResolver, doi);
    const QString url = text(entry, "url");
    if (!url.isEmpty())
        return url;
    return text(entry, "archive_url");
}

QString SourcesBibliography::subtitle(const OrderedJson &entry)
{
    QStringList parts;
    // Empty parts are skipped so that no separator is left dangling: authors "A", no venue or
    // publisher, and version "2" give "A · 2".
    auto add = [&parts](const QString &part) {
        if (!part.isEmpty())
            parts << part;
    };
    add(text(entry, "authors"));
    add(text(entry, "venue"));
    // Any venue value, even an empty one, stands in for the publisher.
    if (!entry.contains("venue"))
        add(text(entry, "publisher"));
    add(text(entry, "version"));
    return parts.join(QStringLiteral(" · "));
}

SourcesBibliography SourcesBibliography::group(const OrderedJson &entries, const QString &doiResolver)
{
    SourcesBibliography bibliography;
    if (!entries.is_object())
        return bibliography;
    // The hash has no useful order of its own; the order of the page comes from walking kStrengths
    // at the end, and within a group from the order of the entries.
    QHash<QString, QList<SourcesEntryRow>> groups;
    for (const auto &[id, entry] : entries.items()) {
        if (!entry.is_object())
            continue;
        // An alias repeats another entry and would be counted twice. A null _alias_of counts as no
        // alias.
        const auto alias = entry.find("_alias_of");
        if (alias != entry.end() && !alias->is_null())
            continue;
        // The value is optional, so an entry without the flag is skipped just like one set to
        // false.
        if (json_util::optBool(entry, "verify") != true)
            continue;
        // Counted before the strength is looked at, so an entry whose strength has no section
        // still adds to the total though no row shows it.
        ++bibliography.total;
        // A strength that is not a text is no strength the page knows.
        const auto strength = entry.find("strength");
        // Only a missing strength falls back to tertiary. One of another type gets an empty key,
        // which matches no section.
        QString key = QStringLiteral("tertiary");
        if (strength != entry.end())
            key = strength->is_string() ? json_util::toQString(strength->get<std::string>()) : QString();
        SourcesEntryRow row;
        row.strength = key;
        row.entryId = json_util::toQString(id);
        const QString label = text(entry, "label");
        row.title = label.isEmpty() ? QStringLiteral("(untitled)") : label;
        row.subtitle = subtitle(entry);
        const QString link = bestUrl(entry, doiResolver);
        // An entry whose link cannot be opened stays in the list, just without a link.
        row.link = web_link::isOpenable(link) ? link : QString();
        groups[key].append(row);
    }
    // Two primary entries and one tertiary one give five rows: a header with count 2, its two
    // entries, a header with count 1 and its entry. Empty groups get no header.
    for (const auto &[key, title] : kStrengths) {
        const QList<SourcesEntryRow> group = groups.value(QLatin1String(key));
        if (group.isEmpty())
            continue;
        SourcesEntryRow header;
        header.header = true;
        header.strength = QLatin1String(key);
        header.title = QString::fromUtf8(title);
        header.count = int(group.size());
        bibliography.rows << header << group;
    }
    return bibliography;
}

SourcesScreenState::SourcesScreenState(QObject *parent) : QObject(parent)
{
}

SourcesScreenDeps SourcesScreenState::resolveDeps(ServiceLocator &services)
{
    return {.link = services.get<SourcesLink>().get()};
}

QString SourcesScreenState::introduction() const
{
    return QStringLiteral("Every Tamsel question names its source. The bibliography below contains ")
        + QString::number(m_total)
        + QStringLiteral(" entries whose publication details were checked against the publisher.");
}

void SourcesScreenState::load()
{
    if (m_loadStarted)
        return;
    // Set before the work is queued, so a second call made before _load has run does not queue
    // another.
    m_loadStarted = true;
    // Queued on this object: a page closed before then reads nothing.
    QTimer::singleShot(0, this, [this] { _load(); });
}

void SourcesScreenState::_load()
{
    // A missing asset store, an unreadable file, bad JSON or a root that is not an object all
    // leave this empty object. The page then still counts as loaded, with a total of 0 and no
    // rows.
    OrderedJson entries = OrderedJson::object();
    const SourcesLink::Parts &parts = deps().link->parts();
    if (parts.assets) {
        const auto bytes = parts.assets->read(QString::fromLatin1(kAsset));
        auto decoded = bytes ? json_util::tryParseOrdered(*bytes) : std::nullopt;
        if (decoded && decoded->is_object())
            entries = std::move(*decoded);
    }
    SourcesBibliography bibliography = SourcesBibliography::group(entries, parts.doiResolver);
    // The total is read before the rows are moved out, and the signal comes last so that listeners
    // see total, rows and loaded state together.
    m_total = bibliography.total;
    m_rows.setItems(std::move(bibliography.rows));
    m_loaded = true;
    emit bibliographyChanged();
}

void SourcesScreenState::open(int row)
{
    // No launcher without the system's channels: nothing opens.
    std::shared_ptr<UserFeedbackLauncher> launcher = deps().link->parts().launcher;
    // The row comes from the page, so it is checked against the model before at() is called.
    if (row < 0 || row >= m_rows.rowCount() || !launcher)
        return;
    const QString address = m_rows.at(row).link;
    if (!web_link::isOpenable(address))
        return;
    // The coroutine captures the launcher and the address but not this object, so it does not
    // depend on the page staying open.
    startGuarded("source link", [launcher, address]() -> QCoro::Task<> {
        // Tolerant parsing accepts an address with stray characters, and full encoding turns them
        // into a valid one: a space becomes %20.
        co_await launcher->launchExternal(QUrl(address, QUrl::TolerantMode).toString(QUrl::FullyEncoded));
    });
}
