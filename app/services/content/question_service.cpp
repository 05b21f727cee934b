#include "services/content/question_service.h"

#include "data/starter_question_collections.h"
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

#include <algorithm>
#include <cmath>
#include <limits>
#include <array>
#include <unordered_set>

using nlohmann::ordered_json;

namespace {

const QString kRecentKey = QStringLiteral("recent_question_ids");
constexpr int kCandidateWindow = 60;
constexpr int kPickWindow = 5;
constexpr int kMaxReviewPicks = 3;
constexpr int kFirstQuizLength = 5;

// Reads and decodes one asset; throws when it is missing or not JSON.
ordered_json readJsonAsset(AssetStore &assets, const QString &key)
{
    const std::optional<QByteArray> bytes = assets.read(key);
    if (!bytes)
        throw QuestionBankError("asset " + key.toStdString() + " is missing");
    auto json = json_util::tryParseOrdered(*bytes);
    if (!json)
        throw QuestionBankError("asset " + key.toStdString() + " is not JSON");
    return std::move(*json);
}

// The introduced-on date of a text "yyyy-mm-dd" naming a real calendar day.
std::optional<QDateTime> introducedOnDate(const ordered_json &object)
{
    const auto it = object.find("introduced_on");
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const auto &text = it->get_ref<const std::string &>();
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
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
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

// Fact ids seen so far, by their hash; the texts are compared on a hash hit,
// so a hash collision never links two different facts.
class FactIdSet {
public:
    void reserve(size_t expected) { m_texts.reserve(expected); }
    void clear()
    {
        m_texts.clear();
        m_collided.clear();
    }
    void insert(const Question &q)
    {
        const QString *const *held = m_texts.find(qint64(q.factIdHash()));
        if (!held)
            m_texts.insert(qint64(q.factIdHash()), &*q.factId);
        else if (**held != *q.factId)
            m_collided.insert(*q.factId);
    }
    bool contains(const Question &q) const
    {
        const QString *const *held = m_texts.find(qint64(q.factIdHash()));
        if (!held)
            return false;
        return **held == *q.factId || m_collided.contains(*q.factId);
    }
    bool isEmpty() const { return m_texts.isEmpty(); }

private:
    IdMap<const QString *> m_texts; // the texts live in the questions of the pool
    QSet<QString> m_collided;
};

// The id a record of this object would get, when "id" is a number whose integer part fits.
std::optional<qint64> integerPartOfId(const ordered_json &object)
{
    const auto it = object.find("id");
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto u = it->get<quint64>();
        return u <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(u)) : std::nullopt;
    }
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double t = std::trunc(it->get<double>());
        if (std::isfinite(t) && t >= -9223372036854775808.0 && t < 9223372036854775808.0)
            return qint64(t);
    }
    return std::nullopt;
}

// Which questions share a fact with any question of a set, without a pairwise scan.
class FactIndex {
public:
    void reserve(size_t expected)
    {
        m_ids.reserve(expected);
        m_relatedIds.reserve(expected);
    }
    void clear()
    {
        m_ids.clear();
        m_relatedIds.clear();
        m_factIds.clear();
    }
    void add(const Question &q)
    {
        m_ids.insert(q.id);
        if (q.factId)
            m_factIds.insert(q);
        for (qint64 related : q.relatedQuestionIds)
            m_relatedIds.insert(related);
    }
    bool conflicts(const Question &q) const
    {
        if (m_ids.contains(q.id) || m_relatedIds.contains(q.id))
            return true;
        if (q.factId && !m_factIds.isEmpty() && m_factIds.contains(q))
            return true;
        for (qint64 related : q.relatedQuestionIds) {
            if (m_ids.contains(related))
                return true;
        }
        return false;
    }
    bool isEmpty() const { return m_ids.isEmpty(); }

private:
    IdSet m_ids;
    IdSet m_relatedIds;
    FactIdSet m_factIds;
};

