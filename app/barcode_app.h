// The application object: sets up Qt and runs the main dialog until it closes.
#pragma once

#include <QApplication>

#include "app/command_line.h"

class CBarcodeApp : public QApplication {
  Q_OBJECT
 public:
  CBarcodeApp(int& argc, char** argv);

  // Runs the dialog modally; its result is not used. Returns the exit status.
  int InitInstance(const BarcodeOptions& options);
};
