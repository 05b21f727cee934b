// The citation row for each kind of reference, the data-source fallbacks,
// and the chip's opening through the host's URL launcher.
#include "widgets/learning/citation_row_state.h"

#include "links/sources_link.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/asset_store.h"
#include "support/question_fixtures.h"
#include "support/recording_url_launcher.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each entry stands for one kind of reference. "paper" has both a doi and a url, to show that the
// doi wins. "emptied" has an empty url beside an archive address, "unchecked" is the one marked as
// not verified, and "alias" points to "paper" so that a repeated source can be tested.
const char *kBibliography = R"json({
  "paper": {"label": "A Paper", "doi": "10.1000/xyz", "url": "https://example.org/ignored", "verify": true},
  "page": {"label": "A Page", "url": "https://example.org/page", "verify": true},
  "book": {"label": "A Book", "publisher": "Press", "verify": true},
  "archived": {"label": "Archived", "archive_url": "https://archive.example/y", "verify": true},
  "emptied": {"label": "Emptied", "url": "", "archive_url": "https://archive.example/z", "verify": true},
  "ftp": {"label": "Ftp Only", "url": "ftp://example.org/f", "verify": true},
  "script": {"label": "Script", "url": "javascript:alert(1)", "verify": true},
  "unchecked": {"label": "Unchecked", "url": "https://example.org/u", "verify": false},
  "alias": {"_alias_of": "paper"}
})json";

// The members build on each other: the launcher and the link use the channels, the link uses the
// references, and the state gets a pointer to the link. As the state is declared last it is
// destroyed first, so the link outlives it.
struct Row {
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    RecordingUrlLauncher browser{*channels};
    std::shared_ptr<RefsService> refs = std::make_shared<RefsService>(
        AssetStore::inMemory({{QStringLiteral("assets/references.json"), QByteArray(kBibliography)}}),
        QStringLiteral("https://doi.test/"));
    SourcesLink link{SourcesLink::Parts{.refs = refs, .launcher = std::make_shared<UserFeedbackLauncher>(channels)}};
    CitationRowState state;

    explicit Row(bool loaded = true)
    {
        // Passing false leaves the references unread, which is how the row looks before they have
        // loaded.
        if (loaded)
            waitForTask(refs->initialize());
        state.setDeps({.sources = &link});
    }
    void show(const OrderedJson &extra) { state.setQuestion(QuestionRef(makeQuestion(7, extra))); }
    // "label -> url" for a chip that opens, "label" for one that does not.
    QStringList chips() const
    {
        QStringList out;
        for (const SourceChip &chip : state.chipModel().items())
            out << (chip.linkable ? chip.label + QStringLiteral(" -> ") + chip.url : chip.label);
        return out;
    }
};

} // namespace

TEST(CitationRowState, ShowsEachKindOfReferenceAndFallsBackToTheDataSource)
{
    struct Case {
        const char *name;
        OrderedJson question;
        // What is shown when a source or a web data source can be used. For a data source that is
        // not a web address the list stays empty and the text goes into plain instead.
        QStringList chips;
        QString plain;
    };
    // The alias case lists "alias", "page" and "paper" but gives two chips, with the paper first
    // because its alias came first. The unverified source gives no chip, so the row falls back to
    // the data source: its label shows just the host, while the address keeps its path and query.
    const Case cases[] = {
        {"doi", {{"source_ids", {"paper"}}}, {"A Paper -> https://doi.test/10.1000/xyz"}, {}},
        {"web page", {{"source_ids", {"page"}}}, {"A Page -> https://example.org/page"}, {}},
        {"book without an address", {{"source_ids", {"book"}}}, {"A Book"}, {}},
        {"archive only", {{"source_ids", {"archived"}}}, {"Archived -> https://archive.example/y"}, {}},
        // An empty url is the link the references service gives: none to open.
        {"empty url beside an archive", {{"source_ids", {"emptied"}}}, {"Emptied"}, {}},
        {"nothing a browser may open", {{"source_ids", {"ftp", "script"}}}, {"Ftp Only", "Script"}, {}},
        {"several, an alias once", {{"source_ids", {"alias", "page", "paper"}}},
         {"A Paper -> https://doi.test/10.1000/xyz", "A Page -> https://example.org/page"}, {}},
        {"unverified only, a web data source",
         {{"source_ids", {"unchecked"}}, {"data_source", "https://www.example.org/legumes?x=1"}},
         {"Read source: www.example.org -> https://www.example.org/legumes?x=1"}, {}},
        {"a book title as data source", {{"data_source", "The Vegan Cookbook"}}, {}, "Source: The Vegan Cookbook"},
        {"a data source of another scheme", {{"data_source", "ftp://example.org/data"}}, {},
         "Source: ftp://example.org/data"},
        {"nothing at all", OrderedJson::object(), {}, {}},
    };
    // One row serves all the cases, so each question also has to clear what the last one left. The
    // final, empty case follows one with a plain source and would reveal text that stayed behind.
    Row row;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        row.show(c.question);
        EXPECT_EQ(row.chips(), c.chips);
        EXPECT_EQ(row.state.plainSource(), c.plain);
    }
}

TEST(CitationRowState, BeforeTheReferencesLoadOnlyTheDataSourceShows)
{
    Row row(false);
    row.show({{"source_ids", {"page"}}, {"data_source", "https://example.org/page"}});
    // The question names "page", but that cannot be looked up yet, so the chip has the host as its
    // label and not "A Page".
    EXPECT_EQ(row.chips(), QStringList{QStringLiteral("Read source: example.org -> https://example.org/page")});
}

TEST(CitationRowState, OpenedFollowsOnlyAPageTheBrowserTook)
{
    Row row;
    QSignalSpy opened(&row.state, &CitationRowState::opened);
    // Gives three chips by index: 0 is the paper, 1 is the book without an address, and 2 is the
    // page.
    row.show({{"source_ids", {"paper", "book", "page"}}});

    row.state.open(0);
    // Opening goes through the channel asynchronously, so the signal has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(row.browser.launched, QStringList{QStringLiteral("https://doi.test/10.1000/xyz")});

    // Refused: no call.
    row.browser.opens = false;
    row.state.open(2);
    // The launcher notes the address even when it refuses to open it, so this waits for the
    // attempt and not for a success.
    ASSERT_TRUE(spinUntil([&] { return row.browser.launched.size() == 2; }));

    // A chip without an address, or no chip at all, asks for nothing; a
    // last good one shows that nothing went before it.
    row.browser.opens = true;
    row.state.open(1);
    // An index past the three chips, which has to be ignored without reading beyond the list.
    row.state.open(9);
    row.state.open(0);
    ASSERT_TRUE(spinUntil([&] { return opened.size() == 2; }));
    // Three launches for five calls to open(): the book and index 9 added nothing. The refused
    // page is in the list although it is not among the two opened signals.
    EXPECT_EQ(row.browser.launched, (QStringList{"https://doi.test/10.1000/xyz", "https://example.org/page",
                                                 "https://doi.test/10.1000/xyz"}));
}