bool isHard(const Question &q) { return q.difficulty >= 4; }

// Distinct texts of `b` that `a` holds, both lists already in lower case.
// Option lists are short: pairwise comparison beats building sets.
int sharedTexts(const QStringList &a, const QStringList &b)
{
    int shared = 0;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (std::find(b.begin(), b.begin() + i, b[i]) != b.begin() + i)
            continue;
        if (a.contains(b[i]))
            ++shared;
    }
    return shared;
}

QStringList inLowerCase(const QStringList &texts)
{
    QStringList lower;
    lower.reserve(texts.size());
    for (const auto &text : texts)
        lower.append(text.toLower());
    return lower;
}


} // namespace

int categoryCountOf(const CategoryCounts &counts, const QString &key)
{
    for (const auto &entry : counts) {
        if (entry.key == key)
            return entry.count;
    }
    return 0;
}

QCoro::Task<std::vector<ordered_json>> loadBundledQuestionAdditions(std::shared_ptr<AssetStore> assets)
{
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
        if (!entry.is_object() || path == entry.end() || !path->is_string()
            || !pathPattern.match(json_util::toQString(path->get<std::string>())).hasMatch())
            throw JsonFormatError(std::string("Invalid bundled addition path"));
        const auto stamp = entry.find("introduced_on");
        const ordered_json introducedOn = stamp == entry.end() ? ordered_json() : *stamp;

        ordered_json file = readJsonAsset(*assets, json_util::toQString(path->get<std::string>()));
        if (!file.is_array())
            throw QuestionBankError("addition is not a list");
        for (auto &object : file) {
            if (!object.is_object())
                throw QuestionBankError("addition holds a non-object");
            object["introduced_on"] = introducedOn;
            result.push_back(std::move(object));
        }
    }
    co_return result;
}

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
    , m_clock(clock ? std::move(clock) : Clock::system())
    , _random(random ? std::move(random)
                     : std::make_shared<SeededRandom>(QRandomGenerator::system()->generate()))
{
}

QuestionService::~QuestionService() = default;

QCoro::Task<QList<QuestionPtr>> QuestionService::loadQuestions()
{
    if (_cache)
        co_return QList<QuestionPtr>(*_cache); // QCoro 0.8 moves from an lvalue given to co_return

    QPointer<QuestionService> self(this);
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
    asset = ordered_json();

    std::unordered_set<qint64> known;
    known.reserve(size_t(bank.size()) * 2);
    for (const auto &q : bank)
        known.insert(q->id);
    QList<std::pair<qint64, QDateTime>> dates;

    // The objects are ours to change: "introduced_on" is read and then taken
    // out, so the record's kept text needs no filtered copy.
    auto merge = [&](ordered_json &object) {
        if (!object.is_object())
            return;
        // An id already in the bank is skipped whether or not its record reads.
        if (const auto id = integerPartOfId(object); id && known.count(*id))
            return;
        const std::optional<QDateTime> date = introducedOnDate(object);
        object.erase("introduced_on");
        auto q = Question::tryFromJson(object);
        if (!q || known.count(q->id))
            return;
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
    if (!self)
        co_return bank;

    if (cachedBundleReader) {
        try {
            const std::optional<QByteArray> text = co_await cachedBundleReader();
            if (!self)
                co_return bank;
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
        m_introducedOn = std::move(dates);
        _cache = bank;
    }
    co_return bank;
}

void QuestionService::invalidateCache()
{
    _cache.reset();
    ++m_loadGeneration;
}

QCoro::Task<CategoryCounts> QuestionService::getCategoryCounts()
{
    const QList<QuestionPtr> bank = co_await loadQuestions();
    CategoryCounts counts;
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
        for (qint64 id : collection.questionIds)
            present += ids.contains(id) ? 1 : 0;
        set(collection.key, present);
    }
    co_return counts;
}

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
        recent.removeOne(id);
        recent.append(id);
    }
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

