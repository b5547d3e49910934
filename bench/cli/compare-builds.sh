#!/usr/bin/env bash
# Converts every installed font file with two builds of the command line and
# compares what each gives: the table's bytes, the messages and the exit
# code. For a change that must leave every table as it was.
#
#   bench/cli/compare-builds.sh OLD_CLI NEW_CLI [FONT_DIR]   (default /usr/share/fonts)
#
# Each file is converted with three sets of options (to standard output and
# with -o); the outputs of OLD_CLI are kept in $CACHE (default
# /tmp/fc-compare-cache) keyed by the file and options, so a second run
# against a newer build reruns only NEW_CLI. FONT_LIST=FILE takes the font
# files from FILE (one a line) instead, to split the work between runs.
set -uo pipefail
OLD=${1:?usage: compare-builds.sh OLD_CLI NEW_CLI [FONT_DIR]}
NEW=${2:?usage: compare-builds.sh OLD_CLI NEW_CLI [FONT_DIR]}
DIR=${3:-/usr/share/fonts}
CACHE=${CACHE:-/tmp/fc-compare-cache}
mkdir -p "$CACHE"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One option set a line, read into an array (the range holds blanks).
OPTIONS=(
  "--size|10"
  "--size|18|--style|Bold|--range|32 - 255"
  "--size|12|--style|Italic|--codepage|1251|--fixed-width|--scan-x"
)

run() {  # run CLI FONT OPTS OUTDIR: stdout, stderr with the font's path, exit code, -o file
  local cli=$1 font=$2 out=$4 opts
  IFS='|' read -r -a opts <<<"$3"
  mkdir -p "$out"
  "$cli" --font-file "$font" "${opts[@]}" >"$out/stdout" 2>"$out/stderr"
  echo $? >"$out/exit"
  "$cli" --font-file "$font" "${opts[@]}" -o "$work/table.inc" >/dev/null 2>"$out/stderr-o"
  echo $? >>"$out/exit"
  if [ -e "$work/table.inc" ]; then mv "$work/table.inc" "$out/file"; else : >"$out/file"; fi
}

same=0 differ=0 files=0
while IFS= read -r -d '' font; do
  files=$((files + 1))
  for i in "${!OPTIONS[@]}"; do
    key=$(printf '%s|%s' "$font" "${OPTIONS[$i]}" | sha1sum | cut -c1-16)
    [ -e "$CACHE/$key/exit" ] || run "$OLD" "$font" "${OPTIONS[$i]}" "$CACHE/$key"
    rm -rf "$work/new"
    run "$NEW" "$font" "${OPTIONS[$i]}" "$work/new"
    if diff -rq "$CACHE/$key" "$work/new" >/dev/null; then
      same=$((same + 1))
    else
      differ=$((differ + 1))
      echo "DIFFERS: $font ${OPTIONS[$i]}"
      diff -r "$CACHE/$key" "$work/new" | head -5
    fi
  done
done < <(if [ -n "${FONT_LIST:-}" ]; then tr '\n' '\0' <"$FONT_LIST"; else
  find "$DIR" -type f \( -iname '*.ttf' -o -iname '*.otf' -o -iname '*.ttc' -o -iname '*.otc' \
    -o -iname '*.pcf' -o -iname '*.pcf.gz' -o -iname '*.bdf' -o -iname '*.pfb' -o -iname '*.t1' \) -print0 | sort -z
  fi)
echo "$files font files, $((same + differ)) conversions (each to standard output and with -o): $same the same, $differ different"
[ "$differ" = 0 ]
