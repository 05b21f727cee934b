#include "utils/web_link.h"

#include <QUrl>

namespace web_link {

bool isOpenable(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

QString doiAddress(const QString &resolverBase, const QString &doi)
{
    qsizetype start = 0;
    while (start < doi.size() && doi.at(start) == QLatin1Char('/'))
        ++start;
    if (start == doi.size())
        return {};
    qsizetype end = resolverBase.size();
    while (end > 0 && resolverBase.at(end - 1) == QLatin1Char('/'))
        --end;
    return resolverBase.left(end) + QLatin1Char('/') + doi.mid(start);
}

} // namespace web_link
