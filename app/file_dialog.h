// File choosers behind one seam, so that tests can answer them.
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class FileDialogKind { Open, Save };

// Gets the kind and the filter; returns the chosen path, empty for Cancel.
using FileDialogHook = std::function<QString(FileDialogKind kind, const QString& filter)>;

FileDialogHook SetFileDialogHook(FileDialogHook hook);

// filter: Qt form, "Name (*.a *.b);;Other (*.c)". Empty result: cancelled.
QString GetOpenFileName(QWidget* parent, const QString& filter);
// Asks before replacing an existing file.
QString GetSaveFileName(QWidget* parent, const QString& filter);
