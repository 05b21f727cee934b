#pragma once

#include <QList>
#include <QObject>
#include <QString>

// A quiz category the home screen offers; `key` is the quiz's category key.
struct HomeCategory {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    QString label;
    QString key;
    QString icon;
    bool operator==(const HomeCategory &) const = default;
};

// One choice of the quiz-length picker; `name` is its object name.
struct QuizLengthChoice {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(int length MEMBER length)
    Q_PROPERTY(QString name MEMBER name)
public:
    QString label;
    int length = 0;
    QString name;
    bool operator==(const QuizLengthChoice &) const = default;
};

// What a category quiz is chosen from: the categories, in the order the
// home screen shows them, and the lengths the picker offers.
namespace HomeCatalog {

// The dashboard's first row; the rest open with "More quiz categories".
constexpr qsizetype kLeadCategories = 3;

QList<HomeCategory> categories();
QList<HomeCategory> leadCategories();
QList<HomeCategory> moreCategories();
QList<QuizLengthChoice> lengthChoices();

} // namespace HomeCatalog
