// SPDX-License-Identifier: Apache-2.0
// File choosers behind one seam, so that tests can answer them.
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class FileDialogKind { Open, Save };

// Gets the kind and the filter; returns the chosen path, empty for Cancel.
// selectedFilter, when given, may be set to the filter chosen.
using FileDialogHook = std::function<QString(FileDialogKind kind, const QString& filter, QString* selectedFilter)>;

FileDialogHook SetFileDialogHook(FileDialogHook hook);

// filter: Qt form, "Name (*.a *.b);;Other (*.c)". Empty result: cancelled.
QString GetOpenFileName(QWidget* parent, const QString& filter, const QString& folder = {});
// Asks before replacing an existing file. selectedFilter receives the filter
// chosen, whole as filter gives it (the first one unless the chooser says otherwise).
QString GetSaveFileName(QWidget* parent, const QString& filter, const QString& folder = {},
                        QString* selectedFilter = nullptr);
