/*
 * Builds one question bank out of the bundled asset, the catalog's additions and the cached server
 * bundle, then draws quizzes from it. loadQuestions merges the three in that order, and an id
 * already held keeps its record, so later sources add questions but do not replace them. The
 * result stays in _cache until invalidateCache drops it; counts, discoveries and quizzes all start
 * from that load. Quiz methods fill a pool, let QuizAssembly pick from it using the seen and
 * recent ids, record the picks, and return them with shuffled options. Since the work runs in
 * coroutines, a load can outlive the service or be overtaken by invalidateCache, which is why self
 * and generation checks recur.
 */
#include "services/content/question_service.h"

#include "data/starter_question_collections.h"
#include "services/content/quiz_assembly.h"
#include "services/storage/asset_store.h"
#include "utils/clock.h"
#include "utils/id_set.h"
#include "utils/json_util.h"
#include "services/storage/preferences_store.h"
#include "utils/log.h"
#include "utils/random_source.h"
#include "utils/service_locator.h"

#include <QPointer>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <unordered_set>

using ordered_json = OrderedJson;

namespace {

// Holds the recent ids as decimal texts, oldest first; _loadRecentIds reads the list and
// _saveRecentIds rewrites it whole.
const QString kRecentKey = QStringLiteral("recent_question_ids");

// Reads and decodes one asset; throws when it is missing or not JSON.
ordered_json readJsonAsset(AssetStore &assets, const QString &key)
{
    const std::optional<QByteArray> bytes = assets.read(key);
    if (!bytes)
        throw QuestionBankError("asset " + key.toStdString() + " is missing");
    auto json = json_util::tryParseOrdered(*bytes);
    if (!json)
        throw QuestionBankError("asset " + key.toStdString() + " is not JSON");
    // Moving out of the optional avoids a deep copy of the whole JSON tree.
    return std::move(*json);
}

// The introduced-on date of a text "yyyy-mm-dd" naming a real calendar day.
std::optional<QDateTime> introducedOnDate(const ordered_json &object)
{
    const auto it = object.find("introduced_on");
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const auto &text = it->get_ref<const std::string &>();
    // The exact length keeps the fixed offsets below in range; "2024-3-05" has nine characters and
    // is refused here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // Gives -1 at the first character that is not a digit, so signs and spaces are refused as well
    // as letters.
    auto digits = [&](size_t from, size_t length) -> int {
        int value = 0;
        for (size_t i = from; i < from + length; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    // Digits alone are not enough: "2023-02-30" passes the parsing above but names no real day.
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    // Midnight UTC, so that latestDiscoveries can compare it directly with the clock's UTC time.
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

// The id a record of this object would get, when "id" is a number whose integer part fits.
std::optional<qint64> integerPartOfId(const ordered_json &object)
{
    const auto it = object.find("id");
    if (it == object.end())
        return std::nullopt;
    // Must come before the is_number_integer test, which is also true for unsigned values; there a
    // number above the qint64 maximum would wrap to a negative id.
    if (it->is_number_unsigned()) {
        const auto u = it->get<quint64>();
        return u <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(u)) : std::nullopt;
    }
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double t = std::trunc(it->get<double>());
        // The upper bound is exclusive because 2^63 itself does not fit a qint64, and converting
        // an out-of-range double is undefined. The lower bound, -2^63, does fit. An id of 12.9
        // gives 12.
        if (std::isfinite(t) && t >= -9223372036854775808.0 && t < 9223372036854775808.0)
            return qint64(t);
    }
    return std::nullopt;
}

} // namespace

// Scans the list in order; a key that is absent counts as 0.
int categoryCountOf(const CategoryCounts &counts, const QString &key)
{
    for (const auto &entry : counts) {
        if (entry.key == key)
            return entry.count;
    }
    return 0;
}

// Gathers the objects of every addition file in catalog order. It is all or nothing: the first bad
// entry, path, file or object throws, and the caller receives none of them.
QCoro::Task<std::vector<ordered_json>> loadBundledQuestionAdditions(std::shared_ptr<AssetStore> assets)
{
    // The whole path must match and the file name may hold only digits and dots, so
    // "content/additions/1.2.json" passes while a path with a further slash does not.
    static const QRegularExpression pathPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("content/additions/[0-9.]+\\.json")));

    ordered_json catalog = readJsonAsset(*assets, QStringLiteral("content/catalog.json"));
    if (!catalog.is_object())
        throw QuestionBankError("catalog is not an object");
    const auto additions = catalog.find("additions");
    if (additions == catalog.end() || !additions->is_array())
        throw QuestionBankError("catalog has no list of additions");

    std::vector<ordered_json> result;
    for (const auto &entry : *additions) {
        const auto path = entry.is_object() ? entry.find("path") : entry.end();
        // The is_object test comes first because path is only an end iterator for a non-object and
        // must not be dereferenced.
        if (!entry.is_object() || path == entry.end() || !path->is_string()
            || !pathPattern.match(json_util::toQString(path->get<std::string>())).hasMatch())
            throw JsonFormatError(std::string("Invalid bundled addition path"));
        const auto stamp = entry.find("introduced_on");
        // A missing date becomes JSON null, which introducedOnDate later reads as no date.
        const ordered_json introducedOn = stamp == entry.end() ? ordered_json() : *stamp;

        ordered_json file = readJsonAsset(*assets, json_util::toQString(path->get<std::string>()));
        if (!file.is_array())
            throw QuestionBankError("addition is not a list");
        for (auto &object : file) {
            if (!object.is_object())
                throw QuestionBankError("addition holds a non-object");
            // The catalog entry's date replaces whatever date the object carried, so all questions
            // of one file share it.
            object["introduced_on"] = introducedOn;
            result.push_back(std::move(object));
        }
    }
    co_return result;
}

