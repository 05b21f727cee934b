/*
 * Keeps the fridge page's food list, derives recipe cards from it and picks which body the page
 * shows. Typed text and photo candidates both go through _add, which drops repeats and hands the
 * full list of names to _itemsChanged; that rebuilds the items, then the recipes, then the view.
 * Status changes of the photo review arrive at _fridgeChanged, which imports a candidate on a
 * later event loop turn. The view is worked out from a snapshot of inputs, and viewChanged goes
 * out only when the result differs.
 */
#include "fridge_scan_screen_state.h"

#include "vegan_verdict_card_state.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace {

// A name the classifier has no finding for counts as not flagged, so unknown foods stay among
// those sent for recipes.
bool notVegan(const QString &name)
{
    const std::optional<IngredientFinding> finding = sharedVeganClassifier().classifyName(name);
    return finding && finding->status == IngredientStatus::notVegan;
}

} // namespace

// Statuses that are not failures, such as reading or candidate, reach the default and give an
// empty text.
QString fridgeScanProblem(IngredientReviewStatus status)
{
    switch (status) {
    case IngredientReviewStatus::dailyLimit:
        return QStringLiteral("You've used today's photo scans. Try again tomorrow.");
    case IngredientReviewStatus::busy:
        return QStringLiteral("A scan is still finishing. Try again in a moment.");
    case IngredientReviewStatus::noIngredients:
        return QStringLiteral("No food spotted. Try another angle.");
    case IngredientReviewStatus::inputRefused:
        return QStringLiteral("That photo couldn't be used. Try a brighter one.");
    case IngredientReviewStatus::capacityRefused:
        return QStringLiteral("Scanning is busy right now. Try again soon.");
    case IngredientReviewStatus::expired:
        return QStringLiteral("That took too long. Please try again.");
    case IngredientReviewStatus::unavailable:
        return QStringLiteral("Photo scanning isn't available right now.");
    case IngredientReviewStatus::failed:
        return QStringLiteral("Couldn't read the photo. Check your connection.");
    default:
        return {};
    }
}

FridgeScanView fridgeScanView(const FridgeScanInputs &in)
{
    FridgeScanView view;
    const bool working = in.status == IngredientReviewStatus::capturing || in.status == IngredientReviewStatus::reading;
    const bool signInShown = in.enabled && !in.available
        && (in.signInNeeded || in.status == IngredientReviewStatus::signInRequired);
    view.available = in.available;
    // With no photo reading and no sign-in to offer, typing is the only way in, so it shows
    // unasked. For example, enabled false, status idle and typing false give typingShown true, and
    // the List body even with no items.
    view.typingShown = in.typing || (!in.available && !signInShown && !working);
    view.problem = fridgeScanProblem(in.status);
    // The branch order ranks the bodies: a running read hides the list, and a list with items
    // outranks the sign-in prompt.
    if (working) {
        view.body = FridgeScanBody::Working;
        view.workingText = in.status == IngredientReviewStatus::capturing ? QStringLiteral("Waiting for your photo")
                                                                          : QStringLiteral("Looking at your food");
        view.problem.clear();
    } else if (in.hasItems || view.typingShown) {
        view.body = FridgeScanBody::List;
        view.photoLabel = in.hasItems ? QStringLiteral("Add another photo") : PhotoScanner::takePhotoLabel();
    } else if (signInShown) {
        view.body = FridgeScanBody::SignIn;
        view.problem.clear();
    } else {
        view.body = FridgeScanBody::Hero;
        view.photoLabel = PhotoScanner::takePhotoLabel();
    }
    return view;
}

FridgeScanScreenState::FridgeScanScreenState(QObject *parent)
    : ScanScreenState(parent), m_items(this), m_recipes(this)
{
}

void FridgeScanScreenState::setInitialItems(const QStringList &items)
{
    if (m_initialItems == items)
        return;
    m_initialItems = items;
    emit initialItemsChanged();
}

QStringList FridgeScanScreenState::names() const
{
    QStringList names;
    for (const FridgeItem &item : m_items.items())
        names.append(item.name);
    return names;
}

void FridgeScanScreenState::_initState()
{
    // The initial items stand as given.
    QList<FridgeItem> items;
    for (const QString &name : m_initialItems)
        items.append({name, notVegan(name)});
    // names() reads the model, so the model has to be filled before _itemsChanged is called below.
    m_items.setItems(std::move(items));
    if (PhotoScanner *photo = scanner(); photo && photo->fridge())
        connect(photo->fridge(), &IngredientReviewController::statusChanged, this,
                &FridgeScanScreenState::_fridgeChanged);
    _itemsChanged(names());
}

