// SPDX-License-Identifier: MIT
#pragma once

// The common library is compiled into each deliverable; the deliverables export its classes.
#define COMMON_API __attribute__((visibility("default")))
