// The type check of the site's JavaScript (ctest web.types): TypeScript (pinned in
// package-lock.json) runs `tsc --noEmit --checkJs` over
// - the page's rooms (src/platform/web/site/tsconfig.json), together with the C++'s side of
//   the page: every EM_JS function of src/platform/web/ and src/app/web_* made into a
//   JavaScript function of its own, checked against the page's GobblerPage, and every function
//   the game exports (EMSCRIPTEN_KEEPALIVE gobbler_NAME) called as game.js's GameInput says it
//   is called. A misspelt name on either side of the language's edge is an error here, not a
//   silent 0 in the browser;
// - the service worker, in a worker's scope, with the BUILD the build writes above it;
// - the site's Node scripts and the browser tests (tsconfig.json here).
//
// node type_check.mjs   (exit 1 with tsc's words when anything fails to check)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const site = path.join(repo, 'src/platform/web/site');
const tsc = path.join(here, 'node_modules/typescript/bin/tsc');

/** The C++ files that speak to the page. */
function cppFiles() {
  const platform = path.join(repo, 'src/platform/web');
  const app = path.join(repo, 'src/app');
  return [
    ...fs.readdirSync(platform).filter((name) => name.endsWith('.cpp')).map((name) => path.join(platform, name)),
    ...fs.readdirSync(app).filter((name) => /^web_.*\.cpp$/.test(name)).map((name) => path.join(app, name)),
  ].sort();
}

/**
 * The text from `open` (an opening bracket at `at`) to its closing bracket, without them.
 * @param {string} text
 * @param {number} at
 * @param {string} where  for the error
 */
function bracketed(text, at, where) {
  const closing = /** @type {Record<string, string>} */ ({ '(': ')', '{': '}' })[text.charAt(at)];
  if (!closing) throw new Error(`${where}: expected ( or { at "${text.slice(at, at + 20)}"`);
  let depth = 0;
  for (let i = at; i < text.length; ++i) {
    if (text[i] === text[at]) ++depth;
    else if (text[i] === closing && --depth === 0) return { inside: text.slice(at + 1, i), end: i + 1 };
  }
  throw new Error(`${where}: no closing ${closing}`);
}

/**
 * C parameters "const char* name, int size" as JavaScript ones: every C value is a number in
 * the page (a pointer too).
 * @param {string} parameters
 */
const jsParameters = (parameters) => parameters.split(',').map((parameter) => parameter.trim()).filter(Boolean)
  .map((parameter) => {
    const name = parameter.match(/(\w+)$/)?.[1];
    if (!name) throw new Error(`no name in the parameter "${parameter}"`);
    return name;
  });

/**
 * Each EM_JS and EM_ASYNC_JS function of a C++ file as a checked JavaScript function.
 * @param {string} file
 */
function emJsFunctions(file) {
  const text = fs.readFileSync(file, 'utf8');
  const where = path.relative(repo, file);
  const functions = [];
  for (const match of text.matchAll(/\bEM_(ASYNC_)?JS\(\s*([^,]+?)\s*,\s*(\w+)\s*,\s*/g)) {
    const [, async, returns = '', name = ''] = match;
    const parameters = bracketed(text, (match.index ?? 0) + match[0].length, `${where}: ${name}`);
    const bodyAt = text.indexOf('{', parameters.end);
    const body = bracketed(text, bodyAt, `${where}: ${name}`);
    const names = jsParameters(parameters.inside);
    const types = names.map((parameter) => ` * @param {number} ${parameter}\n`).join('');
    const result = returns === 'void' ? 'void' : 'number';
    functions.push(`// ${name} of ${where}\n/**\n${types} * @returns {${async ? `Promise<${result}>` : result}}\n */\n` +
                   `export ${async ? 'async ' : ''}function ${name}(${names.join(', ')}) {${body.inside}}\n`);
  }
  return functions;
}

/**
 * Each function the game exports to the page, called with the C++'s arguments: `gobbler_NAME`
 * with its C return type.
 * @param {string} file
 */
function exportedCalls(file) {
  const text = fs.readFileSync(file, 'utf8');
  return [...text.matchAll(/EMSCRIPTEN_KEEPALIVE\s+(\w+)\s+gobbler_(\w+)\s*\(([^)]*)\)/g)].map(([, returns, name = '', parameters = '']) => {
    const call = `input.${name}(${jsParameters(parameters).map(() => '0').join(', ')})`;
    return { name, line: returns === 'void' ? `${call};\n` : `/** @type {number} */ (${call});\n` };
  });
}

