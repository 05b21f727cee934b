#pragma once

#include "models/learning/daily_learning.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <qqmlregistration.h>

#include <functional>

// A practice's own way to load its questions, handed to the practice page by
// the page that opens it; that page learns through `closed` when the practice
// page is gone.
class PracticeSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that opens a practice")
public:
    using Loader = std::function<QCoro::Task<FactPractice>(QString factId, qint64 revision)>;
    explicit PracticeSource(Loader loader, QObject *parent = nullptr) : QObject(parent), m_loader(std::move(loader)) {}
    const Loader &loader() const { return m_loader; }

    // The practice page went away (or never opened).
    Q_INVOKABLE void pageClosed() { emit closed(); }

signals:
    void closed();

private:
    Loader m_loader;
};
