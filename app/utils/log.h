#pragma once

#include <QLoggingCategory>

// One logging category per subject, used as qCDebug(lcQuiz). Info and above
// print by default; debug lines appear under a rule such as
// QT_LOGGING_RULES="tamsel.*.debug=true" (or "tamsel.backend.debug=true" for
// one subject).
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
Q_DECLARE_LOGGING_CATEGORY(lcAnalytics)
// The game-server client: session, RPCs, realtime.
Q_DECLARE_LOGGING_CATEGORY(lcBackend)
Q_DECLARE_LOGGING_CATEGORY(lcCommunity)
Q_DECLARE_LOGGING_CATEGORY(lcContent)
Q_DECLARE_LOGGING_CATEGORY(lcForum)
Q_DECLARE_LOGGING_CATEGORY(lcLearning)
Q_DECLARE_LOGGING_CATEGORY(lcPhoto)
Q_DECLARE_LOGGING_CATEGORY(lcProgress)
Q_DECLARE_LOGGING_CATEGORY(lcQuiz)
Q_DECLARE_LOGGING_CATEGORY(lcRooms)
Q_DECLARE_LOGGING_CATEGORY(lcRealtimeSocket)
Q_DECLARE_LOGGING_CATEGORY(lcReferrals)
Q_DECLARE_LOGGING_CATEGORY(lcShare)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcTheme)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
