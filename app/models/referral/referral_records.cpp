#include "models/referral/referral_records.h"

#include "utils/strict_fields.h"

bool referralReference(const QString &value)
{
    return isLowerHex64(value);
}

bool referralReference(const Json &value)
{
    return isLowerHex64(value);
}

bool referralReference(const OrderedJson &value)
{
    return isLowerHex64(value);
}
