// What the Daily learning card writes about an edition: the fact and its
// correction, the announcement with its blocks and sources, the day's
// discussion and the community sections; nothing at all without an edition.
#include "screens/daily/daily_edition_texts.h"

#include "support/discover_releases.h"
#include "support/learning_world.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Feeds hand-built editions to a DailyEditionTexts and compares the strings and list models it
// then exposes with literal expectations. evidence() makes one source record, edition() joins a
// parsed binding from the release fixtures to a fixed fact and announcement, and the tests pass
// the result to show() before they read the getters. labels() flattens a source model into
// strings, so that a whole list is compared at once, order included. Each test builds its own
// texts object, so no state passes between them.
FactEvidence evidence(const char *id, const char *citation, const char *url, const char *locator = "p. 1")
{
    // The arguments are read as Latin-1, so they must not hold UTF-8 text beyond ASCII. All
    // sources share one date, which no expected string contains.
    return {QString::fromLatin1(id), QString::fromLatin1(citation), QUrl(QString::fromLatin1(url)),
            QString::fromLatin1(locator), QDate(2025, 12, 1)};
}

// Today's edition of fact "b12" with its announcement; the discussion in
// `discussionState` ("" for none).
DailyLearningEdition edition(const std::string &discussionState = "")
{
    const LearningReleaseFixture release = discover_releases::daily();
    // The day given here must be the one passed to tryParse() below, since the binding is parsed
    // for that date.
    OrderedJson learning = discover_releases::dailyLearning(release, "2026-01-15");
    const OrderedJson sections = LearningReleaseFixture::forumSections();
    // This state is written by hand because it consists of the state alone. The other states come
    // from the fixture, which builds the discussion from the learning JSON made so far and the
    // same sections that tryParse() gets.
    if (discussionState == "not_admitted")
        learning["discussion"] = {{"state", "not_admitted"}};
    else if (!discussionState.empty())
        learning["discussion"] = LearningReleaseFixture::discussion(discussionState, learning, sections);
    std::optional<DailyLearningBinding> binding
        = DailyLearningBinding::tryParse(learning, QStringLiteral("2026-01-15"), 101, sections);
    // A gtest ASSERT cannot be used in a function that returns a value, so a refused binding
    // throws. That fails the calling test with a message before the empty optional is dereferenced
    // below.
    if (!binding)
        throw std::logic_error("the fixture's binding was not admitted");

    FactRecord fact;
    // The same id as in the binding, which is where the texts take factId() from.
    fact.id = QStringLiteral("b12");
    fact.title = QStringLiteral("B12 comes from bacteria");
    fact.claim = QStringLiteral("Vegans need a reliable B12 source.");
    fact.explanation = QStringLiteral("Fortified foods or a supplement.");
    // Keeps the default locator "p. 1". The fact's source label is expected without it, while the
    // announcement's labels include theirs.
    fact.evidence = {evidence("ods", "ODS fact sheet", "https://ods.example/b12")};

    EditorialRecord announcement;
    announcement.title = QStringLiteral("Welcome to the Daily");
    announcement.summary = QStringLiteral("One fact a day.");
    announcement.revision = 2;
    announcement.attributionName = QStringLiteral("Tamsel team");
    // The two dates differ, so a mix-up of the published and the reviewed line would show in the
    // expected strings.
    announcement.publishedOn = QDate(2026, 1, 10);
    announcement.reviewedOn = QDate(2026, 1, 12);
    announcement.reviewer = QStringLiteral("R. Reviewer");
    announcement.evidence = {evidence("ods", "ODS fact sheet", "https://ods.example/b12", "section 2"),
                             evidence("who", "WHO report", "https://who.example/r", "table 4")};
    // "gone" matches no evidence id above, so the first block must skip it and name the other two
    // in the order cited: "Sources: ODS fact sheet; WHO report". The second block cites nothing.
    announcement.blocks = {{QStringLiteral("fact"), QStringLiteral("B12 is made by bacteria."), {"ods", "gone", "who"}},
                           {QStringLiteral("opinion"), QStringLiteral("We like fortified oat milk."), {}}};
    // Filled by position: binding, fact, newer fact, announcement, practice. The newer fact stays
    // empty here, which is what makes updated() false; the correction test sets it.
    return {*binding, fact, std::nullopt, announcement, FactPractice{}};
}

