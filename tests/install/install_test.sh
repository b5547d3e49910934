#!/usr/bin/env bash
# The installed programs as a user meets them after `cmake --install` (or the
# package): the files in place, the programs running from the install tree
# with their own libraries, the desktop files valid, the manual pages and the
# bash completion agreeing with --help.
#
#   install_test.sh stage STAGE BUILD
#   install_test.sh programs STAGE BUILD SOURCE VERSION [RECORDING_LIB_DIR]
#   install_test.sh desktop-files STAGE
#   install_test.sh man-pages STAGE
#   install_test.sh documented-options STAGE [FONT_LIST]   (FONT_LIST 0: built without fontconfig)
#   install_test.sh debian-package STAGE BUILD [FONT_LIST [SHARED_FREETYPE [MAINTAINER]]]
#                                  (exit 77: no dpkg tools, skipped; lintian must pass)
#
# STAGE is a DESTDIR; the programs are installed with the prefix /usr in it.
set -uo pipefail

mode=$1
stage=$2
root=$stage/usr
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The desktop program is optional in the build.
has_gui() { [ -e "$root/bin/font-converter" ]; }

app_id=io.github.fontconverter.FontConverter

# The desktop program's private library folder: lib/font-converter, or
# lib/<architecture>/font-converter where libraries have such folders.
private_lib_dir() {
    local found
    found=$(cd "$root" && ls -d lib/font-converter lib/*/font-converter 2>/dev/null | head -n 1)
    echo "${found:-lib/font-converter}"
}

case $mode in
stage)
    build=$3
    rm -rf "$stage"
    DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
    ;;

programs)
    build=$3 source=$4 version=$5 recording=${6:-}
    # Nothing from the build tree may help the installed programs load.
    unset LD_LIBRARY_PATH
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT

    expect_files=(bin/font-converter-cli share/man/man1/font-converter-cli.1.gz
                  share/bash-completion/completions/font-converter-cli
                  share/doc/font-converter/copyright share/doc/font-converter/changelog.gz)
    has_gui && expect_files+=(bin/font-converter "$(private_lib_dir)/libqxPluginMgr.so"
                              share/man/man1/font-converter.1.gz
                              share/applications/$app_id.desktop
                              share/icons/hicolor/scalable/apps/$app_id.svg
                              share/metainfo/$app_id.metainfo.xml)
    for f in "${expect_files[@]}"; do
        [ -f "$root/$f" ] || fail "not installed: $f"
    done

    # The command line: the same bytes as the build tree's, and as the golden file.
    cli=$root/bin/font-converter-cli
    args=(--font-file "$source/tests/fonts/fixture.bdf" --size 9 --cdata
          --range "32 - 33, 65, 87, 95, 106, 124")
    "$cli" "${args[@]}" -o "$tmp/installed.inc" || fail "installed font-converter-cli failed"
    "$build/cli/font-converter-cli" "${args[@]}" -o "$tmp/built.inc" || fail "built font-converter-cli failed"
    cmp "$tmp/installed.inc" "$tmp/built.inc" || fail "installed and built command lines differ"
    cmp "$tmp/installed.inc" "$source/tests/cli/golden/cdata-columns-proportional.inc" ||
        fail "installed command line differs from the golden file"
    [ "$("$cli" --version)" = "font-converter-cli $version" ] || fail "font-converter-cli --version: $("$cli" --version)"

    if has_gui; then
        gui=$root/bin/font-converter
        lib=$(realpath "$root/$(private_lib_dir)/libqxPluginMgr.so")
        # A RUNPATH relative to the program, and no RPATH (which would beat LD_LIBRARY_PATH).
        dyn=$(readelf -d "$gui")
        grep -q 'RUNPATH.*\[\$ORIGIN/' <<<"$dyn" || fail "no \$ORIGIN RUNPATH: $(grep -i path <<<"$dyn")"
        grep -q '(RPATH)' <<<"$dyn" && fail "the program carries an RPATH"
        grep -q 'SONAME.*\[libqxPluginMgr.so\]' <<<"$(readelf -d "$lib")" || fail "libqxPluginMgr.so has another SONAME"

        deps=$(ldd "$gui")
        grep -q 'not found' <<<"$deps" && fail "unresolved libraries: $(grep 'not found' <<<"$deps")"
        found=$(awk '$1 == "libqxPluginMgr.so" { print $3 }' <<<"$deps")
        [ -n "$found" ] && [ "$(realpath "$found")" = "$lib" ] ||
            fail "libqxPluginMgr.so resolved to '$found', not the installed $lib"
        # A host IDE's copy, put first through LD_LIBRARY_PATH, wins over ours.
        if [ -n "$recording" ] && [ -f "$recording/libqxPluginMgr.so" ]; then
            found=$(LD_LIBRARY_PATH=$recording ldd "$gui" | awk '$1 == "libqxPluginMgr.so" { print $3 }')
            [ "$(realpath "$found")" = "$(realpath "$recording/libqxPluginMgr.so")" ] ||
                fail "LD_LIBRARY_PATH did not put the host's library first: '$found'"
        fi

        [ "$("$gui" --version)" = "font-converter $version" ] || fail "font-converter --version: $("$gui" --version)"
        "$gui" --help | grep -q -- '--version' || fail "font-converter --help does not list --version"
        # Started for real: still running when timeout stops it (124); a program
        # that cannot load ends at once with 127, one that crashes with another code.
        QT_QPA_PLATFORM=offscreen timeout 3 "$gui" >"$tmp/gui.out" 2>&1
        rc=$?
        [ $rc -eq 124 ] || fail "font-converter ended with $rc: $(cat "$tmp/gui.out")"
    fi
    ;;

desktop-files)
    has_gui || { echo "no desktop program built"; exit 0; }
    desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
    grep -qx "Exec=font-converter" "$root/share/applications/$app_id.desktop" || fail "Exec is not the installed program"
    grep -qx "Icon=$app_id" "$root/share/applications/$app_id.desktop" || fail "Icon is not the installed icon"
    ;;

man-pages)
    pages=(font-converter-cli)
    has_gui && pages+=(font-converter)
    for page in "${pages[@]}"; do
        file=$root/share/man/man1/$page.1.gz
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
        text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null)
        grep -q '^NAME' <<<"$text" && grep -q -E "^ *$page +- " <<<"$text" || fail "$page.1 has no NAME line"
    done
    ;;

documented-options)
    font_list=${3:-1}
    # Every long option --help prints is in the program's manual page, and the
    # command line's also in its bash completion.
    long_options() { "$1" --help | grep -o -E -- '--[a-z][a-z0-9-]*' | sort -u; }
    # The page's text with roff's escaped minus signs and font changes undone.
    page_text() { zcat "$1" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g'; }
    programs=(font-converter-cli)
    has_gui && programs+=(font-converter)
    for program in "${programs[@]}"; do
        options=$(long_options "$root/bin/$program")
        [ -n "$options" ] || fail "$program --help lists no options"
        page=$(page_text "$root/share/man/man1/$program.1.gz")
        for option in $options; do
            grep -q -E -- "(^|[^a-z0-9-])$option([^a-z0-9-]|\$)" <<<"$page" ||
                fail "$program.1 does not document $option"
        done
    done
    completion=$root/share/bash-completion/completions/font-converter-cli
    for option in $(long_options "$root/bin/font-converter-cli"); do
        grep -q -E -- "(^|[^a-z0-9-])$option([^a-z0-9-]|\$)" "$completion" ||
            fail "the bash completion does not offer $option"
    done

    # The completion itself, as bash runs it on Tab.
    complete_words() {  # the words typed so far, the last one being completed
        (
            # shellcheck disable=SC1090
            source "$completion"
            COMP_WORDS=("$root/bin/font-converter-cli" "$@")
            COMP_CWORD=$#
            _font_converter_cli
            printf '%s\n' "${COMPREPLY[@]}"
        )
    }
    check_completion() {  # expected replies (one a line), then the words
        local expected=$1
        shift
        local got
        got=$(complete_words "$@")
        [ "$got" = "$expected" ] || fail "completing [$*]: got [${got//$'\n'/|}], expected [${expected//$'\n'/|}]"
    }
    check_completion $'--font\n--font-file' --fon
    check_completion '--scan-x' --sc
    check_completion $'Bold\nBold\\ Italic' --size 12 --style B
    check_completion $'Bold\nBold\\ Italic' --style = B
    check_completion '' --size ''
    # Font names come from the program's own list; a build without one
    # (font_list 0) has no names to offer, and says nothing on the way.
    if [ "$font_list" = 1 ]; then
        first_font=$("$root/bin/font-converter-cli" --list-fonts | head -n 1)
        got=$(complete_words --font "${first_font:0:3}")
        grep -qxF -- "$(printf '%q' "$first_font")" <<<"$got" || fail "--font does not offer '$first_font': [$got]"
    else
        "$root/bin/font-converter-cli" --list-fonts >/dev/null 2>&1
        listed=$?
        [ $listed -eq 2 ] || fail "--list-fonts exits $listed in a build without a font list, not 2"
        got=$(complete_words --font Dej 2>&1)
        [ -z "$got" ] || fail "--font offers [$got] in a build without a font list"
    fi
    ;;

debian-package)
    # The package names every library the programs load, those loaded only
    # when first needed (fontconfig, libpng) included, which no DT_NEEDED
    # entry shows to dpkg-shlibdeps.
    build=$3 font_list=${4:-1} shared_freetype=${5:-1} maintainer=${6:-}
    if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
        echo "no dpkg-deb or dpkg-shlibdeps: the package is not built here"
        exit 77
    fi
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1) ||
        { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB"; }
    deb=$(ls "$tmp"/*.deb 2>/dev/null | head -1)
    if [ -z "$deb" ]; then
        fail "no package made"
    else
        depends=$(dpkg-deb -f "$deb" Depends)
        wanted=(libpng16-16)
        [ "$shared_freetype" = 1 ] && wanted+=(libfreetype6)
        [ "$font_list" = 1 ] && wanted+=(libfontconfig1)
        for package in "${wanted[@]}"; do
            grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "the package does not depend on $package: [$depends]"
        done
        [ -z "$maintainer" ] || [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
            fail "Maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not the configured '$maintainer'"
        # Debian's own checker: no error and no warning (the informational
        # and pedantic notes are shown, not counted).
        if ! command -v lintian >/dev/null; then
            fail "lintian is not installed (tools/setup.sh installs it)"
        else
            lintian --fail-on error,warning --display-info "$deb" >"$tmp/lintian.log" 2>&1
            rc=$?
            cat "$tmp/lintian.log"
            [ $rc -eq 0 ] || fail "lintian reports errors or warnings on $(basename "$deb") (exit $rc)"
            grep -E '^[EW]: ' "$tmp/lintian.log" >/dev/null && fail "lintian: $(grep -E '^[EW]: ' "$tmp/lintian.log")"
        fi
    fi
    ;;

*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

[ $failures -eq 0 ]
