#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMetaProperty>
#include <QtQml/qqmlregistration.h>

#include <concepts>
#include <utility>

// The QObject half of every list a view shows: QML sees the row count and
// the roles; the rows themselves live in ValueListModel<T>.
class ValueListModelBase : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view states")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;
    int count() const { return rowCount(); }

signals:
    void countChanged();
};

// A list of Q_GADGET values. Each property of T is a role of the same name,
// so a delegate declares `required property string title` for T::title.
// setItems() updates rows in place when only values changed, so a delegate
// keeps its focus and state; a change in length resets the list.
template <typename T>
class ValueListModel : public ValueListModelBase {
public:
    explicit ValueListModel(QObject *parent = nullptr) : ValueListModelBase(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const int property = role - Qt::UserRole;
        const QMetaObject &meta = T::staticMetaObject;
        if (property < 0 || property >= meta.propertyCount())
            return {};
        return meta.property(property).readOnGadget(&m_items.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override
    {
        static const QHash<int, QByteArray> names = [] {
            QHash<int, QByteArray> result;
            const QMetaObject &meta = T::staticMetaObject;
            for (int i = 0; i < meta.propertyCount(); ++i)
                result.insert(Qt::UserRole + i, meta.property(i).name());
            return result;
        }();
        return names;
    }

    const QList<T> &items() const { return m_items; }
    const T &at(int row) const { return m_items.at(row); }
    bool isEmpty() const { return m_items.isEmpty(); }

    void setItems(QList<T> items)
    {
        if (items.size() != m_items.size()) {
            beginResetModel();
            m_items = std::move(items);
            endResetModel();
            emit countChanged();
            return;
        }
        for (qsizetype row = 0; row < items.size(); ++row) {
            if constexpr (std::equality_comparable<T>) {
                if (items.at(row) == m_items.at(row))
                    continue;
            }
            m_items[row] = std::move(items[row]);
            const QModelIndex changed = index(int(row));
            emit dataChanged(changed, changed);
        }
    }

    void set(qsizetype row, T value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (m_items.at(row) == value)
                return;
        }
        m_items[row] = std::move(value);
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed);
    }

    void clear() { setItems({}); }

private:
    QList<T> m_items;
};
