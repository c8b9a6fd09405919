// The linter for the page (web/) and the npm package (npm/): eslint's
// recommended rules, nothing of style (prettier has that). Run from the
// top folder, as the test command does:
//   web/node_modules/.bin/eslint -c web/eslint.config.js web npm
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['**/node_modules/**'] },
  js.configs.recommended,
  // The page's modules run in the browser; the scheduler and the transport
  // also under node, in the npm package.
  { files: ['**/src/**/*.js'], languageOptions: { globals: { ...globals.browser } } },
  // The tests, the build and the servers run under node; the tests' page
  // steps run in the browser.
  {
    files: ['**/*.mjs', '**/test/**/*.js'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  // The engine's worker is a plain script, for a Web Worker or a node worker thread.
  {
    files: ['**/ostrel-worker.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.worker, ...globals.node } },
  },
  {
    files: ['**/sw.js'],
    languageOptions: { globals: { ...globals.serviceworker } },
  },
];
