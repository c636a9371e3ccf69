// SPDX-License-Identifier: Apache-2.0
// The source the test programs' shared precompiled header is made with.
