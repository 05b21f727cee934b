#include "screens/daily/daily_learning_card_state.h"

#include "services/content/content_sync_service.h"
#include "services/forum/forum_controller.h"
#include "services/learning/published_learning_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/clock.h"
#include "utils/friendly_date.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <tuple>

namespace {

const char kDateChangedBefore[] = "The Daily date changed before learning refresh.";
const char kRetainedStale[] = "This retained Daily edition is no longer current.";
const char kDateChanged[] = "The Daily date changed. Refresh to continue.";
const char kNoLongerAvailable[] = "The Daily edition is no longer available.";
const char kScopeGone[] = "Community scope is no longer available.";
const char kDiscussionGone[] = "This exact Daily discussion is unavailable.";
const char kNotAdmitted[] = "Public community reading is not admitted.";
const char kDateChangedInForum[] = "The Daily date changed during the forum read.";
const char kSectionGone[] = "Community section is unavailable.";

const QString kEditionNotVerified = QStringLiteral("Today\u2019s edition could not be verified. Try again.");
const QString kDiscussionNotAvailable
    = QStringLiteral("This discussion is not currently available. Your Daily is still here.");
const QString kSourceNotOpened = QStringLiteral("The source could not open. Please try again.");

// A section that is simply left, without a message.
class QuietStop : public AppError {
public:
    QuietStop() : AppError("stopped") {}
};

std::optional<qint64> sectionCategory(const std::optional<DailyForumSections> &sections, const QString &key)
{
    if (!sections)
        return std::nullopt;
    for (const ForumSection &section : sections->sections()) {
        if (section.key == key)
            return section.categoryId;
    }
    return std::nullopt;
}

} // namespace

DailyLearningCardState::DailyLearningCardState(QObject *parent) : QObject(parent)
{
    m_rollover.setSingleShot(true);
    m_rollover.setTimerType(Qt::PreciseTimer);
    connect(&m_rollover, &QTimer::timeout, this, &DailyLearningCardState::load);
}

DailyLearningCardState::~DailyLearningCardState()
{
    m_rollover.stop();
    disconnect(m_lifecycle);
}

void DailyLearningCardState::setLearning(LearningLink *learning)
{
    if (m_learning == learning)
        return;
    m_learning = learning;
    if (m_started)
        _connectLifecycle();
    emit servicesChanged();
}

void DailyLearningCardState::setRetained(DailyEditionHandle *retained)
{
    if (m_retained == retained)
        return;
    m_retained = retained;
    if (retained)
        m_retainedBinding = retained->edition().binding;
    else
        m_retainedBinding.reset();
    emit servicesChanged();
}

void DailyLearningCardState::_connectLifecycle()
{
    disconnect(m_lifecycle);
    std::shared_ptr<AppLifecycle> lifecycle = m_learning ? m_learning->parts().lifecycle : nullptr;
    if (!lifecycle)
        return;
    m_lifecycle = connect(lifecycle.get(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed)
            load();
    });
}

bool DailyLearningCardState::sameEdition(const DailyLearningBinding &a, const DailyLearningBinding &b)
{
    const auto identity = [](const DailyLearningBinding &x) {
        return std::tie(x.challengeDate, x.releaseVersion, x.releaseChecksum, x.questionId, x.snapshotSha256,
                        x.factId, x.factRevision, x.factChecksum, x.itemId, x.announcementRevision,
                        x.announcementChecksum);
    };
    return identity(a) == identity(b);
}

qint64 DailyLearningCardState::msUntilNextUtcMidnight(const QDateTime &nowUtc)
{
    const QDateTime now = nowUtc.toUTC();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), Qt::UTC);
    return now.msecsTo(midnight);
}

QString DailyLearningCardState::blockLabel(const QString &kind)
{
    if (kind == QLatin1String("opinion"))
        return QStringLiteral("Author opinion");
    if (kind == QLatin1String("quotation"))
        return QStringLiteral("Attributed quotation");
    if (kind == QLatin1String("instruction"))
        return QStringLiteral("Recipe instruction");
    return QStringLiteral("Sourced statement");
}

QString DailyLearningCardState::_today() const
{
    std::shared_ptr<Clock> clock = m_learning ? m_learning->parts().clock : nullptr;
    const QDateTime now = clock ? clock->nowUtc() : QDateTime::currentDateTimeUtc();
    return now.toUTC().toString(Qt::ISODate).left(10);
}

bool DailyLearningCardState::_matchesRetained(const DailyLearningBinding &binding) const
{
    return !m_retainedBinding || sameEdition(*m_retainedBinding, binding);
}

