#!/usr/bin/env bash
# --selfplay through the real program: the same arguments print the same
# table whatever --jobs says, --csv writes one row per match, and bad values
# stop with a message before anything is played.
set -uo pipefail
junqi=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

"$junqi" --selfplay 40 --seed 3 --player greedy --opponent hard --csv "$tmp/one.csv" >"$tmp/one.txt" 2>/dev/null ||
  fail "a self-play run exited $?"
"$junqi" --selfplay 40 --seed 3 --player greedy --opponent hard --jobs 3 --csv "$tmp/three.csv" \
  >"$tmp/three.txt" 2>/dev/null || fail "a self-play run on three jobs exited $?"
head -1 "$tmp/one.txt" | grep -q '^selfplay: 40 matches, player greedy, opponent hard, seed 3' ||
  fail "the table does not say what was played: $(head -1 "$tmp/one.txt")"
cmp -s "$tmp/one.txt" "$tmp/three.txt" || fail "the table differs between --jobs 1 and --jobs 3"
cmp -s "$tmp/one.csv" "$tmp/three.csv" || fail "the csv differs between --jobs 1 and --jobs 3"
[ "$(wc -l <"$tmp/one.csv")" -eq 41 ] || fail "the csv has not one row per match"
head -1 "$tmp/one.csv" | grep -q '^seed,winner,moves' || fail "the csv header is $(head -1 "$tmp/one.csv")"
tail -n +2 "$tmp/one.csv" | grep -vqE '^[0-9]+,(player|opponent|none),[0-9]+,' &&
  fail "a csv row is malformed"

# expect CODE TEXT ARGS...: exits with CODE and says TEXT, playing nothing.
expect() {
  local code=$1 text=$2
  shift 2
  local out got
  out=$("$junqi" "$@" 2>&1)
  got=$?
  if [ "$got" -ne "$code" ] || ! grep -qF -- "$text" <<<"$out" || grep -q '^selfplay:' <<<"$out"; then
    fail "junqi $*: expected exit $code and \"$text\", got exit $got: $(head -3 <<<"$out")"
  fi
}
expect 2 '--player needs one of random, greedy, hard, master, got "expert"' --selfplay 5 --player expert
expect 2 '--jobs needs at least 1' --selfplay 5 --jobs 0
expect 2 '--jobs goes with --selfplay' --headless --frames 1 --jobs 2
expect 2 '--no-skills goes with --selfplay' --headless --frames 1 --no-skills
expect 1 "cannot write $tmp/missing/out.csv" --selfplay 2 --csv "$tmp/missing/out.csv"
exit $failed