// The order counts: pickFirstQuizQuestions keeps it when it builds the opener pool, and drops ids
// the bank lacks.
const QList<qint64> &QuestionService::openerIds()
{
    static const QList<qint64> ids {2103, 2106, 2115, 2121, 233, 9, 42, 2105, 2112, 2119};
    return ids;
}

QuestionService::QuestionService(std::shared_ptr<AssetStore> assets, std::shared_ptr<PreferencesStore> preferences,
                                 std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random,
                                 QObject *parent)
    : QObject(parent)
    , m_assets(requireService(std::move(assets), "AssetStore"))
    , m_preferences(requireService(std::move(preferences), "PreferencesStore"))
    , m_clock(requireService(std::move(clock), "Clock"))
    , _random(requireService(std::move(random), "RandomSource"))
{
}

QuestionService::~QuestionService() = default;

// Only a fault in the main asset reaches the caller as an exception; a failure in the additions or
// the bundle leaves a smaller bank. Single records that do not read are skipped.
QCoro::Task<QList<QuestionPtr>> QuestionService::loadQuestions()
{
    if (_cache)
        co_return QList<QuestionPtr>(*_cache); // QCoro 0.8 moves from an lvalue given to co_return

    // Turns null when the service is deleted while this coroutine is suspended. Members may be
    // touched after an await only once it has been checked.
    QPointer<QuestionService> self(this);
    // Remembered so the end of the load can tell whether invalidateCache ran in the meantime.
    const quint64 generation = m_loadGeneration;

    ordered_json asset = readJsonAsset(*m_assets, QStringLiteral("assets/questions.json"));
    if (!asset.is_array())
        throw QuestionBankError("question asset is not a list");
    QList<QuestionPtr> bank;
    bank.reserve(qsizetype(asset.size()));
    for (const auto &object : asset) {
        if (!object.is_object())
            throw QuestionBankError("question asset holds a non-object");
        if (auto q = Question::tryFromJson(object))
            bank.append(std::move(q));
    }
    // Frees the parsed asset before the additions and the bundle are read, so the trees are not
    // held in memory together.
    asset = ordered_json();

    std::unordered_set<qint64> known;
    known.reserve(size_t(bank.size()) * 2);
    for (const auto &q : bank)
        known.insert(q->id);
    // Collected locally and stored together with the bank, so m_introducedOn does not change
    // halfway through a load.
    QList<std::pair<qint64, QDateTime>> dates;

    // The objects are ours to change: "introduced_on" is read and then taken
    // out, so the record's kept text needs no filtered copy.
    auto merge = [&](ordered_json &object) {
        if (!object.is_object())
            return;
        // An id already in the bank is skipped whether or not its record reads.
        if (const auto id = integerPartOfId(object); id && known.count(*id))
            return;
        // Has to be read before the erase on the next line removes the key.
        const std::optional<QDateTime> date = introducedOnDate(object);
        object.erase("introduced_on");
        auto q = Question::tryFromJson(object);
        // Checks again with the id the record really got, since integerPartOfId may have found
        // none in the raw object.
        if (!q || known.count(q->id))
            return;
        // From here on a later object with the same id is skipped, so an addition wins over a
        // bundle question.
        known.insert(q->id);
        if (date)
            dates.append({q->id, *date});
        bank.append(std::move(q));
    };

    try {
        auto additions = co_await loadBundledQuestionAdditions(m_assets);
        if (!self)
            co_return bank;
        for (auto &object : additions)
            merge(object);
    } catch (const std::exception &) {
        // Any fault in the catalog or its files drops every addition, silently.
    }
    // Needed besides the check inside the try, which a thrown exception skips.
    if (!self)
        co_return bank;

    if (cachedBundleReader) {
        try {
            const std::optional<QByteArray> text = co_await cachedBundleReader();
            if (!self)
                co_return bank;
            // Text that does not parse, or is not a list, counts as no bundle.
            if (text) {
                auto bundle = json_util::tryParseOrdered(*text);
                if (bundle && bundle->is_array()) {
                    for (auto &object : *bundle)
                        merge(object);
                }
            }
        } catch (const std::exception &) {
            // A failed bundle read keeps what was merged before it.
        }
        if (!self)
            co_return bank;
    }

    // A load that began before invalidateCache hands its bank to its caller only.
    if (generation == m_loadGeneration) {
        // With generation 3 at the start and one invalidateCache during an await, the member is 4
        // and nothing is stored; the next call then loads afresh.
        m_introducedOn = std::move(dates);
        _cache = bank;
    }
    co_return bank;
}

