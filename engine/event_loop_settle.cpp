#include "event_loop_settle.h"

#include <QCoreApplication>
#include <QEvent>

void settleEventLoop(int rounds)
{
    if (!QCoreApplication::instance())
        return;
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::sendPostedEvents();
        // Deletions asked for outside any event loop wait for one; there is
        // none now, so they are sent by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