void DailyLearningCardState::_scheduleRollover()
{
    m_rollover.stop();
    std::shared_ptr<Clock> clock = m_learning ? m_learning->parts().clock : nullptr;
    const QDateTime now = clock ? clock->nowUtc() : QDateTime::currentDateTimeUtc();
    m_rollover.start(int(msUntilNextUtcMidnight(now)));
}

// ---------------------------------------------------------------- texts

const FactRecord *DailyLearningCardState::_shownFact() const
{
    if (!m_edition)
        return nullptr;
    return m_edition->newerFact ? &*m_edition->newerFact : &m_edition->fact;
}

QString DailyLearningCardState::factId() const
{
    return m_edition ? m_edition->binding.factId : QString();
}

QString DailyLearningCardState::factTitle() const
{
    const FactRecord *fact = _shownFact();
    return fact ? fact->title : QString();
}

QString DailyLearningCardState::factClaim() const
{
    const FactRecord *fact = _shownFact();
    return fact ? fact->claim : QString();
}

QString DailyLearningCardState::factExplanation() const
{
    const FactRecord *fact = _shownFact();
    return fact ? fact->explanation : QString();
}

QString DailyLearningCardState::compactText() const
{
    if (!m_edition)
        return {};
    return (updated() ? QStringLiteral("Today\u2019s fact has an update: ") : QStringLiteral("Read today\u2019s fact first: "))
        + factTitle();
}

