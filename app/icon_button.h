// A push button that draws itself: an icon beside its caption, a hover icon
// and text colour while the pointer is over it, its own cursor and tooltip.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QPushButton>
#include <array>
#include <optional>

#include "app/colorref.h"

class CIconButton : public QPushButton {
  Q_OBJECT
 public:
  // Indices of the six state colours.
  enum StateColor {
    BTNST_COLOR_BK_IN = 0,   // background, pointer over or pressed
    BTNST_COLOR_FG_IN = 1,   // text, pointer over or pressed
    BTNST_COLOR_BK_OUT = 2,  // background, idle
    BTNST_COLOR_FG_OUT = 3,  // text, idle
    BTNST_COLOR_BK_FOCUS = 4,
    BTNST_COLOR_FG_FOCUS = 5,
    BTNST_MAX_COLORS = 6,
  };
  static constexpr int BTNST_OK = 0;
  static constexpr int BTNST_INVALIDRESOURCE = 1;
  static constexpr int BTNST_INVALIDINDEX = 3;

  explicit CIconButton(QWidget* parent = nullptr);

  // Takes the template's style once the button has its place in the dialog.
  void PreSubclassWindow();

  // Icon resources; idleIcon 0 uses the hover icon in every state.
  void SetIcons(int hoverIcon, int idleIcon);
  void SetBorderDrawn(bool on, bool repaint = true);
  // 0 removes the cursor; BTNST_INVALIDRESOURCE when it cannot be loaded.
  int SetHoverCursor(int cursorId, bool repaint = true);
  int SetStateColor(int index, COLORREF color, bool repaint = true);
  void SetTooltip(const QString& text, bool activate = true);

  bool IsMouseOnButton() const { return m_bMouseOnButton; }
  bool IsDefault() const { return m_bIsDefault; }
  COLORREF GetStateColor(int index) const { return m_crColors.at(index); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct IconInfo {
    QIcon hIcon;
    int dwWidth = 0;
    int dwHeight = 0;
  };

  void OnClicked();
  void CancelHover();
  void SetDefaultColors(bool repaint);
  void DrawBackground(QPainter& painter, const QRect& rect) const;
  void DrawEdge(QPainter& painter, const QRect& rect) const;
  QRect DrawTheIcon(QPainter& painter, const QRect& rect) const;
  void DrawTheText(QPainter& painter, const QRect& textArea) const;

  int m_nTypeStyle = 0;  // 1: the template made it a default push button
  bool m_bIsDefault = false;
  bool m_bIsFlat = true;
  bool m_bDrawBorder = true;
  bool m_bMouseOnButton = false;
  bool m_bIsPressed = false;
  bool m_bIsFocused = false;
  bool m_bIsDisabled = false;
  std::array<COLORREF, BTNST_MAX_COLORS> m_crColors{};
  std::array<IconInfo, 2> m_csIcons;  // 0: pointer over or pressed, 1: idle
  std::optional<QCursor> m_hCursor;
  QPoint m_ptPressedOffset{1, 1};
  QString m_strTooltip;  // empty until the tooltip is first used
  bool m_bTooltipActive = false;
};
