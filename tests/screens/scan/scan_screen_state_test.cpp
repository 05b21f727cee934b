// The scan pages' states over the composed services: offline, where typing
// always works, and against the loopback game server and photo reading
// service, where a photo goes through the disclosure to the verdict or the
// fridge list.
#include "screens/scan/fridge_scan_screen_state.h"
#include "screens/scan/label_scan_screen_state.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/platform/app_lifecycle.h"
#include "support/screen_host.h"

#include "support/scan_photo_world.h"

#include <gtest/gtest.h>

namespace {

// The pointer is borrowed: the host's services keep the object alive. Each test therefore declares
// its host before the state, so that the state is destroyed first.
PhotoAssistanceService *photoFeatures(ScreenHost &host)
{
    return host.harness.services().get<PhotoAssistanceService>().get();
}

QStringList itemNames(FridgeScanScreenState &state)
{
    return state.names();
}

} // namespace

TEST(LabelScanScreenState, OfflineOpensOnTheFieldAndFollowsEveryEdit)
{
    ScreenHost host(QSize(480, 800));
    LabelScanScreenState state;
    // The dependencies go in before start(), which chooses the opening view from what they allow.
    state.setDeps({.photoAssistance = photoFeatures(host)});
    state.start();
    ASSERT_TRUE(state.scanner());
    EXPECT_FALSE(state.scanner()->labelEnabled()) << "the default build reads no photos";
    EXPECT_EQ(state.body(), LabelScanBody::Typing) << "even from the label tile";
    EXPECT_FALSE(state.available());

    // The verdict is ready as soon as setText() returns, so no wait is needed. Adding gelatin to
    // the same list is enough to turn it from vegan to not vegan.
    state.setText(QStringLiteral("Ingredients: water, sugar"));
    EXPECT_EQ(state.verdictCard()->kind(), QStringLiteral("vegan"));
    state.setText(QStringLiteral("Ingredients: water, sugar, gelatin"));
    EXPECT_EQ(state.verdictCard()->kind(), QStringLiteral("notVegan"));
    state.setText(QString());
    EXPECT_EQ(state.verdictCard()->kind(), QString()) << "no text, no card";
    // Editing changes the card but not the view: a verdict reached by typing does not switch to
    // the result view.
    EXPECT_EQ(state.body(), LabelScanBody::Typing);
}

TEST(LabelScanScreenState, TextGivenAtTheStartShowsItsResultUntilEdited)
{
    ScreenHost host(QSize(480, 800));
    LabelScanScreenState state;
    // Given before start(), the text opens the result view even with no photo reading; honey makes
    // the verdict not vegan. Going back to typing must keep the text, so it can be corrected
    // instead of entered again.
    state.setInitialText(QStringLiteral("oats, honey"));
    state.setDeps({.photoAssistance = photoFeatures(host)});
    state.start();
    EXPECT_EQ(state.body(), LabelScanBody::Result);
    EXPECT_EQ(state.verdictCard()->kind(), QStringLiteral("notVegan"));
    state.typeInstead();
    EXPECT_EQ(state.body(), LabelScanBody::Typing);
    EXPECT_EQ(state.text(), QStringLiteral("oats, honey"));
}

TEST(FridgeScanScreenState, AddsTypedFoodsOnceEachUpToForty)
{
    ScreenHost host(QSize(480, 800));
    FridgeScanScreenState state;
    state.setDeps({.photoAssistance = photoFeatures(host)});
    state.start();
    EXPECT_EQ(state.body(), FridgeScanBody::List);
    EXPECT_TRUE(state.typingShown()) << "offline, the typing row shows at once";

    // Commas, semicolons and line breaks all separate foods, and the spaces around a name are
    // trimmed. Names are compared without regard to case and the first spelling stays, so these
    // four entries leave "Tofu" and "spinach".
    EXPECT_TRUE(state.submitTyped(QStringLiteral("Tofu, TOFU; tofu\n spinach ")));
    EXPECT_EQ(itemNames(state), (QStringList{QStringLiteral("Tofu"), QStringLiteral("spinach")}));
    // Input with nothing but blanks adds no food and is reported as false.
    EXPECT_FALSE(state.submitTyped(QStringLiteral("  \n ")));

    QStringList many;
    // Two foods are listed already, so 37 more make 39, one short of the limit.
    for (int i = 0; i < 37; ++i)
        many.append(QStringLiteral("food %1").arg(i));
    state._add(many);
    ASSERT_EQ(state.items()->count(), 39);
    // Spinach is already listed and must not use up the last place. Rice takes it as the fortieth,
    // and beans finds no room.
    state._add({QStringLiteral("spinach"), QStringLiteral("rice"), QStringLiteral("beans")});
    EXPECT_EQ(state.items()->count(), 40);
    EXPECT_EQ(itemNames(state).last(), QStringLiteral("rice")) << "only the first new name fits";

    state.removeItem(QStringLiteral("rice"));
    EXPECT_EQ(state.items()->count(), 39);
}