QString DailyLearningCardState::discussionState() const
{
    if (!m_edition)
        return {};
    switch (m_edition->binding.discussion.state()) {
    case DailyDiscussionState::notAdmitted:
        return QStringLiteral("notAdmitted");
    case DailyDiscussionState::pending:
        return QStringLiteral("pending");
    case DailyDiscussionState::available:
        return QStringLiteral("available");
    case DailyDiscussionState::unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

QString DailyLearningCardState::discussionLine() const
{
    if (!m_edition)
        return {};
    switch (m_edition->binding.discussion.state()) {
    case DailyDiscussionState::notAdmitted:
        return QStringLiteral("The daily discussion is not open yet.");
    case DailyDiscussionState::pending:
        return QStringLiteral("Today\u2019s discussion is being prepared.");
    case DailyDiscussionState::available:
        return {};
    case DailyDiscussionState::unavailable:
        break;
    }
    return QStringLiteral("Today\u2019s discussion is currently unavailable.");
}

QString DailyLearningCardState::announcementTitle() const
{
    return m_edition ? m_edition->announcement.title : QString();
}

QString DailyLearningCardState::announcementLead() const
{
    if (!m_edition)
        return {};
    return updated() ? QStringLiteral(
               "The fact in this edition has been corrected. Read the update and the retained announcement.")
                     : m_edition->announcement.summary;
}

QString DailyLearningCardState::announcementSummary() const
{
    return m_edition ? m_edition->announcement.summary : QString();
}

QString DailyLearningCardState::editionDayLine() const
{
    return m_edition ? QStringLiteral("Daily edition ") + friendlyDay(m_edition->binding.challengeDate) : QString();
}

QString DailyLearningCardState::revisionLine() const
{
    if (!m_edition)
        return {};
    return QStringLiteral("Edition ") + m_edition->binding.challengeDate + QStringLiteral(" \u00b7 Announcement revision ")
        + QString::number(m_edition->announcement.revision);
}

QString DailyLearningCardState::attributionLine() const
{
    if (!m_edition)
        return {};
    return m_edition->announcement.attributionName + QStringLiteral(" \u00b7 Published ")
        + m_edition->announcement.publishedOn.toString(Qt::ISODate);
}

QString DailyLearningCardState::reviewedLine() const
{
    if (!m_edition)
        return {};
    return QStringLiteral("Reviewed ") + m_edition->announcement.reviewedOn.toString(Qt::ISODate)
        + QStringLiteral(" by ") + m_edition->announcement.reviewer;
}

void DailyLearningCardState::_setLoad(bool loading, bool failed, std::optional<DailyLearningEdition> edition)
{
    m_loading = loading;
    m_failed = failed;
    m_edition = std::move(edition);
    QList<DailySourceLink> factSources;
    QList<DailyAnnouncementBlock> blocks;
    QList<DailySourceLink> announcementSources;
    QList<DailySectionButton> sections;
    if (const FactRecord *fact = _shownFact()) {
        for (const FactEvidence &entry : fact->evidence)
            factSources.append({entry.citation, entry.url.toString()});
        const EditorialRecord &announcement = m_edition->announcement;
        for (const EditorialBlock &block : announcement.blocks) {
            QStringList citations;
            for (const QString &id : block.sourceIds) {
                for (const FactEvidence &entry : announcement.evidence) {
                    if (entry.sourceId == id) {
                        citations << entry.citation;
                        break;
                    }
                }
            }
            blocks.append({blockLabel(block.kind), block.text,
                           citations.isEmpty() ? QString() : QStringLiteral("Sources: ") + citations.join(QStringLiteral("; "))});
        }
        for (const FactEvidence &entry : announcement.evidence)
            announcementSources.append({entry.citation + QStringLiteral(" \u00b7 ") + entry.locator, entry.url.toString()});
        if (m_edition->binding.forumSections) {
            for (const ForumSection &section : m_edition->binding.forumSections->sections())
                sections.append({section.key, section.name});
        }
    }
    m_factSources.setItems(std::move(factSources));
    m_blocks.setItems(std::move(blocks));
    m_announcementSources.setItems(std::move(announcementSources));
    m_sections.setItems(std::move(sections));
    emit loadChanged();
}

void DailyLearningCardState::_setOpening(bool opening)
{
    if (m_opening == opening)
        return;
    m_opening = opening;
    emit openingChanged();
}

// ---------------------------------------------------------------- loading

void DailyLearningCardState::start()
{
    if (m_started)
        return;
    m_started = true;
    _connectLifecycle();
    if (m_retained && m_retained->edition().binding.challengeDate == _today()) {
        _setLoad(false, false, m_retained->edition());
        _scheduleRollover();
        return;
    }
    load();
}

void DailyLearningCardState::load()
{
    QPointer<DailyLearningCardState> self(this);
    startGuarded("daily learning", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_load();
    });
}

QCoro::Task<> DailyLearningCardState::_load()
{
    if (m_suspended)
        co_return;
    _scheduleRollover();
    const quint64 g = ++m_generation;
    const QString d = _today();
    _setLoad(true, false, std::nullopt);

    QPointer<DailyLearningCardState> self(this);
    std::shared_ptr<ContentSyncService> sync = m_learning ? m_learning->parts().contentSync : nullptr;
    std::shared_ptr<PublishedLearningService> published = m_learning ? m_learning->parts().learning : nullptr;
    try {
        std::optional<DailyLearningBinding> binding;
        if (sync) {
            QCoro::Task<std::optional<DailyLearningBinding>> fetching = sync->fetchDailyLearning();
            binding = co_await std::move(fetching);
        }
        if (!self || self->m_generation != g)
            co_return;
        if (self->_today() != d || (binding && binding->challengeDate != d))
            throw StateError(QString::fromLatin1(kDateChangedBefore));
        if (binding && !self->_matchesRetained(*binding))
            throw StateError(QString::fromLatin1(kRetainedStale));
        std::optional<DailyLearningEdition> edition;
        if (binding) {
            if (!published)
                throw StateError(QString::fromLatin1(kNoLongerAvailable));
            QCoro::Task<DailyLearningEdition> loading = published->loadDailyEdition(*binding);
            edition = co_await std::move(loading);
        }
        if (!self || self->m_generation != g)
            co_return;
        if (self->_today() != d
            || (edition && (edition->binding.challengeDate != d || !self->_matchesRetained(edition->binding))))
            throw StateError(QString::fromLatin1(kDateChanged));
        self->_setLoad(false, false, std::move(edition));
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Daily learning did not load:" << error.what();
        if (self && self->m_generation == g)
            self->_setLoad(false, true, std::nullopt);
    }
}

// ---------------------------------------------------------------- flows

void DailyLearningCardState::openEdition()
{
    QPointer<DailyLearningCardState> self(this);
    startGuarded("daily edition", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_openEdition();
    });
}

void DailyLearningCardState::_finishOpen(quint64 generation, bool thenEdition)
{
    m_suspended = false;
    _setOpening(false);
    if (m_generation != generation)
        return;
    QPointer<DailyLearningCardState> self(this);
    startGuarded("daily learning", [self, thenEdition]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->_load();
        if (thenEdition && self && self->m_edition)
            co_await self->_openEdition();
    });
}