QStringList labels(const ValueListModel<DailySourceLink> &links)
{
    QStringList out;
    for (const DailySourceLink &link : links.items())
        out << link.label + QStringLiteral(" -> ") + link.url;
    return out;
}

} // namespace

TEST(DailyEditionTexts, WithoutAnEditionEveryTextIsEmpty)
{
    DailyEditionTexts texts;
    // An edition is shown first so that the second call has something to clear. On a fresh object
    // the checks below would hold even if show() ignored an empty edition.
    texts.show(edition());
    texts.show(std::nullopt);
    EXPECT_FALSE(texts.updated());
    for (const QString &text : {texts.factId(), texts.factTitle(), texts.factClaim(), texts.factExplanation(),
                                texts.compactText(), texts.discussionState(), texts.discussionLine(),
                                texts.announcementTitle(), texts.announcementLead(), texts.announcementSummary(),
                                texts.editionDayLine(), texts.revisionLine(), texts.attributionLine(),
                                texts.reviewedLine()})
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_EQ(texts.factSources()->count(), 0);
    EXPECT_EQ(texts.blocks()->count(), 0);
    EXPECT_EQ(texts.announcementSources()->count(), 0);
    EXPECT_EQ(texts.sections()->count(), 0);
}

TEST(DailyEditionTexts, TheFactTheAnnouncementAndTheSections)
{
    DailyEditionTexts texts;
    // Attached before show(), so it counts the whole update: one signal for all texts and models
    // together.
    QSignalSpy changes(&texts, &DailyEditionTexts::changed);
    texts.show(edition());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(texts.updated());
    EXPECT_EQ(texts.factId(), QStringLiteral("b12"));
    EXPECT_EQ(texts.factTitle(), QStringLiteral("B12 comes from bacteria"));
    EXPECT_EQ(texts.factClaim(), QStringLiteral("Vegans need a reliable B12 source."));
    EXPECT_EQ(texts.factExplanation(), QStringLiteral("Fortified foods or a supplement."));
    EXPECT_EQ(texts.compactText(), QStringLiteral("Read today\u2019s fact first: B12 comes from bacteria"));
    EXPECT_EQ(labels(*texts.factSources()), QStringList{"ODS fact sheet -> https://ods.example/b12"});

    EXPECT_EQ(texts.announcementTitle(), QStringLiteral("Welcome to the Daily"));
    // With no correction the lead repeats the summary.
    EXPECT_EQ(texts.announcementLead(), QStringLiteral("One fact a day."));
    EXPECT_EQ(texts.announcementSummary(), QStringLiteral("One fact a day."));
    // The edition's day appears in two forms: written out here, and in ISO form in the revision
    // line.
    EXPECT_EQ(texts.editionDayLine(), QStringLiteral("Daily edition Jan 15, 2026"));
    EXPECT_EQ(texts.revisionLine(), QStringLiteral("Edition 2026-01-15 \u00b7 Announcement revision 2"));
    EXPECT_EQ(texts.attributionLine(), QStringLiteral("Tamsel team \u00b7 Published 2026-01-10"));
    EXPECT_EQ(texts.reviewedLine(), QStringLiteral("Reviewed 2026-01-12 by R. Reviewer"));
    // A block names the sources it cites that the announcement lists; one
    // citing none has no sources line.
    EXPECT_EQ(texts.blocks()->items(),
              (QList<DailyAnnouncementBlock>{
                  {"Sourced statement", "B12 is made by bacteria.", "Sources: ODS fact sheet; WHO report"},
                  {"Author opinion", "We like fortified oat milk.", ""}}));
    EXPECT_EQ(labels(*texts.announcementSources()),
              (QStringList{"ODS fact sheet \u00b7 section 2 -> https://ods.example/b12",
                           "WHO report \u00b7 table 4 -> https://who.example/r"}));

    // Joined as key=name so that one comparison covers the keys, the names and their order.
    QStringList sections;
    for (const DailySectionButton &button : texts.sections()->items())
        sections << button.key + QLatin1Char('=') + button.name;
    EXPECT_EQ(sections, (QStringList{"daily_discussions=Daily discussions", "recipes=Recipes",
                                     "eating_out_reviews=Eating out", "nutrition_health=Nutrition & health"}));
}

