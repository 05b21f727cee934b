#pragma once

#include "services/content/refs_service.h"

// The reference service's resolution steps, one at a time.
class RefsServiceProbe {
public:
    static std::optional<QString> resolve(const RefsService &refs, const QString &id, QSet<QString> *seen = nullptr)
    {
        return refs._resolve(id, seen);
    }
    static std::optional<Reference> entryToReference(const RefsService &refs, const QString &id)
    {
        return refs._entryToReference(id);
    }
};
