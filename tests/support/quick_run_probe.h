#pragma once

#include "screens/quick/quickfire_state.h"
#include "screens/quick/quick_run_state.h"

#include <QCoro/QCoroTask>

// Reaches the quick modes' own steps, which the app's timers drive.
class QuickRunProbe {
public:
    static QCoro::Task<> loadAndStart(QuickRunState &state) { return state._loadAndStart(); }
    static void tick(QuickfireState &state) { state._tick(); }
    static void finishRound(QuickfireState &state) { state._finishRound(); }
};
