#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The common library is held once in a process: Markora holds it and exports its classes; no other library nor the
# program defines a symbol of the common archive, exported or hidden, but for the browser library's hidden copy of
# what it uses; and no two libraries export one strong definition, which the dynamic linker would bind to one of two
# copies whose static state then splits (AddressSanitizer reports it as an ODR violation at start-up).
#   check-common-once.sh NM ARCHIVE HOLDER HIDDEN_COPY OTHER...
# Run by CTest; prints each fault and fails.
set -euo pipefail
nm=$1 archive=$2 holder=$3 hidden_copy=$4
shift 4
others=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# defined FILE TYPES [NM OPTION...]: the sorted names of the file's definitions whose type letter is one of TYPES.
defined() {
    local file=$1 types=$2
    shift 2
    "$nm" --defined-only -C "$@" "$file" | sed -nE "s/^[0-9a-fA-F]* [$types] (.+)$/\1/p" | LC_ALL=C sort -u
}
# The common library's own names among a list: those of its functions, data, vtables and type information, not the
# instances of templates (std::vector<CString>, a function template's instance named after its return type) nor the
# type information of pointers to other libraries' classes (a thrown CException*) or of function types (which the
# undefined-behaviour sanitizer checks calls against) that any library makes for itself.
own() {
    awk '{
        name = $0
        sub(/^((vtable|typeinfo|typeinfo name|VTT|construction vtable|guard variable) for |(non-virtual|virtual|covariant return) thunk to )/, "", name)
        sub(/\(.*/, "", name)
        sub(/operator.*/, "", name)
        if (name !~ /[<*& ]/ && name !~ /^(std|__gnu_cxx|__cxxabiv1)::/) print
    }'
}
# Strong global definitions: code, data, read-only data, uninitialised data and indirect functions. A weak one (the
# vtable and type information of a class without a key function, an inline function) is made by every module that
# uses it, and the dynamic linker binds them all to one.
strong=TDBRi
defined "$archive" "$strong" | own >"$work/common"
count=$(wc -l <"$work/common")
if [ "$count" -lt 100 ]; then
    echo "The common archive $archive defines only $count symbols" >&2
    exit 1
fi

failed=0
fault() {
    echo "$*" >&2
    failed=1
}

defined "$holder" "${strong}WV" -D >"$work/exported.0"
for name in "vtable for CsArchive" "typeinfo for CsArchive" "vtable for CsCertInfo" "typeinfo for CsCertInfo" \
    "vtable for CsCrypto::CsSymmetricKey" "typeinfo for CsCrypto::CsSymmetricKey"; do
    grep -qxF "$name" "$work/exported.0" || fault "$holder does not export $name"
done

# No library but the holder exports a definition of the common library, and no two export one strong definition.
files=("$holder" "$hidden_copy" "${others[@]}")
for i in "${!files[@]}"; do
    # The linker's own marks of a file's ends are in every file.
    defined "${files[$i]}" "$strong" -D | grep -vxE '__bss_start|_edata|_end|_init|_fini' >"$work/strong.$i" || :
    if [ "$i" != 0 ]; then
        while IFS= read -r name; do
            fault "${files[$i]} exports $name of the common library"
        done < <(LC_ALL=C comm -12 "$work/strong.$i" "$work/common")
    fi
    for ((j = 0; j < i; j++)); do
        while IFS= read -r name; do
            fault "${files[$i]} and ${files[$j]} both export $name"
        done < <(LC_ALL=C comm -12 "$work/strong.$i" "$work/strong.$j")
    done
done

# The libraries and the program other than the holder and the browser library hold no copy of the common library's
# code or data at all, hidden ones included (their symbol tables list those, local or global).
for file in "${others[@]}"; do
    while IFS= read -r name; do
        fault "$file defines $name of the common library"
    done < <(defined "$file" A-Za-z | LC_ALL=C comm -12 - "$work/common")
done

if [ "$failed" != 0 ]; then
    echo "The common library is not held once" >&2
    exit 1
fi
echo "The common library's $count symbols are held once, by $holder"
