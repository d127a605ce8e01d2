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

# Another program's database with a write-ahead log not merged yet (its
# writer was killed): refused, and the file, its -wal and its -shm are left
# byte for byte. Needs the sqlite3 tool to make one; skipped without it.
if command -v sqlite3 >/dev/null; then
  mkdir -p "$tmp/walprof"
  mkfifo "$tmp/walprof/in" "$tmp/walprof/out"
  sqlite3 "$tmp/walprof/other.db" <"$tmp/walprof/in" >"$tmp/walprof/out" 2>&1 &
  writer=$!
  exec 3>"$tmp/walprof/in"
  echo "PRAGMA journal_mode=WAL; CREATE TABLE highscores (name TEXT, score INTEGER);" >&3
  printf "INSERT INTO highscores VALUES ('ann', 5000);\n.print ready\n" >&3
  exec 4<"$tmp/walprof/out"
  # (a guard against a tool that never answers, not a wait for time to pass)
  while read -r -t 60 line <&4 && [ "$line" != ready ]; do :; done
  kill -9 "$writer"
  wait "$writer" 2>/dev/null
  exec 3>&- 4<&-
  sums() { for f in other.db other.db-wal other.db-shm; do
    [ -f "$tmp/walprof/$f" ] && cksum <"$tmp/walprof/$f" || echo "no $f"; done; }
  before=$(sums)
  expect_one_line 2 "$tmp/walprof/other.db: not a preference store" -- \
    --headless --frames 1 --profile "$tmp/walprof/other.db"
  if [ "$(sums)" != "$before" ] || grep -q "no other.db-wal" <<<"$before"; then
    echo "FAIL: a refused profile with a pending log was changed (or no log was left to test)"
    printf 'before:\n%s\nafter:\n%s\n' "$before" "$(sums)"
    failed=1
  fi
else
  echo "SKIP: no sqlite3 tool: the refused profile with a pending log"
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

# Files that are not what they claim: each is one line naming it and exit 2,
# never an abort (a link to itself, names longer than a file name may be, a
# loop of links) nor a hang (a FIFO) nor a read without end (/dev/zero).
long=$(printf 'n%.0s' $(seq 300))
ln -s "$tmp/self.json" "$tmp/self.json"
ln -s "$tmp/loop-b" "$tmp/loop-a"
ln -s "$tmp/loop-a" "$tmp/loop-b"
mkfifo "$tmp/fifo.json"
head -c 2000000 /dev/zero | tr '\0' ' ' >"$tmp/big.json"
printf 'x' >"$tmp/plain-file"
expect_one_line 2 "$tmp/self.json: cannot be read: Too many levels of symbolic links" -- \
  --headless --frames 1 --settings "$tmp/self.json"
expect_one_line 2 "$tmp/$long.json: cannot be read: File name too long" -- \
  --headless --frames 1 --settings "$tmp/$long.json"
expect_one_line 2 "data directory $tmp/$long cannot be read: File name too long" -- \
  --headless --frames 1 --data "$tmp/$long" --profile "$tmp/p.db"
expect_one_line 2 "data directory $tmp/loop-a cannot be read: Too many levels of symbolic links" -- \
  --headless --frames 1 --data "$tmp/loop-a" --profile "$tmp/p.db"
expect_one_line 2 "data directory $tmp/plain-file is not a directory" -- \
  --headless --frames 1 --data "$tmp/plain-file" --profile "$tmp/p.db"
expect_one_line 2 "$tmp/fifo.json: not a regular file" -- --headless --frames 1 --settings "$tmp/fifo.json"
expect_one_line 2 "/dev/zero: not a regular file" -- --headless --frames 1 --settings /dev/zero
expect_one_line 2 "$tmp/big.json: 2000000 bytes, more than a settings file may be (1048576)" -- \
  --headless --frames 1 --settings "$tmp/big.json"
# The default settings file is no different.
mkdir -p "$tmp/config/junqi"
ln -s "$tmp/config/junqi/settings.json" "$tmp/config/junqi/settings.json"
expect_one_line 2 "$tmp/config/junqi/settings.json: cannot be read: Too many levels" -- \
  --headless --frames 1 --profile "$tmp/p.db"
rm "$tmp/config/junqi/settings.json"
TMPDIR=$tmp/no-such-dir expect_one_line 2 "soak: no scratch directory for its profile in $tmp/no-such-dir" -- \
  --soak 1

