#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix (the game must
# find its data from its own executable, not from where it was configured),
# checks the layout a desktop expects and starts the installed game headless.
set -uo pipefail
build=$1 built_junqi=$2 source_data=$3 app_id=$4 version=$5 icon_sizes=$6 programs=$7
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! out=$(cmake --install "$build" --prefix "$tmp/staged" 2>&1); then
    echo "FAIL: cmake --install:"; echo "$out"; exit 1
fi
mv "$tmp/staged" "$tmp/moved"
p=$tmp/moved

# Programs, data, desktop files.
for prog in $programs; do
    [ -x "$p/bin/$prog" ] || fail "bin/$prog is not installed"
done
(cd "$source_data" && find . -type f | sort) >"$tmp/want"
(cd "$p/share/junqi" && find . -type f ! -path './Sounds/*' | sort) >"$tmp/got"
diff -u "$tmp/want" "$tmp/got" >/dev/null || {
    fail "share/junqi differs from data/:"; diff -u "$tmp/want" "$tmp/got" | tail -n +3
}
want_sounds=$(find "$build/gen/Sounds" -name '*.wav' | wc -l)
got_sounds=$(find "$p/share/junqi/Sounds" -name '*.wav' -size +0 | wc -l)
[ "$want_sounds" -gt 0 ] && [ "$got_sounds" = "$want_sounds" ] ||
    fail "share/junqi/Sounds holds $got_sounds of the $want_sounds generated clips"

png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
# No sizes given would pass without looking at a single icon.
[ -n "$icon_sizes" ] || fail "no icon sizes to check were given"
for size in $icon_sizes; do
    icon=$p/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    if [ ! -f "$icon" ]; then
        fail "no ${size} px icon"
    elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
        fail "the ${size} px icon is $(png_size "$icon")"
    fi
done

desktop=$p/share/applications/$app_id.desktop
metainfo=$p/share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no AppStream metainfo"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"
exec_prog=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$p/bin/$exec_prog" ] || fail "the desktop entry starts \"$exec_prog\", which is not installed"
grep -q "Name\[zh_CN\]=陆军棋" "$desktop" || fail "the desktop entry has no Chinese name"
# The window's class must name the entry, or a desktop shows no icon for it.
grep -qx "StartupWMClass=$app_id" "$desktop" || fail "the desktop entry's StartupWMClass is not $app_id"
grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "the metainfo has no release entry for version $version"
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
else
    echo "note: desktop-file-validate is not installed; the desktop entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
else
    echo "note: appstreamcli is not installed; the metainfo is not validated"
fi
man=$p/share/man/man6/junqi.6.gz
[ -f "$man" ] || man=$p/share/man/man6/junqi.6
if [ ! -f "$man" ]; then
    fail "no man page"
elif ! zcat -f "$man" | grep -q "^\.TH JUNQI 6 .*$version"; then
    fail "the man page has no title line with version $version"
fi

# The installed game, started from elsewhere with a fresh user.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/config XDG_DATA_HOME=$tmp/home/data \
    XDG_STATE_HOME=$tmp/home/state
mkdir -p "$tmp/cwd" && cd "$tmp/cwd" || exit 1
run() { timeout 120 "$@" --seed 7 --clock "2026-12-23 10:00:00" 2>&1; }

out=$(run "$p/bin/junqi" --verbose --headless --frames 5 --screenshot x.png)
rc=$?
[ "$rc" = 0 ] || fail "the installed game exited $rc: $out"
grep -qE "data directory: $p/share/junqi\$" <<<"$out" ||
    fail "the installed game does not say it reads $p/share/junqi: $out"
if grep -E "\[(warning|error)\]" <<<"$out"; then fail "the installed game warned at start"; fi
[ -f x.png ] || fail "no screenshot in the working directory"
# The loading screen drawn from the prefix is the one the build tree draws.
run "$built_junqi" --headless --frames 5 --screenshot "$tmp/built.png" >/dev/null
[ -f x.png ] && ! cmp -s x.png "$tmp/built.png" &&
    fail "the installed game's loading screen differs from the build tree's"

mkdir -p "$tmp/extra"
out=$(run "$p/bin/junqi" --data "$tmp/extra" --verbose --headless --frames 1)
grep -qF "data directories: $tmp/extra, then $p/share/junqi" <<<"$out" ||
    fail "--data is not searched first: $out"

out=$("$p/bin/junqi" --version 2>&1)
grep -q "^junqi $version " <<<"$out" || fail "--version does not start with \"junqi $version\": $out"
for lib in SDL2 SDL2_ttf SDL2_image SDL2_mixer libcurl OpenSSL SQLite; do
    grep -qE "^  $lib +[0-9]" <<<"$out" || fail "--version does not name $lib: $out"
done

# The installed operator service starts on its shipped default configuration.
if [[ " $programs " == *" junqi-ops "* ]]; then
    mkfifo "$tmp/ops.out"
    "$p/bin/junqi-ops" --port 0 >"$tmp/ops.out" 2>"$tmp/ops.log" &
    ops_pid=$!
    listening=$(timeout 60 head -n 1 "$tmp/ops.out")
    kill "$ops_pid" 2>/dev/null
    wait "$ops_pid" 2>/dev/null
    grep -q "^junqi-ops listening on http://127.0.0.1:" <<<"$listening" ||
        fail "the installed junqi-ops did not start on its default configuration: $listening $(cat "$tmp/ops.log")"
    # ... and that default is the prefix's file, not the source tree's.
    echo '{not json' >"$p/share/junqi/junqi-ops.json"
    out=$(timeout 20 "$p/bin/junqi-ops" --port 0 2>&1)
    grep -qF "$p/share/junqi/junqi-ops.json" <<<"$out" ||
        fail "the installed junqi-ops does not read $p/share/junqi/junqi-ops.json: $out"
fi

[ "$failures" = 0 ] && echo PASS
exit $((failures > 0))
