// The link: the URL's fragment holds what Analyse shows. In Analyse the
// address follows the position or game shown, so it can be copied from the
// address bar too; a game being played is no link's. A link opened (or its
// fragment changed) shows its position or game in Analyse once the engine
// is ready.
//
// What it is given: app (page/app.js), openShared(shared), Analyse's opening
// of a shared position or game, and render().
import { exportPgn } from '../chess/pgn.js';
import { readFragment, sharedOf, shareFragment } from './share.js';

export function createLink({ app, openShared, render }) {
  const fragmentShown = () => {
    const record = app.shown();
    return shareFragment(sharedOf(record.tree, record.view, exportPgn(record.tree, record.headers)));
  };
  const setHash = (hash) => history.replaceState(null, '', `${location.pathname}${location.search}${hash}`);

  let pending = Boolean(readFragment(location.hash)); // a link is opened once the engine is ready
  function showInUrl() {
    if (pending) return;
    const mode = app.state.mode;
    const wanted = mode === 'analyse' ? fragmentShown() : mode === 'play' ? '' : null;
    if (wanted === null || wanted === location.hash || (wanted === '' && !location.hash)) return;
    setHash(wanted);
  }

  // Unless what the link holds is shown already (a reload).
  async function open() {
    const shared = readFragment(location.hash);
    if (!app.engineReady) return;
    pending = false;
    if (!shared || (app.state.mode === 'analyse' && shareFragment(shared) === fragmentShown())) return;
    const opened = await openShared(shared);
    if (!opened && app.state.mode === 'analyse')
      app.say('The link’s position or game could not be opened (see below).', true);
    render();
  }
  addEventListener('hashchange', () => {
    pending = true;
    open();
  });

  app.$('copy-link').addEventListener('click', async () => {
    const fragment = fragmentShown();
    setHash(fragment);
    const url = `${location.origin}${location.pathname}${location.search}${fragment}`;
    try {
      await navigator.clipboard.writeText(url);
      app.say('The link is on the clipboard: it opens this position in Analyse, with no server.');
    } catch {
      app.say('The link is in the address bar: copy it from there.');
    }
    render();
  });

  return { showInUrl, open };
}
