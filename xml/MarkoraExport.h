// SPDX-License-Identifier: MIT
#pragma once

// Markora is built with hidden visibility; its exported classes (above all the exceptions it
// throws by pointer, whose type information a catch in another library must see) carry this macro.
#define MARKORA_API __attribute__((visibility("default")))
