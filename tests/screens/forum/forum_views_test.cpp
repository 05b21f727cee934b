// The shared forum texts: the age of a post, operation labels, titles,
// bylines and the plain-text form of a post.
#include "screens/forum/forum_views.h"

#include "models/forum/forum_records.h"
#include "services/forum/forum_custody.h"
#include "support/forum_test_util.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Berlin's clocks go forward on 31 March 2024 and back on 27 October 2024.
class BerlinTime {
public:
    // An unset TZ and an empty one both read back as an empty array, so the destructor handles the
    // two alike and removes the variable.
    BerlinTime() : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", "Europe/Berlin");
        // The C library works from zone data it has already loaded, so a changed TZ counts only
        // after tzset. The variable has to be set first.
        tzset();
    }
    // Puts the process back in its former zone, so tests that run later in the same process do not
    // inherit Berlin time.
    ~BerlinTime()
    {
        if (m_saved.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

// Reads an ISO text without an offset as wall-clock time in the zone the process has at that
// moment. Calls that need Berlin's clock changes must therefore run while a BerlinTime is alive.
QDateTime local(const char *text)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    time.setTimeSpec(Qt::LocalTime);
    return time;
}

} // namespace

TEST(ForumViews, PostedLabelCountsWholeUnitsAndCalendarDays)
{
    // Must stand before the first call of local() and live to the end of the loop, since both
    // times of a case are built and compared under this zone.
    BerlinTime berlin;
    struct Case {
        const char *now;
        const char *posted;
        const char *label;
    };
    // The pairs sit on the edges between units. 11:59:01 is 59 seconds before noon and still "Just
    // now", while 11:58:59 is 61 seconds and gives "1 min ago"; 59 minutes stay minutes and 60
    // become "1 h ago". The calendar day outranks the hours: 23:30 seen at 01:00 is only 90
    // minutes old yet reads "Yesterday". That also outranks the year, which appears only for older
    // posts from another year.
    const Case cases[] = {
        {"2024-05-10T12:00:00", "2024-05-10T11:59:01", "Just now"},
        {"2024-05-10T12:00:00", "2024-05-10T12:05:00", "Just now"}, // from the future
        {"2024-05-10T12:00:00", "2024-05-10T11:58:59", "1 min ago"},
        {"2024-05-10T12:00:00", "2024-05-10T11:01:00", "59 min ago"},
        {"2024-05-10T12:00:00", "2024-05-10T11:00:00", "1 h ago"},
        {"2024-05-10T23:59:00", "2024-05-10T00:00:00", "23 h ago"},
        {"2024-05-10T01:00:00", "2024-05-09T23:30:00", "Yesterday"},
        // 25 hours across the spring-forward night: still the calendar day before.
        {"2024-03-31T12:00:00", "2024-03-30T10:00:00", "Yesterday"},
        {"2024-10-28T00:30:00", "2024-10-27T00:10:00", "Yesterday"},
        {"2024-05-10T12:00:00", "2024-05-08T12:00:00", "May 8"},
        {"2024-01-02T12:00:00", "2023-12-31T08:00:00", "Dec 31, 2023"},
        {"2024-01-01T00:10:00", "2023-12-31T23:00:00", "Yesterday"},
        {"2024-06-05T12:00:00", "2024-01-05T12:00:00", "Jan 5"},
    };
    for (const Case &c : cases) {
        // The first operand is made a std::string because two C strings cannot be joined with +.
        // The trace names the failing pair, as the loop shares one assertion line.
        SCOPED_TRACE(std::string(c.now) + " / " + c.posted);
        EXPECT_EQ(forumPostedLabel(local(c.now), local(c.posted)), QString::fromLatin1(c.label));
    }
}

TEST(ForumViews, ActionLabelsAndTitles)
{
    // The last pair is an operation without a label of its own: "topic.read" gets the general
    // "Forum action" instead of an empty text or the raw name.
    const std::pair<const char *, const char *> labels[] = {
        {"profile.confirm", "Public profile confirmation"}, {"profile.update", "Profile update"},
        {"topic.create", "New discussion"},                 {"topic.reply", "Reply"},
        {"post.edit", "Post edit"},                         {"post.delete", "Post deletion"},
        {"post.report", "Report"},                          {"user.block", "Block"},
        {"user.unblock", "Unblock"},                        {"topic.read", "Forum action"},
    };
    for (const auto &[operation, label] : labels)
        EXPECT_EQ(forumActionLabel(QString::fromLatin1(operation)), QString::fromLatin1(label)) << operation;

    // Entities are decoded, so "&amp;amp;" shows as a plain ampersand. A title that is blank, or
    // that has nothing left once its markup is removed, gets the fallback text, so a row never has
    // an empty title.
    EXPECT_EQ(forumDisplayTitle(QStringLiteral("Lentils &amp; rice")), "Lentils & rice");
    EXPECT_EQ(forumDisplayTitle(QStringLiteral("   ")), "Discussion title unavailable");
    EXPECT_EQ(forumDisplayTitle(QStringLiteral("<img src=x><script>x</script>")), "Discussion title unavailable");
}