// Clearing alone would not do: a load already under way would put its older bank back. Raising the
// generation stops that. The introduced-on dates stay until the next stored load replaces them.
void QuestionService::invalidateCache()
{
    _cache.reset();
    ++m_loadGeneration;
}

// No member is used after the await, so no check for a deleted service is needed.
QCoro::Task<CategoryCounts> QuestionService::getCategoryCounts()
{
    const QList<QuestionPtr> bank = co_await loadQuestions();
    CategoryCounts counts;
    // Maps a key to its position in counts, which keeps first-seen order without a scan for each
    // question.
    QHash<QString, qsizetype> slot;
    QSet<qint64> ids;
    for (const auto &q : bank) {
        ids.insert(q->id);
        const auto it = slot.constFind(q->category);
        if (it == slot.constEnd()) {
            slot.insert(q->category, counts.size());
            counts.append({q->category, 1});
        } else {
            ++counts[*it].count;
        }
    }
    // Overwrites the count when the key already exists, so a collection that shares its key with a
    // category replaces that category's number.
    auto set = [&](const QString &key, int value) {
        const auto it = slot.constFind(key);
        if (it == slot.constEnd()) {
            slot.insert(key, counts.size());
            counts.append({key, value});
        } else {
            counts[*it].count = value;
        }
    };
    set(QStringLiteral("all"), int(bank.size()));
    for (const auto &collection : StarterQuestionCollections::collections()) {
        int present = 0;
        // Counts only ids present in the bank: a collection of ten ids with eight loaded shows 8.
        for (qint64 id : collection.questionIds)
            present += ids.contains(id) ? 1 : 0;
        set(collection.key, present);
    }
    co_return counts;
}

