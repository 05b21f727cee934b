/*
 * Ties the loader, the texts and the view's page requests together for one card. A loader change
 * refills the texts and is then passed on to the view. Opening the edition and opening the
 * community share `m_opening`, so one runs at a time, and `_finishOpen` ends either one. Both note
 * the load's generation at the start and compare it after waits to learn whether the card has
 * loaded anew. `takeDeps` creates the loader, so it must run before `start`, the flows and the
 * getters that read the loader.
 */
#include "screens/daily/daily_learning_card_state.h"

#include "screens/daily/daily_forum_opening.h"
#include "services/forum/forum_controller.h"
#include "services/learning/published_learning_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

namespace {

const char kNoLongerAvailable[] = "The Daily edition is no longer available.";

const QString kEditionNotVerified = QStringLiteral("Today\u2019s edition could not be verified. Try again.");
const QString kDiscussionNotAvailable
    = QStringLiteral("This discussion is not currently available. Your Daily is still here.");
const QString kSourceNotOpened = QStringLiteral("The source could not open. Please try again.");

} // namespace

DailyLearningCardState::DailyLearningCardState(QObject *parent) : QObject(parent), m_texts(this)
{
}

DailyLearningCardState::~DailyLearningCardState() = default;

DailyLearningCardDeps DailyLearningCardState::resolveDeps(ServiceLocator &services)
{
    return {.learning = services.get<LearningLink>().get(),
            .forum = services.get<ForumLink>().get(),
            .clock = services.get<ClockLink>().get()};
}

void DailyLearningCardState::takeDeps()
{
    const LearningLink::Parts &parts = deps().learning->parts();
    m_loader = std::make_unique<DailyEditionLoader>(DailyEditionLoader::Parts{
        .contentSync = parts.contentSync,
        .learning = parts.learning,
        .lifecycle = parts.lifecycle,
        .clock = deps().clock->clock(),
    });
    // The texts are filled before `loadChanged`, so a view that reacts to the signal reads texts
    // of the edition now loaded.
    connect(m_loader.get(), &DailyEditionLoader::changed, this, [this] {
        m_texts.show(m_loader->edition());
        emit loadChanged();
    });
}

// `start` reads the handle once, so one set later does not affect the load. The handle is held
// weakly: destroyed before `start`, it counts as none.
void DailyLearningCardState::setRetained(DailyEditionHandle *retained)
{
    if (m_retained == retained)
        return;
    m_retained = retained;
    emit retainedChanged();
}

void DailyLearningCardState::_setOpening(bool opening)
{
    if (m_opening == opening)
        return;
    m_opening = opening;
    emit openingChanged();
}

void DailyLearningCardState::start()
{
    // Repeated calls do nothing, so showing the card again does not start the loader twice.
    if (m_started)
        return;
    m_started = true;
    std::optional<DailyLearningEdition> retained;
    if (m_retained)
        retained = m_retained->edition();
    m_loader->start(retained);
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

// Ends a flow that had set `m_opening`. The loader is resumed first, since a reload does nothing
// while suspended, and the flag is cleared first, since `_openEdition` returns at once while it is
// set. If the flow began at generation 5 and the loader is now at 6, a newer load has taken over,
// and both the reload and the fallback to the edition are dropped.
void DailyLearningCardState::_finishOpen(quint64 generation, bool thenEdition)
{
    m_loader->resume();
    _setOpening(false);
    if (m_loader->generation() != generation)
        return;
    QPointer<DailyLearningCardState> self(this);
    startGuarded("daily learning", [self, thenEdition]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->m_loader->reload();
        // The reload may have left no edition or outlived the card, so both are checked again.
        if (thenEdition && self && self->hasEdition())
            co_await self->_openEdition();
    });
}

