#!/usr/bin/env bash
# The scripts of the project can be run as they are named in the documents:
# every file of scripts/ and bench/ that starts with "#!" is executable in
# the repository, and bench/small_entries.sh, which scripts/bench runs,
# goes through once with a few entries (no timing is judged).
#   bench_scripts_test.sh SOURCE-DIR BIN-DIR
source "$(dirname "${BASH_SOURCE[0]}")/scratch_folder.sh"
source_dir=$(realpath "$1")
bin_dir=$(realpath "$2")

for script in "$source_dir"/scripts/* "$source_dir"/bench/*; do
  [ -f "$script" ] && [ "$(head -c 2 "$script")" = '#!' ] || continue
  [ -x "$script" ] || fail "${script#"$source_dir"/} starts with #! but is not executable"
done

head -c 200000 "$source_dir/docs/performance.md" >"$work/corpus.txt"
for _ in 1 2 3 4; do cat "$source_dir/README.md" >>"$work/corpus.txt"; done
VNK_BIN="$bin_dir" TMPDIR="$work" "$source_dir/bench/small_entries.sh" 30 "$work/corpus.txt" >"$work/out.md" 2>"$work/err.log" ||
  fail "bench/small_entries.sh: exit code $?: $(tail -5 "$work/err.log")"
grep -q '^| stored | ' "$work/out.md" || fail "bench/small_entries.sh printed no table: $(cat "$work/out.md")"

[ "$failures" -eq 0 ] && echo "bench scripts: ok"
exit $((failures > 0))