# Clear errors: strict numbers, no empty values, short echoes, a CA file
# that is one. A bad flag is one line, then the usage.
expect_usage() {
  local text=$1 out got
  shift 2
  out=$("$junqi" "$@" 2>&1)
  got=$?
  if [ "$got" -ne 2 ] || [ "$(head -1 <<<"$out")" != "junqi: $text" ] || ! grep -qF "Usage:" <<<"$out"; then
    echo "FAIL: junqi $*: expected exit 2 and \"junqi: $text\", got exit $got:"
    head -3 <<<"$out" | sed 's/^/  | /'
    failed=1
  fi
}
expect_usage '--seed needs a non-negative integer, got " -1"' -- --headless --frames 1 --seed " -1"
expect_usage '--seed needs a non-negative integer, got "+5"' -- --headless --frames 1 --seed "+5"
expect_usage '--frames needs a non-negative integer, got " 5"' -- --headless --frames " 5"
for flag in --scene --data --script --screenshot --clock --profile --settings; do
  expect_usage "$flag needs a value, got an empty one" -- --headless --frames 1 "$flag" ""
done
printf '{"fontFile": "%s"}' "$(head -c 1000000 /dev/zero | tr '\0' 'f')" >"$tmp/font.json"
expect_one_line 2 "\"fontFile\" is 1000000 bytes long, more than 4095" -- \
  --headless --frames 1 --settings "$tmp/font.json"
if [ "$("$junqi" --headless --frames 1 --settings "$tmp/font.json" 2>&1 | wc -c)" -gt 400 ]; then
  echo "FAIL: a long fontFile value is echoed whole"
  failed=1
fi
mkdir -p "$tmp/ca-dir"
printf 'not a certificate\n' >"$tmp/ca.txt"
for ca in "$tmp/ca-dir:is not a regular file" "$tmp/ca.txt:holds no PEM certificate"; do
  printf '{"caFile": "%s"}' "${ca%%:*}" >"$tmp/ca.json"
  expect_one_line 2 "\"caFile\" ${ca#*:}: ${ca%%:*}" -- --headless --frames 1 --settings "$tmp/ca.json"
done
# Unknown and repeated keys run, with one warning naming each.
printf '{"webTimeOutSeconds": 5, "seed": 1, "seed": 2}' >"$tmp/typo.json"
out=$("$junqi" --headless --frames 1 --settings "$tmp/typo.json" --profile "$tmp/p.db" 2>&1)
if [ "$(grep -c 'unknown key "webTimeOutSeconds" is ignored' <<<"$out")" != 1 ] ||
  [ "$(grep -c 'key "seed" is given more than once' <<<"$out")" != 1 ]; then
  echo "FAIL: unknown and repeated settings keys are not named once each"
  sed 's/^/  | /' <<<"$out" | head -10
  failed=1
fi

# A soak that crashes leaves no scratch directory behind.
mkdir -p "$tmp/soak-tmp"
mkfifo "$tmp/soak-out"
TMPDIR=$tmp/soak-tmp "$junqi" --soak 1000 --seed 2 >"$tmp/soak-out" 2>/dev/null &
soak=$!
read -r _ <"$tmp/soak-out" # its first line: the scratch profile is in use
kill -SEGV "$soak"
wait "$soak" 2>/dev/null
if [ -n "$(ls -A "$tmp/soak-tmp")" ]; then
  echo "FAIL: a crashed soak left $(ls "$tmp/soak-tmp") behind"
  failed=1
fi

# A full purse takes what fits: the soak's checker counts saturated gold as paid.
printf 'frames 102\npref-int gold 2147483647\n' >"$tmp/full-purse.txt"
"$junqi" --headless --script "$tmp/full-purse.txt" --profile "$tmp/rich.db" >/dev/null 2>&1
if ! out=$("$junqi" --soak 2 --seed 2 --profile "$tmp/rich.db" 2>&1); then
  echo "FAIL: a soak on a full purse reports a fault"
  grep "soak:" <<<"$out" | head -3 | sed 's/^/  | /'
  failed=1
fi

# The log is a file of the user's state directory, rotated by size.
if [ ! -s "$tmp/state/junqi/junqi.log" ]; then
  echo "FAIL: no log at $tmp/state/junqi/junqi.log"
  failed=1
fi

exit $failed