void FridgeScanScreenState::_add(const QStringList &add)
{
    QStringList names = this->names();
    QSet<QString> seen;
    // Names are compared by normal form but kept as trimmed, so the spelling listed first is the
    // one that stays.
    for (const QString &name : names)
        seen.insert(VeganClassifier::normalize(name));
    bool added = false;
    for (const QString &raw : add) {
        const QString name = raw.trimmed();
        // At the limit the rest of the batch is skipped: with 39 foods listed and three new names,
        // only the first gets in.
        if (name.isEmpty() || names.size() >= kItemLimit)
            continue;
        const QString normal = VeganClassifier::normalize(name);
        if (seen.contains(normal))
            continue;
        seen.insert(normal);
        names.append(name);
        added = true;
    }
    if (added)
        _itemsChanged(names);
}

bool FridgeScanScreenState::submitTyped(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[,;\\n]"));
    // Blank pieces are left for _add to drop: "oats,,rice" splits into three pieces and offers two
    // names.
    _add(typed.split(separators));
    return true;
}

void FridgeScanScreenState::removeItem(const QString &name)
{
    QStringList names = this->names();
    // Matches the stored spelling exactly and takes out one entry, so if the initial items held a
    // name twice, the other stays.
    const qsizetype at = names.indexOf(name);
    if (at < 0)
        return;
    names.removeAt(at);
    _itemsChanged(names);
}

void FridgeScanScreenState::_itemsChanged(QStringList names)
{
    QList<FridgeItem> items;
    for (const QString &name : names)
        items.append({name, notVegan(name)});
    m_items.setItems(std::move(items));

    // _vegan() reads the items set just above, so this order matters.
    FridgeRecipes recipes = fridgeRecipes(_vegan(), !names.isEmpty());
    m_recipes.setItems(std::move(recipes.cards));
    // The cards report through their own model; this signal covers the heading alone.
    if (recipes.heading != m_recipesHeading) {
        m_recipesHeading = recipes.heading;
        emit recipesChanged();
    }
    _rebuild();
}

QStringList FridgeScanScreenState::_vegan() const
{
    QStringList vegan;
    for (const FridgeItem &item : m_items.items()) {
        if (!item.notVegan)
            vegan.append(item.name);
    }
    return vegan;
}

void FridgeScanScreenState::_fridgeChanged()
{
    PhotoScanner *photo = scanner();
    IngredientReviewController *fridge = photo ? photo->fridge() : nullptr;
    if (fridge && fridge->status() == IngredientReviewStatus::candidate && !m_importQueued) {
        // The offer and its names are captured now, so the queued import asks for this very offer
        // even if the review has moved on by then.
        if (std::shared_ptr<const FridgeImportOffer> offer = fridge->offer()) {
            QStringList found;
            for (const FridgeIngredientCandidate &candidate : offer->observation().candidates())
                found.append(candidate.name());
            // Keeps further status changes from queueing a second import before the timer fires.
            m_importQueued = true;
            QPointer<IngredientReviewController> review(fridge);
            QTimer::singleShot(0, this, [this, review, offer, found] {
                m_importQueued = false;
                // Only names the import took are listed: a stale offer adds nothing.
                if (review && review->importCandidate(offer))
                    _add(found);
                // Needed even after _add, which leaves the view alone when it finds no new name.
                _rebuild();
            });
        }
    }
    _rebuild();
}

void FridgeScanScreenState::_rebuild()
{
    PhotoScanner *photo = scanner();
    IngredientReviewController *fridge = photo ? photo->fridge() : nullptr;
    FridgeScanInputs inputs;
    // With no scanner or no review the inputs read as idle and unavailable, which leads the view
    // to typing.
    inputs.status = fridge ? fridge->status() : IngredientReviewStatus::idle;
    inputs.enabled = photo && photo->fridgeEnabled();
    inputs.available = fridge && fridge->isAvailable();
    inputs.signInNeeded = photo && photo->signInNeeded();
    inputs.typing = m_typing;
    inputs.hasItems = !m_items.isEmpty();
    const FridgeScanView view = fridgeScanView(inputs);
    if (view == m_view)
        return;
    m_view = view;
    emit viewChanged();
}

void FridgeScanScreenState::typeInstead()
{
    // Nothing in this class turns this off again, so the typing field stays part of the page from
    // here on.
    m_typing = true;
    _rebuild();
}

void FridgeScanScreenState::takePhoto()
{
    if (!m_view.available)
        return;
    _takePhoto(true);
}

void FridgeScanScreenState::cancelRead()
{
    if (PhotoScanner *photo = scanner(); photo && photo->fridge())
        photo->fridge()->cancel();
    _rebuild();
}
