#pragma once

#include "models/learning/daily_learning.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class DailyEditionLoader;
class ForumController;

// The forum page the Daily card's community links lead to.
struct DailyForumTarget {
    qint64 categoryId = 0;
    // None: the section's own page.
    std::optional<qint64> topicId;
    // The day's sections the page was opened for.
    std::optional<DailyForumSections> sections;
};

// Opens the day's discussion or one of its community sections on the forum,
// once it is sure the edition the card shows is still today's and still
// binds them. Gives nothing when the card, its load or its day moved on
// meanwhile; throws a StateError when it cannot open.
class DailyForumOpening {
public:
    // `current`: whether the card and its load are still the ones the
    // opening began with. `forum` may be none: the forum is not admitted.
    DailyForumOpening(QPointer<DailyEditionLoader> loader, QPointer<ForumController> forum,
                      std::function<bool()> current);

    // An empty `sectionKey` opens the day's discussion.
    QCoro::Task<std::optional<DailyForumTarget>> open(DailyLearningEdition shown, QString sectionKey);

private:
    QPointer<DailyEditionLoader> m_loader;
    QPointer<ForumController> m_forum;
    std::function<bool()> m_current;
};
