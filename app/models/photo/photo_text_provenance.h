#pragma once

#include <QDateTime>

// When a label's candidate text was read from a photo (local time).
struct PhotoTextProvenance {
    QDateTime readAt;
};
