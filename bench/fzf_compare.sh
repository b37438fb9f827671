#!/usr/bin/env bash
# fzf --filter and Quillrun --match side by side as whole processes, on the same 150,000 generated names (the finder
# benchmark's list), over the ASCII texts of its table; and a check that every name fzf finds, Quillrun finds too.
# Last, the match step (the finder over an index built once, as the quick window keeps it) against fzf's whole
# process, from the finder benchmark run on the same names, alone and with the index built first. fzf matches on
# every core the machine has; `taskset -c N bench/fzf_compare.sh ...` puts both on one.
# Texts with spaces are left out: fzf reads a space as "and" between terms, Quillrun as a character of the name.
# Usage: bench/fzf_compare.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(realpath "${1:?build directory}")
rounds=${2:-5}
command -v fzf >/dev/null || { echo "FAIL: fzf is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
quillrun="$build/platform/qt/Quillrun"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder without CFG/: no use counts order the names.
cd "$work"
"$build/bench/quillrun_finder_bench" --write 150000 list.xml names.txt
export LC_ALL=C.UTF-8

texts=(chrome terminal player settings calculator vsc pwpt gmplr trmnl zmfha zkzkdhxhr)

# Nanoseconds of one run of the command, its output to a file.
run() {
    local out=$1 start end
    shift
    start=$(date +%s%N)
    "$@" >"$out" || true
    end=$(date +%s%N)
    echo $((end - start))
}

printf '%-11s %8s %8s %7s %9s %9s\n' text "fzf ms" "ours ms" ratio "fzf found" "ours found"
total_fzf=0
total_ours=0
failed=0
declare -A fzf_ms_of
for text in "${texts[@]}"; do
    fzf_ns=0
    ours_ns=0
    for ((round = 0; round < rounds; round++)); do
        fzf_ns=$((fzf_ns + $(run fzf.out fzf --filter "$text" <names.txt)))
        ours_ns=$((ours_ns + $(run ours.out "$quillrun" --match "$text" --file list.xml)))
    done
    fzf_ms=$(awk -v n="$fzf_ns" -v r="$rounds" 'BEGIN { printf "%.1f", n / r / 1e6 }')
    ours_ms=$(awk -v n="$ours_ns" -v r="$rounds" 'BEGIN { printf "%.1f", n / r / 1e6 }')
    fzf_ms_of[$text]=$fzf_ms
    total_fzf=$((total_fzf + fzf_ns))
    total_ours=$((total_ours + ours_ns))
    sort -u fzf.out >fzf.sorted
    sort -u ours.out >ours.sorted
    missing=$(comm -23 fzf.sorted ours.sorted | wc -l)
    printf '%-11s %8s %8s %7s %9s %9s\n' "$text" "$fzf_ms" "$ours_ms" \
        "$(awk -v a="$ours_ns" -v b="$fzf_ns" 'BEGIN { printf "%.2f", a / b }')" "$(wc -l <fzf.out)" "$(wc -l <ours.out)"
    if [ "$missing" -ne 0 ]; then
        echo "FAIL: $missing names that fzf finds for '$text' are not found, such as:" >&2
        comm -23 fzf.sorted ours.sorted | head -3 >&2
        failed=1
    fi
done
echo "average over ${#texts[@]} texts: Quillrun --match takes $(awk -v a="$total_ours" -v b="$total_fzf" 'BEGIN { printf "%.2f", a / b }')x of fzf --filter"

# "  match step TEXT  N found  X ms CPU  index Y ms  find Z ms" lines of the finder benchmark: the find over the
# index the quick window keeps, and the whole step with the index built first (once a list change).
"$build/bench/quillrun_finder_bench" --match-step >finder.out
find_total=0
step_total=0
fzf_total=0
while read -r _ _ text _ _ ms _ _ _ _ _ _ find _; do
    [ -n "${fzf_ms_of[$text]:-}" ] || continue
    printf 'match step %-11s find %5s ms, with the index %5s ms, against fzf %7s ms: %sx, %sx\n' "$text" "$find" "$ms" \
        "${fzf_ms_of[$text]}" "$(awk -v a="$find" -v b="${fzf_ms_of[$text]}" 'BEGIN { printf "%.2f", a / b }')" \
        "$(awk -v a="$ms" -v b="${fzf_ms_of[$text]}" 'BEGIN { printf "%.2f", a / b }')"
    find_total=$(awk -v a="$find_total" -v b="$find" 'BEGIN { print a + b }')
    step_total=$(awk -v a="$step_total" -v b="$ms" 'BEGIN { print a + b }')
    fzf_total=$(awk -v a="$fzf_total" -v b="${fzf_ms_of[$text]}" 'BEGIN { print a + b }')
done < <(grep -E '^  match step [a-z]+ ' finder.out)
echo "the match step takes $(awk -v a="$find_total" -v b="$fzf_total" 'BEGIN { printf "%.2f", a / b }')x of fzf --filter's whole process;" \
    "with the index built first, $(awk -v a="$step_total" -v b="$fzf_total" 'BEGIN { printf "%.2f", a / b }')x"
exit $failed
