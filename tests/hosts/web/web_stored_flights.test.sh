#!/usr/bin/env bash
# The stored flights (tests/flights/, README.md there) replayed by korvelin-sim built to
# WebAssembly, under Node: each ends with the very closing line its end line keeps, or the test
# fails naming the first that does not; edited copies of them are each found, as natively
# (stored_flights.test.sh).
# Usage: web_stored_flights.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test
# sets it), else SOURCE_DIR/build-web. Exits 77 (skipped) without it; with CI=true a skip is a
# failure.
set -uo pipefail
test_name="web stored flights test"
# shellcheck source=tests/lib/stored_flights.sh
source "$(dirname "$0")/../../lib/stored_flights.sh"
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need node
{ [ -x "$web/korvelin-sim" ] && [ -f "$web/korvelin-sim.wasm" ]; } || skip "$web/korvelin-sim was not built (make web)"

replay_stored_flights "$web/korvelin-sim" "$src"
find_edited_flights "$web/korvelin-sim" "$src"
finish
