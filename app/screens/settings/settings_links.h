#pragma once

#include <QString>

// The support mail address with its subject: "Tamsel support", and " (v…)"
// when the version is known.
QString supportMailUri(const QString &version);

// The address a link row of the settings opens: "merch", "privacy", "terms"
// or "support"; empty for anything else.
QString settingsLinkAddress(const QString &which, const QString &version);

// What the row says when nothing opened `address`: where to go by hand.
QString settingsLinkFailureText(const QString &address);
