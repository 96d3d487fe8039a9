// Lists a built site's files, once every other file of it is made (tools/build_web.sh runs this
// last), for the page's service worker and for whoever puts the site online:
//   korvelin-site.js    the build, a digest of every file, and each file's path and SHA-256:
//                       korvelin-worker.js caches exactly these under a name of the build and the
//                       digest, and takes a file only when its sum is the one listed
//   korvelin-files.txt  a line a file, "BYTES  SHA256  PATH", korvelin-site.js too, for checking
//                       the site once it is online (README.md says how)
// The build is the one korvelin-constants.js names, which the build writes from the C++.
// Usage: node tools/site_files.mjs SITE_DIR; exits 1 with one line when it cannot.
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, renameSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

export const kWorkerList = 'korvelin-site.js';
export const kFilesList = 'korvelin-files.txt';

/// Every file under `dir` but `left`, as [path with '/', bytes, sha256], sorted by path.
export function siteFiles(dir, left) {
  const out = [];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const full = join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.isFile()) {
        const path = relative(dir, full).split(sep).join('/');
        if (left.includes(path)) continue;
        const bytes = readFileSync(full);
        out.push([path, bytes.length, createHash('sha256').update(bytes).digest('hex')]);
      }
    }
  };
  walk(dir);
  return out.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}

/// Writes `text` to `file` whole or not at all.
function writeWhole(file, text) {
  writeFileSync(`${file}.part`, text);
  renameSync(`${file}.part`, file);
}

/// Writes both lists of the site in `dir`; returns { build, digest, files }.
export async function listSite(dir) {
  const { kBuildId } = await import(pathToFileURL(join(dir, 'korvelin-constants.js')).href);
  const lines = (files) => files.map(([path, bytes, sha256]) => `${bytes}  ${sha256}  ${path}\n`).join('');
  const files = siteFiles(dir, [kWorkerList, kFilesList]);
  const digest = createHash('sha256').update(lines(files)).digest('hex');
  const listed = files.map(([path, , sha256]) => `  ${JSON.stringify({ path, sha256 })}`).join(',\n');
  writeWhole(join(dir, kWorkerList),
             '// The site as korvelin-worker.js caches it: written by tools/site_files.mjs as the site is made.\n' +
             `self.korvelinSite = {\n build: ${JSON.stringify(kBuildId)},\n digest: ${JSON.stringify(digest)},\n` +
             ` files: [\n${listed},\n ],\n};\n`);
  const all = siteFiles(dir, [kFilesList]);
  writeWhole(join(dir, kFilesList), lines(all));
  return { build: kBuildId, digest, files: all };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const dir = process.argv[2];
  if (!dir) {
    console.error('usage: node tools/site_files.mjs SITE_DIR');
    process.exit(2);
  }
  try {
    const { build, files } = await listSite(dir);
    const total = files.reduce((sum, [, bytes]) => sum + bytes, 0);
    console.log(`site ${dir}: build ${build}, ${files.length} files, ${total} bytes`);
  } catch (e) {
    console.error(`site_files: ${dir}: ${e.message}`);
    process.exit(1);
  }
}