TEST(FridgeScanScreenState, MarksNotVeganFoodsAndLeavesThemOutOfTheRecipes)
{
    ScreenHost host(QSize(480, 800));
    FridgeScanScreenState state;
    state.setDeps({.photoAssistance = photoFeatures(host)});
    state.start();
    state.submitTyped(QStringLiteral("tofu, rice, chicken, broccoli"));
    // The state hands out its list as a general model. The static_cast is not checked at run time,
    // so the element type named here must be the one the state really holds.
    const QList<FridgeItem> items = static_cast<ValueListModel<FridgeItem> *>(state.items())->items();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items.at(2).notVegan);
    EXPECT_FALSE(items.at(0).notVegan);
    // Chicken stays in the list with its mark, at index 2, but is missing from the names the
    // recipes are made from; the other three keep their order.
    EXPECT_EQ(state._vegan(), (QStringList{QStringLiteral("tofu"), QStringLiteral("rice"), QStringLiteral("broccoli")}));
    EXPECT_EQ(state.recipesHeading(), QStringLiteral("Recipe ideas"));
    // Without at least one card the loop below would check nothing.
    ASSERT_GT(state.recipes()->count(), 0);
    for (const RecipeCard &card : static_cast<ValueListModel<RecipeCard> *>(state.recipes())->items()) {
        EXPECT_FALSE(card.matched.contains(QStringLiteral("chicken")));
        EXPECT_TRUE(card.minutes.endsWith(QStringLiteral(" min")));
        EXPECT_TRUE(card.steps.value(0).startsWith(QStringLiteral("1. ")));
    }
}

// The order of the members matters: the host is built from the world's options, so the world must
// come first. It is also destroyed last, after the host that uses it.
class ScanPhotoState : public testing::Test {
public:
    ScanPhotoWorld world;
    ScreenHost host{QSize(480, 800), world.options()};

    // After this a test has only to set what the service answers; takePhoto() and an agreed
    // disclosure then lead to a result.
    void SetUp() override
    {
        world.chooseFilesWith(host.harness.channels());
        world.signIn(host.harness.services());
        world.pick();
    }
};

TEST_F(ScanPhotoState, ALabelPhotoIsAskedForOnceThenReadIntoTheVerdict)
{
    // The first list is the text read from a label photo, the second the foods seen in a fridge
    // photo. Whey is what makes this label not vegan.
    world.answer({QStringLiteral("INGREDIENTS: oats, sugar, whey")}, {});
    LabelScanScreenState state;
    state.setDeps({.photoAssistance = photoFeatures(host)});
    state.start();
    ASSERT_TRUE(state.available());
    EXPECT_EQ(state.body(), LabelScanBody::Hero);

    // "Cancel" on the disclosure leaves everything idle.
    state.takePhoto();
    ASSERT_TRUE(state.disclosureOpen());
    EXPECT_FALSE(state.disclosureText().isEmpty());
    state.answerDisclosure(false);
    // The file dialog may open only after the disclosure is agreed to, so a refusal leaves the
    // count at zero.
    EXPECT_EQ(world.dialogs, 0);
    EXPECT_EQ(state.body(), LabelScanBody::Hero);

    // A refusal is not remembered as an answer: the next attempt asks again.
    state.takePhoto();
    ASSERT_TRUE(state.disclosureOpen());
    state.answerDisclosure(true);
    ASSERT_TRUE(spinUntil([&] { return state.body() == LabelScanBody::Result; }));
    EXPECT_EQ(world.dialogs, 1);
    EXPECT_TRUE(state.fromPhoto());
    EXPECT_EQ(state.text(), QStringLiteral("INGREDIENTS: oats, sugar, whey"));
    EXPECT_EQ(state.verdictCard()->kind(), QStringLiteral("notVegan"));
    EXPECT_EQ(state.photoLabel(), QStringLiteral("Scan another label"));

    // Asked once per screen; an erasure of gameplay data asks again.
    state.takePhoto();
    EXPECT_FALSE(state.disclosureOpen());
    // The view still shows the first result when this photo is asked for, so the view alone would
    // prove nothing. The second dialog shows that another read has begun.
    ASSERT_TRUE(spinUntil([&] { return world.dialogs == 2 && state.body() == LabelScanBody::Result; }));
    // Only the notice of an erasure is sent, and that is enough to make the state forget the
    // earlier consent.
    host.harness.services().get<PhotoAssistanceService>()->erasure()->notifyListeners();
    state.takePhoto();
    EXPECT_TRUE(state.disclosureOpen());
    state.answerDisclosure(false);
}

