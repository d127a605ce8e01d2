#!/usr/bin/env bash
# A match killed with SIGKILL after its fourth move (the opponent's second)
# is offered at the next start; 继续对局 goes on where it stood, and the same
# next player move draws the same skill cards and the same opponent move and
# skill as the same seeded match played without a break; 放弃 instead drops
# it and counts a loss. Each step is one run of the real program.
set -uo pipefail
junqi=$1
tmp=$(mktemp -d)
trap 'kill -9 $pid 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state
unset DISPLAY WAYLAND_DISPLAY
pid=0
failed=0
fail() { echo "FAIL: $*"; failed=1; }

opening='frames 102
start-match
tap /BattleCanvas/MatePage/Sure
wait 0.5
tap /BattleCanvas/SkillTrypage/Frame/Close
wait 0.5'

# The player's fifth move, tapped the same way in both runs, and its card.
fifth='tap-point 3 6
tap-point 4 6
wait 3
tap /BattleCanvas/SelectSkillPage/Skill1
wait 8'

# The match without a break.
printf '%s\nplay 4\n%s\n' "$opening" "$fifth" >"$tmp/whole.txt"
"$junqi" --headless --verbose --seed 4 --profile "$tmp/whole.db" --script "$tmp/whole.txt" \
  >"$tmp/whole.log" 2>&1 || { fail "the uninterrupted match"; grep -F "$tmp/whole.txt:" "$tmp/whole.log"; }
want_move=$(grep -o '敌人点击了棋盘点.*' "$tmp/whole.log" | sed -n 3p)
want_skills=$(grep -o '使用了技能.*' "$tmp/whole.log" | sed -n '5,6p' | tr '\n' ' ')
[ -n "$want_move" ] && [ -n "$want_skills" ] || fail "no sixth move or skills in the whole match"

# The same match killed during the player's turn after its fourth move (the
# screenshot says the run got there; the match is kept at each turn's end).
printf '%s\nplay 4\nscreenshot %s\nwait 3600\n' "$opening" "$tmp/four.png" >"$tmp/killed.txt"
"$junqi" --headless --seed 4 --profile "$tmp/left.db" --script "$tmp/killed.txt" \
  >"$tmp/killed.log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  [ -s "$tmp/four.png" ] && break
  sleep 0.05
done
[ -s "$tmp/four.png" ] || fail "the killed run never reached its fourth move"
kill -9 "$pid"
wait "$pid" 2>/dev/null
# The profile as the kill left it, journal files included, for giving up.
for f in "$tmp"/left.db*; do cp "$f" "${f/left.db/giveup.db}"; done

printf 'frames 102
expect-active /MainCanvas/ResumePage true
tap /MainCanvas/ResumePage/Frame/Continue
frames 10
expect-log 继续对局: 已恢复到保存时的局面
expect-active /BattleCanvas/MatePage false
expect-piece 3 6 YingZhang Self
%s
expect-no-errors
' "$fifth" >"$tmp/resume.txt"
"$junqi" --headless --verbose --seed 99 --profile "$tmp/left.db" --script "$tmp/resume.txt" \
  >"$tmp/resume.log" 2>&1 || { fail "the resumed run"; grep -F "$tmp/resume.txt:" "$tmp/resume.log"; }
got_move=$(grep -o '敌人点击了棋盘点.*' "$tmp/resume.log" | sed -n 1p)
got_skills=$(grep -o '使用了技能.*' "$tmp/resume.log" | sed -n '1,2p' | tr '\n' ' ')
[ "$got_move" = "$want_move" ] || fail "resumed move '$got_move', uninterrupted '$want_move'"
[ "$got_skills" = "$want_skills" ] || fail "resumed skills '$got_skills', uninterrupted '$want_skills'"

cat >"$tmp/giveup.txt" <<'END'
frames 102
expect-active /MainCanvas/ResumePage true
tap /MainCanvas/ResumePage/Frame/GiveUp
expect-text /MainCanvas/MainPage/Money/MoneyNum 0
frames 20
expect-active /MainCanvas/ResumePage false
tap /MainCanvas/MainPage/Extras/Records
wait 0.3
expect-text /MainCanvas/RecordsPage/Frame/Last/Row0/Result 负
expect-text /MainCanvas/RecordsPage/Frame/Last/Row0/Moves 4
END
"$junqi" --headless --seed 4 --profile "$tmp/giveup.db" --script "$tmp/giveup.txt" \
  >"$tmp/giveup.log" 2>&1 || { fail "giving up"; grep -F "$tmp/giveup.txt:" "$tmp/giveup.log"; }
printf 'frames 102\nexpect-active /MainCanvas/ResumePage false\n' >"$tmp/after.txt"
"$junqi" --headless --seed 4 --profile "$tmp/giveup.db" --script "$tmp/after.txt" \
  >"$tmp/after.log" 2>&1 || fail "a given-up match was offered again"

[ $failed = 0 ] && echo "ok: resumed as never left ($got_move; $got_skills), given up as a loss"
exit $failed
