// The page's module graph: who imports whom among web/src's modules, read
// from esbuild's metafile of the bundle (the npm packages and the styles
// are leaves, named as imported). Needs npm ci in web/ (esbuild).
//   node tools/web-graph.mjs            folder by folder, each with the
//                                       folders it imports, then one line a
//                                       module: "play/play.js -> chess/rules.js ..."
//   node tools/web-graph.mjs --folders  one line a folder: "play/ -> chess/ engine/"
//   node tools/web-graph.mjs --json     the modules as { module: [imports] }
// moduleGraph() gives the graph to a check, importCycles(graph) its cycles,
// folderGraph(graph) the folders' graph (main.js at the top is "main.js").
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..', 'web');
const src = join(web, 'src');

// A package's files count as the package: "chess.js", "@lichess-org/chessground".
function moduleName(path) {
  const at = path.lastIndexOf('node_modules/');
  if (at < 0) return path;
  const parts = path.slice(at + 'node_modules/'.length).split('/');
  return parts[0].startsWith('@') ? `${parts[0]}/${parts[1]}` : parts[0];
}

export async function moduleGraph() {
  const { build } = createRequire(join(web, 'package.json'))('esbuild');
  const { metafile } = await build({
    entryPoints: [join(src, 'main.js')],
    absWorkingDir: src,
    bundle: true,
    write: false,
    outdir: join(src, 'graph-out'),
    metafile: true,
    logLevel: 'silent',
  });
  const graph = {};
  for (const [path, input] of Object.entries(metafile.inputs)) {
    if (path.includes('node_modules/')) continue;
    const imports = input.imports.map((i) => moduleName(i.path));
    graph[path] = [...new Set(imports)].sort();
  }
  return Object.fromEntries(Object.entries(graph).sort(([a], [b]) => a.localeCompare(b)));
}

// Every cycle of imports, each once, as the list of its modules.
export function importCycles(graph) {
  const cycles = [];
  const seen = new Set();
  const walk = (path, stack) => {
    for (const next of graph[path] ?? []) {
      const at = stack.indexOf(next);
      if (at >= 0) {
        const cycle = stack.slice(at);
        const key = [...cycle].sort().join(' ');
        if (!seen.has(key)) {
          seen.add(key);
          cycles.push(cycle);
        }
      } else walk(next, [...stack, next]);
    }
  };
  for (const path of Object.keys(graph)) walk(path, [path]);
  return cycles;
}

// A module's folder ("play/"), a package's name, or main.js itself.
const folderOf = (path) => (/^[\w-]+\//.test(path) ? `${path.split('/')[0]}/` : path);
const ours = (path) => path.endsWith('.js') && !path.startsWith('.');

// { folder: [the other folders and packages its modules import] }.
export function folderGraph(graph) {
  const folders = {};
  for (const [path, imports] of Object.entries(graph)) {
    if (!ours(path)) continue;
    const set = (folders[folderOf(path)] ??= new Set());
    for (const next of imports) if (folderOf(next) !== folderOf(path)) set.add(folderOf(next));
  }
  return Object.fromEntries(Object.entries(folders).map(([f, set]) => [f, [...set].sort()]));
}

function printGraph(graph, foldersOnly) {
  const folders = folderGraph(graph);
  const width = Math.max(...Object.keys(graph).map((p) => p.length));
  for (const [folder, imports] of Object.entries(folders)) {
    const modules = Object.keys(graph).filter((p) => ours(p) && folderOf(p) === folder);
    if (foldersOnly) {
      console.log(`${folder.padEnd(10)} -> ${imports.join(' ')}`);
      continue;
    }
    console.log(`\n${folder} (${modules.length} module${modules.length === 1 ? '' : 's'}) -> ${imports.join(' ')}`);
    for (const path of modules) console.log(`  ${path.padEnd(width)} -> ${graph[path].join(' ')}`);
  }
  const cycles = importCycles(graph);
  console.log(cycles.length === 0 ? 'no import cycle' : cycles.map((c) => `cycle: ${c.join(' -> ')}`).join('\n'));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const graph = await moduleGraph();
  if (process.argv.includes('--json')) console.log(JSON.stringify(graph, null, 2));
  else printGraph(graph, process.argv.includes('--folders'));
}
