#!/usr/bin/env bash
# The real window on a virtual X server: wait for "陆军棋", click the test
# button, read the panel's colour off the screen, then type into the name
# field. Skips (77) without Xvfb.
set -u
junqi=$1
for tool in Xvfb xdotool import convert timeout; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

tmp=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$tmp/game.log" ] && tail -n 20 "$tmp/game.log"; exit 1; }

# Xvfb picks a free display and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(head -n1 "$tmp/display")"

echo '{"windowWidth": 540, "windowHeight": 960}' >"$tmp/settings.json"
XDG_STATE_HOME="$tmp/state" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
    "$junqi" --scene Test/ButtonScene --profile "$tmp/profile.db" --settings "$tmp/settings.json" \
    >"$tmp/game.log" 2>&1 &
game_pid=$!

# This xdotool converts titles to the C locale before matching, so a Chinese
# --name never matches: wait by class, then compare the title itself.
# Generous waits: a loaded CI machine may take a while to start the game.
wid=$(timeout 30 xdotool search --sync --class junqi | head -n1)
[ -n "$wid" ] || fail "no junqi window within 30 s"
[ "$(timeout 5 xdotool getwindowname "$wid")" = "陆军棋" ] || fail "window title is \"$(timeout 5 xdotool getwindowname "$wid")\""
eval "$(timeout 5 xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
[ "$WIDTH" = 540 ] && [ "$HEIGHT" = 960 ] || fail "window is ${WIDTH}x${HEIGHT}, expected 540x960"

# The panel's centre: layout (360, 420) at the window's scale of 0.75.
px=$((X + 270))
py=$((Y + 315))
colour_at() {
    timeout 5 import -window root "$tmp/shot.png" 2>/dev/null || return 1
    convert "$tmp/shot.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null
}
# Channels of "srgb(r,g,b)" within 12 of the expected ones.
near() {
    local got exp
    read -r -a got <<<"$(echo "$1" | grep -o '[0-9]\+' | head -n3 | tr '\n' ' ')"
    read -r -a exp <<<"$2"
    [ "${#got[@]}" = 3 ] || return 1
    for i in 0 1 2; do
        local d=$((got[i] - exp[i]))
        [ "${d#-}" -le 12 ] || return 1
    done
}
wait_colour() {
    local c=""
    for _ in $(seq 75); do
        c=$(colour_at "$px" "$py") && near "$c" "$1" && return 0
        sleep 0.2
    done
    echo "$c"
    return 1
}

got=$(wait_colour "128 128 128") || fail "panel before the click is $got, expected grey"
# The button's centre: layout (360, 840).
timeout 5 xdotool mousemove --window "$wid" 270 630 click 1 || fail "xdotool click failed"
got=$(wait_colour "40 200 80") || fail "panel after the click is $got, expected green"
grep -q "button clicked" "$tmp/game.log" || fail "the click was not logged"
# A virtual X server has no direct rendering: the software renderer draws.
grep -q "window renderer: software" "$tmp/game.log" ||
    fail "expected the software renderer: $(grep "window renderer" "$tmp/game.log")"

# Typing: a tap on the name field starts text input; Backspace deletes one
# character and Enter ends the edit. Layout (360, 1020) -> window (270, 765).
timeout 5 xdotool mousemove --window "$wid" 270 765 click 1 || fail "xdotool click on the field failed"
sleep 1
{ timeout 5 xdotool type --delay 20 "abcd" && timeout 5 xdotool key BackSpace && timeout 5 xdotool key Return; } ||
    fail "xdotool typing failed"
for _ in $(seq 75); do grep -q "entered abc$" "$tmp/game.log" && break; sleep 0.2; done
grep -q "entered abc$" "$tmp/game.log" || fail "typed text did not arrive: $(grep entered "$tmp/game.log")"
# A smaller window gets a new surface: drawn whole again, at the new scale
# (0.5: the panel's centre at 180, 210), the click's colour kept.
timeout 5 xdotool windowsize --sync "$wid" 360 640 || fail "xdotool could not resize the window"
eval "$(timeout 5 xdotool getwindowgeometry --shell "$wid")"
px=$((X + 180))
py=$((Y + 210))
got=$(wait_colour "40 200 80") || fail "panel after the resize is $got, expected green"
kill -0 "$game_pid" 2>/dev/null || fail "the game exited early"
kill "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=""

# --screenshot from the window: a fixed number of frames, then the PNG.
XDG_STATE_HOME="$tmp/state" timeout 60 "$junqi" --scene Test/ButtonScene --profile "$tmp/profile.db" \
    --settings "$tmp/settings.json" --frames 20 --screenshot "$tmp/window.png" >>"$tmp/game.log" 2>&1 ||
    fail "the window run with --screenshot failed"
got=$(convert "$tmp/window.png" -format "%w %h %[pixel:p{270,315}]" info:)
case "$got" in
    "540 960 "*) near "${got#540 960 }" "128 128 128" || fail "window screenshot panel is $got" ;;
    *) fail "window screenshot is $got, expected 540 x 960" ;;
esac
# The window's software frame is the headless one, pixel for pixel up to
# rounding: the same renderer draws both.
XDG_STATE_HOME="$tmp/state" timeout 60 "$junqi" --headless --scene Test/ButtonScene \
    --profile "$tmp/profile.db" --settings "$tmp/settings.json" --frames 20 \
    --screenshot "$tmp/headless.png" >>"$tmp/game.log" 2>&1 || fail "the headless run failed"
differ=$(compare -metric AE -fuzz 3% "$tmp/window.png" "$tmp/headless.png" null: 2>&1)
[ "$differ" = 0 ] || fail "window and headless frames differ in $differ pixels"

# OpenGL where the user asks for it: the same frame through the GL path.
SDL_RENDER_DRIVER=opengl XDG_STATE_HOME="$tmp/state" timeout 60 "$junqi" --scene Test/ButtonScene \
    --profile "$tmp/profile.db" --settings "$tmp/settings.json" --frames 20 \
    --screenshot "$tmp/gl.png" >"$tmp/gl.log" 2>&1 || fail "the OpenGL window run failed: $(tail -n 5 "$tmp/gl.log")"
grep -q "window renderer: opengl" "$tmp/gl.log" || fail "expected OpenGL: $(grep "window renderer" "$tmp/gl.log")"
got=$(convert "$tmp/gl.png" -format "%[pixel:p{270,315}]" info:)
near "$got" "128 128 128" || fail "OpenGL screenshot panel is $got"
echo "PASS"
