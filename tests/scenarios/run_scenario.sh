#!/usr/bin/env bash
# Plays one scenario file in a private home, with a fresh profile.
# Directives in the file's comments:
#   #! args: ARGS         extra command line arguments (e.g. --seed 3)
#   #! settings: JSON     the settings file to use
#   #! fails: LINE: MSG   the run must fail with FILE:LINE: MSG
#   #! prints: TEXT       the output must contain TEXT (may repeat)
set -uo pipefail
junqi=$1
file=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state

directive() { sed -n "s/^#! $1: //p" "$file" | head -1; }
args=$(directive args)
settings=$(directive settings)
fails=$(directive fails)

cmd=("$junqi" --headless --script "$file" --profile "$tmp/profile.db" --seed 1)
if [ -n "$settings" ]; then
  printf '%s\n' "$settings" >"$tmp/settings.json"
  cmd+=(--settings "$tmp/settings.json")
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
