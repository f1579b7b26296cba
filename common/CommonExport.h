// SPDX-License-Identifier: MIT
#pragma once

// The common library is compiled into Markora, which exports its classes to every deliverable above it: one copy of
// each class, its type information and its static state in a process.
#define COMMON_API __attribute__((visibility("default")))
