/*
 * Leads from a shown edition to a forum page in two stages: first the server is asked again for
 * the day's binding and edition, then the forum is initialized, refreshed and told to open a topic
 * or a category. Each wait can outlast the card, its load, the forum or the UTC day, so these are
 * tested again before the next step uses them. The section key picks the branch at the end.
 */
#include "screens/daily/daily_forum_opening.h"

#include "screens/daily/daily_edition_loader.h"
#include "services/forum/forum_controller.h"
#include "services/learning/published_learning_service.h"

namespace {

const char kNoLongerAvailable[] = "The Daily edition is no longer available.";
const char kScopeGone[] = "Community scope is no longer available.";
const char kDiscussionGone[] = "This exact Daily discussion is unavailable.";
const char kNotAdmitted[] = "Public community reading is not admitted.";
const char kDateChangedInForum[] = "The Daily date changed during the forum read.";
const char kSectionGone[] = "Community section is unavailable.";

// None both without sections and for an unknown key; if a key occurred twice, the first entry
// would win.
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

// `current` is asked again after waits, when the card may already be destroyed, so it must be
// callable then.
DailyForumOpening::DailyForumOpening(QPointer<DailyEditionLoader> loader, QPointer<ForumController> forum,
                                     std::function<bool()> current)
    : m_loader(std::move(loader)), m_forum(std::move(forum)), m_current(std::move(current))
{
}

// The coroutine uses the members after each wait, so this object must outlive the returned task.
// The edition and the key are taken by value and stay valid when the caller's own change.
QCoro::Task<std::optional<DailyForumTarget>> DailyForumOpening::open(DailyLearningEdition shown, QString sectionKey)
{
    // Also covers the loader's own life: the uses of `m_loader` below rely on this check having
    // passed since the last wait.
    const auto current = [this] { return m_current() && m_loader; };
    const QString shownDate = shown.binding.challengeDate;
    if (!current())
        co_return std::nullopt;
    const std::optional<DailyLearningBinding> binding = co_await m_loader->fetchBinding();
    // A binding for another day ends quietly. A missing binding passes, leaves `fresh` empty and
    // so ends in the error below.
    if (!current() || shownDate != m_loader->today() || (binding && binding->challengeDate != shownDate))
        co_return std::nullopt;
    std::optional<DailyLearningEdition> fresh;
    if (binding)
        fresh = co_await m_loader->fetchEdition(*binding);
    if (!current())
        co_return std::nullopt;
    if (!fresh || !DailyEditionLoader::sameEdition(shown.binding, fresh->binding)
        || fresh->binding.challengeDate != m_loader->today())
        throw StateError(QString::fromLatin1(kNoLongerAvailable));
    const std::optional<DailyForumSections> &freshSections = fresh->binding.forumSections;
    const std::optional<DailyForumSections> &shownSections = shown.binding.forumSections;
    // Both editions need sections with the same hash, also when the discussion is opened and no
    // section is asked for.
    if (!freshSections || !shownSections || freshSections->scopeSha256() != shownSections->scopeSha256())
        throw StateError(QString::fromLatin1(kScopeGone));
    const DailyDiscussionReference &discussion = fresh->binding.discussion;
    // Asked only without a key, since a section link does not depend on the discussion.
    if (sectionKey.isEmpty() && !discussion.sameTarget(shown.binding.discussion))
        throw StateError(QString::fromLatin1(kDiscussionGone));
    if (!m_forum)
        throw StateError(QString::fromLatin1(kNotAdmitted));
    QPointer<ForumController> forum = m_forum;
    // Whether the forum still reads for the day the edition is of.
    const auto stillToday = [&] { return current() && forum && fresh->binding.challengeDate == m_loader->today(); };
    co_await forum->initialize();
    if (!stillToday())
        co_return std::nullopt;
    co_await forum->refresh();
    if (!stillToday())
        co_return std::nullopt;
    // Fetched only after the refresh and again after a page is opened, as a plain pointer tells
    // nothing about changes during a wait. `scopeLists` keeps a copy of this one, so call it only
    // before the next wait.
    PublicForumReader *reader = forum->reader();
    const auto scopeLists = [reader](qint64 categoryId) {
        return reader && reader->scope() && reader->scope()->categoryIds().contains(categoryId);
    };
    if (sectionKey.isEmpty()) {
        // A missing id becomes 0, and category 0 is refused below unless the scope lists it.
        const qint64 categoryId = discussion.categoryId().value_or(0);
        const qint64 topicId = discussion.topicId().value_or(0);
        if (!discussion.sameTarget(shown.binding.discussion) || !scopeLists(categoryId)
            || !forum->canBrowse(QStringLiteral("topic.read")))
            throw StateError(QString::fromLatin1(kDiscussionGone));
        co_await forum->openTopic(categoryId, topicId);
        // The day is left out of this check because a day that ended while the topic opened has
        // its own error below.
        if (!current() || !forum)
            co_return std::nullopt;
        if (fresh->binding.challengeDate != m_loader->today())
            throw StateError(QString::fromLatin1(kDateChangedInForum));
        // That the call returned does not prove the topic opened: the page must carry both ids.
        // With topic 42 asked for and 41 on the page, this throws.
        reader = forum->reader();
        if (!reader || !reader->topicPage() || reader->topicPage()->topicId() != topicId
            || reader->topicPage()->categoryId() != categoryId)
            throw StateError(QString::fromLatin1(kDiscussionGone));
        co_return DailyForumTarget{categoryId, topicId};
    }
    const std::optional<qint64> categoryId = sectionCategory(freshSections, sectionKey);
    // The key must name the same category in both editions: 7 in the fresh one and 9 in the shown
    // one is refused. The first test also guards the dereference.
    if (!categoryId || categoryId != sectionCategory(shownSections, sectionKey) || !scopeLists(*categoryId)
        || !forum->canBrowse(QStringLiteral("category.read")))
        throw StateError(QString::fromLatin1(kSectionGone));
    co_await forum->openCategory(*categoryId);
    if (!current() || !forum)
        co_return std::nullopt;
    reader = forum->reader();
    // Unlike the topic branch, a page of another category or a day that ended gives nothing here
    // instead of an error.
    if (reader && reader->categoryPage() && reader->categoryPage()->categoryId() == *categoryId
        && fresh->binding.challengeDate == m_loader->today())
        co_return DailyForumTarget{*categoryId, std::nullopt, freshSections};
    co_return std::nullopt;
}
