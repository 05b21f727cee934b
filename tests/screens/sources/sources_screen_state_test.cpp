// The bibliography page's grouping over a small fixture and over the shipped
// asset, and its links through the host's URL launcher.
#include "screens/sources/sources_screen_state.h"

#include "links/sources_link.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/asset_store.h"
#include "support/recording_url_launcher.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/web_link.h"

#include <gtest/gtest.h>

namespace {

// Twelve entries, each there for one rule. Five drop out: "alias", "unchecked", "no_verify",
// "text_verify", whose "true" is a string and not a boolean, and "not_an_object". That leaves the
// total of 7 expected below.
const char *kFixture = R"({
  "tert": {"label": "No Strength Given", "url": "https://example.org/tert", "verify": true},
  "paper": {"label": "A Trial", "authors": "Ng A", "venue": "J Nutr", "publisher": "Hidden Press",
            "version": "2nd", "doi": "10.1/trial", "url": "https://example.org/ignored",
            "strength": "primary", "verify": true},
  "alias": {"_alias_of": "paper", "label": "Alias", "strength": "primary", "verify": true},
  "null_alias": {"_alias_of": null, "label": "Null Alias", "strength": "primary", "verify": true},
  "unchecked": {"label": "Unchecked", "strength": "primary", "verify": false},
  "no_verify": {"label": "No Verify", "strength": "primary"},
  "text_verify": {"label": "Text Verify", "strength": "primary", "verify": "true"},
  "archived": {"label": "Archived Agency Page", "publisher": "Agency", "url": "",
               "archive_url": "https://archive.example/agency", "strength": "gov_data", "verify": true},
  "podcast": {"label": "A Podcast", "strength": "podcast", "verify": true},
  "book": {"authors": "Book B", "venue": "", "publisher": "Press", "strength": "tertiary", "verify": true},
  "ftp": {"label": "Ftp Only", "url": "ftp://example.org/f", "strength": "secondary", "verify": true},
  "not_an_object": "paper"
})";

// A null text leaves the file out of the store altogether, which is a different case from a file
// with unusable contents.
std::shared_ptr<AssetStore> withBibliography(const char *text)
{
    QHash<QString, QByteArray> files;
    if (text)
        files.insert(QStringLiteral("assets/references.json"), QByteArray(text));
    return AssetStore::inMemory(files);
}

// The launcher and the recording browser share one channel registry, which is how a launch made by
// the state ends up in the browser's list. The state holds a pointer to the link, so the link is
// declared before it and outlives it.
struct Page {
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    RecordingUrlLauncher browser{*channels};
    SourcesLink link;
    SourcesScreenState state;

    explicit Page(std::shared_ptr<AssetStore> assets)
        : link(SourcesLink::Parts{.assets = std::move(assets),
                                  .launcher = std::make_shared<UserFeedbackLauncher>(channels),
                                  .doiResolver = QStringLiteral("https://doi.test/")})
    {
        state.setDeps({.link = &link});
        state.load();
        // Loading finishes later than the call that starts it; the tests read the rows straight
        // after construction, so the wait belongs here.
        spinUntil([&] { return state.loaded(); });
    }

    // "# strength count" for a header, "id" for an entry.
    QStringList outline() const
    {
        QStringList out;
        for (const SourcesEntryRow &row : state.rowModel().items())
            out << (row.header ? QStringLiteral("# %1 %2").arg(row.strength).arg(row.count) : row.entryId);
        return out;
    }
    // The pointer leads into the model's rows, so use it only while the page lives and is not
    // loaded again. Headers are skipped, and an unknown id gives null.
    const SourcesEntryRow *row(const QString &id) const
    {
        for (const SourcesEntryRow &row : state.rowModel().items()) {
            if (!row.header && row.entryId == id)
                return &row;
        }
        return nullptr;
    }
    // Counts header rows too, because open() takes a position in the whole model: in the fixture
    // "paper" is at 1, after its header, and "archived" at 6.
    int indexOf(const QString &id) const
    {
        const auto &items = state.rowModel().items();
        for (int i = 0; i < items.size(); ++i) {
            if (!items.at(i).header && items.at(i).entryId == id)
                return i;
        }
        return -1;
    }
};

} // namespace

