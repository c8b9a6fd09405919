// The page's header: the engine's status ("engine ready", "no engine"), the
// mode it runs in (shared memory or messages, its note as the title), and
// the notice under it, an informative one or a failure's.
export function createChrome($) {
  const notice = $('notice');
  const showNotice = (text, kind) => {
    notice.textContent = text;
    notice.classList.toggle('info', kind === 'info');
    notice.hidden = false;
  };
  return {
    status: (text) => ($('engine-state').textContent = text),
    mode(hosting) {
      const label = $('engine-mode');
      label.textContent = hosting.mode === 'shared' ? 'shared memory' : 'message mode';
      label.title = hosting.note;
      label.hidden = false;
      if (hosting.mode === 'messages') showNotice(hosting.note, 'info');
    },
    // Without workers or WebAssembly there is no engine at all.
    cannotStart(e) {
      showNotice(
        `The engine cannot start (${e.message}). Reload the page to try again; if it still fails, try another ` +
          'browser. The board still shows and walks through games.',
      );
    },
    // An engine that stops after its start; a notice of an earlier failure
    // stays, an informative one gives way.
    stopped(e) {
      if (notice.hidden || notice.classList.contains('info'))
        showNotice(`The engine stopped (${e.message}). Reload the page to start it again: the game is kept.`);
      $('engine-state').textContent = 'no engine';
    },
  };
}