TEST(ForumViews, FailureTexts)
{
    // The failure travels as an exception_ptr and its type picks the text: a ForumFailure is
    // worded by its code, a custody conflict brings its own message, and another exception gets
    // the general form text, so "boom" never reaches the reader.
    EXPECT_EQ(forumFailureText(std::make_exception_ptr(ForumFailure(QStringLiteral("public_read_disabled")))),
              "Public discussions are not enabled yet.");
    EXPECT_EQ(forumFailureText(std::make_exception_ptr(ForumCustodyConflict())),
              ForumCustodyConflict().userMessage());
    EXPECT_EQ(forumFailureText(std::make_exception_ptr(std::runtime_error("boom"))),
              "Review the form and its text limits before continuing.");
}

TEST(ForumViews, ContentShowsPlainTextAndSafeLinksOnly)
{
    // One post covers several rules. The script goes together with its body, and paragraphs are
    // parted by a blank line. Four anchors keep their words in the text, but just one link is
    // listed: the plain http address and the one with a user part are left out, and the repeated
    // address is entered once.
    const ForumContentValue post = ForumContentValue::of(QStringLiteral(
        "<p>Try <b>red</b> lentils &amp; rice.</p><script>alert(1)</script>"
        "<p><a href=\"https://example.org/dal\">dal</a> <a href=\"http://plain.example\">plain</a> "
        "<a href=\"https://user@example.net/\">user</a> <a href=\"https://example.org/dal\">again</a></p>"));
    EXPECT_FALSE(post.failed);
    EXPECT_EQ(post.text, "Try red lentils & rice.\n\ndal plain user again");
    EXPECT_EQ(post.links, QStringList{"https://example.org/dal"});
    EXPECT_EQ(post.hosts, QStringList{"example.org"});

    EXPECT_EQ(ForumContentValue::of(QStringLiteral("  <style>p{}</style> ")).text, "No readable text in this post.");
    // 65537 characters is one more than 2^16. Such a post fails as a whole: the text is replaced
    // by a notice, not cut short, and no links are offered.
    const ForumContentValue tooLong = ForumContentValue::of(QString(65537, QLatin1Char('a')));
    EXPECT_TRUE(tooLong.failed);
    EXPECT_EQ(tooLong.text, "This post could not be rendered safely.");
    EXPECT_TRUE(tooLong.links.isEmpty());
}

TEST(ForumViews, BylineByAvailabilityAndAvatar)
{
    // Builds a profile through the real parser. An empty fields argument leaves the "fields" key
    // out altogether, which is how the withheld and suspended cases are made.
    const auto profile = [](const char *availability, const char *visibility, const char *fields) {
        ForumJson value = forumJson(R"({"profile_id":"0f8fad5b-d9cb-469f-a165-70867728950e",
            "revision":"7c9e6679-7425-40de-944b-e07fc1f90ae7","updated_at":"2024-05-01T10:00:00Z"})");
        value["availability"] = availability;
        value["visibility"] = visibility;
        if (*fields)
            value["fields"] = forumJson(fields);
        return ForumProfile::parse(value, {.author = true});
    };
    struct Case {
        ForumProfile profile;
        ForumAuthorValue byline;
    };
    // The avatar has three outcomes: a known reference gives its own icon and names, an unknown
    // one such as "space/rocket" is described as unavailable, and a missing one gives the neutral
    // "Profile". Without public fields the name itself explains why, and withheld differs from
    // suspended although both have the visibility "withheld".
    const Case cases[] = {
        {profile("available", "public", R"({"display_name":"Ada","tagline":"Lentil fan","avatar_ref":"botanical/leaf"})"),
         {"Ada", "Lentil fan", "Leaf avatar", "eco", "Leaf"}},
        {profile("available", "public", R"({"display_name":"Bo","avatar_ref":"space/rocket"})"),
         {"Bo", "", "Avatar unavailable in this app", "person_outline", "Avatar unavailable"}},
        {profile("available", "public", R"({"display_name":"Cy"})"), {"Cy", "", "", "person_outline", "Profile"}},
        {profile("withheld", "withheld", ""), {"Profile withheld", "", "", "person_outline", "Profile"}},
        {profile("suspended", "withheld", ""), {"Author unavailable", "", "", "person_outline", "Profile"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.byline.name.toStdString());
        EXPECT_EQ(forumAuthorOf(c.profile), c.byline);
    }
}