QCoro::Task<QList<QuestionPtr>> QuestionService::getQuestions(QString key, int count, QList<qint64> priorityIds)
{
    QPointer<QuestionService> self(this);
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

    const QList<QuestionPtr> picks = _buildPacedQuiz(pool, count, mixed, priorityIds);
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
        result.append(q->shuffledOptions());
    co_return result;
}

template<typename T>
void QuestionService::_shuffle(T &items)
{
    if (items.size() < 2)
        return;
    for (auto i = items.size() - 1; i > 0; --i) {
        const auto j = _random->nextInt(int(i + 1));
        std::swap(items[i], items[j]);
    }
}

QList<QuestionPtr> QuestionService::_buildPacedQuiz(const QList<QuestionPtr> &pool, int count, bool mixed,
                                                    const QList<qint64> &priorityIds)
{
    if (count <= 0)
        return {};

    // Candidates point into the pool, which outlives this call; only picks hold references.
    using Candidate = const QuestionPtr *;

    m_recentSet = IdSet(m_recentIds ? size_t(m_recentIds->size()) : 0);
    if (m_recentIds) {
        for (qint64 id : *m_recentIds)
            m_recentSet.insert(id);
    }
    // Kept between quizzes so their tables are not allocated afresh each time.
    static FactIndex seenIndex;
    static FactIndex recentIndex;
    seenIndex.clear();
    recentIndex.clear();
    seenIndex.reserve(std::min(size_t(pool.size()), m_seenFast.size()));
    recentIndex.reserve(m_recentSet.size());
    for (const auto &q : pool) {
        if (m_seenFast.contains(q->id))
            seenIndex.add(*q);
        if (m_recentSet.contains(q->id))
            recentIndex.add(*q);
    }

    QList<QuestionPtr> picks;
    QSet<qint64> pickedIds;
    FactIndex pickIndex;
    if (!priorityIds.isEmpty()) {
        const QSet<qint64> wanted(priorityIds.begin(), priorityIds.end());
        const int reviewLimit = std::min(count, kMaxReviewPicks);
        for (const auto &q : pool) {
            if (picks.size() >= reviewLimit)
                break;
            if (!wanted.contains(q->id) || seenIndex.conflicts(*q) || pickIndex.conflicts(*q))
                continue;
            picks.append(q);
            pickedIds.insert(q->id);
            pickIndex.add(*q);
        }
    }
    const qsizetype reviewCount = picks.size();

    std::vector<Candidate> fresh, recent, stale;
    fresh.reserve(size_t(pool.size()));
    for (const auto &q : pool) {
        if (!seenIndex.isEmpty() && seenIndex.conflicts(*q)) {
            stale.push_back(&q);
            continue;
        }
        if (pickedIds.contains(q->id))
            continue;
        (!recentIndex.isEmpty() && recentIndex.conflicts(*q) ? recent : fresh).push_back(&q);
    }
    _shuffle(fresh);
    _shuffle(recent);
    _shuffle(stale);
    std::vector<Candidate> candidates = std::move(fresh);
    candidates.insert(candidates.end(), recent.begin(), recent.end());
    candidates.insert(candidates.end(), stale.begin(), stale.end());

    if (candidates.empty() && picks.isEmpty())
        return {};

    for (qsizetype step = reviewCount; step < count && !candidates.empty(); ++step) {
        std::optional<size_t> winner;
        int best = 0;
        const size_t scored = std::min(candidates.size(), size_t(kCandidateWindow));
        for (size_t i = 0; i < scored; ++i) {
            const Question &c = **candidates[i];
            if (pickIndex.conflicts(c))
                continue;
            const int score = _scoreCandidate(c, picks, mixed);
            if (!winner || score > best) {
                winner = i;
                best = score;
            }
        }
        if (!winner) {
            for (size_t i = scored; i < candidates.size(); ++i) {
                if (!pickIndex.conflicts(**candidates[i])) {
                    winner = i;
                    break;
                }
            }
        }
        if (!winner)
            break;
        const QuestionPtr chosen = *candidates[*winner];
        candidates.erase(candidates.begin() + std::ptrdiff_t(*winner));
        picks.append(chosen);
        pickedIds.insert(chosen->id);
        pickIndex.add(*chosen);
    }

    _ensureInteractiveVariety(picks, pool, pickedIds, *_random);
    _easeDifficultyCurve(picks);
    return picks;
}

