#include "app/barcode_app.h"

#include "app/app_title.h"
#include "app/barcode_dlg.h"

CBarcodeApp::CBarcodeApp(int& argc, char** argv) : QApplication(argc, argv) {
  // The organisation and name place the settings: ~/.config/Tovrel/barcode2d.conf.
  setOrganizationName(QString::fromUtf8(kAppOrganization));
  setApplicationName(QString::fromUtf8(kAppName));
  setApplicationDisplayName(QString::fromUtf8(kAppTitle));
  setDesktopFileName(QString::fromUtf8(kAppName));
}

int CBarcodeApp::InitInstance(const BarcodeOptions& options) {
  CBarcodeDlg dlg(options);
  dlg.exec();
  return dlg.m_nExitCode;  // 0 but for a one-shot run that read nothing
}
