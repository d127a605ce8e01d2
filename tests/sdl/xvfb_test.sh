#!/usr/bin/env bash
# The real window on a virtual X server: wait for "陆军棋", click the test
# button, read the panel's colour off the screen, then type into the name
# field. Skips (77) without Xvfb.
set -u
junqi=$1
. "$(dirname "$0")/xvfb_lib.sh" Xvfb xdotool import convert compare timeout
start_xvfb

echo '{"windowWidth": 540, "windowHeight": 960}' >"$tmp/settings.json"
XDG_STATE_HOME="$tmp/state" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
    "$junqi" --verbose --scene Test/ButtonScene --profile "$tmp/profile.db" --settings "$tmp/settings.json" \
    >"$tmp/game.log" 2>&1 &
game_pid=$!

find_window
[ "$(timeout 5 xdotool getwindowname "$wid")" = "陆军棋" ] || fail "window title is \"$(timeout 5 xdotool getwindowname "$wid")\""
[ "$WIDTH" = 540 ] && [ "$HEIGHT" = 960 ] || fail "window is ${WIDTH}x${HEIGHT}, expected 540x960"

# The panel's centre: layout (360, 420) at the window's scale of 0.75.
got=$(wait_colour 270 315 "128 128 128") || fail "panel before the click is $got, expected grey"
# The button's centre: layout (360, 840).
click 270 630
got=$(wait_colour 270 315 "40 200 80") || fail "panel after the click is $got, expected green"
grep -q "button clicked" "$tmp/game.log" || fail "the click was not logged"
# A virtual X server has no direct rendering: the software renderer draws.
grep -q "window renderer: software" "$tmp/game.log" ||
    fail "expected the software renderer: $(grep "window renderer" "$tmp/game.log")"

# Typing: a tap on the name field starts text input; Backspace deletes one
# character and Enter ends the edit. Layout (360, 1020) -> window (270, 765).
click 270 765
sleep 1
{ timeout 5 xdotool type --delay 20 "abcd" && timeout 5 xdotool key BackSpace && timeout 5 xdotool key Return; } ||
    fail "xdotool typing failed"
wait_log "entered abc" || fail "typed text did not arrive: $(grep entered "$tmp/game.log")"
grep -q "entered abc$" "$tmp/game.log" || fail "typed text is wrong: $(grep entered "$tmp/game.log")"
# A smaller window gets a new surface: drawn whole again, at the new scale
# (0.5: the panel's centre at 180, 210), the click's colour kept.
timeout 5 xdotool windowsize --sync "$wid" 360 640 || fail "xdotool could not resize the window"
eval "$(timeout 5 xdotool getwindowgeometry --shell "$wid")"
got=$(wait_colour 180 210 "40 200 80") || fail "panel after the resize is $got, expected green"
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
SDL_RENDER_DRIVER=opengl XDG_STATE_HOME="$tmp/state" timeout 60 "$junqi" --verbose --scene Test/ButtonScene \
    --profile "$tmp/profile.db" --settings "$tmp/settings.json" --frames 20 \
    --screenshot "$tmp/gl.png" >"$tmp/gl.log" 2>&1 || fail "the OpenGL window run failed: $(tail -n 5 "$tmp/gl.log")"
grep -q "window renderer: opengl" "$tmp/gl.log" || fail "expected OpenGL: $(grep "window renderer" "$tmp/gl.log")"
got=$(convert "$tmp/gl.png" -format "%[pixel:p{270,315}]" info:)
near "$got" "128 128 128" || fail "OpenGL screenshot panel is $got"
echo "PASS"
