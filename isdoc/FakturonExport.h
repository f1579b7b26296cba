// SPDX-License-Identifier: MIT
#pragma once

// The document library exports the model's classes, its handles and its exceptions; exception
// classes need default visibility so that a catch in the viewer or another library matches them.
#define FAKTURON_API __attribute__((visibility("default")))
