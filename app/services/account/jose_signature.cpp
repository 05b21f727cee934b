/*
 * Passes signature checks to a function resolved at run time from a module in the same folder as
 * this code. The dynamic linker tells which file this code was loaded from, and that gives the
 * folder. The lookup runs once, at the first check, and its result is kept, so a failed load makes
 * later checks answer `unavailable` too.
 */
#include "services/account/jose_signature.h"

#include "utils/log.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

// The module sits beside this library, in the build tree and installed alike.
QString moduleFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&moduleFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

using JoseVerifyEntry = decltype(&tamsel_jose_verify);

JoseVerifyEntry loadEntry()
{
    QLibrary library(moduleFolder() + QLatin1Char('/') + QLatin1String(kJoseModuleFile));
    // The resolved pointer outlives this local QLibrary, so the module has to stay mapped.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto entry = reinterpret_cast<JoseVerifyEntry>(library.resolve(kJoseVerifyEntry));
    if (!entry)
        qCWarning(lcAccount).noquote() << "signature checks unavailable:" << library.errorString();
    return entry;
}

} // namespace

JoseSignature verifyJoseSignature(const std::string &jwkText, const QByteArray &compactJws, std::string *payload)
{
    static const JoseVerifyEntry entry = loadEntry();
    if (!entry)
        return JoseSignature::unavailable;
    return entry(jwkText.data(), jwkText.size(), compactJws.constData(), size_t(compactJws.size()), payload);
}