// Finds the newest date that is not in the future, then gathers every id with that date. With
// dates of 1, 8 and 20 May and a clock at 10 May, the ids of 8 May are returned.
QCoro::Task<std::optional<DiscoveryCollection>> QuestionService::latestDiscoveries()
{
    QPointer<QuestionService> self(this);
    co_await loadQuestions();
    if (!self)
        co_return std::nullopt;
    const QDateTime now = m_clock->nowUtc();
    std::optional<QDateTime> newest;
    for (const auto &[id, date] : m_introducedOn) {
        if (date > now)
            continue;
        if (!newest || date > *newest)
            newest = date;
    }
    if (!newest)
        co_return std::nullopt;
    DiscoveryCollection collection {*newest, {}};
    for (const auto &[id, date] : m_introducedOn) {
        if (date == *newest)
            collection.questionIds.append(id);
    }
    co_return collection;
}

QCoro::Task<> QuestionService::markAsSeen(QList<qint64> ids)
{
    co_await _loadRecentIds();
    for (qint64 id : ids)
        _markSeen(id);
    co_await _saveRecentIds(ids);
}

// Reads the stored list once. An unreadable list becomes an empty one, and because m_recentIds is
// set even then, the read is not tried again.
QCoro::Task<> QuestionService::_loadRecentIds()
{
    if (m_recentIds)
        co_return;
    QList<qint64> ids;
    std::optional<QStringList> stored;
    try {
        stored = m_preferences->getStringList(kRecentKey);
    } catch (const std::exception &error) {
        qCDebug(lcContent) << "Recent question ids unreadable:" << error.what();
    }
    if (stored) {
        for (const QString &text : *stored) {
            bool ok = false;
            const qint64 id = text.toLongLong(&ok);
            // An entry that is not a whole number is left out without losing the rest.
            if (ok)
                ids.append(id);
        }
    }
    m_recentIds = std::move(ids);
    co_return;
}

QCoro::Task<> QuestionService::_saveRecentIds(QList<qint64> ids)
{
    if (!m_recentIds)
        co_await _loadRecentIds();
    QList<qint64> &recent = *m_recentIds;
    for (qint64 id : ids) {
        // Removing before appending moves a repeated id to the newest end instead of listing it
        // twice: 5, 9, 7 with 9 seen again becomes 5, 7, 9.
        recent.removeOne(id);
        recent.append(id);
    }
    // The oldest ids sit at the front, so the surplus is cut there.
    if (recent.size() > recentLimit)
        recent.remove(0, recent.size() - recentLimit);
    QStringList texts;
    texts.reserve(recent.size());
    for (qint64 id : recent)
        texts.append(QString::number(id));
    try {
        m_preferences->setStringList(kRecentKey, texts);
    } catch (const std::exception &error) {
        // Recency only steers the next quizzes; a failed write must not stop this one.
        qCDebug(lcContent) << "Recent question ids not saved:" << error.what();
    }
}

