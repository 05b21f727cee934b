#include "utils/log.h"

// Debug lines are off unless a rule turns them on (info and above print).

Q_LOGGING_CATEGORY(lcAccount, "tamsel.account", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBackend, "tamsel.backend", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAnalytics, "tamsel.analytics", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCommunity, "tamsel.community", QtInfoMsg)
Q_LOGGING_CATEGORY(lcContent, "tamsel.content", QtInfoMsg)
Q_LOGGING_CATEGORY(lcForum, "tamsel.forum", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLearning, "tamsel.learning", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPhoto, "tamsel.photo", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProgress, "tamsel.progress", QtInfoMsg)
Q_LOGGING_CATEGORY(lcQuiz, "tamsel.quiz", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRooms, "tamsel.rooms", QtInfoMsg)
// The game server's realtime socket client; switched off before every connection.
Q_LOGGING_CATEGORY(lcRealtimeSocket, "tamsel.backend.realtime", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReferrals, "tamsel.referrals", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShare, "tamsel.share", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "tamsel.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "tamsel.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTheme, "tamsel.theme", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "tamsel.ui", QtInfoMsg)