TEST_F(ScanPhotoState, LeavingTheForegroundCancelsAReadButTheFileDialogDoesNot)
{
    world.answer({QStringLiteral("water")}, {});
    LabelScanScreenState state;
    state.setDeps({.photoAssistance = photoFeatures(host)});
    state.start();
    // The file chooser waits until the test lets it answer.
    bool release = false;
    // The handler suspends until the window's width changes, which gives the test a signal it can
    // send when it chooses. Until then the dialog counts as open and the read stays at work.
    host.harness.channels().setHandler(QString::fromLatin1(Channels::fileSelector),
                                       [&](QString, QVariant) -> QCoro::Task<QVariant> {
                                           co_await qCoro(&host.harness.view(), &QWindow::widthChanged);
                                           release = true;
                                           co_return QVariantMap{};
                                       });
    state.takePhoto();
    state.answerDisclosure(true);
    ASSERT_TRUE(spinUntil([&] { return state.body() == LabelScanBody::Working; }));
    EXPECT_EQ(state.workingText(), QStringLiteral("Waiting for your photo"));
    AppLifecycle &lifecycle = *host.harness.services().get<PhotoAssistanceService>()->lifecycle();
    // An open file dialog can take the focus from the app, which makes it inactive. If that
    // cancelled the read, choosing a photo would end the very read it is meant for.
    lifecycle.setState(AppLifecycleState::inactive);
    EXPECT_EQ(state.body(), LabelScanBody::Working) << "the file dialog is open";
    // Hidden does end the read, even with the dialog still unanswered. The checks follow without a
    // wait, so the cancel has to take effect within this call.
    lifecycle.setState(AppLifecycleState::hidden);
    EXPECT_EQ(state.scanner()->label()->status(), PhotoTextReviewStatus::cancelled);
    EXPECT_EQ(state.body(), LabelScanBody::Hero);
    EXPECT_EQ(state.problem(), QString()) << "a cancelled read says nothing";
    lifecycle.setState(AppLifecycleState::resumed);
    // This is the signal the handler waits for. It has to finish before the test returns, because
    // it holds both the flag and the host by reference.
    host.harness.view().setWidth(host.harness.view().width() + 1);
    spinUntil([&] { return release; });
}

TEST_F(ScanPhotoState, AFridgePhotoAddsOnlyNewFoodsItsImportTook)
{
    // Spinach is typed in before the photo is read, so only two of these three are new. The list
    // ends at 1 + 2 = 3, with the typed food first and the others in the order of the photo.
    world.answer({}, {QStringLiteral("Tofu"), QStringLiteral("spinach"), QStringLiteral("Oat milk")});
    FridgeScanScreenState state;
    state.setDeps({.photoAssistance = photoFeatures(host)});
    state.start();
    EXPECT_EQ(state.body(), FridgeScanBody::Hero);
    // With photo reading available the page opens on the photo view, so typing has to be chosen
    // first.
    state.typeInstead();
    state.submitTyped(QStringLiteral("spinach"));
    EXPECT_EQ(state.photoLabel(), QStringLiteral("Add another photo"));
    state.takePhoto();
    state.answerDisclosure(true);
    ASSERT_TRUE(spinUntil([&] { return state.items()->count() == 3; }));
    EXPECT_EQ(itemNames(state),
              (QStringList{QStringLiteral("spinach"), QStringLiteral("Tofu"), QStringLiteral("Oat milk")}));
    EXPECT_EQ(state.body(), FridgeScanBody::List);
    EXPECT_GT(state.recipes()->count(), 0);
}

// The game server ended the account's session on another device: the
// reservation's bearer is refused, both reviews end asking for a sign-in,
// and no photo goes out.
TEST_F(ScanPhotoState, ASessionTheServerEndedAsksToSignInAndSendsNoPhoto)
{
    // Both answers are ready, so a photo that did get through would give a result, and the empty
    // fridge list below means something.
    world.answer({QStringLiteral("water")}, {QStringLiteral("Tofu")});
    // Comes after the sign-in of SetUp(): the app still holds its bearer and goes as far as the
    // disclosure, and only the server's refusal reveals that the session is over.
    world.endSessionElsewhere();

    LabelScanScreenState label;
    label.setDeps({.photoAssistance = photoFeatures(host)});
    label.start();
    label.takePhoto();
    label.answerDisclosure(true);
    ASSERT_TRUE(spinUntil([&] { return label.scanner()->label()->status() == PhotoTextReviewStatus::signInRequired; }))
        << toString(label.scanner()->label()->status()).toStdString();

    FridgeScanScreenState fridge;
    fridge.setDeps({.photoAssistance = photoFeatures(host)});
    fridge.start();
    fridge.takePhoto();
    fridge.answerDisclosure(true);
    ASSERT_TRUE(spinUntil([&] { return fridge.scanner()->fridge()->status() == IngredientReviewStatus::signInRequired; }))
        << toString(fridge.scanner()->fridge()->status()).toStdString();
    EXPECT_EQ(fridge.items()->count(), 0);

    // The label's refusal is waited for before the fridge starts, which fixes the order. One entry
    // for each also shows that a refused reservation is not tried again.
    EXPECT_EQ(world.photoService().refusals,
              QStringList({QStringLiteral("/v2/rpc/tamsel_photo_text_reserve unknown bearer"),
                           QStringLiteral("/v2/rpc/tamsel_ingredient_reserve unknown bearer")}));
    // A photo would need a granted ticket and a request to a path ending in "/read". Checking both
    // shows that the refusal stopped the photo itself, not merely its result.
    EXPECT_TRUE(world.photoService().grantedTickets().isEmpty());
    for (const RecordedRequest &request : world.photoService().requests())
        EXPECT_FALSE(request.path().endsWith(QLatin1String("/read"))) << request.path().toStdString();
}
