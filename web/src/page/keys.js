// Walking through the moves (the buttons under the board, ←/→/Home/End),
// Flip, the skip link, and the page's other keys. The keys act only outside a text field, and not in
// the editor, where they would act on a game not shown.
//
// What it is given: app (page/app.js), and actions, the keys' other work
// by letter (n: new game, t: take back...).
export function boardButtons(app) {
  const walk = {
    first: () => app.go(0),
    prev: () => app.go(app.node().parent ?? 0),
    next: () => app.node().children.length > 0 && app.go(app.node().children[0]),
    last: () => {
      const record = app.shown();
      app.go(
        app.state.mode === 'play' && record === app.state.game ? record.tip : record.tree.line(record.view).at(-1).id,
      );
    },
  };
  for (const [name, fn] of Object.entries(walk)) app.$(`nav-${name}`).addEventListener('click', fn);
  const flip = () => {
    app.state.orientation = app.state.orientation === 'w' ? 'b' : 'w';
    app.changed();
  };
  app.$('flip').addEventListener('click', flip);
  // The skip link focuses the move box without touching the address (which
  // holds the position shown).
  app.$('skip-to-move').addEventListener('click', (e) => {
    e.preventDefault();
    app.$('move-input').focus();
  });
  return { walk, flip };
}

export function pageKeys(app, walk, actions) {
  const byKey = { arrowleft: walk.prev, arrowright: walk.next, home: walk.first, end: walk.last, ...actions };
  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.target.closest('input, textarea, select')) return;
    if (app.state.mode === 'editor') return;
    const action = byKey[event.key.toLowerCase()];
    if (action) {
      event.preventDefault();
      action();
    }
  });
}
