#pragma once

#include "data/ingredient_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The verdict for one ingredient of a label.
struct IngredientFinding {
    QString name; // as shown to the user
    std::optional<IngredientStatus> status; // none: looks like an ingredient, matches nothing
    std::optional<QString> family; // of the table row that decided the status

    bool operator==(const IngredientFinding &) const = default;
};

enum class VeganVerdictKind { vegan, notVegan, checkThese, empty };

// The verdict for a whole label: findings in order of first appearance, at
// most one per normalised name.
class VeganVerdict {
public:
    VeganVerdict() = default;
    explicit VeganVerdict(QList<IngredientFinding> findings)
        : m_findings(std::move(findings))
    {
    }

    const QList<IngredientFinding> &findings() const { return m_findings; }
    // usuallyVegan findings never change the kind.
    VeganVerdictKind kind() const;
    QList<IngredientFinding> notVegan() const;
    QList<IngredientFinding> unknown() const;
    QList<IngredientFinding> usuallyVegan() const;

private:
    QList<IngredientFinding> m_findings;
    QList<IngredientFinding> _withStatus(std::optional<IngredientStatus> status) const;
};

// Offline classification of ingredient lists against the ingredient table.
// Pure computation: the index is built once and only read afterwards.
class VeganClassifier {
public:
    // Throws AppError when a name is empty after normalising or
    // listed twice. The rows must outlive the classifier.
    explicit VeganClassifier(std::span<const IngredientRow> table = ingredientTable());
    // The alias list points into the index.
    VeganClassifier(const VeganClassifier &) = delete;
    VeganClassifier &operator=(const VeganClassifier &) = delete;

    // The normal form of a food name: lower case a-z, digits and single
    // spaces, with "e 471" joined to "e471".
    static QString normalize(QStringView text);

    // Never fails; unusable text gives an empty verdict.
    VeganVerdict classify(QStringView text) const;
    // One name, without panel cutting, cleaning or splitting.
    std::optional<IngredientFinding> classifyName(QStringView name) const;

    // The row of a normalised name or plural form, or none.
    const IngredientRow *rowFor(std::string_view key) const;
    std::size_t aliasCount() const { return _byAlias.size(); }
    // Every key, longest first.
    const std::vector<std::string_view> &aliases() const { return _aliases; }

    struct Item;
    struct Found;

private:
    friend class VeganClassifierProbe; // tests check the plural rules alone

    // Plural forms of one normalised name (none, one or two).
    static std::vector<std::string> _plurals(std::string_view name);

    struct Entry {
        const IngredientRow *row;
        int rank; // position in _aliases
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };

    std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> _byAlias;
    std::vector<std::string_view> _aliases;
    std::vector<std::string> _qualifiers; // padded with a space on each side
    int m_maxAliasWords = 1;

    const Entry *_entry(std::string_view key) const;
    void _items(QStringView text, const std::function<void(const Item &)> &visit) const;
    void _expand(QStringView piece, int depth, std::vector<Item> &out) const;
    QStringList _andSplit(QStringView text) const;
    std::vector<Found> _classifyItem(const Item &item) const;
    std::optional<Found> _match(const std::string &key, const QString &display) const;
};
