#include "models/referral/referral_records.h"

#include <QRegularExpression>

bool referralReference(const QString &value)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return re.match(value).hasMatch();
}

bool referralReference(const Json &value)
{
    return value.is_string() && referralReference(json_util::toQString(value.get_ref<const std::string &>()));
}

bool referralReference(const OrderedJson &value)
{
    return value.is_string() && referralReference(json_util::toQString(value.get_ref<const std::string &>()));
}
