// SPDX-License-Identifier: Apache-2.0
// The encode rows of the side-by-side table.
#pragma once

// encode/v<version>/ours and encode/v<version>/qrencode at versions 1, 10
// and 40: the same bytes at level M.
void RegisterEncodeBenchmarks();
