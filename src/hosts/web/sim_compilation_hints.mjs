// Run after korvelin-sim.wasm is linked (src/hosts/web/CMakeLists.txt): marks the functions named
// in sim_hot_functions.txt for V8's optimising compiler from the start, in a compilationHints
// section placed before the code, which Node reads with --experimental-wasm-compilation-hints
// (BUILD/korvelin-sim passes it). Every other function keeps V8's default: compiled by the
// baseline compiler as the module loads and optimised once it has run for a while. A hot
// function so waits neither for that while nor, in the module's first calls, for the program's
// thread: its optimised code is made on V8's background threads as the program starts. Without
// the flag the section is a custom section V8 skips.
//   the section  "compilationHints", then one byte per function defined in the module: strategy
//                (bits 0-1: 0 default, 2 eager), the baseline tier (bits 2-3: 0 default), the top
//                tier (bits 4-5: 0 default, 2 optimised)
//   names        the link's symbol map (emcc --emit-symbol-map: "INDEX:NAME" a line, the index
//                counting the imported functions first); a listed name matches a function whose
//                name is the listed one or the listed one followed by its parameter list
// A listed name that names no function fails the build, so that the list follows the code.
// Usage: node sim_compilation_hints.mjs MODULE.wasm MODULE.js.symbols HOT_FUNCTIONS.txt
import { readFileSync, writeFileSync } from 'node:fs';

const [wasmFile, symbolsFile, hotFile] = process.argv.slice(2);
const sectionName = 'compilationHints';
const hotHint = 0x22;  // eager, the baseline tier by default, optimised
const defaultHint = 0x00;

// The unsigned LEB128 number at `at`: [value, the offset after it].
function readLeb(bytes, at) {
  let value = 0;
  let shift = 0;
  for (;;) {
    const byte = bytes[at++];
    value += (byte & 0x7f) * 2 ** shift;
    shift += 7;
    if (byte < 0x80) return [value, at];
  }
}
function leb(value) {
  const out = [];
  do {
    const low = value % 128;
    value = Math.floor(value / 128);
    out.push(value > 0 ? low | 0x80 : low);
  } while (value > 0);
  return out;
}
function fail(message) {
  console.error(`sim_compilation_hints: ${wasmFile}: ${message}`);
  process.exit(1);
}

const module = readFileSync(wasmFile);
if (module.readUInt32LE(0) !== 0x6d736100) fail('not a WebAssembly module');
// The sections: [id, start of the header, start of the contents, end], an old hints section left
// out so that a second run replaces it.
const sections = [];
for (let at = 8; at < module.length;) {
  const header = at;
  const id = module[at++];
  let size;
  [size, at] = readLeb(module, at);
  const section = { id, header, start: at, end: at + size };
  if (id === 0) {
    const [length, nameAt] = readLeb(module, at);
    section.name = module.toString('latin1', nameAt, nameAt + length);
  }
  if (section.name !== sectionName) sections.push(section);
  at += size;
}
const find = (id) => sections.find((s) => s.id === id) ?? fail(`no section ${id}`);

// Imported functions come first in the index space: count them (the import section's entries:
// module and field names, a kind byte, then what that kind describes).
let imported = 0;
{
  const imports = sections.find((s) => s.id === 2);
  if (imports) {
    let [count, at] = readLeb(module, imports.start);
    const skipLimits = () => {
      const flags = module[at++];
      [, at] = readLeb(module, at);
      if (flags & 1) [, at] = readLeb(module, at);
    };
    for (; count > 0; --count) {
      for (let name = 0; name < 2; ++name) {
        let length;
        [length, at] = readLeb(module, at);
        at += length;
      }
      const kind = module[at++];
      if (kind === 0) {
        [, at] = readLeb(module, at);
        ++imported;
      } else if (kind === 1) {
        ++at;
        skipLimits();
      } else if (kind === 2) {
        skipLimits();
      } else if (kind === 3) {
        at += 2;
      } else if (kind === 4) {
        ++at;
        [, at] = readLeb(module, at);
      } else {
        fail(`import of unknown kind ${kind}`);
      }
    }
  }
}
const [defined] = readLeb(module, find(3).start);

// The symbol map's names are escaped: "\28" for "(".
const names = new Map();
for (const line of readFileSync(symbolsFile, 'utf8').split('\n')) {
  const colon = line.indexOf(':');
  if (colon < 0) continue;
  const name = line.slice(colon + 1).replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  names.set(Number(line.slice(0, colon)), name);
}
const hot = readFileSync(hotFile, 'utf8').split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'));
const matched = new Set();
const hints = new Uint8Array(defined).fill(defaultHint);
for (let i = 0; i < defined; ++i) {
  const name = names.get(imported + i) ?? '';
  const listed = hot.find((h) => name === h || name.startsWith(`${h}(`));
  if (listed === undefined) continue;
  hints[i] = hotHint;
  matched.add(listed);
}
const missing = hot.filter((h) => !matched.has(h));
if (missing.length > 0) fail(`${hotFile} names functions the module does not have: ${missing.join(', ')}`);

const nameBytes = Buffer.from(sectionName, 'latin1');
const contents = [...leb(nameBytes.length), ...nameBytes, ...leb(defined), ...hints];
const section = Buffer.from([0, ...leb(contents.length), ...contents]);
const code = find(10);
// The sections as they were, the old hints section left out, the new one before the code.
const parts = [module.subarray(0, 8)];
for (const s of sections) {
  if (s === code) parts.push(section);
  parts.push(module.subarray(s.header, s.end));
}
writeFileSync(wasmFile, Buffer.concat(parts));
console.log(`sim_compilation_hints: ${hints.filter((h) => h === hotHint).length} of ${defined} functions optimised from the start`);
