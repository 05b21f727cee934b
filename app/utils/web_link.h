#pragma once

#include <QString>

// Addresses that come from content or a server.
namespace web_link {

// True for an http or https address with a host: the only kind of address
// from content that the app hands to the system's browser.
bool isOpenable(const QString &address);

// The resolver base and the DOI joined by exactly one slash, however many
// either side brings ("https://doi.org/" + "10.1/x" and "https://doi.org" +
// "/10.1/x" give the same address). Empty when the DOI is empty.
QString doiAddress(const QString &resolverBase, const QString &doi);

} // namespace web_link
