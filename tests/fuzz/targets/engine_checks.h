// Checks shared by the engine targets.
#pragma once

#include "engine/result.h"

// True for QR_OK and every QR_ERR_ code: a failure is always one of them.
bool FuzzIsResultCode(QrResult rc);
