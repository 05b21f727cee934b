#include "widgets/account/native_account_card_state.h"

QString NativeAccountCardState::explanation()
{
    return QStringLiteral("Optional for playing. New here? Signing in creates your free account. One Tovel account "
                          "works across our apps. Quiz progress stays on this device.");
}
