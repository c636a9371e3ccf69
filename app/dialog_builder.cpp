/*
 * Turns a dialog template into live Qt widgets. ApplyDialogTemplate comes first, because
 * BuildDialogControls needs the base units it returns to map the template's rectangles. The
 * builder walks the controls once: CreateControl picks the widget kind, takes a bound widget or
 * makes a new one, and sets its caption and style; the loop then places it, groups radios, applies
 * the hidden flag and collects the tab chain. The widgets are children of the dialog, which owns
 * them; the returned map only points at them.
 */
#include "app/dialog_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "app/resources.h"

namespace {

// "#128" names resource 128.
int ImageId(const char* caption) {
  // A caption without the '#', or with no number after it, gives 0, which CreateStatic takes as no
  // image.
  const QString text = QString::fromUtf8(caption);
  return text.startsWith(QLatin1Char('#')) ? text.mid(1).toInt() : 0;
}

// Null means that the id isn't bound, which tells ReuseOrCreate to make a new widget.
template <typename T>
T* Reuse(const BoundControls& bound, int id) {
  const auto it = bound.find(id);
  if (it == bound.end()) return nullptr;
  T* widget = qobject_cast<T*>(it->second);
  Q_ASSERT_X(widget != nullptr, "BuildDialogControls", "bound widget of the wrong kind");
  return widget;
}

template <typename T>
T* ReuseOrCreate(const BoundControls& bound, int id, QWidget* parent) {
  T* widget = Reuse<T>(bound, id);
  if (widget == nullptr) return new T(parent);
  // setParent hides a widget that is showing, so it is skipped when the parent is already right.
  if (widget->parentWidget() != parent) widget->setParent(parent);
  return widget;
}

QWidget* CreateStatic(const ControlTemplate& c, QWidget* parent, const BoundControls& bound) {
  QLabel* label = ReuseOrCreate<QLabel>(bound, c.id, parent);
  // The black rectangle is tested first and wins over the image flags; its caption is then
  // ignored. A label doesn't fill its background by itself, hence the auto fill.
  if (c.style & kStyleBlackRect) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
  } else if (c.style & (kStyleBitmap | kStyleIcon)) {
    const int image = ImageId(c.caption);
    if (image != 0) {
      label->setPixmap((c.style & kStyleIcon) ? LoadIconResource(image).pixmap(kIconSize, kIconSize)
                                              : LoadBitmapResource(image));
    }
    label->setAlignment((c.style & kStyleCenterImage) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  } else {
    label->setText(QString::fromUtf8(c.caption));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  return label;
}

QWidget* CreateEdit(const ControlTemplate& c, QWidget* parent, const BoundControls& bound) {
  if (c.style & kStyleMultiLine) {
    QPlainTextEdit* edit = ReuseOrCreate<QPlainTextEdit>(bound, c.id, parent);
    edit->setReadOnly(c.style & kStyleReadOnly);
    // Tab moves on to the next control instead of typing a tab character, so the tab chain doesn't
    // stop here.
    edit->setTabChangesFocus(true);
    // The bar is either permanent or absent and never comes and goes with the text, so the
    // wrapping width stays the same.
    edit->setVerticalScrollBarPolicy((c.style & kStyleVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode((c.style & kStyleAutoHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    if (!(c.style & kStyleBorder)) edit->setFrameShape(QFrame::NoFrame);
    return edit;
  }
  QLineEdit* edit = ReuseOrCreate<QLineEdit>(bound, c.id, parent);
  edit->setReadOnly(c.style & kStyleReadOnly);
  edit->setFrame(c.style & kStyleBorder);
  return edit;
}

QWidget* CreateCombo(const ControlTemplate& c, const DialogTemplate& tmpl, QWidget* parent,
                     const BoundControls& bound) {
  QComboBox* combo = ReuseOrCreate<QComboBox>(bound, c.id, parent);
  combo->setEditable(!(c.style & kStyleDropDownList));
  for (const ComboInit& init : tmpl.comboStrings) {
    if (init.id != c.id) continue;
    // Entries are appended, so a bound combo should arrive without them or they will show twice.
    for (const char* text : init.strings) combo->addItem(QString::fromUtf8(text));
  }
  // Qt selects the first entry when it is added to an empty combo; this resets it to no selection.
  combo->setCurrentIndex(-1);
  return combo;
}

QWidget* CreateControl(const ControlTemplate& c, const DialogTemplate& tmpl, QWidget* parent,
                       const BoundControls& bound) {
  const QString caption = QString::fromUtf8(c.caption);
  switch (c.kind) {
    case ControlKind::PushButton: {
      QPushButton* button = ReuseOrCreate<QPushButton>(bound, c.id, parent);
      button->setText(caption);
      button->setAutoDefault(false);  // Enter never presses a button behind the user's back
      return button;
    }
    case ControlKind::Static:
      return CreateStatic(c, parent, bound);
    case ControlKind::Edit:
      return CreateEdit(c, parent, bound);
    case ControlKind::ComboBox:
      return CreateCombo(c, tmpl, parent, bound);
    case ControlKind::GroupBox: {
      QGroupBox* group = ReuseOrCreate<QGroupBox>(bound, c.id, parent);
      group->setTitle(caption);
      group->setFlat(c.style & kStyleFlat);
      return group;
    }
    case ControlKind::RadioButton: {
      QRadioButton* radio = ReuseOrCreate<QRadioButton>(bound, c.id, parent);
      radio->setText(caption);
      // Qt's own auto-exclusion works across all radios with the same parent. They all share the
      // dialog here, so it would tie separate groups together.
      radio->setAutoExclusive(false);  // its button group makes the group exclusive
      radio->setStyleSheet(QStringLiteral("QRadioButton { spacing: 3px; }"));  // the narrow template cells
      return radio;
    }
    case ControlKind::CheckBox: {
      QCheckBox* check = ReuseOrCreate<QCheckBox>(bound, c.id, parent);
      check->setText(caption);
      check->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; }"));
      return check;
    }
  }
  // A new ControlKind needs its own case above, because BuildDialogControls uses the returned
  // widget without a null test.
  return nullptr;
}

// A combo's template height includes its drop-down list.
void PlaceCombo(QComboBox* combo, QRect rect) {
  // The closed box gets its natural height, and what remains of the template height sets how many
  // entries drop down. With a rect 100 high, a box of 24 and rows of 16, (100 - 24) / 16 gives 4
  // entries. A rect too short for a list still gives 1.
  const int height = combo->sizeHint().height();
  const int rowHeight = std::max(1, combo->fontMetrics().height());
  combo->setMaxVisibleItems(std::max(1, (rect.height() - height) / rowHeight));
  combo->setGeometry(rect.x(), rect.y(), rect.width(), height);
}

}  // namespace

DialogBaseUnits ApplyDialogTemplate(QDialog& dialog, const DialogTemplate& tmpl) {
  // The font must be set before the units are measured, since they come from the dialog's font and
  // both the size and the control rectangles depend on them.
  dialog.setFont(ResolveDialogFont(tmpl.fontFace, tmpl.pointSize));
  const DialogBaseUnits units = GetDialogBaseUnits(dialog.font());
  // CustomizeWindowHint turns off the default decorations, so only the buttons named here or by
  // the template's style appear.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (tmpl.style & kDialogSysMenu) flags |= Qt::WindowSystemMenuHint;
  if (tmpl.style & kDialogMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  // Changing the flags hides a window that is already showing, so this belongs before the dialog
  // is shown.
  dialog.setWindowFlags(flags);
  dialog.setWindowTitle(QString::fromUtf8(tmpl.caption));
  dialog.setFixedSize(MapDialogSize(tmpl.cx, tmpl.cy, units));
  return units;
}

std::map<int, QWidget*> BuildDialogControls(QDialog& dialog, const DialogTemplate& tmpl, DialogBaseUnits units,
                                            const BoundControls& bound) {
  std::map<int, QWidget*> items;
  std::vector<QWidget*> tabOrder;
  QButtonGroup* radioGroup = nullptr;
  for (const ControlTemplate& c : tmpl.controls) {
    // The group flag on a control of any kind ends the current radio group. Radios A to E with the
    // flag on A and D form two groups, A B C and D E.
    if (c.style & kStyleGroup) radioGroup = nullptr;
    QWidget* widget = CreateControl(c, tmpl, &dialog, bound);
    widget->setProperty("templateStyle", static_cast<uint>(c.style));
    const QRect rect = MapDialogRect(c.rect, units);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      PlaceCombo(combo, rect);
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
      // Room for the descent of a stand-in face; the text never moves.
      widget->setGeometry(rect.x(), rect.y(), rect.width(), std::max(rect.height(), label->fontMetrics().height()));
    } else {
      widget->setGeometry(rect);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      if (radioGroup == nullptr) {
        // The group is made at the first radio that needs it, so a flagged control with no radios
        // after it creates none. The dialog owns it.
        radioGroup = new QButtonGroup(&dialog);
        radioGroup->setExclusive(true);
      }
      radioGroup->addButton(radio);
    }
    if (qobject_cast<QGroupBox*>(widget) != nullptr) {
      // A frame only: clicks reach the controls it surrounds.
      widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (c.style & kStyleHidden) widget->hide();
    // Widgets that take no focus, such as plain labels, stay out of the chain.
    if (widget->focusPolicy() != Qt::NoFocus) tabOrder.push_back(widget);
    if (c.id != -1) items[c.id] = widget;
  }
  // Each call puts one widget right after its predecessor, so the pairs must be linked from front
  // to back. With fewer than two widgets there is nothing to link.
  for (std::size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  return items;
}
