#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The quiz's progress line as a screen reader finds it: a progress bar whose
// value is the question on screen out of the questions of the quiz (Qt
// Quick 6.4 gives a progress bar role no value of its own).
class QuizProgressItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY valueChanged)
public:
    explicit QuizProgressItem(QQuickItem *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);

signals:
    void valueChanged();

private:
    void announce();

    int m_value = 0;
    int m_maximum = 0;
};
