#include "utils/value_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Row {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(int score MEMBER score)
public:
    QString title;
    int score = 0;
    bool operator==(const Row &) const = default;
};

} // namespace

TEST(ValueListModelTest, RolesAreTheGadgetsPropertiesByName)
{
    ValueListModel<Row> model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setItems({{"Oats", 3}, {"Lentils", 5}});

    const QHash<int, QByteArray> roles = model.roleNames();
    const int title = roles.key("title", -1);
    const int score = roles.key("score", -1);
    ASSERT_GE(title, Qt::UserRole);
    ASSERT_GE(score, Qt::UserRole);
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.data(model.index(1), title).toString(), "Lentils");
    EXPECT_EQ(model.data(model.index(0), score).toInt(), 3);
    EXPECT_FALSE(model.data(model.index(0), Qt::UserRole + 99).isValid());
}

TEST(ValueListModelTest, SameLengthUpdatesOnlyTheChangedRowsInPlace)
{
    ValueListModel<Row> model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setItems({{"Oats", 3}, {"Lentils", 5}, {"Tofu", 1}});

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy counts(&model, &ValueListModelBase::countChanged);
    model.setItems({{"Oats", 3}, {"Lentils", 6}, {"Tofu", 1}});
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(counts.size(), 0);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 1);

    model.set(2, {"Tofu", 1});
    EXPECT_EQ(changes.size(), 1) << "an equal value changes nothing";

    model.setItems({{"Oats", 3}});
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(counts.size(), 1);
    EXPECT_EQ(model.count(), 1);
}

#include "value_list_model_test.moc"
