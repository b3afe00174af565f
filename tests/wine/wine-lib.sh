# Helpers for the Wine test scripts: a work folder, pids stopped on exit,
# and small assertions that print what failed. Source it, then call `finish`.
set -uo pipefail

if [ -z "${WINEPREFIX:-}" ]; then
  echo "run Wine tests through tests/wine/wine-session" >&2
  exit 1
fi

_failures=0
_pids=()
_work_dirs=()

_stop_all() {
  for pid in "${_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for dir in "${_work_dirs[@]}"; do rm -rf "$dir"; done
}
trap _stop_all EXIT

# Sets WORK to a new folder that is removed on exit.
make_work_dir() {
  WORK=$(mktemp -d /tmp/vnk-test.XXXXXX)
  _work_dirs+=("$WORK")
}

track_pid() { _pids+=("$1"); }

fail() {
  echo "FAIL: $*" >&2
  _failures=$((_failures + 1))
}

expect_ok() {
  local what=$1
  shift
  "$@" || fail "$what (command failed: $*)"
}

# Waits for a background process (at most 120 s) and sets EXIT_CODE to its
# exit code, or to "running" when it has not ended by then.
wait_exit_code() {
  local pid=$1 waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 1200 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    EXIT_CODE=running
    return
  fi
  wait "$pid"
  EXIT_CODE=$?
}

# Waits for a background process (at most 120 s) and checks its exit code.
expect_exit_code() {
  local pid=$1 want=$2
  wait_exit_code "$pid"
  if [ "$EXIT_CODE" = running ]; then
    fail "process $pid still running"
  elif [ "$EXIT_CODE" -ne "$want" ]; then
    fail "exit code $EXIT_CODE, expected $want"
  fi
}

finish() {
  if [ $_failures -eq 0 ]; then echo "ok"; exit 0; fi
  exit 1
}