// The fixed keys are tried first, then the starter collections, and any other key is taken as a
// category name. A key that matches nothing leaves the pool empty.
QCoro::Task<QList<QuestionPtr>> QuestionService::getQuestions(QString key, int count, QList<qint64> priorityIds)
{
    QPointer<QuestionService> self(this);
    // This own list stays valid if invalidateCache runs during one of the awaits below.
    const QList<QuestionPtr> bank = co_await loadQuestions();
    if (!self)
        co_return {};
    co_await _loadRecentIds();
    if (!self)
        co_return {};

    QList<QuestionPtr> pool;
    bool mixed = false;
    if (key == QLatin1String("latest_discoveries")) {
        mixed = true;
        const auto discoveries = co_await latestDiscoveries();
        if (!self)
            co_return {};
        if (discoveries) {
            const QSet<qint64> ids(discoveries->questionIds.begin(), discoveries->questionIds.end());
            for (const auto &q : bank) {
                if (ids.contains(q->id))
                    pool.append(q);
            }
        }
    } else if (key == QLatin1String("all")) {
        mixed = true;
        pool = bank;
    } else if (key == QLatin1String("shopping_trainer")) {
        static const QSet<QString> subcategories {QStringLiteral("hidden_animal"), QStringLiteral("spot_the_animal"),
                                                  QStringLiteral("plant_vs_animal"),
                                                  QStringLiteral("nutrient_showdown")};
        for (const auto &q : bank) {
            if (subcategories.contains(q->subcategory))
                pool.append(q);
        }
    } else if (const auto *collection = StarterQuestionCollections::find(key)) {
        const QSet<qint64> ids(collection->questionIds.begin(), collection->questionIds.end());
        for (const auto &q : bank) {
            if (ids.contains(q->id))
                pool.append(q);
        }
    } else {
        for (const auto &q : bank) {
            if (q->category == key)
                pool.append(q);
        }
    }

    // Picks are made before they are marked, so they are judged against earlier quizzes and not
    // against themselves. _loadRecentIds above has already filled m_recentIds.
    QuizAssembly assembly(m_seenFast, m_recentIds, *_random);
    const QList<QuestionPtr> picks = assembly._buildPacedQuiz(pool, count, mixed, priorityIds);
    QList<qint64> pickIds;
    pickIds.reserve(picks.size());
    for (const auto &q : picks) {
        _markSeen(q->id);
        pickIds.append(q->id);
    }
    co_await _saveRecentIds(pickIds);

    QList<QuestionPtr> result;
    result.reserve(picks.size());
    for (const auto &q : picks)
        result.append(q->shuffledOptions(*_random));
    co_return result;
}

// Builds the first quiz from two pools, the openers and all starter collection questions, both
// limited to what the bank holds.
QCoro::Task<QList<QuestionPtr>> QuestionService::pickFirstQuizQuestions()
{
    QPointer<QuestionService> self(this);
    const QList<QuestionPtr> bank = co_await loadQuestions();
    if (!self)
        co_return {};

    QHash<qint64, QuestionPtr> byId;
    for (const auto &q : bank)
        byId.insert(q->id, q);
    QList<QuestionPtr> openers, wider;
    for (qint64 id : openerIds()) {
        if (const auto q = byId.value(id))
            openers.append(q);
    }
    for (const auto &collection : StarterQuestionCollections::collections()) {
        for (qint64 id : collection.questionIds) {
            if (const auto q = byId.value(id))
                wider.append(q);
        }
    }

    // Without an opener, or with too few starter questions to fill the quiz, the drift is reported
    // and an ordinary quiz is given instead.
    if (openers.isEmpty() || wider.size() < QuizAssembly::kFirstQuizLength) {
        _report(QStringLiteral("first_session_question_ids drift: q1Pool=%1 widerPool=%2 expected=%3")
                    .arg(openers.size())
                    .arg(wider.size())
                    .arg(QuizAssembly::kFirstQuizLength),
                QStringLiteral("first-session question drift; fell back to standard pacing"));
        // getQuestions marks and saves its own picks, so returning here skips no bookkeeping.
        co_return co_await getQuestions(QStringLiteral("all"), QuizAssembly::kFirstQuizLength);
    }

    QuizAssembly assembly(m_seenFast, m_recentIds, *_random);
    const QList<QuestionPtr> picks = assembly.firstQuizPicks(openers, wider);

    QList<qint64> pickIds;
    for (const auto &q : picks) {
        _markSeen(q->id);
        pickIds.append(q->id);
    }
    co_await _saveRecentIds(pickIds);

    QList<QuestionPtr> result;
    for (const auto &q : picks)
        result.append(q->shuffledOptions(*_random));
    co_return result;
}

// Both sets live in memory only; what outlasts the session is the recent list written by
// _saveRecentIds. QuizAssembly is given m_seenFast.
void QuestionService::_markSeen(qint64 id)
{
    m_seenThisSession.insert(id);
    m_seenFast.insert(id);
}

// Without a diagnosticsReporter nothing is reported, and the fallback quiz is still given.
void QuestionService::_report(const QString &error, const QString &reason) const
{
    if (!diagnosticsReporter)
        return;
    try {
        diagnosticsReporter(error, reason);
    } catch (...) {
        // A failed report changes nothing for the player.
    }
}
