#!/usr/bin/env bash
# make site: the page to put online (README.md, "Putting the page online"), from a web build of
# its own whose flights and cache name the commit it was built from (never the test builds'
# "test"), and of it:
#   BUILD/korvelin/          the site: exactly the files korvelin-files.txt lists, checked
#                            against it, and the list
#   BUILD/korvelin-site.zip  that folder
# Any static host serves the folder from any path: the page names its files relative to itself,
# and its service worker's scope is the folder it stands in.
# Usage: tools/site.sh [BUILD_DIR]   (default build-site)
#        tools/site.sh --pack SITE_DIR BUILD_DIR   packs a site built already (the tests'), any build
# Exits 1 with one line when the site cannot be made.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --pack ]; then
  site=${2:?site folder}
  build=${3:?build folder}
else
  build=${1:-build-site}
  # Without the test suite the build id is the commit ("-modified" after it for a changed tree),
  # taken as CMake configures: configured again each time, for the commit of now.
  rm -f "$build/korvelin-configured"
  # The site made anew: a page file since removed from the sources must not stay behind in it,
  # listed and shipped.
  rm -rf "$build/site"
  "$root/tools/build_web.sh" "$build" -DKORVELIN_TESTS=OFF -DKORVELIN_BUILD_ID=
  site=$build/site
  id=$(sed -n "s/^export const kBuildId = '\(.*\)';$/\1/p" "$site/korvelin-constants.js")
  if [ -z "$id" ] || [ "$id" = test ]; then
    echo "site: the site's build is '${id}', not its commit: $build was configured for the tests" >&2
    exit 1
  fi
fi
list=$site/korvelin-files.txt
[ -f "$list" ] || { echo "site: $list is missing (tools/build_web.sh lists the site)" >&2; exit 1; }

out=$build/korvelin
rm -rf "$out" "$build/korvelin-site.zip"
mkdir -p "$out"
files=0 bytes=0 gzipped=0
while read -r size sum path; do
  [ -f "$site/$path" ] || { echo "site: $path is listed but not in $site" >&2; exit 1; }
  mkdir -p "$out/$(dirname "$path")"
  cp "$site/$path" "$out/$path"
  got=$(sha256sum "$out/$path")
  if [ "$(stat -c %s "$out/$path")" != "$size" ] || [ "${got%% *}" != "$sum" ]; then
    echo "site: $path is not the file $list lists (build the site again)" >&2
    exit 1
  fi
  files=$((files + 1)) bytes=$((bytes + size))
  gzipped=$((gzipped + $(gzip -9 -c "$out/$path" | wc -c)))
done <"$list"
cp "$list" "$out/"
(cd "$build" && cmake -E tar cf korvelin-site.zip --format=zip korvelin)
kib() { echo "$(((${1} + 512) / 1024)) KiB"; }
echo "site: $out, $files files and their list, $(kib "$bytes") ($(kib "$gzipped") gzipped);" \
  "$build/korvelin-site.zip, $(kib "$(stat -c %s "$build/korvelin-site.zip")")"
