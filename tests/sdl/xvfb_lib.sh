# Shared by the window tests: a virtual X server, reading colours off the
# screen and waiting on the game's log. Source it with the tools to check:
#   . xvfb_lib.sh Xvfb xdotool import convert timeout
# It skips the test (77) when one is missing.
for tool in "$@"; do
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
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
    [ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
    export DISPLAY=":$(head -n1 "$tmp/display")"
}

# The game's window id; sets X Y WIDTH HEIGHT. This xdotool converts titles
# to the C locale before matching, so a Chinese --name never matches: wait by
# class. Generous: a loaded CI machine may take a while to start the game.
find_window() {
    wid=$(timeout 30 xdotool search --sync --class junqi | head -n1)
    [ -n "$wid" ] || fail "no junqi window within 30 s"
    eval "$(timeout 5 xdotool getwindowgeometry --shell "$wid")"
}

# The screen's colour at window pixel (x, y), as "srgb(r,g,b)".
colour_at() {
    timeout 5 import -window root "$tmp/shot.png" 2>/dev/null || return 1
    convert "$tmp/shot.png" -format "%[pixel:p{$((X + $1)),$((Y + $2))}]" info: 2>/dev/null
}
# Channels of "srgb(r,g,b)" within 12 of the expected "r g b".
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
# wait_colour X Y "R G B": up to 15 s; prints the last colour seen on failure.
wait_colour() {
    local c=""
    for _ in $(seq 75); do
        c=$(colour_at "$1" "$2") && near "$c" "$3" && return 0
        sleep 0.2
    done
    echo "$c"
    return 1
}
# wait_log TEXT: up to 30 s for a line of the game's log holding TEXT.
wait_log() {
    for _ in $(seq 150); do
        grep -qF -- "$1" "$tmp/game.log" && return 0
        sleep 0.2
    done
    return 1
}
click() { timeout 5 xdotool mousemove --window "$wid" "$1" "$2" click 1 || fail "xdotool click at $1, $2 failed"; }