QCoro::Task<> DailyLearningCardState::_openEdition()
{
    if (m_opening || !m_edition)
        co_return;
    if (m_edition->binding.challengeDate != _today()) {
        co_await _load();
        co_return;
    }
    const quint64 g = m_generation;
    const DailyLearningBinding shown = m_edition->binding;
    std::shared_ptr<ContentSyncService> sync = m_learning ? m_learning->parts().contentSync : nullptr;
    std::shared_ptr<PublishedLearningService> published = m_learning ? m_learning->parts().learning : nullptr;
    _setOpening(true);

    QPointer<DailyLearningCardState> self(this);
    try {
        std::optional<DailyLearningBinding> binding;
        if (sync) {
            QCoro::Task<std::optional<DailyLearningBinding>> fetching = sync->fetchDailyLearning();
            binding = co_await std::move(fetching);
        }
        std::optional<DailyLearningEdition> fresh;
        if (self && self->m_generation == g && shown.challengeDate == self->_today() && binding
            && binding->challengeDate == shown.challengeDate && published) {
            QCoro::Task<DailyLearningEdition> loading = published->loadDailyEdition(*binding);
            fresh = co_await std::move(loading);
        }
        if (!self)
            co_return;
        if (self->m_generation != g) {
            self->_finishOpen(g);
            co_return;
        }
        if (!fresh || self->_today() != shown.challengeDate || !sameEdition(shown, fresh->binding))
            throw StateError(QString::fromLatin1(kNoLongerAvailable));
        // The card beneath the page stays as it is until the page closes.
        self->m_suspended = true;
        self->m_rollover.stop();
        auto *handle = new DailyEditionHandle(std::move(*fresh), self);
        connect(handle, &DailyEditionHandle::closed, self, [self, handle, g] {
            handle->deleteLater();
            if (self)
                self->_finishOpen(g);
        }, Qt::SingleShotConnection);
        emit self->editionPageRequested(handle);
        co_return;
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Daily edition not opened:" << error.what();
    }
    if (!self)
        co_return;
    if (self->m_generation == g)
        emit self->snack(kEditionNotVerified);
    self->_finishOpen(g);
}

void DailyLearningCardState::practice()
{
    const bool opens = m_edition && !m_edition->newerFact && m_edition->binding.challengeDate == _today();
    if (!opens) {
        load();
        return;
    }
    const DailyLearningBinding binding = m_edition->binding;
    std::shared_ptr<PublishedLearningService> published = m_learning ? m_learning->parts().learning : nullptr;
    std::shared_ptr<Clock> clock = m_learning ? m_learning->parts().clock : nullptr;
    auto *source = new PracticeSource(
        [binding, published, clock](QString, qint64) -> QCoro::Task<FactPractice> {
            const QDateTime now = clock ? clock->nowUtc() : QDateTime::currentDateTimeUtc();
            if (binding.challengeDate != now.toUTC().toString(Qt::ISODate).left(10))
                throw StateError(QStringLiteral("This Daily study is from another date."));
            if (!published)
                throw StateError(QString::fromLatin1(kNoLongerAvailable));
            QCoro::Task<DailyLearningEdition> loading = published->loadDailyEdition(binding);
            const DailyLearningEdition edition = co_await std::move(loading);
            if (edition.newerFact)
                throw StateError(
                    QStringLiteral("This fact has been corrected. Return to Daily to read the update."));
            co_return edition.practice;
        },
        this);
    QPointer<DailyLearningCardState> self(this);
    connect(source, &PracticeSource::closed, this, [self, source] {
        source->deleteLater();
        if (self)
            self->load();
    }, Qt::SingleShotConnection);
    emit practiceRequested(source, binding.factId, int(binding.factRevision), binding.releaseVersion);
}

void DailyLearningCardState::openCommunity(bool fallbackToEdition, const QString &sectionKey)
{
    QPointer<DailyLearningCardState> self(this);
    startGuarded("daily community", [self, fallbackToEdition, sectionKey]() -> QCoro::Task<> {
        if (self)
            co_await self->_openCommunity(fallbackToEdition, sectionKey);
    });
}

