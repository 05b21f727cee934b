#include "widgets/storage/damaged_preferences_notice_state.h"

#include <QDir>

void DamagedPreferencesNoticeState::change(QString &field, const QString &value)
{
    if (field == value)
        return;
    const bool wasPending = pending();
    field = value;
    emit newsChanged();
    if (pending() != wasPending)
        emit pendingChanged();
}

void DamagedPreferencesNoticeState::setCopyPath(const QString &path)
{
    change(m_copyPath, path);
}

void DamagedPreferencesNoticeState::setUnreadablePath(const QString &path)
{
    change(m_unreadablePath, path);
}

void DamagedPreferencesNoticeState::setUnreadableReason(const QString &reason)
{
    change(m_unreadableReason, reason);
}

QString DamagedPreferencesNoticeState::message() const
{
    if (!m_unreadablePath.isEmpty()) {
        return QStringLiteral("Tamsel can't read or save your progress and settings here: %1. It started fresh, "
                              "and nothing from this session will be kept. The file was left as it is:\n%2")
            .arg(m_unreadableReason.isEmpty() ? QStringLiteral("the file could not be opened") : m_unreadableReason,
                 QDir::toNativeSeparators(m_unreadablePath));
    }
    if (m_copyPath.isEmpty())
        return {};
    return QStringLiteral("Tamsel could not read your saved progress and settings, so it started fresh. "
                          "The unreadable file was kept as:\n%1")
        .arg(QDir::toNativeSeparators(m_copyPath));
}

void DamagedPreferencesNoticeState::dismiss()
{
    if (m_dismissed)
        return;
    const bool wasPending = pending();
    m_dismissed = true;
    if (wasPending)
        emit pendingChanged();
}