TEST(DailyEditionTexts, ACorrectedFactShowsItsCorrection)
{
    DailyLearningEdition corrected = edition();
    // A copy of the original fact, so the id, claim and explanation stay the same and only the
    // fields set below differ.
    FactRecord newer = corrected.fact;
    newer.revision = 2;
    newer.title = QStringLiteral("B12 comes from bacteria, not soil");
    // Replaces the list instead of adding to it, so the original ODS source must no longer be
    // among the fact's sources.
    newer.evidence = {evidence("nih", "NIH review", "https://nih.example/b12")};
    corrected.newerFact = newer;

    DailyEditionTexts texts;
    texts.show(corrected);
    EXPECT_TRUE(texts.updated());
    // The binding's fact id, the newer revision's texts and sources.
    EXPECT_EQ(texts.factId(), QStringLiteral("b12"));
    EXPECT_EQ(texts.factTitle(), QStringLiteral("B12 comes from bacteria, not soil"));
    EXPECT_EQ(texts.compactText(), QStringLiteral("Today\u2019s fact has an update: B12 comes from bacteria, not soil"));
    EXPECT_EQ(labels(*texts.factSources()), QStringList{"NIH review -> https://nih.example/b12"});
    EXPECT_EQ(texts.announcementLead(),
              QStringLiteral("The fact in this edition has been corrected. Read the update and the retained announcement."));
    // The correction changes the lead only; the announcement's own summary is kept.
    EXPECT_EQ(texts.announcementSummary(), QStringLiteral("One fact a day."));
}

TEST(DailyEditionTexts, TheDiscussionsStateAndLine)
{
    struct Case {
        std::string state;
        const char *name;
        QString line;
    };
    // The input is the state as written in the learning JSON, the name is what the texts report:
    // "not_admitted" becomes "notAdmitted", and a missing discussion becomes "unavailable". An
    // available discussion has no line.
    const Case cases[] = {
        {"", "unavailable", QStringLiteral("Today\u2019s discussion is currently unavailable.")},
        {"not_admitted", "notAdmitted", QStringLiteral("The daily discussion is not open yet.")},
        {"pending", "pending", QStringLiteral("Today\u2019s discussion is being prepared.")},
        {"available", "available", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DailyEditionTexts texts;
        texts.show(edition(c.state));
        EXPECT_EQ(texts.discussionState(), QString::fromLatin1(c.name));
        EXPECT_EQ(texts.discussionLine(), c.line);
    }
}

TEST(DailyEditionTexts, BlockLabels)
{
    // The last kind is not a known one and pins the fallback: it gets the same label as "fact".
    const std::pair<const char *, const char *> cases[] = {
        {"opinion", "Author opinion"},       {"quotation", "Attributed quotation"},
        {"instruction", "Recipe instruction"}, {"fact", "Sourced statement"},
        {"anything", "Sourced statement"},
    };
    for (const auto &[kind, label] : cases)
        EXPECT_EQ(DailyEditionTexts::blockLabel(QString::fromLatin1(kind)), QString::fromUtf8(label)) << kind;
}
