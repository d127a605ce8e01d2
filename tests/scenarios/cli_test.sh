#!/usr/bin/env bash
# The command line of the game: help, bad flags, bad settings and bad tables
# stop the start with one line and exit code 2; nothing is left half-written.
set -uo pipefail
junqi=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state
failed=0

# expect CODE TEXT -- ARGS...: the run exits with CODE and prints TEXT.
expect() {
  local code=$1 text=$2
  shift 3
  local out
  out=$("$junqi" "$@" 2>&1)
  local got=$?
  if [ "$got" -ne "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: junqi $*"
    echo "  expected exit $code and \"$text\", got exit $got:"
    sed 's/^/  | /' <<<"$out" | head -20
    failed=1
  fi
}

expect 0 "--headless" -- --help
expect 2 "unknown option --bogus" -- --bogus
expect 2 "--seed needs a non-negative integer" -- --headless --seed abc
expect 2 "--frames needs a value" -- --headless --frames
expect 2 "--clock needs" -- --headless --clock "tomorrow"
expect 2 "does not exist" -- --headless --settings "$tmp/none.json"

printf '{"windowWidth": "wide"}' >"$tmp/bad.json"
expect 2 "\"windowWidth\"" -- --headless --settings "$tmp/bad.json" --frames 1
printf '{not json' >"$tmp/broken.json"
expect 2 "broken.json" -- --headless --settings "$tmp/broken.json" --frames 1

# Identity keys and endpoint addresses of the wrong form stop the start, naming
# the key; a second settings file overrides the first one's keys.
printf '{"appId": "0A1B2C3D4E5F60718293A4B5"}' >"$tmp/appid.json"
expect 2 "\"appId\"" -- --headless --settings "$tmp/appid.json" --frames 1
printf '{"remoteSwitchBaseUrl": "http://cdn.example.com"}' >"$tmp/plain.json"
expect 2 "must use https://" -- --headless --settings "$tmp/plain.json" --frames 1
printf '{"identityCheckBaseUrl": "http://id.example.com"}' >"$tmp/plain-id.json"
expect 2 "\"identityCheckBaseUrl\" must use https://" -- --headless --settings "$tmp/plain-id.json" --frames 1
printf '{"remoteSwitchBaseUrl": "https://cdn.example.com"}' >"$tmp/good.json"
expect 2 "\"appId\"" -- --headless --settings "$tmp/good.json" --settings "$tmp/appid.json" --frames 1

expect 2 "unknown scene \"Scenes/Nope\"" -- --headless --scene Scenes/Nope --profile "$tmp/p.db"

# A malformed table in a data directory searched first stops the start,
# naming the file.
mkdir -p "$tmp/data1/Jsons"
printf '{"layout": [1, 2' >"$tmp/data1/Jsons/layout.json"
expect 2 "layout" -- --headless --data "$tmp/data1" --frames 1 --profile "$tmp/p.db"

expect 2 "cannot read scenario file" -- --headless --script "$tmp" --profile "$tmp/p.db"
expect 2 "cannot read scenario file" -- --headless --script "$tmp/none.txt" --profile "$tmp/p.db"

expect 2 "--soak needs a non-negative integer" -- --headless --soak many
# A short soak: whole matches from the loading screen, on a scratch profile.
expect 0 "soak: 2 matches sound" -- --headless --soak 2 --seed 8
test ! -e "$tmp/data/junqi/profile.db" || { echo "FAIL: the soak wrote the player's profile"; failed=1; }
expect 2 "--soak-draw goes with --soak" -- --headless --soak-draw 3
# Drawn off screen now and then, as a window would: the renderer's caches under a soak.
expect 0 "soak: 1 matches sound" -- --headless --soak 1 --seed 8 --soak-draw 600

expect 0 "" -- --headless --frames 3 --profile "$tmp/p.db"
expect 0 "Status Text \"未点击\"" -- --headless --scene Test/ScenarioScene --frames 2 --dump-tree --profile "$tmp/p.db"

exit $failed
