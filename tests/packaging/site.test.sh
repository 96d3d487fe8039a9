#!/usr/bin/env bash
# make site: the page to put online, from a web build of its own. Its build names the commit the
# tree is (never the test builds' "test"); the folder holds exactly the files its list names, at
# their sizes and sums; the zip holds that folder; the page names its files relative to itself,
# so that any path serves it (web_app plays the same packing from a sub-path).
# Usage: bash tests/packaging/site.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it); the icons come
# from BUILD_DIR's korvelin-icon. Exits 77 (skipped) without emscripten; with CI=true a skip is a
# failure.
set -uo pipefail
test_name="site test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../lib/testkit.sh"
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
need emcc node git sha256sum

NATIVE_BUILD=$build make -C "$src" --no-print-directory site SITE="$work/site" JOBS="$(nproc)" \
  >"$work/make.log" 2>&1 || { tail -20 "$work/make.log"; fail "make site failed"; }
tail -1 "$work/make.log"
site=$work/site/korvelin
{ [ -f "$site/index.html" ] && [ -f "$work/site/korvelin-site.zip" ]; } || fail "no folder or no zip"

# The build: the commit, "-modified" after it when tracked files differ from it.
want=$(git -C "$src" rev-parse --short=12 HEAD) || fail "git names no commit in $src"
[ -z "$(git -C "$src" status --porcelain --untracked-files=no)" ] || want+=-modified
for file in korvelin-constants.js korvelin-site.js; do
  grep -q "$want" "$site/$file" || fault "$file does not name the build $want: $(grep -i build "$site/$file" | head -2)"
done
grep -q "'test'\|\"test\"" "$site/korvelin-constants.js" "$site/korvelin-site.js" &&
  fault "the site names the test builds' id"

# Exactly the listed files, at their sizes and sums; the list itself beside them.
list=$site/korvelin-files.txt
(cd "$site" && find . -type f ! -name korvelin-files.txt | sed 's|^\./||' | sort) >"$work/present"
awk '{ print $3 }' "$list" | sort >"$work/listed"
diff -u "$work/listed" "$work/present" || fault "the folder's files are not the listed ones"
(cd "$site" && awk '{ print $2 "  " $3 }' korvelin-files.txt | sha256sum --quiet -c -) ||
  fault "a file's sum is not the listed one"
while read -r size _ path; do
  [ "$(stat -c %s "$site/$path")" = "$size" ] || fault "$path is not $size bytes"
done <"$list"
for file in index.html korvelin.wasm korvelin.js korvelin-worker.js korvelin-site.js korvelin.webmanifest; do
  grep -q "  $file\$" "$list" || fault "$file is not in the site"
done

# The zip holds the folder, as it is.
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$work/site/korvelin-site.zip") || fault "the zip cannot be read"
diff -r "$site" "$work/unzipped/korvelin" >/dev/null || fault "the zip's folder differs from the site's"

# Nothing named from the server's root: a site under any path finds its files.
if grep -nE "(src|href)=\"/|\"(src|start_url|scope|id)\": \"/" "$site/index.html" "$site/korvelin.webmanifest"; then
  fault "the page names a file from the server's root"
fi
finish "$(tail -1 "$work/make.log")"
