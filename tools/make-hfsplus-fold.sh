#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the table of isdoc/io/detail/CsHfsPlusFold.cpp from HFS+'s own: Debian's libhfsp (package libhfsp-dev)
# compares names by Apple's case-folding table (Technical Note TN1150), which Linux's hfsplus driver holds too
# (fs/hfsplus/tables.c). Each unit of the Basic Multilingual Plane is compared with the empty name: the difference
# libhfsp returns is the unit's folded value (0 for a unit HFS+ ignores). The table lists the units it changes.
#   tools/make-hfsplus-fold.sh > table.txt   then put the lines between the markers in CsHfsPlusFold.cpp
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/fold.c" <<'C'
#include <stdint.h>
#include <stdio.h>
typedef struct
{
    uint16_t strlen;
    uint16_t name[255];
} hfsp_unistr255;
int32_t fast_unicode_compare(const hfsp_unistr255*, const hfsp_unistr255*);
int main(void)
{
    const hfsp_unistr255 empty = {0, {0}};
    int count = 0;
    for (unsigned unit = 1; unit < 0x10000; ++unit)
    {
        const hfsp_unistr255 one = {1, {(uint16_t)unit}};
        const unsigned folded = (unsigned)(-fast_unicode_compare(&one, &empty)) & 0xFFFF;
        if (folded != unit)
        {
            printf("%s{0x%04X, 0x%04X},", count % 6 == 0 ? (count > 0 ? "\n    " : "    ") : " ", unit, folded);
            ++count;
        }
    }
    printf("\n");
    return 0;
}
C
cc -O1 -o "$dir/fold" "$dir/fold.c" -lhfsp
"$dir/fold"
