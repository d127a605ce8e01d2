#!/usr/bin/env bash
# Plays one scenario file in a private home, with a fresh profile.
# Directives in the file's comments:
#   #! args: ARGS         extra command line arguments (e.g. --seed 3)
#   #! settings: JSON     the settings file to use
#   #! fails: LINE: MSG   the run must fail with FILE:LINE: MSG
#   #! prints: TEXT       the output must contain TEXT (may repeat)
#   #! omits: TEXT        the output must not contain TEXT (may repeat)
#   #! ops: CONFIG        start junqi-ops with CONFIG (relative to the scenario's
#                         folder; "default" is the shipped one) on a free
#                         loopback port and point the game at it
set -uo pipefail
junqi=$1
file=$2
ops=${3:-}
tmp=$(mktemp -d)
ops_pid=
cleanup() {
  if [ -n "$ops_pid" ]; then
    kill "$ops_pid" 2>/dev/null
    wait "$ops_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state

directive() { sed -n "s/^#! $1: //p" "$file" | head -1; }
args=$(directive args)
settings=$(directive settings)
fails=$(directive fails)
ops_config=$(directive ops)

# Videos complete at once unless a scenario's own settings ask for the overlay.
printf '{"videoAdOverlay": false}\n' >"$tmp/base-settings.json"
cmd=("$junqi" --headless --script "$file" --profile "$tmp/profile.db" --seed 1
  --settings "$tmp/base-settings.json")
if [ -n "$settings" ]; then
  printf '%s\n' "$settings" >"$tmp/settings.json"
  cmd+=(--settings "$tmp/settings.json")
fi
if [ -n "$ops_config" ]; then
  if [ -z "$ops" ]; then
    echo "an ops directive needs the junqi-ops program as the third argument"
    exit 1
  fi
  if [ "$ops_config" = default ]; then
    ops_config=$(cd "$(dirname "$0")/../../data" && pwd)/junqi-ops.json
  else
    ops_config=$(cd "$(dirname "$file")" && pwd)/$ops_config
  fi
  mkfifo "$tmp/ops.fifo"
  "$ops" --config "$ops_config" --port 0 --write-game-settings "$tmp/ops.json" \
    >"$tmp/ops.fifo" 2>"$tmp/ops.log" &
  ops_pid=$!
  # The first line says it listens; the settings file is written before it.
  if ! read -r listening <"$tmp/ops.fifo"; then
    cat "$tmp/ops.log"
    echo "junqi-ops did not start"
    exit 1
  fi
  cmd+=(--settings "$tmp/ops.json")
fi
if [ -n "$args" ]; then
  eval "extra=($args)"
  cmd+=("${extra[@]}")
fi

cd "$tmp"
"${cmd[@]}" >"$tmp/out" 2>&1
code=$?

if [ -z "$fails" ]; then
  if [ $code -ne 0 ]; then
    cat "$tmp/out"
    echo "scenario failed with exit code $code"
    exit 1
  fi
  while IFS= read -r text; do
    if ! grep -qF -- "$text" "$tmp/out"; then
      cat "$tmp/out"
      echo "expected the output to contain: $text"
      exit 1
    fi
  done < <(sed -n 's/^#! prints: //p' "$file")
  while IFS= read -r text; do
    if grep -qF -- "$text" "$tmp/out"; then
      grep -F -- "$text" "$tmp/out" | head -5
      echo "expected the output not to contain: $text"
      exit 1
    fi
  done < <(sed -n 's/^#! omits: //p' "$file")
  exit 0
fi

want="$file:$fails"
if [ $code -ne 1 ]; then
  cat "$tmp/out"
  echo "expected exit code 1 with: $want"
  echo "got exit code $code"
  exit 1
fi
if ! grep -qF -- "$want" "$tmp/out"; then
  cat "$tmp/out"
  echo "expected the message: $want"
  exit 1
fi
exit 0
