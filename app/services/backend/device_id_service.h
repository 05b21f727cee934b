#pragma once

#include "services/storage/preferences_store.h"
#include "utils/random_source.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The installation's identifier: a UUID v4 made once and kept under
// "device_id_v1".
class DeviceIdService {
public:
    explicit DeviceIdService(std::shared_ptr<PreferencesStore> preferences,
                             std::shared_ptr<RandomSource> random);

    // Preference failures reach the caller; a failed write keeps nothing, so
    // the next call tries again.
    QCoro::Task<QString> get();

    static constexpr const char *kKey = "device_id_v1";

private:
    QString _uuid4();

    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<RandomSource> m_random;
    std::optional<QString> m_id;
};
