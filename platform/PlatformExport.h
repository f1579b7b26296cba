// SPDX-License-Identifier: MIT
#pragma once

// The platform layer is one shared library for every deliverable: one copy of its classes,
// type information and exceptions. Everything callers use carries this macro.
#define PLATFORM_API __attribute__((visibility("default")))
