#include "scan_entry_card_state.h"

#include "services/photo/photo_assistance_service.h"

ScanEntryCardState::ScanEntryCardState(QObject *parent) : QObject(parent) {}

void ScanEntryCardState::setPhotoAssistance(PhotoAssistanceService *service)
{
    if (m_photoAssistance == service)
        return;
    m_photoAssistance = service;
    emit photoAssistanceChanged();
}

bool ScanEntryCardState::labelShown() const
{
    return m_photoAssistance && m_photoAssistance->admits(QStringLiteral("label_text_read"));
}

bool ScanEntryCardState::fridgeShown() const
{
    return m_photoAssistance && m_photoAssistance->admits(QStringLiteral("fridge_ingredient_read"));
}

QString ScanEntryCardState::typeLabel() const
{
    return labelShown() || fridgeShown() ? QStringLiteral("Type instead") : QStringLiteral("Check an ingredient list");
}

bool ScanEntryCardState::sideBySide(qreal width, qreal textScale, int tiles)
{
    return tiles > 0 && width >= kTileWidth * textScale * tiles;
}
