/*
 * Maps a room's mode to its wire name and back, and refuses creation options whose mode and
 * category do not fit together.
 */
#include "services/rooms/quiz_room_transport.h"

#include <QRegularExpression>

QString quizRoomModeName(QuizRoomMode mode)
{
    return mode == QuizRoomMode::mixed ? QStringLiteral("mixed") : QStringLiteral("category");
}

std::optional<QuizRoomMode> quizRoomModeFromName(const QString &name)
{
    // The match is exact, so "Mixed" gives nullopt.
    if (name == QLatin1String("mixed"))
        return QuizRoomMode::mixed;
    if (name == QLatin1String("category"))
        return QuizRoomMode::category;
    return std::nullopt;
}

void QuizRoomCreateOptions::validate() const
{
    // Anchored: "$" alone would also accept a trailing line feed.
    static const QRegularExpression key(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]{1,31}")));
    // A mixed room fails if it carries any category at all. A category key has 2 to 32 characters,
    // so "a" fails and "a1" passes.
    const bool ok = mode == QuizRoomMode::mixed ? !categoryId.has_value()
                                                : categoryId.has_value() && key.match(*categoryId).hasMatch();
    if (!ok)
        throw QuizRoomTransportException(QuizRoomErrorCode::invalidDescriptor,
                                         QStringLiteral("The room quiz selection is invalid."));
}
