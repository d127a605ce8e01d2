#!/usr/bin/env bash
# Faults found by fuzzing and fault injection, through the real program: each
# stops the start with exactly one line (naming the file) and a non-zero exit,
# and leaves the user's files as they were.
set -uo pipefail
junqi=$1
data=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state
unset DISPLAY WAYLAND_DISPLAY
failed=0

# expect CODE TEXT -- ARGS...: exits with CODE, and stdout+stderr is exactly
# one line, which contains TEXT.
expect_one_line() {
  local code=$1 text=$2
  shift 3
  local out got lines
  out=$("$junqi" "$@" 2>&1)
  got=$?
  lines=$(printf '%s' "$out" | grep -c '')
  if [ "$got" -ne "$code" ] || [ "$lines" -ne 1 ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: junqi $*"
    echo "  expected exit $code and one line with \"$text\", got exit $got and $lines lines:"
    sed 's/^/  | /' <<<"$out" | head -20
    failed=1
  fi
}

# A number beyond a double in any table aborted the game with no line of its own.
for table in layout skill task holiday; do
  mkdir -p "$tmp/big-$table/Jsons"
  cp "$data"/Jsons/*.json "$tmp/big-$table/Jsons/"
  sed -i '0,/[0-9]/s/[0-9]/1e999,&/' "$tmp/big-$table/Jsons/$table.json"
  [ "$table" = holiday ] && printf '[1e999]' >"$tmp/big-$table/Jsons/holiday.json"
  expect_one_line 2 "$tmp/big-$table/Jsons/$table.json: malformed JSON: number overflow" -- \
    --headless --frames 1 --data "$tmp/big-$table" --profile "$tmp/p.db"
done

# A profile of foreign bytes stops the start naming the path, and is left as
# it is: content and mode (also through a symlink).
mkdir -p "$tmp/prof"
printf 'x' >"$tmp/prof/garbage.db"
chmod 644 "$tmp/prof/garbage.db"
expect_one_line 2 "$tmp/prof/garbage.db: file is not a database" -- \
  --headless --frames 1 --profile "$tmp/prof/garbage.db"
printf 'my notes\n' >"$tmp/prof/notes.txt"
chmod 644 "$tmp/prof/notes.txt"
ln -s "$tmp/prof/notes.txt" "$tmp/prof/link.db"
expect_one_line 2 "$tmp/prof/link.db: file is not a database" -- \
  --headless --frames 1 --profile "$tmp/prof/link.db"
if [ "$(cat "$tmp/prof/garbage.db")" != x ] || [ "$(cat "$tmp/prof/notes.txt")" != "my notes" ] ||
  [ "$(stat -c %a "$tmp/prof/garbage.db")" != 644 ] || [ "$(stat -c %a "$tmp/prof/notes.txt")" != 644 ]; then
  echo "FAIL: a refused profile was changed"
  ls -l "$tmp/prof"
  failed=1
fi

# Only a directory the game creates for the profile is made private; one that
# was there (a home, a group's directory) keeps its mode.
mkdir -p "$tmp/group"
chmod 775 "$tmp/group"
"$junqi" --headless --frames 1 --profile "$tmp/group/p.db" >/dev/null 2>&1
"$junqi" --headless --frames 1 --profile "$tmp/made/for/it/p.db" >/dev/null 2>&1
if [ "$(stat -c %a "$tmp/group")" != 775 ] || [ "$(stat -c %a "$tmp/made/for/it")" != 700 ] ||
  [ "$(stat -c %a "$tmp/made")" != 700 ] || [ "$(stat -c %a "$tmp/group/p.db")" != 600 ]; then
  echo "FAIL: profile directory modes"
  stat -c '%a %n' "$tmp/group" "$tmp/group/p.db" "$tmp/made" "$tmp/made/for/it"
  failed=1
fi

# One game per profile: while another holds it, a second start says so.
"$junqi" --headless --frames 1 --profile "$tmp/shared.db" >/dev/null 2>&1
flock -x "$tmp/shared.db" -c "true" || { echo "FAIL: flock(1) unusable"; failed=1; }
out=$(flock -x "$tmp/shared.db" -c \
  "\"$junqi\" --headless --frames 1 --profile \"$tmp/shared.db\"" 2>&1)
code=$?
if [ "$code" -eq 0 ] || [ "$(printf '%s' "$out" | grep -c '')" -ne 1 ] ||
  ! grep -qF "the game is already running" <<<"$out"; then
  echo "FAIL: second game on a profile in use: exit $code"
  sed 's/^/  | /' <<<"$out"
  failed=1
fi
if ! "$junqi" --headless --frames 1 --profile "$tmp/shared.db" >/dev/null 2>&1; then
  echo "FAIL: the profile is not free again after the first game ended"
  failed=1
fi

# Text after the last number of a date, and a NUL with bytes after it in the settings.
expect_one_line 2 "--clock needs" -- --headless --frames 1 --clock "2026-01-01 10:00:00xyz"
printf '{"seed": 5}\0{"windowWidth": 1}' >"$tmp/nul.json"
expect_one_line 2 "$tmp/nul.json: a NUL byte at offset 11" -- --headless --frames 1 --settings "$tmp/nul.json"

# A window no system gives is named as such, not as a missing display.
printf '{"windowWidth": 100000, "windowHeight": 960}' >"$tmp/huge.json"
expect_one_line 2 "window size 100000 x 960 is out of range" -- --frames 1 --settings "$tmp/huge.json" \
  --profile "$tmp/p.db"

# The log is a file of the user's state directory, rotated by size.
if [ ! -s "$tmp/state/junqi/junqi.log" ]; then
  echo "FAIL: no log at $tmp/state/junqi/junqi.log"
  failed=1
fi

exit $failed