/**
 * tsc's words, with each line about a generated file naming the C++ it was made from.
 * @param {string} output
 */
function explained(output) {
  const prefix = `${path.relative(repo, scratch)}/`;
  return output.split('\n').map((line) => {
    if (!line.startsWith(prefix)) return line;
    const [, file = '', row = '0'] = line.slice(prefix.length).match(/^([\w.]+)\((\d+),/) ?? [];
    const source = fs.readFileSync(path.join(scratch, file), 'utf8').split('\n').slice(0, Number(row)).reverse()
      .find((text) => text.startsWith('// '));
    return `generated ${line.slice(prefix.length)}${source ? ` [${source.slice(3)}]` : ''}`;
  }).join('\n');
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'gobbler-types-'));
try {
  const functions = cppFiles().flatMap(emJsFunctions);
  const calls = cppFiles().flatMap(exportedCalls);
  if (functions.length === 0 || calls.length === 0) throw new Error('found no EM_JS function or no export in the C++');
  const pagePath = JSON.stringify(path.join(site, 'page.js'));
  const gamePath = JSON.stringify(path.join(site, 'game.js'));
  // Emscripten's runtime, as much of it as the EM_JS functions use.
  fs.writeFileSync(path.join(scratch, 'runtime.d.ts'), `
declare function UTF8ToString(pointer: number): string;
declare function stringToUTF8(text: string, pointer: number, size: number): void;
declare function lengthBytesUTF8(text: string): number;
declare const HEAPU32: Uint32Array;
declare const HEAP16: Int16Array;
declare const GobblerPage: typeof import(${pagePath}).GobblerPage;
`);
  fs.writeFileSync(path.join(scratch, 'em_js.js'), functions.join('\n'));
  fs.writeFileSync(path.join(scratch, 'exports.js'), `// the game's exports (web_input.cpp) beside game.js's GameInput
/** @type {import(${gamePath}).GameInput} */
const input = /** @type {any} */ (null);
${calls.map((call) => call.line).join('')}
/** Every input function of game.js's is one the game exports. @type {Record<keyof import(${gamePath}).GameInput, true>} */
export const exported = { ${calls.map((call) => `${call.name}: true`).join(', ')} };
`);
  // The page's own project, with the generated files beside its rooms.
  fs.writeFileSync(path.join(scratch, 'tsconfig.json'), JSON.stringify({
    extends: path.join(site, 'tsconfig.json'),
    include: [path.join(site, '*.js'), path.join(site, '*.d.ts'), path.join(scratch, '*.js'), path.join(scratch, '*.d.ts')],
    exclude: [path.join(site, 'service-worker.js')],
  }));
  fs.mkdirSync(path.join(scratch, 'worker'));
  fs.writeFileSync(path.join(scratch, 'worker/build.d.ts'), 'declare const BUILD: { version: string; files: string[] };\n');
  fs.writeFileSync(path.join(scratch, 'worker/tsconfig.json'), JSON.stringify({
    extends: path.join(site, 'tsconfig.json'),
    compilerOptions: { lib: ['es2022', 'webworker'] },
    include: [path.join(site, 'service-worker.js'), path.join(scratch, 'worker/build.d.ts')],
    exclude: [],
  }));
  /** @type {[string, string][]} each project, and what it checks */
  const projects = [
    [path.join(scratch, 'tsconfig.json'), 'the page, its calls from the C++ and the game\'s exports'],
    [path.join(scratch, 'worker/tsconfig.json'), 'the service worker'],
    [path.join(here, 'tsconfig.json'), 'the Node scripts and the browser tests'],
  ];
  let failed = false;
  for (const [project, what] of projects) {
    try {
      execFileSync(process.execPath, [tsc, '--project', project, '--pretty', 'false'], { cwd: repo, encoding: 'utf8', stdio: 'pipe' });
      console.log(`ok: ${what}`);
    } catch (error) {
      failed = true;
      console.error(explained(/** @type {{ stdout?: string }} */ (error).stdout ?? String(error)));
    }
  }
  if (failed) {
    console.error(`The generated files are kept in ${scratch}`);
    process.exit(1);
  }
  fs.rmSync(scratch, { recursive: true, force: true });
} catch (error) {
  console.error(`type_check: ${error instanceof Error ? error.message : error}`);
  process.exit(1);
}
