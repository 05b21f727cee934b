/*
 * Decides what the scan card offers by asking the photo service which reads it admits, and works
 * out whether the tiles fit in one row.
 */
#include "scan_entry_card_state.h"

#include "services/photo/photo_assistance_service.h"
#include "utils/service_locator.h"

ScanEntryCardState::ScanEntryCardState(QObject *parent) : QObject(parent) {}

ScanEntryCardDeps ScanEntryCardState::resolveDeps(ServiceLocator &services)
{
    return {.photoAssistance = services.find<PhotoAssistanceService>().get()};
}

bool ScanEntryCardState::labelShown() const
{
    return deps().photoAssistance && deps().photoAssistance->admits(QStringLiteral("label_text_read"));
}

bool ScanEntryCardState::fridgeShown() const
{
    return deps().photoAssistance && deps().photoAssistance->admits(QStringLiteral("fridge_ingredient_read"));
}

QString ScanEntryCardState::typeLabel() const
{
    return labelShown() || fridgeShown() ? QStringLiteral("Type instead") : QStringLiteral("Check an ingredient list");
}

bool ScanEntryCardState::sideBySide(qreal width, qreal textScale, int tiles)
{
    // With 2 tiles at text scale 1.5 the width must reach 230 * 1.5 * 2 = 690; zero tiles give
    // false.
    return tiles > 0 && width >= kTileWidth * textScale * tiles;
}
