/*
 * Hands out the installation's id from memory, then from the preferences, and makes a new UUID
 * when the stored value is missing or empty; m_id is set only after setString has returned, so a
 * throwing write leaves it unset.
 */
#include "services/backend/device_id_service.h"

#include "utils/service_locator.h"

DeviceIdService::DeviceIdService(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<RandomSource> random)
    : m_preferences(requireService(std::move(preferences), "PreferencesStore")),
      m_random(requireService(std::move(random), "RandomSource"))
{
}

QCoro::Task<QString> DeviceIdService::get()
{
    if (m_id)
        co_return QString(*m_id); // a copy: co_return of an lvalue moves from it in QCoro 0.8
    const QString key = QString::fromLatin1(kKey);
    QString id = m_preferences->getString(key).value_or(QString());
    if (id.isEmpty()) {
        id = _uuid4();
        m_preferences->setString(key, id);
    }
    m_id = id;
    co_return id;
}

QString DeviceIdService::_uuid4()
{
    return uuid4(*m_random);
}
