#!/usr/bin/env bash
# Builds the Debian package from the build tree, reads its control data and
# starts the game unpacked from it.
set -uo pipefail
build=$1 version=$2 app_id=$3 programs=$4
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! out=$(cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" 2>&1); then
    echo "FAIL: cpack:"; echo "$out"; exit 1
fi
deb=$(find "$tmp/out" -maxdepth 1 -name "junqi_${version}-*.deb" | head -1)
[ -n "$deb" ] || { echo "FAIL: no junqi_${version}-*.deb in:"; ls "$tmp/out"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for pkg in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libcurl4 \
    libssl3 libsqlite3-0 libfontconfig1 fonts-wqy-microhei; do
    grep -qE "(^|, )$pkg( |,|$)" <<<"$depends" || fail "Depends lacks $pkg: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/share/junqi/Jsons/layout.json ./usr/share/applications/$app_id.desktop \
    ./usr/share/metainfo/$app_id.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/$app_id.png; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
for prog in $programs; do
    grep -qxF "./usr/bin/$prog" <<<"$contents" || fail "the package lacks ./usr/bin/$prog"
done

# Unpacked anywhere, the game reads the package's data.
dpkg-deb -x "$deb" "$tmp/root"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/config XDG_DATA_HOME=$tmp/home/data \
    XDG_STATE_HOME=$tmp/home/state
cd "$tmp" || exit 1
out=$(timeout 120 "$tmp/root/usr/bin/junqi" --verbose --headless --frames 5 --screenshot x.png 2>&1)
rc=$?
[ "$rc" = 0 ] && [ -f x.png ] || fail "the packaged game exited $rc: $out"
grep -qE "data directory: $tmp/root/usr/share/junqi\$" <<<"$out" ||
    fail "the packaged game does not read its own data: $out"

[ "$failures" = 0 ] && echo PASS
exit $((failures > 0))
