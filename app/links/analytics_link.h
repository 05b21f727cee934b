#pragma once

#include <QObject>
#include <qqmlregistration.h>

#include <memory>

#include "services/analytics/analytics_service.h"

// How QML hands the analytics service to a screen's state class.
class AnalyticsLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(NavigatorObserver *observer READ observer CONSTANT)
public:
    explicit AnalyticsLink(std::shared_ptr<AnalyticsService> service, QObject *parent = nullptr)
        : QObject(parent), m_service(std::move(service))
    {
    }
    const std::shared_ptr<AnalyticsService> &service() const { return m_service; }
    NavigatorObserver *observer() const { return m_service ? m_service->observer() : nullptr; }

private:
    std::shared_ptr<AnalyticsService> m_service;
};
