#!/bin/sh
# The pixel check over the hand-made fonts whose ink leaves their box or
# whose charset is their own, a two-face .fon built now, and a sample of the
# installed bitmap fonts that show each fault (those not installed are left
# out): every glyph must keep FreeType's own pixels.
#   pixel-font-sample.sh CHECK_PROGRAM FONTS_DIR
set -eu
check=$1
fonts=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" "$fonts/make-two-face-fon.py" "$dir/two-faces.fon"
set -- "$fonts/ink-outside.bdf" "$fonts/iso8859-5.bdf" "$fonts/fixture.bdf" "$dir/two-faces.fon"
for f in /usr/share/fonts/X11/75dpi/helvR18.pcf.gz /usr/share/fonts/X11/75dpi/timI18.pcf.gz \
  /usr/share/fonts/X11/100dpi/luBIS12.pcf.gz /usr/share/fonts/X11/misc/6x13-ISO8859-5.pcf.gz \
  /usr/share/fonts/X11/misc/ter-u14n_koi8-r.pcf.gz /usr/share/fonts/X11/misc/ter-u16n_iso-8859-2.pcf.gz \
  /usr/share/fonts/X11/misc/7x14-JISX0201.1976-0.pcf.gz /usr/share/fonts/opentype/terminus/terminus-oblique.otb \
  /usr/share/wine/fonts/sserife.fon /usr/share/wine/fonts/sserifee.fon; do
  [ -f "$f" ] && set -- "$@" "$f"
done
out=$("$check" --verbose "$@") || { echo "$out"; exit 1; }
echo "$out" | tail -n 1
