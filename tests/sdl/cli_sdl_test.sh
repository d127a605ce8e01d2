#!/usr/bin/env bash
# Drawing paths of the command line: no display, no font, a bad font
# setting, and headless screenshots (size from the settings, unwritable path).
set -u
junqi=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
failures=0

# expect CODE TEXT -- ENV... -- ARGS...: exit code and a line of the output.
expect() {
    local code=$1 text=$2
    shift 3
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    local out rc
    out=$(env "${envs[@]}" timeout 60 "$junqi" --profile "$tmp/p.db" "$@" 2>&1)
    rc=$?
    if [ "$rc" != "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
        echo "FAIL: $* -> exit $rc (expected $code), output:"
        echo "$out" | tail -n 5
        failures=$((failures + 1))
    fi
}

png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

expect 2 "junqi: no display found; run with --headless (e.g. junqi --headless --frames 600 --screenshot out.png)" \
    -- -u DISPLAY -u WAYLAND_DISPLAY -- --scene Test/ButtonScene

echo '<?xml version="1.0"?><fontconfig></fontconfig>' >"$tmp/fonts.conf"
expect 2 'junqi: no Chinese font found; install the package fonts-wqy-microhei (or set "fontFile" in the settings)' \
    -- FONTCONFIG_FILE="$tmp/fonts.conf" -- --headless --scene Test/ButtonScene --frames 1 --screenshot "$tmp/a.png"

echo "{\"fontFile\": \"$tmp/missing.ttf\"}" >"$tmp/badfont.json"
expect 2 "missing.ttf" -- -- --headless --settings "$tmp/badfont.json" --scene Test/ButtonScene --frames 1 \
    --screenshot "$tmp/b.png"

echo '{"windowWidth": 360, "windowHeight": 640}' >"$tmp/small.json"
expect 0 "screenshot written" -- -- --headless --settings "$tmp/small.json" --scene Test/ButtonScene --frames 5 \
    --screenshot "$tmp/small.png"
[ "$(png_size "$tmp/small.png" 2>/dev/null)" = "360x640" ] || { echo "FAIL: small.png is not 360x640"; failures=$((failures + 1)); }

expect 1 "cannot be written" -- -- --headless --scene Test/ButtonScene --frames 1 --screenshot "$tmp/no/such/dir/c.png"

# Sprite pictures the header allows, drawn on the battle board by the
# software renderer: 1696 x 1696 and larger crashed it. Each picture is a
# screenshot of the game itself, so no image tool is needed.
mkdir -p "$tmp/sprites/Sprites"
for size in "1696 1696" "2048 8192" "8192 512"; do
    set -- $size
    echo "{\"windowWidth\": $1, \"windowHeight\": $2}" >"$tmp/pic.json"
    expect 0 "screenshot written" -- -- --headless --settings "$tmp/pic.json" --scene Test/ButtonScene \
        --frames 1 --screenshot "$tmp/sprites/Sprites/board_ground.png"
    for window in "540 960" "1080 1920"; do
        set -- $window
        echo "{\"windowWidth\": $1, \"windowHeight\": $2}" >"$tmp/win.json"
        expect 0 "screenshot written" -- -- --headless --data "$tmp/sprites" --settings "$tmp/win.json" \
            --scene Scenes/BattleScene --frames 3 --screenshot "$tmp/board.png"
    done
done

[ "$failures" = 0 ] && echo PASS
exit "$failures"
