// The name and ECO code of the opening on the board, looked up by position
// (so a transposition finds its name): the deepest position of the line
// played so far that the table knows. The table is openings.json, built
// from an openly licensed list (openings-table.mjs) and fetched once the
// engine is ready, so the first load stays small.
//
//   openingKey(fen) -> '<board> <side> <castling>'
//   openingOf(table, fens) -> { eco, name } | null   fens: the line from its start
//   createOpeningLine(element, line, { url }) -> { load(), render() }
//     line() -> the FENs from the start to the position shown

export const openingKey = (fen) => fen.trim().split(/\s+/).slice(0, 3).join(' ');

export function openingOf(table, fens) {
  for (let i = fens.length - 1; i >= 0; i--) {
    const hit = table[openingKey(fens[i])];
    if (hit) {
      const space = hit.indexOf(' ');
      return { eco: hit.slice(0, space), name: hit.slice(space + 1) };
    }
  }
  return null;
}

export function createOpeningLine(element, line, { url = 'openings.json' } = {}) {
  let table = null;
  let loading = null;

  function load() {
    loading ??= fetch(url)
      .then((r) => {
        if (!r.ok) throw new Error(`${url}: ${r.status}`);
        return r.json();
      })
      .then(
        (t) => {
          table = t;
          render();
        },
        (e) => console.info(`the opening names could not be loaded: ${e.message}`),
      );
    return loading;
  }

  function render() {
    const found = table ? openingOf(table, line()) : null;
    element.hidden = !found;
    if (!found) return;
    const [code, name] = [element.querySelector('.eco'), element.querySelector('.opening-name')];
    if (code.textContent !== found.eco) code.textContent = found.eco;
    if (name.textContent !== found.name) name.textContent = found.name;
  }

  return { load, render };
}
