#pragma once

#include "services/photo/photo_text_ports.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppLifecycle;

// True when the application is resumed in the foreground.
bool photoSelectionForeground(const AppLifecycle &lifecycle);

// True once the application is (or becomes) resumed while `cancellation`
// has not fired; false when it fires. Leaving the application (hidden,
// paused, detached) or a lifecycle that has told nothing yet fires the
// cancellation itself and answers false. Inactive (a file dialog is open)
// waits.
QCoro::Task<bool> waitForPhotoSelectionForeground(std::shared_ptr<AppLifecycle> lifecycle,
                                                  TextObservationCancellation cancellation);
