// What the scan pages show, worked out from what they read: the verdict
// card of a typed list, the body of each page by precedence, the cut of a
// long text and the entry card's tile layout.
#include "screens/scan/fridge_scan_screen_state.h"
#include "screens/scan/label_scan_screen_state.h"
#include "screens/scan/scan_entry_card_state.h"
#include "screens/scan/vegan_verdict_card_state.h"

#include <gtest/gtest.h>

namespace {

// Gives the labels in model order, so a comparison also checks which ingredient comes first.
QStringList chipLabels(VeganVerdictCardState &card)
{
    QStringList labels;
    for (const VerdictChip &chip : card.chips()->items())
        labels.append(chip.label);
    return labels;
}

// Flattens a row to "name|status|slot", for example "whey|Not vegan, milk|19", so that one list
// comparison covers all three values and a failure prints them readably.
QStringList rowTexts(VeganVerdictCardState &card)
{
    QStringList rows;
    for (const VerdictRow &row : card.rows()->items())
        rows.append(row.name + QLatin1Char('|') + row.statusText + QLatin1Char('|') + QString::number(row.slot));
    return rows;
}

} // namespace

TEST(VerdictCard, ShowsEachKindWithItsChipsSummaryAndRows)
{
    struct Case {
        const char *text;
        const char *kind;
        const char *title;
        int slot;
        QStringList chips;
        const char *summary;
        QStringList rows;
    };
    // Chips name the ingredients behind a verdict other than vegan, with the reason in brackets
    // where it is known. In the second case four ingredients are usually vegan: the summary names
    // three and counts glycerin as "+1", while water is left out. The last text holds no
    // ingredients and gives an empty kind and title, yet still slot 7.
    const Case cases[] = {
        {"Ingredients: water, tofu", "vegan", "Vegan", 7, {}, "No animal ingredients found.",
         {"water|Vegan|7", "tofu|Vegan|7"}},
        {"sugar, natural flavour, wine, glycerin, water", "vegan", "Vegan", 7, {},
         "Usually vegan: sugar, natural flavour, wine +1", {}},
        {"oats, gelatin, whey", "notVegan", "Not vegan", 19, {"gelatin (animal)", "whey (milk)"}, "",
         {"oats|Vegan|7", "gelatin|Not vegan, animal|19", "whey|Not vegan, milk|19"}},
        {"zorblax, quintafrit", "checkThese", "Check these", 15, {"zorblax", "quintafrit"},
         "We don't know these ingredients yet.", {"zorblax|Unknown|9", "quintafrit|Unknown|9"}},
        {"water, zorblax", "checkThese", "Check these", 15, {"zorblax"}, "Everything else looks vegan.", {}},
        {"Keep refrigerated.", "", "", 7, {}, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        VeganVerdictCardState card;
        // The text goes through the shared classifier, so these cases depend on its ingredient
        // data as well as on the card's wording.
        card.setVerdict(sharedVeganClassifier().classify(QString::fromUtf8(c.text)));
        EXPECT_EQ(card.kind(), QString::fromUtf8(c.kind));
        EXPECT_EQ(card.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(card.slot(), c.slot);
        EXPECT_EQ(chipLabels(card), c.chips);
        EXPECT_EQ(card.summary(), QString::fromUtf8(c.summary));
        // An empty rows column means that the rows are not compared for that case, not that the
        // card has none.
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(rowTexts(card), c.rows);
        }
        // The case with no ingredients is checked here instead, since the empty column above would
        // let leftover rows pass unnoticed.
        if (card.kind().isEmpty()) {
            EXPECT_EQ(card.rows()->count(), 0) << "an empty verdict shows nothing";
        }
    }
}

TEST(VerdictCard, ShowsEightChipsThenOneForTheOthers)
{


    // Eight is the largest count shown in full. With twelve, eight chips stay and a ninth reads
    // "+4 more", because 12 - 8 = 4.
    for (const qsizetype count : {qsizetype(8), qsizetype(12)}) {
        SCOPED_TRACE(count);
        QList<IngredientFinding> findings;
        // The findings are built directly, without the classifier, to control their number. With
        // no reason given, the chip shows the bare name, "thing 0", without brackets.
        for (qsizetype i = 0; i < count; ++i)
            findings.append({QStringLiteral("thing %1").arg(i), IngredientStatus::notVegan, std::nullopt});
        VeganVerdictCardState card;
        card.setVerdict(VeganVerdict(findings));
        const QStringList chips = chipLabels(card);
        ASSERT_EQ(chips.size(), count == 8 ? 8 : 9);
        EXPECT_EQ(chips.first(), QStringLiteral("thing 0"));
        EXPECT_EQ(chips.last(), count == 12 ? QStringLiteral("+4 more") : QStringLiteral("thing 7"));
    }

}

TEST(LabelScanView, PicksTheFirstBodyThatApplies)
{
    using S = PhotoTextReviewStatus;
    struct Case {
        const char *name;
        LabelScanInputs in;
        LabelScanBody::Value body;
        const char *problem;
        bool problemAfter;
        const char *photoLabel;
    };
    const QString text = QStringLiteral("water, sugar");
    // The inputs are filled by position: the status, five flags and the text. A read in progress
    // wins over both the typing flag and an existing text. A problem stands above the hero, but
    // after the typing field or the result. The fifth flag marks a text that came from a photo and
    // turns the button into "Scan another label"; a typed text leaves it at "Choose a photo".
    const Case cases[] = {
        {"offline build, empty", {S::idle, false, false, false, false, false, {}}, LabelScanBody::Typing, "", false,
         "Choose a photo instead"},
        {"label tile, photo available", {S::idle, true, true, false, false, false, {}}, LabelScanBody::Hero, "", false,
         "Choose a photo"},
        {"type button", {S::idle, true, true, false, true, false, {}}, LabelScanBody::Typing, "", false,
         "Choose a photo instead"},
        {"capturing", {S::capturing, true, true, false, true, false, text}, LabelScanBody::Working, "", false, ""},
        {"reading beats typing", {S::reading, true, true, false, true, false, text}, LabelScanBody::Working, "",
         false, ""},
        {"a read text", {S::candidate, true, true, false, false, true, text}, LabelScanBody::Result, "", false,
         "Scan another label"},
        {"typed earlier", {S::idle, true, true, false, false, false, text}, LabelScanBody::Result, "", false,
         "Choose a photo"},
        {"sign-in needed", {S::idle, true, false, true, false, false, {}}, LabelScanBody::SignIn, "", false, ""},
        {"sign-in required by the read", {S::signInRequired, true, false, false, false, false, {}},
         LabelScanBody::SignIn, "", false, ""},
        {"daily limit above the hero", {S::dailyLimit, true, true, false, false, false, {}}, LabelScanBody::Hero,
         "You've used today's photo scans. Try again tomorrow.", false, "Choose a photo"},
        {"daily limit after the field", {S::dailyLimit, true, true, false, true, false, {}}, LabelScanBody::Typing,
         "You've used today's photo scans. Try again tomorrow.", true, "Choose a photo instead"},
        {"refused photo", {S::inputRefused, true, true, false, false, false, {}}, LabelScanBody::Hero,
         "That photo couldn't be used. Try a brighter one.", false, "Choose a photo"},
        {"over budget after a result", {S::expired, true, true, false, false, true, text}, LabelScanBody::Result,
         "That took too long. Please try again.", true, "Scan another label"},
        {"cancelled says nothing", {S::cancelled, true, true, false, false, false, {}}, LabelScanBody::Hero, "",
         false, "Choose a photo"},
        {"no text found", {S::noReadableText, true, true, false, false, false, {}}, LabelScanBody::Hero,
         "Couldn't find any text. Try a closer, sharper photo.", false, "Choose a photo"},
        {"busy", {S::busy, true, true, false, false, false, {}}, LabelScanBody::Hero,
         "A scan is still finishing. Try again in a moment.", false, "Choose a photo"},
        {"capacity", {S::capacityRefused, true, true, false, false, false, {}}, LabelScanBody::Hero,
         "Scanning is busy right now. Try again soon.", false, "Choose a photo"},
        {"unavailable", {S::unavailable, true, false, false, false, false, {}}, LabelScanBody::Typing,
         "Photo scanning isn't available right now.", true, "Choose a photo instead"},
        {"failed", {S::failed, true, true, false, false, false, {}}, LabelScanBody::Hero,
         "Couldn't read the photo. Check your connection.", false, "Choose a photo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LabelScanView view = labelScanView(c.in);
        EXPECT_EQ(view.body, c.body);
        EXPECT_EQ(view.problem, QString::fromUtf8(c.problem));
        EXPECT_EQ(view.problemAfter, c.problemAfter);
        // The working and sign-in bodies are left out, so the empty label in those rows is a
        // filler and not an expected value.
        if (view.body != LabelScanBody::Working && view.body != LabelScanBody::SignIn) {
            EXPECT_EQ(view.photoLabel, QString::fromUtf8(c.photoLabel));
        }
    }
    // The table has no column for the working text, so the two active states are checked here:
    // first the wait for the photo, then the reading itself.
    const LabelScanView reading = labelScanView({S::reading, true, true, false, false, false, {}});
    EXPECT_EQ(reading.workingText, QStringLiteral("Reading the label"));
    const LabelScanView capturing = labelScanView({S::capturing, true, true, false, false, false, {}});
    EXPECT_EQ(capturing.workingText, QStringLiteral("Waiting for your photo"));
}

TEST(FridgeScanView, PicksTheFirstBodyThatApplies)
{
    using S = IngredientReviewStatus;
    struct Case {
        const char *name;
        FridgeScanInputs in;
        FridgeScanBody::Value body;
        bool typingShown;
        const char *problem;
        const char *photoLabel;
    };
    // Items decide between list and hero, and they also win over a needed sign-in, so a list
    // already made stays usable. A running read wins over the items. Typing is a flag of its own
    // here rather than a body, which is why it can be true under Working; in the offline build it
    // is on although no flag asks for it.
    const Case cases[] = {
        {"offline build", {S::idle, false, false, false, false, false}, FridgeScanBody::List, true, "",
         "Choose a photo"},
        {"photo available", {S::idle, true, true, false, false, false}, FridgeScanBody::Hero, false, "",
         "Choose a photo"},
        {"working beats items", {S::reading, true, true, false, true, true}, FridgeScanBody::Working, true, "", ""},
        {"items", {S::idle, true, true, false, false, true}, FridgeScanBody::List, false, "", "Add another photo"},
        {"sign-in", {S::idle, true, false, true, false, false}, FridgeScanBody::SignIn, false, "", ""},
        {"sign-in with items shows the list", {S::idle, true, false, true, false, true}, FridgeScanBody::List,
         false, "", "Add another photo"},
        {"nothing found", {S::noIngredients, true, true, false, false, false}, FridgeScanBody::Hero, false,
         "No food spotted. Try another angle.", "Choose a photo"},
        {"refused with items", {S::inputRefused, true, true, false, false, true}, FridgeScanBody::List, false,
         "That photo couldn't be used. Try a brighter one.", "Add another photo"},
        {"cancelled", {S::cancelled, true, true, false, false, true}, FridgeScanBody::List, false, "",
         "Add another photo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FridgeScanView view = fridgeScanView(c.in);
        EXPECT_EQ(view.body, c.body);
        EXPECT_EQ(view.typingShown, c.typingShown);
        EXPECT_EQ(view.problem, QString::fromUtf8(c.problem));
        // Only these two bodies have their photo label compared. It reads "Add another photo" as
        // soon as there are items.
        if (view.body == FridgeScanBody::List || view.body == FridgeScanBody::Hero) {
            EXPECT_EQ(view.photoLabel, QString::fromUtf8(c.photoLabel));
        }
    }
    // The reading text differs from the label page, while the wait for the photo uses the same
    // words on both.
    EXPECT_EQ(fridgeScanView({S::reading, true, true, false, false, false}).workingText,
              QStringLiteral("Looking at your food"));
    EXPECT_EQ(fridgeScanView({S::capturing, true, true, false, false, false}).workingText,
              QStringLiteral("Waiting for your photo"));
}

TEST(LabelScanText, IsCutWithoutSplittingASurrogatePair)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case {
        QString text;
        qsizetype expected;
    };
    // In the third text the emoji takes units 8000 and 8001, so a cut at 8000 would keep half of
    // it; the result drops back to 7999. In the fourth it ends exactly at 8000 and stays whole,
    // and just the "b" goes.
    const Case cases[] = {
        {QString(9000, QLatin1Char('a')), 8000},
        {QString(8000, QLatin1Char('a')), 8000},
        {QString(7999, QLatin1Char('a')) + face + QStringLiteral("b"), 7999},
        {QString(7998, QLatin1Char('a')) + face + QStringLiteral("b"), 8000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LabelScanScreenState::cut(c.text, 8000).size(), c.expected);
}

TEST(ScanEntryCard, StandsTilesSideBySideWhenEachGets230ScaledPixels)
{
    struct Case {
        qreal width;
        qreal scale;
        int tiles;
        bool sideBySide;
    };
    // The width needed is 230 x scale x tiles, and meeting it exactly is enough: 2 x 1.3 x 230 =
    // 598 fits and 597 does not, while one tile at that scale needs 299. No tiles at all gives
    // false however wide the card is, although the product would be 0.
    const Case cases[] = {
        {459, 1.0, 2, false}, {460, 1.0, 2, true},  {597, 1.3, 2, false},
        {598, 1.3, 2, true},  {298, 1.3, 1, false}, {299, 1.3, 1, true},
        {1000, 1.0, 0, false},
    };
    // The inputs are printed on failure, since the loop sets no trace to tell the cases apart.
    for (const Case &c : cases)
        EXPECT_EQ(ScanEntryCardState::sideBySide(c.width, c.scale, c.tiles), c.sideBySide)
            << c.width << " " << c.scale << " " << c.tiles;
}
