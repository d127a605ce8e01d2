#!/usr/bin/env bash
# A reward of the sign-in or the wheel survives the game ending before it is
# collected: the next start offers it again (plain or doubled, as the pop-up
# does) and it is paid exactly once. Each step is one run of the real program
# on the same profile; a run that ends is a window closed or a process gone.
set -uo pipefail
junqi=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state
unset DISPLAY WAYLAND_DISPLAY
failed=0

# run NAME PROFILE: plays the scenario read from stdin on PROFILE.
run() {
  local name=$1 profile=$2 out
  cat >"$tmp/$name.txt"
  if ! out=$("$junqi" --headless --seed 4 --clock "2026-05-04 10:00:00" --profile "$profile" \
    --script "$tmp/$name.txt" 2>&1); then
    echo "FAIL: $name"
    grep -F "$tmp/$name.txt:" <<<"$out" | sed 's/^/  | /'
    failed=1
  fi
}

# The sign-in: the slot is stored as signed when the pop-up opens; the game
# ends with the pop-up open.
run sign-won "$tmp/sign.db" <<'END'
frames 102
tap /MainCanvas/MainPage/Signin
frames 20
tap /MainCanvas/SigninPage/Frame/Get
frames 20
expect-active /MainCanvas/Pop true
expect-pref signState [1,0,0,0,0,0,0]
expect-pref rewardOwed [0,200]
END
run sign-offered "$tmp/sign.db" <<'END'
frames 102
expect-active /MainCanvas/Pop true
expect-text /MainCanvas/Pop/Frame/Gift/Num 200
expect-active /MainCanvas/MainPage/Signin/RedPoint false
tap /MainCanvas/Pop/Frame/Get
expect-pref gold 200
expect-pref rewardOwed []
END
run sign-paid-once "$tmp/sign.db" <<'END'
frames 102
expect-active /MainCanvas/Pop false
expect-pref gold 200
tap /MainCanvas/MainPage/Signin
frames 20
expect-active /MainCanvas/SigninPage/Frame/Geted true
END

# The wheel: the free spin is used at the tap and the game ends during the
# spin, before the pop-up opened; the next start offers the reward, and a
# doubled collection pays twice the amount, once.
run spin-won "$tmp/spin.db" <<'END'
frames 102
tap /MainCanvas/MainPage/Turn
frames 20
tap /MainCanvas/TurnPage/Frame/Go
expect-pref freeLotteryLeftTime 0
wait 2
expect-active /MainCanvas/Pop false
END
run spin-offered "$tmp/spin.db" <<'END'
frames 102
expect-active /MainCanvas/Pop true
expect-text /MainCanvas/Pop/Frame/Gift/Num 1666
expect-active /MainCanvas/MainPage/Turn/RedPoint false
tap /MainCanvas/Pop/Frame/Double
host Pop
expect-pref gold 3332
host Pop
expect-pref gold 3332
END
run spin-paid-once "$tmp/spin.db" <<'END'
frames 102
expect-active /MainCanvas/Pop false
expect-pref gold 3332
expect-pref freeLotteryLeftTime 0
END

exit $failed