QCoro::Task<> DailyLearningCardState::_openCommunity(bool fallbackToEdition, QString sectionKey)
{
    if (m_opening || !m_edition)
        co_return;
    const quint64 g = m_generation;
    const DailyLearningEdition shown = *m_edition;
    const QString shownDate = shown.binding.challengeDate;
    std::shared_ptr<ContentSyncService> sync = m_learning ? m_learning->parts().contentSync : nullptr;
    std::shared_ptr<PublishedLearningService> published = m_learning ? m_learning->parts().learning : nullptr;
    _setOpening(true);

    QPointer<DailyLearningCardState> self(this);
    // Whether this card, its load and its day are still the ones the flow began with.
    const auto current = [&self, g] { return self && self->m_generation == g; };
    bool failed = false;
    try {
        std::optional<DailyLearningBinding> binding;
        if (sync) {
            QCoro::Task<std::optional<DailyLearningBinding>> fetching = sync->fetchDailyLearning();
            binding = co_await std::move(fetching);
        }
        if (!current() || shownDate != self->_today() || (binding && binding->challengeDate != shownDate))
            throw QuietStop();
        std::optional<DailyLearningEdition> fresh;
        if (binding && published) {
            QCoro::Task<DailyLearningEdition> loading = published->loadDailyEdition(*binding);
            fresh = co_await std::move(loading);
        }
        if (!current())
            throw QuietStop();
        if (!fresh || !sameEdition(shown.binding, fresh->binding) || fresh->binding.challengeDate != self->_today())
            throw StateError(QString::fromLatin1(kNoLongerAvailable));
        const std::optional<DailyForumSections> &freshSections = fresh->binding.forumSections;
        const std::optional<DailyForumSections> &shownSections = shown.binding.forumSections;
        if (!freshSections || !shownSections || freshSections->scopeSha256() != shownSections->scopeSha256())
            throw StateError(QString::fromLatin1(kScopeGone));
        const DailyDiscussionReference &discussion = fresh->binding.discussion;
        if (sectionKey.isEmpty() && !discussion.sameTarget(shown.binding.discussion))
            throw StateError(QString::fromLatin1(kDiscussionGone));
        ForumController *controller = self->m_forum ? self->m_forum->controller() : nullptr;
        if (!controller)
            throw StateError(QString::fromLatin1(kNotAdmitted));
        QPointer<ForumController> forum(controller);
        co_await forum->initialize();
        if (!current() || !forum || fresh->binding.challengeDate != self->_today())
            throw QuietStop();
        co_await forum->refresh();
        if (!current() || !forum || fresh->binding.challengeDate != self->_today())
            throw QuietStop();
        PublicForumReader *reader = forum->reader();
        const auto scopeLists = [reader](qint64 categoryId) {
            return reader && reader->scope() && reader->scope()->categoryIds().contains(categoryId);
        };
        if (sectionKey.isEmpty()) {
            const qint64 categoryId = discussion.categoryId().value_or(0);
            const qint64 topicId = discussion.topicId().value_or(0);
            if (!discussion.sameTarget(shown.binding.discussion) || !scopeLists(categoryId)
                || !forum->canBrowse(QStringLiteral("topic.read")))
                throw StateError(QString::fromLatin1(kDiscussionGone));
            co_await forum->openTopic(categoryId, topicId);
            if (!current() || !forum)
                throw QuietStop();
            if (fresh->binding.challengeDate != self->_today())
                throw StateError(QString::fromLatin1(kDateChangedInForum));
            reader = forum->reader();
            if (!reader || !reader->topicPage() || reader->topicPage()->topicId() != topicId
                || reader->topicPage()->categoryId() != categoryId)
                throw StateError(QString::fromLatin1(kDiscussionGone));
            emit self->topicRequested(double(categoryId), double(topicId));
        } else {
            const std::optional<qint64> categoryId = sectionCategory(freshSections, sectionKey);
            if (!categoryId || categoryId != sectionCategory(shownSections, sectionKey) || !scopeLists(*categoryId)
                || !forum->canBrowse(QStringLiteral("category.read")))
                throw StateError(QString::fromLatin1(kSectionGone));
            co_await forum->openCategory(*categoryId);
            if (!current() || !forum)
                throw QuietStop();
            reader = forum->reader();
            if (reader && reader->categoryPage() && reader->categoryPage()->categoryId() == *categoryId
                && fresh->binding.challengeDate == self->_today())
                emit self->forumRequested();
        }
    } catch (const QuietStop &) {
        qCDebug(lcUi) << "Daily discussion left: the card, its load or its day moved on";
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Daily discussion not opened:" << error.what();
        failed = true;
    }
    if (!self)
        co_return;
    const bool thenEdition = failed && fallbackToEdition && self->m_generation == g;
    if (failed && !fallbackToEdition && self->m_generation == g)
        emit self->snack(kDiscussionNotAvailable);
    self->_finishOpen(g, thenEdition);
}

void DailyLearningCardState::openSource(const QString &url)
{
    QPointer<DailyLearningCardState> self(this);
    startGuarded("daily source", [self, url]() -> QCoro::Task<> {
        if (self)
            co_await self->_openSource(url);
    });
}

QCoro::Task<> DailyLearningCardState::_openSource(QString url)
{
    std::shared_ptr<UserFeedbackLauncher> launcher = m_learning ? m_learning->parts().launcher : nullptr;
    QPointer<DailyLearningCardState> self(this);
    bool opened = false;
    try {
        if (launcher)
            opened = co_await launcher->launchExternal(url);
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "A Daily source did not open:" << error.what();
    }
    if (!opened && self)
        emit self->snack(kSourceNotOpened);
}
