// The page's elements and view for a controller under node: $ gives an
// element for any id (a value, options, hidden/disabled, listeners), and
// the view counts what it was asked to do. A test clicks through click().
//
//   const page = fakePage({ 'start-fen': { value: '8/8/...' } });
//   page.$           what a controller is given as $
//   page.view        changed(), render(), say()... each counted in page.calls
//   page.click(id), page.change(id, value)
export function fakePage(fields = {}) {
  const elements = new Map();
  const calls = { changed: 0, render: 0, said: [] };
  const element = (id) => {
    if (!elements.has(id))
      elements.set(id, {
        id,
        value: '',
        options: [],
        textContent: '',
        listeners: {},
        addEventListener(type, fn) {
          (this.listeners[type] ??= []).push(fn);
        },
        setAttribute() {},
        focus() {},
        ...fields[id],
      });
    return elements.get(id);
  };
  const fire = async (id, type) => {
    const el = element(id);
    for (const fn of el.listeners[type] ?? []) await fn({ target: el, preventDefault() {} });
  };
  const view = {
    changed: () => calls.changed++,
    render: () => calls.render++,
    renderEngine: () => calls.render++,
    renderPlayers: () => {},
    say: (text) => calls.said.push(text),
    save: () => {},
    reveal: () => {},
    go: () => {},
  };
  return {
    $: element,
    view,
    calls,
    click: (id) => fire(id, 'click'),
    change: (id, value) => {
      element(id).value = value;
      return fire(id, 'change');
    },
  };
}
