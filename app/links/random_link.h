#pragma once

#include "utils/random_source.h"

#include <QObject>
#include <qqmlregistration.h>

#include <memory>

// How QML hands a random source to a screen's or view's state class.
class RandomLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    explicit RandomLink(std::shared_ptr<RandomSource> random, QObject *parent = nullptr)
        : QObject(parent), m_random(std::move(random))
    {
    }
    const std::shared_ptr<RandomSource> &random() const { return m_random; }

private:
    std::shared_ptr<RandomSource> m_random;
};
