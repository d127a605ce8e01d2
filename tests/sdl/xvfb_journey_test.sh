#!/usr/bin/env bash
# A player's first match in the real window, from the loading screen: main
# screen, mode selection, pairing, the skill trial, a piece lifted and moved,
# a skill, the opponent's move and skill. Then the screen at rest must be what
# a full redraw of the window draws. Once with the renderer the game picks
# (software on a virtual X server, whose surface keeps its pixels between
# frames), once with OpenGL (frames drawn into a texture and copied).
# Skips (77) without Xvfb.
set -u
junqi=$1
. "$(dirname "$0")/xvfb_lib.sh" Xvfb xdotool import convert compare timeout
start_xvfb
echo '{"windowWidth": 540, "windowHeight": 960, "videoAdOverlay": false}' >"$tmp/settings.json"

# The window's pixels as on the screen.
capture() {
    timeout 5 import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$tmp/$1.png" 2>/dev/null ||
        fail "cannot capture the screen"
}
differ() { compare -metric AE -fuzz 3% "$tmp/$1.png" "$tmp/$2.png" null: 2>&1; }
# Waits until three captures in a row, half a second apart, are the same.
wait_still() {
    capture still
    local same=0
    for _ in $(seq 60); do
        sleep 0.5
        capture now
        if [ "$(differ still now)" = 0 ]; then
            same=$((same + 1))
            [ "$same" -ge 2 ] && return 0
        else
            same=0
            cp "$tmp/now.png" "$tmp/still.png"
        fi
    done
    fail "the screen did not come to rest within 30 s"
}

journey() {  # journey RENDERER [ENV...]
    local renderer=$1
    shift
    rm -rf "$tmp/state" "$tmp/profile.db"
    env "$@" XDG_STATE_HOME="$tmp/state" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
        "$junqi" --verbose --seed 5 --profile "$tmp/profile.db" --settings "$tmp/settings.json" \
        >"$tmp/game.log" 2>&1 &
    game_pid=$!
    find_window
    wait_log "window renderer: $renderer" || fail "expected the $renderer renderer: $(grep "window renderer" "$tmp/game.log")"
    wait_log "scene loaded: Scenes/MainScene" || fail "the loading screen did not lead to the main screen"
    # 开始游戏 on the main screen, then 开始游戏 of the mode selection.
    got=$(wait_colour 130 570 "237 130 45") || fail "main screen's start button is $got"
    click 270 570
    got=$(wait_colour 150 650 "238 132 46") || fail "mode selection's start button is $got"
    click 270 650
    wait_log "scene loaded: Scenes/BattleScene" || fail "the mode selection did not start a match"
    # The pairing page's 开始对战, then 放弃 on the skill trial.
    got=$(wait_colour 160 735 "238 130 45") || fail "pairing page's button is $got"
    click 270 735
    got=$(wait_colour 230 668 "142 142 149") || fail "skill trial's 放弃 is $got"
    click 270 668
    sleep 1
    # This deal (seed 5) has an engineer on the left; it reaches the camp beside it.
    click 118 612
    wait_log "上面的人物是GongBing" || fail "tapping the engineer lifted no engineer"
    grep -q "可走的点数量2" "$tmp/game.log" || fail "the engineer's reach is not 2 points"
    sleep 0.5
    click 193 570
    wait_log "走向目标棋盘点x:1 y:7" || fail "the engineer did not move to the camp"
    # The skill cards: the right one.
    got=$(wait_colour 380 460 "247 236 210") || fail "no skill cards: $got"
    click 440 350
    wait_log "使用了技能" || fail "the chosen skill was not used"
    wait_log "敌人点击了棋盘点" || fail "the opponent did not move"
    for _ in $(seq 100); do
        [ "$(grep -c "技能效果" "$tmp/game.log")" -ge 2 ] && break
        sleep 0.2
    done
    [ "$(grep -c "技能效果" "$tmp/game.log")" -ge 2 ] || fail "the opponent used no skill"

    wait_still
    # A pixel wider and back: the window is drawn whole again.
    timeout 5 xdotool windowsize --sync "$wid" $((WIDTH + 1)) "$HEIGHT" || fail "cannot resize"
    sleep 0.5
    timeout 5 xdotool windowsize --sync "$wid" "$WIDTH" "$HEIGHT" || fail "cannot resize back"
    sleep 1
    capture redrawn
    local d
    d=$(differ still redrawn)
    [ "$d" = 0 ] || {
        cp "$tmp/still.png" "/tmp/journey-$renderer-still.png"
        cp "$tmp/redrawn.png" "/tmp/journey-$renderer-redrawn.png"
        fail "$renderer: the still screen differs from a full redraw in $d pixels (kept in /tmp/journey-$renderer-*.png)"
    }
    kill -0 "$game_pid" 2>/dev/null || fail "the game exited early"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null
    game_pid=""
}

journey software
journey opengl SDL_RENDER_DRIVER=opengl
echo "PASS"
