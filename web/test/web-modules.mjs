// A package from web/node_modules for a script that lives elsewhere (npm/test,
// tools). It is found as require() would find it, then loaded with import():
// puppeteer-core is an ES module, which node 18 cannot require().
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const webPackage = join(dirname(fileURLToPath(import.meta.url)), '..', 'package.json');

export async function importFromWeb(name) {
  const module = await import(pathToFileURL(createRequire(webPackage).resolve(name)).href);
  return module.default ?? module;
}
