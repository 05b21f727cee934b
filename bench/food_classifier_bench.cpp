// The label scan screen classifies its whole text on every keystroke, so one
// long label must stay well inside a frame.
#include "services/food/recipe_ideas.h"
#include "services/food/vegan_classifier.h"

#include "bench_support.h"

#include <QStringList>

namespace {

// Components of a multi-pack of filled biscuits, as printed on the back of a box.
const char *const kComponents[] = {
    "Milk chocolate coating (28%) [sugar, cocoa butter, whole MILK powder, cocoa mass, WHEY powder (from MILK), "
    "emulsifier (soya lecithin, E476), natural vanilla flavouring]",
    "wheat flour (calcium carbonate, iron, niacin, thiamin), sugar, vegetable oils (palm, rapeseed in varying "
    "proportions), glucose-fructose syrup, raising agents (sodium bicarbonate, ammonium bicarbonate), salt",
    "Caramel filling 18% (sweetened condensed MILK, glucose syrup, butter (MILK), invert sugar syrup, humectant "
    "(glycerol), stabiliser (pectin), salt, colour (plain caramel), flavouring)",
    "Strawberry jam filling [glucose-fructose syrup, strawberry puree (4%), sugar, gelling agent (pectin), acidity "
    "regulators (citric acid, sodium citrates), colour (anthocyanins, paprika extract), natural flavouring]",
    "Marshmallow (glucose syrup, sugar, water, beef gelatine, dextrose, flavouring)",
    "Contains 2% or less of: cornstarch, mono- and diglycerides, soy lecithin, red and green peppers, "
    "natural and artificial flavor, FD&C Red 40, Yellow 5 Lake, E 120, honey-roasted peanuts",
    "Dark chocolate chips (cocoa mass, sugar, cocoa butter, emulsifier: sunflower lecithin; vanilla extract). "
    "Cocoa solids: 50% minimum",
    "oat flakes (22%), wholemeal WHEAT flour, dried fruit (raisins, sultanas, currants) (sunflower oil), "
    "desiccated coconut, cinnamon, nutmeg",
    "Vegan cheese alternative (water, coconut oil (21%), modified potato starch, sea salt, olive extract, "
    "vitamin B12), dairy-free chocolate, shea butter, peanut butter, coconut milk",
    "Allergy advice: for allergens, see ingredients in bold. May contain nuts, sesame and egg. Made in a "
    "factory that also handles peanuts. Store in a cool, dry place. Best before: see side of pack",
};

QString longLabel()
{
    QString label = QStringLiteral("INGREDIENTS: ");
    int i = 0;
    while (label.size() < 8000) {
        label += QString::fromUtf8(kComponents[i % std::size(kComponents)]);
        label += i % 4 == 3 ? QStringLiteral(".\n") : QStringLiteral(", ");
        ++i;
    }
    label.truncate(8000);
    return label;
}

const char *const kShortLabels[] = {
    "Ingredients: water, sugar, salt",
    "Tomatoes (98%), salt, acidity regulator: citric acid",
    "Whole milk, cultures",
    "Chickpeas, water, salt. May contain sesame.",
    "Wheat flour, water, yeast, salt, rapeseed oil, E 471",
    "Sugar, cocoa butter, whole MILK powder (26%), emulsifier (soy lecithin), flavouring",
    "Pork (87%), salt, spices, dextrose, antioxidant: sodium ascorbate, preservative: sodium nitrite",
    "Oats (100%)",
    "Rice, water, sunflower oil, sea salt",
    "Apple juice from concentrate, vitamin C",
};

void BM_ClassifyLongLabel(benchmark::State &state)
{
    const VeganClassifier classifier;
    const QString label = longLabel();
    for (auto _ : state)
        benchmark::DoNotOptimize(classifier.classify(label));
    state.SetBytesProcessed(state.iterations() * label.size());
}
BENCHMARK(BM_ClassifyLongLabel)->Unit(benchmark::kMicrosecond);

void BM_Classify1000ShortLabels(benchmark::State &state)
{
    const VeganClassifier classifier;
    QStringList labels;
    for (int i = 0; i < 1000; ++i)
        labels.append(
            QString::fromUtf8(kShortLabels[i % std::size(kShortLabels)]) + QStringLiteral(", item %1").arg(i));
    for (auto _ : state) {
        for (const QString &label : labels)
            benchmark::DoNotOptimize(classifier.classify(label));
    }
}
BENCHMARK(BM_Classify1000ShortLabels)->Unit(benchmark::kMillisecond);

void BM_SuggestRecipes30Foods(benchmark::State &state)
{
    const QStringList foods { "chickpeas", "cucumber", "Tomatoes", "red onion", "garlic", "Black Beans",
        "tortilla wraps", "avocado", "lemon", "spinach", "kale", "carrots", "brown rice", "firm tofu", "sweetcorn",
        "penne", "mushrooms", "oat milk", "bananas", "frozen berries", "potatoes", "coconut milk", "iceberg lettuce",
        "red bell peppers", "courgette", "ramen noodles", "peanut butter", "red cabbage", "sourdough bread",
        "green lentils" };
    for (auto _ : state)
        benchmark::DoNotOptimize(suggestRecipes(foods));
}
BENCHMARK(BM_SuggestRecipes30Foods)->Unit(benchmark::kMicrosecond);

void BM_BuildClassifierIndex(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(VeganClassifier());
}
BENCHMARK(BM_BuildClassifierIndex)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksWithRatios(argc, argv, {});
}
