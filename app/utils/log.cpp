#include "utils/log.h"

Q_LOGGING_CATEGORY(lcAccount, "tamsel.account")
Q_LOGGING_CATEGORY(lcAnalytics, "tamsel.analytics")
Q_LOGGING_CATEGORY(lcContent, "tamsel.content")
Q_LOGGING_CATEGORY(lcLearning, "tamsel.learning")
Q_LOGGING_CATEGORY(lcPhoto, "tamsel.photo")
Q_LOGGING_CATEGORY(lcProgress, "tamsel.progress")
Q_LOGGING_CATEGORY(lcQuiz, "tamsel.quiz")
Q_LOGGING_CATEGORY(lcShell, "tamsel.shell")
Q_LOGGING_CATEGORY(lcStorage, "tamsel.storage")
Q_LOGGING_CATEGORY(lcTheme, "tamsel.theme")
Q_LOGGING_CATEGORY(lcUi, "tamsel.ui")