int QuestionService::_scoreCandidate(const Question &candidate, const QList<QuestionPtr> &picks, bool mixed) const
{
    if (picks.isEmpty())
        return 0;
    int score = 0;
    const qsizetype n = picks.size();
    const Question &last = *picks.last();
    const qsizetype windowStart = std::max<qsizetype>(0, n - kPickWindow);

    if (candidate.subcategory == last.subcategory)
        score -= 100;
    if (n >= 2 && candidate.subcategory == picks.at(n - 2)->subcategory)
        score -= 60;
    if (n >= 3 && candidate.subcategory == picks.at(n - 3)->subcategory)
        score -= 30;

    if (mixed) {
        if (candidate.category == last.category)
            score -= 40;
        int sameCategory = 0;
        for (qsizetype i = windowStart; i < n; ++i)
            sameCategory += picks.at(i)->category == candidate.category ? 1 : 0;
        if (sameCategory >= 2)
            score -= 20;
        if (sameCategory >= 3)
            score -= 80;
    }

    if (candidate.question == last.question)
        score -= 120;
    for (qsizetype i = windowStart; i < n; ++i) {
        if (picks.at(i)->question == candidate.question)
            score -= 50;
    }

    // Same as _optionOverlap(candidate.options, last.options), with the lower-case forms made at load.
    const int overlap = sharedTexts(last.optionsInLowerCase(), candidate.optionsInLowerCase());
    if (overlap >= 2)
        score -= 20;
    if (overlap >= 3)
        score -= 60;

    if (candidate.primaryFood) {
        const bool repeated = std::any_of(picks.begin(), picks.end(), [&](const QuestionPtr &p) {
            return p->primaryFood && *p->primaryFood == *candidate.primaryFood;
        });
        if (repeated)
            score -= 100;
    }

    if (candidate.type != last.type)
        score += 10;
    for (const auto &p : picks) {
        if (p->type == candidate.type)
            score -= 5;
    }

    if (m_recentSet.contains(candidate.id))
        score -= 15;
    return score;
}

int QuestionService::_optionOverlap(const QStringList &a, const QStringList &b)
{
    return sharedTexts(inLowerCase(a), inLowerCase(b));
}

void QuestionService::_ensureInteractiveVariety(QList<QuestionPtr> &picks, const QList<QuestionPtr> &pool,
                                                QSet<qint64> &pickedIds, RandomSource &random) const
{
    if (picks.isEmpty())
        return;
    int interactive = int(std::count_if(picks.begin(), picks.end(), [](const QuestionPtr &q) { return q->isInteractive(); }));
    const int target = picks.size() < 10 ? 1 : 2;
    if (interactive >= target)
        return;

    auto shuffle = [&random](auto &items) {
        for (qsizetype i = qsizetype(items.size()) - 1; i > 0; --i)
            std::swap(items[size_t(i)], items[size_t(random.nextInt(int(i + 1)))]);
    };
    std::vector<const QuestionPtr *> candidates, seen;
    for (const auto &q : pool) {
        if (!q->isInteractive() || pickedIds.contains(q->id))
            continue;
        (m_seenFast.contains(q->id) ? seen : candidates).push_back(&q);
    }
    shuffle(candidates);
    shuffle(seen);
    candidates.insert(candidates.end(), seen.begin(), seen.end());
    if (candidates.empty())
        return;

    std::vector<qsizetype> places;
    for (qsizetype i = 1; i < picks.size(); ++i) {
        if (!picks.at(i)->isInteractive())
            places.push_back(i);
    }
    shuffle(places);

    for (qsizetype place : places) {
        if (interactive >= target || candidates.empty())
            break;
        auto chosen = std::find_if(candidates.begin(), candidates.end(), [&](const QuestionPtr *c) {
            for (qsizetype p = 0; p < picks.size(); ++p) {
                if (p != place && (*c)->sharesFactWith(*picks.at(p)))
                    return false;
            }
            return true;
        });
        if (chosen == candidates.end())
            continue;
        const QuestionPtr incoming = **chosen;
        candidates.erase(chosen);
        pickedIds.remove(picks.at(place)->id);
        pickedIds.insert(incoming->id);
        picks[place] = incoming;
        ++interactive;
    }
}

