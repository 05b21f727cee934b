#pragma once

#include "fridge_recipe_cards.h"
#include "scan_screen_state.h"

#include "services/photo/ingredient_review_controller.h"
#include "utils/value_list_model.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

// Which body the page shows.
namespace FridgeScanBody {
Q_NAMESPACE
QML_ELEMENT
enum Value { Working, List, SignIn, Hero };
Q_ENUM_NS(Value)
}

// One listed food; a not-vegan one is marked and left out of the recipes.
struct FridgeItem {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool notVegan MEMBER notVegan)
public:
    QString name;
    bool notVegan = false;
    bool operator==(const FridgeItem &) const = default;
};

struct FridgeScanInputs {
    IngredientReviewStatus status = IngredientReviewStatus::idle;
    bool enabled = false;
    bool available = false;
    bool signInNeeded = false;
    bool typing = false;
    bool hasItems = false;
};

struct FridgeScanView {
    FridgeScanBody::Value body = FridgeScanBody::Hero;
    QString workingText;
    QString problem;
    bool available = false;
    bool typingShown = false;
    QString photoLabel;
    bool operator==(const FridgeScanView &) const = default;
};

FridgeScanView fridgeScanView(const FridgeScanInputs &inputs);
QString fridgeScanProblem(IngredientReviewStatus status);

// The "Fridge scan" page: foods typed or read from a photo, each marked when
// not vegan, and recipe ideas from the vegan ones.
class FridgeScanScreenState : public ScanScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList initialItems READ initialItems WRITE setInitialItems NOTIFY initialItemsChanged)
    Q_PROPERTY(ValueListModelBase *items READ items CONSTANT)
    Q_PROPERTY(ValueListModelBase *recipes READ recipes CONSTANT)
    Q_PROPERTY(QString recipesHeading READ recipesHeading NOTIFY recipesChanged)
    Q_PROPERTY(FridgeScanBody::Value body READ body NOTIFY viewChanged)
    Q_PROPERTY(QString workingText READ workingText NOTIFY viewChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY viewChanged)
    Q_PROPERTY(bool available READ available NOTIFY viewChanged)
    Q_PROPERTY(bool typingShown READ typingShown NOTIFY viewChanged)
    Q_PROPERTY(QString photoLabel READ photoLabel NOTIFY viewChanged)
public:
    static constexpr qsizetype kItemLimit = 40;

    explicit FridgeScanScreenState(QObject *parent = nullptr);

    QStringList initialItems() const { return m_initialItems; }
    void setInitialItems(const QStringList &items);
    ValueListModel<FridgeItem> *items() { return &m_items; }
    ValueListModel<RecipeCard> *recipes() { return &m_recipes; }
    QString recipesHeading() const { return m_recipesHeading; }
    QStringList names() const;

    const FridgeScanView &view() const { return m_view; }
    FridgeScanBody::Value body() const { return m_view.body; }
    QString workingText() const { return m_view.workingText; }
    QString problem() const { return m_view.problem; }
    bool available() const { return m_view.available; }
    bool typingShown() const { return m_view.typingShown; }
    QString photoLabel() const { return m_view.photoLabel; }

    // Appends names not listed yet (by normal form), up to the limit.
    void _add(const QStringList &names);
    // Splits typed text at ",", ";" and line feeds; true when it was not blank.
    Q_INVOKABLE bool submitTyped(const QString &text);
    Q_INVOKABLE void removeItem(const QString &name);
    Q_INVOKABLE void typeInstead();
    Q_INVOKABLE void takePhoto();
    Q_INVOKABLE void cancelRead();

    // The items the shared classifier does not find not vegan, in order.
    QStringList _vegan() const;

signals:
    void initialItemsChanged();
    void recipesChanged();
    void viewChanged();

private:
    void _initState() override;
    void _rebuild() override;
    void _fridgeChanged();
    void _itemsChanged(QStringList names);

    QStringList m_initialItems;
    bool m_typing = false;
    bool m_importQueued = false;
    ValueListModel<FridgeItem> m_items;
    ValueListModel<RecipeCard> m_recipes;
    QString m_recipesHeading;
    FridgeScanView m_view;
};
