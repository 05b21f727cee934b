#pragma once

#include <QString>
#include <QStringList>

class PluginRegistrar;

// Lets the user pick one file in the desktop's file dialog.
void RegisterFileSelectorPlugin(PluginRegistrar *registrar);

// The dialog's name filter for one type group, e.g.
// "JPEG or PNG photo (*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)". Extensions are
// letters and digits only; others are dropped.
QString FileSelectorNameFilter(const QString &label, const QStringList &extensions);