void QuestionService::_easeDifficultyCurve(QList<QuestionPtr> &picks)
{
    const qsizetype n = picks.size();
    if (n < 3)
        return;
    QList<int> difficulties;
    for (const auto &q : picks)
        difficulties.append(q->difficulty);
    std::sort(difficulties.begin(), difficulties.end());
    const int median = difficulties.at(n / 2);

    if (picks.first()->difficulty > median) {
        for (qsizetype i = 1; i < n; ++i) {
            if (picks.at(i)->difficulty <= median) {
                picks.move(i, 0);
                break;
            }
        }
    }
    for (qsizetype i = 2; i < n; ++i) {
        if (!(isHard(*picks.at(i - 2)) && isHard(*picks.at(i - 1)) && isHard(*picks.at(i))))
            continue;
        qsizetype easier = -1;
        for (qsizetype j = i + 1; j < n; ++j) {
            if (picks.at(j)->difficulty <= 3) {
                easier = j;
                break;
            }
        }
        if (easier < 0)
            return;
        picks.move(easier, i);
    }
}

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

    if (openers.isEmpty() || wider.size() < kFirstQuizLength) {
        _report(QStringLiteral("first_session_question_ids drift: q1Pool=%1 widerPool=%2 expected=%3")
                    .arg(openers.size())
                    .arg(wider.size())
                    .arg(kFirstQuizLength),
                QStringLiteral("first-session question drift; fell back to standard pacing"));
        co_return co_await getQuestions(QStringLiteral("all"), kFirstQuizLength);
    }

    _shuffle(openers);
    const QuestionPtr opener = openers.first();
    _shuffle(wider);
    QList<QuestionPtr> rest;
    for (const auto &q : wider) {
        if (q->id != opener->id)
            rest.append(q);
    }

    QList<QuestionPtr> picks {opener};
    std::array<int, 6> kindCounts {};
    auto kindCount = [&kindCounts](const QuestionPtr &q) -> int & { return kindCounts[size_t(q->type)]; };
    kindCount(opener) = 1;
    while (picks.size() < kFirstQuizLength && !rest.isEmpty()) {
        qsizetype best = 0;
        for (qsizetype i = 1; i < rest.size(); ++i) {
            const int candidateCount = kindCount(rest.at(i));
            const int bestCount = kindCount(rest.at(best));
            const QuestionType lastType = picks.last()->type;
            if (candidateCount < bestCount
                || (candidateCount == bestCount && rest.at(best)->type == lastType && rest.at(i)->type != lastType))
                best = i;
        }
        const QuestionPtr chosen = rest.takeAt(best);
        picks.append(chosen);
        ++kindCount(chosen);
    }

    QList<qint64> pickIds;
    for (const auto &q : picks) {
        _markSeen(q->id);
        pickIds.append(q->id);
    }
    co_await _saveRecentIds(pickIds);

    QList<QuestionPtr> result;
    for (const auto &q : picks)
        result.append(q->shuffledOptions());
    co_return result;
}

void QuestionService::_markSeen(qint64 id)
{
    m_seenThisSession.insert(id);
    m_seenFast.insert(id);
}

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
