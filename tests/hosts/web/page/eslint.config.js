// The lint of the page's scripts and of the JavaScript of its tests and tools (eslint, from this
// folder's lock file): the recommended rules and a few of this project's, and no hand copy of a
// value the page shares with the machine: a phase's name, or a word of the player's rules'
// answers for the mouse compared with, written out in the page's modules, where Phase and
// PlayerMouse of korvelin-constants.js name them. That module is the build's
// (KORVELIN_PAGE_CONSTANTS, else build/page/korvelin-constants.js of the source folder).
// Usage (from the source folder): tests/hosts/web/page/node_modules/.bin/eslint \
//   -c tests/hosts/web/page/eslint.config.js src/hosts/web/page tests tools
import js from '@eslint/js';
import globals from 'globals';
import { existsSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const constantsFile = process.env.KORVELIN_PAGE_CONSTANTS ?? 'build/page/korvelin-constants.js';
if (!existsSync(constantsFile)) {
  throw new Error(`${constantsFile} is missing: the build writes it (make build)`);
}
const { Phase, PlayerMouse } = await import(pathToFileURL(constantsFile).href);
const phaseNames = Object.values(Phase).join('|');
const mouseWords = Object.values(PlayerMouse).join('|');

const page = 'src/hosts/web/page';
export default [
  { ignores: ['**/node_modules/', 'build*/'] },
  js.configs.recommended,
  {
    rules: {
      'eqeqeq': 'error',
      'no-var': 'error',
      'prefer-const': 'error',
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
      'no-shadow': 'error',
    },
  },
  {
    files: [`${page}/*.js`],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser, createKorvelin: 'readonly' } },
    rules: {
      'no-restricted-syntax': ['error', {
        selector: `Literal[value=/^(${phaseNames})$/]`,
        message: "A phase's name comes from Phase of korvelin-constants.js",
      }, {
        selector: `BinaryExpression > Literal[value=/^(${mouseWords})$/]`,
        message: "The rules' word for the mouse comes from PlayerMouse of korvelin-constants.js",
      }],
    },
  },
  {
    files: [`${page}/korvelin-boot.js`],
    languageOptions: { sourceType: 'script' },
  },
  {
    // The service worker runs in a ServiceWorkerGlobalScope, a classic script.
    files: [`${page}/korvelin-worker.js`],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    // The audio worklet runs in an AudioWorkletGlobalScope.
    files: [`${page}/korvelin-audio.js`],
    languageOptions: { sourceType: 'script', globals: globals.audioWorklet },
  },
  {
    // The tests and tools run under Node and hand functions to the page.
    files: ['tests/**/*.mjs', 'tools/**/*.mjs', 'tools/**/*.cjs', 'tests/hosts/web/page/eslint.config.js'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    files: ['**/*.cjs'],
    languageOptions: { sourceType: 'commonjs' },
  },
];
