// Where the program's temporary files go.
#pragma once

#include <QString>

// The user's runtime folder (private to the user) when there is one, else
// the system's temporary folder: never the working directory.
QString TempFolder();
