#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every text the code looks up (marked with N_ or given to Tr) has an entry in every catalog of po/, and every entry of a
# catalog is a text the code has: a text added to the code without its translations, or one left in a catalog after the
# code dropped it, fails here.
# Usage: catalogs_hold_every_text.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

cd "$source"
mapfile -t files < <(git ls-files 'app/*.cpp' 'app/*.h' 'platform/*.cpp' 'platform/*.h' 2>/dev/null ||
    find app platform -name '*.cpp' -o -name '*.h')
# The ids are Korean and English as they stand; xgettext's warning about ids that are not ASCII is not a fault here.
if ! xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=N_ --keyword=Tr --no-location \
    --output="$work/quillrun.pot" "${files[@]}" 2>"$work/xgettext.txt"; then
    cat "$work/xgettext.txt" >&2
    echo "FAIL: xgettext could not read the sources" >&2
    exit 1
fi
count=$(grep -c '^msgid ' "$work/quillrun.pot")
[ "$count" -gt 50 ] || { echo "FAIL: only $count texts found in the sources" >&2; exit 1; }

status=0
for catalog in po/*.po; do
    if ! msgcmp "$catalog" "$work/quillrun.pot" 2>"$work/missing.txt"; then
        echo "FAIL: $catalog lacks texts of the code:" >&2
        cat "$work/missing.txt" >&2
        status=1
    fi
    if ! msgcmp --use-untranslated "$work/quillrun.pot" "$catalog" 2>"$work/unused.txt"; then
        echo "FAIL: $catalog has texts the code does not have:" >&2
        cat "$work/unused.txt" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "every catalog holds the $((count - 1)) texts of the code, and no others"
exit "$status"