QCoro::Task<> DailyLearningCardState::_openEdition()
{
    if (m_opening || !hasEdition())
        co_return;
    // An edition of a past day is only replaced; the page does not open until it is asked for
    // again.
    if (edition()->binding.challengeDate != m_loader->today()) {
        co_await m_loader->reload();
        co_return;
    }
    const quint64 g = generation();
    // A copy, because a load during the waits can replace the loader's edition.
    const DailyLearningBinding shown = edition()->binding;
    _setOpening(true);

    QPointer<DailyLearningCardState> self(this);
    const auto current = [&self, g] { return self && self->generation() == g; };
    try {
        const std::optional<DailyLearningBinding> binding = co_await m_loader->fetchBinding();
        std::optional<DailyLearningEdition> fresh;
        // The edition is fetched only if the load, the clock and the binding still agree on the
        // day; otherwise `fresh` stays empty. What follows tells the reasons apart: a newer load
        // ends the flow without a message, while the same load with nothing fresh throws and shows
        // the snack.
        if (current() && shown.challengeDate == self->m_loader->today() && binding
            && binding->challengeDate == shown.challengeDate)
            fresh = co_await self->m_loader->fetchEdition(*binding);
        if (!self)
            co_return;
        if (!current()) {
            self->_finishOpen(g);
            co_return;
        }
        if (!fresh || self->m_loader->today() != shown.challengeDate
            || !DailyEditionLoader::sameEdition(shown, fresh->binding))
            throw StateError(QString::fromLatin1(kNoLongerAvailable));
        // The card beneath the page stays as it is until the page closes.
        self->m_loader->suspend();
        // The card is the handle's parent, so the handle goes with the card if the page never
        // reports back.
        auto *handle = new DailyEditionHandle(std::move(*fresh), self);
        // Until the page calls `pageClosed`, the loader stays suspended and `m_opening` stays set,
        // so no second page can open. The connection serves one report only, so a repeated call
        // cannot finish the flow twice.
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
    // Asked before `_finishOpen`, whose reload may move the generation on. A failure that belongs
    // to an older load stays silent.
    if (current())
        emit self->snack(kEditionNotVerified);
    self->_finishOpen(g);
}

void DailyLearningCardState::practice()
{
    // A corrected fact or one of another day is not practised; the card loads again instead.
    const bool opens = hasEdition() && !edition()->newerFact && edition()->binding.challengeDate == m_loader->today();
    if (!opens) {
        load();
        return;
    }
    const DailyLearningBinding binding = edition()->binding;
    auto *source = new PracticeSource(m_loader->practiceLoader(binding), this);
    QPointer<DailyLearningCardState> self(this);
    // The card loads again once the practice is closed. This flow neither sets `m_opening` nor
    // suspends the loader, so loads can also happen meanwhile.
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
    if (m_opening || !hasEdition())
        co_return;
    const quint64 g = generation();
    _setOpening(true);

    QPointer<DailyLearningCardState> self(this);
    // Whether this card and its load are still the ones the flow began with.
    const auto current = [self, g] { return self && self->generation() == g; };
    DailyForumOpening opening(m_loader.get(), deps().forum->controller(), current);
    bool failed = false;
    try {
        // A target is given only right after `current` held, so `self` is not null where one is
        // handled. No target and no error means the card or the day moved on, and nothing is
        // shown.
        const std::optional<DailyForumTarget> target = co_await opening.open(*edition(), sectionKey);
        // A topic id marks the discussion; without it the target is a section's page. The ids
        // travel as doubles, which hold whole numbers exactly up to 2^53.
        if (target && target->topicId)
            emit self->topicRequested(double(target->categoryId), double(*target->topicId));
        else if (target)
            emit self->forumRequested(ForumDaySections{target->sections});
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Daily discussion not opened:" << error.what();
        failed = true;
    }
    if (!self)
        co_return;
    // A failure has one outcome at most: the edition page as fallback, or the snack below. Both
    // are dropped when a newer load has replaced the one the flow began with.
    const bool thenEdition = failed && fallbackToEdition && current();
    if (failed && !fallbackToEdition && current())
        emit self->snack(kDiscussionNotAvailable);
    // Reached after success too. The loader was not suspended here, so the card reloads at once
    // and does not wait for the forum page to close.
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
    // Shared ownership keeps the launcher alive during the wait, even if the card is destroyed.
    std::shared_ptr<UserFeedbackLauncher> launcher = deps().learning->parts().launcher;
    QPointer<DailyLearningCardState> self(this);
    bool opened = false;
    try {
        // None in a build that cannot reach the system's browser.
        if (launcher)
            opened = co_await launcher->launchExternal(url);
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "A Daily source did not open:" << error.what();
    }
    // No launcher, an exception and a launch that reports false all leave `opened` false and show
    // the same message.
    if (!opened && self)
        emit self->snack(kSourceNotOpened);
}
