// SPDX-License-Identifier: Apache-2.0
// The program's name as the user sees it.
#pragma once

inline constexpr const char* kAppTitle = "Talmora BarCode 2D";
inline constexpr const char* kAppOrganization = "Tovrel";
inline constexpr const char* kAppName = "barcode2d";
