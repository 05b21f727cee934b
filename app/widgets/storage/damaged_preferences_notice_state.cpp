#include "widgets/storage/damaged_preferences_notice_state.h"

#include <QDir>

void DamagedPreferencesNoticeState::setCopyPath(const QString &path)
{
    if (m_copyPath == path)
        return;
    const bool wasPending = pending();
    m_copyPath = path;
    emit copyPathChanged();
    if (pending() != wasPending)
        emit pendingChanged();
}

QString DamagedPreferencesNoticeState::message() const
{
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
