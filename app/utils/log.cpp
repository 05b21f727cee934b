#include "utils/log.h"

Q_LOGGING_CATEGORY(lcAccount, "tamsel.account")
Q_LOGGING_CATEGORY(lcAnalytics, "tamsel.analytics")
Q_LOGGING_CATEGORY(lcCommunity, "tamsel.community")
Q_LOGGING_CATEGORY(lcContent, "tamsel.content")
Q_LOGGING_CATEGORY(lcForum, "tamsel.forum")
Q_LOGGING_CATEGORY(lcLearning, "tamsel.learning")
Q_LOGGING_CATEGORY(lcPhoto, "tamsel.photo")
Q_LOGGING_CATEGORY(lcProgress, "tamsel.progress")
Q_LOGGING_CATEGORY(lcQuiz, "tamsel.quiz")
Q_LOGGING_CATEGORY(lcRooms, "tamsel.rooms")
// The realtime socket client's own logger; switched off before every connection.
Q_LOGGING_CATEGORY(lcRealtimeSocket, "tamsel.rooms.socket")
Q_LOGGING_CATEGORY(lcShell, "tamsel.shell")
Q_LOGGING_CATEGORY(lcStorage, "tamsel.storage")
Q_LOGGING_CATEGORY(lcTheme, "tamsel.theme")
Q_LOGGING_CATEGORY(lcUi, "tamsel.ui")
