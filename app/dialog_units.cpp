/*
 * Picks the dialog font, measures it and scales template coordinates by the result. The units from
 * GetDialogBaseUnits go by value into the two Map functions, which send each number through
 * MulDiv. Nothing is cached, so a changed font needs its units measured again.
 */
#include "app/dialog_units.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <cstdlib>

namespace {

// Installed stand-ins for the Windows Chinese faces, best first.
constexpr const char* kCjkFallbacks[] = {"WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                         "AR PL UMing CN"};

bool IsChineseFace(const QString& face) {
  static const QStringList kFaces = {QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("SimSun"),
                                     QStringLiteral("NSimSun")};
  return kFaces.contains(face, Qt::CaseInsensitive);
}

}  // namespace

QFont ResolveDialogFont(const char* face, int pointSize) {
  const QString wanted = QString::fromUtf8(face);
  const QStringList families = QFontDatabase::families();
  QString chosen;
  if (families.contains(wanted, Qt::CaseInsensitive)) {
    chosen = wanted;
  } else if (IsChineseFace(wanted)) {
    for (const char* fallback : kCjkFallbacks) {
      if (families.contains(QString::fromUtf8(fallback), Qt::CaseInsensitive)) {
        chosen = QString::fromUtf8(fallback);
        break;
      }
    }
  }
  QFont font = chosen.isEmpty() ? QApplication::font() : QFont(chosen);
  font.setPointSize(pointSize);
  return font;
}

DialogBaseUnits GetDialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // All 52 letters are measured, so width / 26 is twice the average; adding 1 and halving rounds
  // it. A width of 338 gives 13, then 14 / 2 = 7.
  const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(width / 26 + 1) / 2, QFontInfo(font).pixelSize()};
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;  // as Windows answers a zero divisor
  // Widened before multiplying, since the product of two ints can overflow an int.
  const long long product = static_cast<long long>(a) * b;
  const long long divisor = std::llabs(static_cast<long long>(c));
  // Works on magnitudes so that halves round away from zero on both sides: 5 * 6 / 4 is (30 + 2) /
  // 4 = 8, and -5 gives -8.
  const long long quotient = (std::llabs(product) + divisor / 2) / divisor;
  return static_cast<int>((product < 0) != (c < 0) ? -quotient : quotient);
}

QRect MapDialogRect(const DluRect& rect, DialogBaseUnits units) {
  return QRect(MulDiv(rect.x, units.cx, 4), MulDiv(rect.y, units.cy, 8), MulDiv(rect.cx, units.cx, 4),
               MulDiv(rect.cy, units.cy, 8));
}

QSize MapDialogSize(int cx, int cy, DialogBaseUnits units) {
  return QSize(MulDiv(cx, units.cx, 4), MulDiv(cy, units.cy, 8));
}
