#pragma once

// Referral values read from the referral service's answers.

#include "utils/json_util.h"

#include <QString>

// True exactly for a text of 64 lower-case hexadecimal digits (invitation
// codes, quiz attempt ids and content digests).
bool referralReference(const Json &value);
bool referralReference(const OrderedJson &value);
bool referralReference(const QString &value);