TEST(SourcesScreenState, ListsVerifiedEntriesThatAreNotAliasesByStrengthInTheFixedOrder)
{
    Page page(withBibliography(kFixture));

    // Aliases, unverified entries and non-objects are gone; a strength the
    // page does not know counts but stands in no group; no group is empty.
    EXPECT_EQ(page.state.total(), 7);
    // Within a group the entries keep the order of the file: "paper" before "null_alias" and
    // "tert" before "book". Reading the keys in sorted order would turn both pairs round. "tert"
    // names no strength and falls under tertiary, and the educational group has no entries, so it
    // has no header.
    EXPECT_EQ(page.outline(), (QStringList{"# primary 2", "paper", "null_alias", "# secondary 1", "ftp",
                                           "# gov_data 1", "archived", "# tertiary 2", "tert", "book"}));
    EXPECT_EQ(page.state.introduction(),
              QStringLiteral("Every Tamsel question names its source. The bibliography below contains 7 entries "
                             "whose publication details were checked against the publisher."));
    EXPECT_EQ(page.state.rowModel().at(0).title, QStringLiteral("Primary research"));

    struct Case {
        const char *id;
        const char *title;
        const char *subtitle;
        const char *link;
    };
    // The subtitle joins authors, venue and version with a middle dot and leaves out what is
    // absent, so "paper" gives three parts and "archived" only its publisher.
    const Case cases[] = {
        // The DOI wins over the url; the venue hides the publisher.
        {"paper", "A Trial", "Ng A · J Nutr · 2nd", "https://doi.test/10.1/trial"},
        {"null_alias", "Null Alias", "", ""},
        // Not an http or https address: shown, but not offered as a link.
        {"ftp", "Ftp Only", "", ""},
        // An empty url gives way to the archived copy.
        {"archived", "Archived Agency Page", "Agency", "https://archive.example/agency"},
        {"tert", "No Strength Given", "", "https://example.org/tert"},
        // No label; an empty venue shows neither it nor the publisher.
        {"book", "(untitled)", "Book B", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const SourcesEntryRow *row = page.row(QString::fromUtf8(c.id));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->title, QString::fromUtf8(c.title));
        // The middle dot is not ASCII, so the expected text has to be read as UTF-8; read as
        // Latin-1 it would become two characters.
        EXPECT_EQ(row->subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(row->link, QString::fromUtf8(c.link));
    }
}

TEST(SourcesScreenState, TheShippedBibliographyListsItsFiveGroupsInOrder)
{
    // The shipped references.json: 100 entries, one of them not confirmed.
    Page page(std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder()));
    // The totals, the group counts and the introduction below all follow the shipped file, so a
    // change to its entries has to be carried through each of them.
    EXPECT_EQ(page.state.total(), 99);

    QStringList headers;
    int listed = 0;
    // Rows still owed to the current group: a header sets it to its count and each entry takes one
    // off. It must be back at 0 when the next header comes; a group of 19 with 20 rows would
    // arrive at -1.
    int expectedInGroup = 0;
    for (const SourcesEntryRow &row : page.state.rowModel().items()) {
        if (row.header) {
            EXPECT_EQ(expectedInGroup, 0) << "the group before " << row.strength.toStdString() << " is short";
            headers << QStringLiteral("%1 %2").arg(row.strength).arg(row.count);
            expectedInGroup = row.count;
            continue;
        }
        --expectedInGroup;
        ++listed;
        EXPECT_FALSE(row.title.isEmpty()) << row.entryId.toStdString();
        EXPECT_TRUE(row.link.isEmpty() || web_link::isOpenable(row.link)) << row.link.toStdString();
    }
    // No header follows the last group, so its count is settled here.
    EXPECT_EQ(expectedInGroup, 0);
    // These add up to 99, the total above, so no entry in the shipped file has a strength the page
    // does not know.
    EXPECT_EQ(headers, (QStringList{"primary 19", "secondary 10", "gov_data 21", "educational 6", "tertiary 43"}));
    EXPECT_EQ(listed, 99);
    // An entry whose details were not confirmed is not listed; one kept only
    // in an archive links to the archive.
    EXPECT_EQ(page.row(QStringLiteral("bentham_1789")), nullptr);
    ASSERT_NE(page.row(QStringLiteral("fawc_five_freedoms")), nullptr);
    EXPECT_TRUE(page.row(QStringLiteral("fawc_five_freedoms"))->link.startsWith(QStringLiteral("https://webarchive.")));
    EXPECT_EQ(page.state.introduction(),
              QStringLiteral("Every Tamsel question names its source. The bibliography below contains 99 entries "
                             "whose publication details were checked against the publisher."));
}

TEST(SourcesScreenState, AMissingOrBrokenBibliographyIsAnEmptyOne)
{
    // No file, text that does not parse, and two valid JSON documents whose top level is not an
    // object.
    const char *broken[] = {nullptr, "not json", "[1, 2]", "\"text\""};
    for (const char *text : broken) {
        SCOPED_TRACE(text ? text : "(missing)");
        Page page(withBibliography(text));
        EXPECT_TRUE(page.state.loaded());
        EXPECT_EQ(page.state.total(), 0);
        // Not even a header row is left.
        EXPECT_EQ(page.state.rowModel().rowCount(), 0);
        EXPECT_TRUE(page.state.introduction().contains(QStringLiteral(" contains 0 entries ")));
    }
}

TEST(SourcesScreenState, AnEntryWithALinkOpensInTheBrowserAndOneWithoutDoesNothing)
{
    Page page(withBibliography(kFixture));
    page.state.open(page.indexOf(QStringLiteral("paper")));
    ASSERT_TRUE(spinUntil([&] { return page.browser.launched.size() == 1; }));
    EXPECT_EQ(page.browser.launched, QStringList{QStringLiteral("https://doi.test/10.1/trial")});

    // A refusal is not shown and changes nothing.
    page.browser.opens = false;
    page.state.open(page.indexOf(QStringLiteral("archived")));
    // The fake browser records an address even when it refuses to open it, so the count still
    // rises to 2.
    ASSERT_TRUE(spinUntil([&] { return page.browser.launched.size() == 2; }));
    EXPECT_EQ(page.browser.launched.last(), QStringLiteral("https://archive.example/agency"));

    // These are listed rows with an empty link.
    for (const char *id : {"ftp", "book", "null_alias"})
        page.state.open(page.indexOf(QString::fromUtf8(id)));
    page.state.open(0); // a header
    page.state.open(-1);
    // Far past the last row; the fixture gives only ten.
    page.state.open(999);
    // A last good one: anything asked for before it would stand before it.
    page.state.open(page.indexOf(QStringLiteral("tert")));
    // Waits for at least three, not exactly three, so that a stray launch ends the wait too and
    // shows up in the comparison below.
    ASSERT_TRUE(spinUntil([&] { return page.browser.launched.size() >= 3; }));
    EXPECT_EQ(page.browser.launched.mid(2), QStringList{QStringLiteral("https://example.org/tert")});
}
