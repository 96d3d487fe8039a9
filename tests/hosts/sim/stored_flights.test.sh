#!/usr/bin/env bash
# The stored flights (tests/flights/, README.md there) replayed by the native korvelin-sim: each
# ends with the very closing line its end line keeps, or the test fails naming the first that
# does not; edited copies of them (their inputs changed, the end line kept) are each found, in
# one line and status 1 with --verify. A change that fails this is a change to the game: see
# HACKING.md, Stored flights.
# Usage: stored_flights.test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
test_name="stored flights test"
# shellcheck source=tests/lib/stored_flights.sh
source "$(dirname "$0")/../../lib/stored_flights.sh"
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
[ -x "$build/korvelin-sim" ] || fail "$build/korvelin-sim was not built"

replay_stored_flights "$build/korvelin-sim" "$src"
find_edited_flights "$build/korvelin-sim" "$src"
finish
