// SPDX-License-Identifier: MIT
#pragma once

// Glassbay is built with hidden visibility; everything the viewer calls carries this macro.
#define GLASSBAY_API __attribute__((visibility("default")))
