// Builds a dialog's widgets from its template.
#pragma once

#include <map>

#include "app/dialog_units.h"
#include "res/dialog_template.h"

class QDialog;
class QWidget;

// Widgets that already exist as members of the dialog, by control id; the
// builder gives them the template's place and caption instead of creating new ones.
using BoundControls = std::map<int, QWidget*>;

// Font, title, window decorations and the fixed client size; returns the
// base units that map the template's rectangles.
DialogBaseUnits ApplyDialogTemplate(QDialog& dialog, const DialogTemplate& tmpl);

// Creates every control in template order and returns them by id (controls
// with id -1 are not listed). Hidden controls are created hidden. Radios of
// one group are exclusive. Each widget carries its style flags in the
// property "templateStyle". Tab order follows the template.
std::map<int, QWidget*> BuildDialogControls(QDialog& dialog, const DialogTemplate& tmpl, DialogBaseUnits units,
                                            const BoundControls& bound);
