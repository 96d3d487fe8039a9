// The page's modules as the build lays them out beside korvelin-constants.js (BUILD/page), for
// the unit tests under Node: KORVELIN_PAGE names that folder, else build/page of the source folder.
import { existsSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const folder = process.env.KORVELIN_PAGE ?? new URL('../../../../build/page/', import.meta.url).pathname;
if (!existsSync(`${folder}/korvelin-constants.js`)) {
  throw new Error(`${folder}/korvelin-constants.js is missing: the build writes it (make build)`);
}

/// The page's module `name` ("korvelin-input.js").
export const pageModule = (name) => import(pathToFileURL(`${folder}/${name}`).href);
